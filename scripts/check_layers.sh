#!/usr/bin/env bash
# Fails when the modules of src/ include each other in a cycle, naming the
# cycle and a file that makes each of its edges.
#
# A module is a folder of src/ (src/platform included: it sits on top, and an
# include of it from below closes a cycle like any other); files directly in
# src/ (main.cpp) belong to none. Module A depends on module B when a file
# anywhere under src/A/ includes "B/...". Only bash, find, grep and awk are
# used, so the check runs before anything is built.
#
# usage: scripts/check_layers.sh [src-folder]   (default: this project's src/)
set -euo pipefail

# Edges known and left in place for now, written "from -> to". Each one is a
# debt: cut the include, then delete its line here.
allowed_edges=()

src=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}
src=${src%/}
if [ ! -d "$src" ]; then
  echo "check_layers: $src is not a folder" >&2
  exit 2
fi

modules=$(find "$src" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ')
# A tree without modules means a wrong folder, not a clean graph.
if [ -z "$modules" ]; then
  echo "check_layers: $src holds no module folder" >&2
  exit 1
fi
allowed=$(printf '%s\n' "${allowed_edges[@]}")

# Every include line of the sources, as path:line, sorted so that the file
# named for an edge is the first by name. grep finding none (status 1) is no
# failure; an unreadable file (status 2) is.
includes=$(grep -rHE --include='*.h' --include='*.cpp' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' "$src") || [ $? -eq 1 ]
includes=$(printf '%s\n' "$includes" | LC_ALL=C sort)

printf '%s\n' "$includes" | awk -v src="$src/" -v shown="$(basename "$src")/" -v module_list="$modules" -v allowed_list="$allowed" '
BEGIN {
  count = split(module_list, module, " ")
  for (i = 1; i <= count; i++) is_module[module[i]] = 1
  n = split(allowed_list, lines, "\n")
  for (i = 1; i <= n; i++) {
    if (split(lines[i], parts, " -> ") == 2) allowed[parts[1], parts[2]] = 0
  }
}

index($0, src) == 1 {
  colon = index($0, ":")
  path = substr($0, 1, colon - 1)
  relative = substr(path, length(src) + 1)
  slash = index(relative, "/")
  if (slash == 0) next  # a file directly in src/
  from = substr(relative, 1, slash - 1)
  line = substr($0, colon + 1)
  sub(/^[^"]*"/, "", line)
  to = substr(line, 1, index(line, "/") - 1)
  if (!(to in is_module) || to == from) next
  if ((from, to) in allowed) {
    allowed[from, to] = 1
    next
  }
  if (!((from, to) in edge)) edge[from, to] = shown relative
}

# Depth-first search; a successor still on the path closes a cycle.
function visit(m, depth,    j, t, k, target, names, report) {
  colour[m] = 1
  path_at[depth] = m
  for (j = 1; j <= count; j++) {
    t = module[j]
    if (!((m, t) in edge)) continue
    if (colour[t] == 1) {
      for (k = 1; path_at[k] != t; k++) {}
      names = t
      report = ""
      for (; k <= depth; k++) {
        target = k < depth ? path_at[k + 1] : t
        names = names " -> " target
        report = report sprintf("\n  %-28s %s", path_at[k] " -> " target, edge[path_at[k], target])
      }
      printf "check_layers: modules include each other in a cycle: %s%s\n", names, report > "/dev/stderr"
      print "Move what the lower module needs into it (or below both), or pass it in as an argument." > "/dev/stderr"
      found = 1
      return
    }
    if (colour[t] == 0) {
      visit(t, depth + 1)
      if (found) return
    }
  }
  colour[m] = 2
}

END {
  for (key in allowed) {
    split(key, parts, SUBSEP)
    if (allowed[key] == 0 && (parts[1] in is_module) && (parts[2] in is_module)) {
      printf "check_layers: %s -> %s is no longer included: delete it from allowed_edges\n", parts[1], parts[2] > "/dev/stderr"
    }
  }
  for (i = 1; i <= count && !found; i++) {
    if (colour[module[i]] == 0) visit(module[i], 1)
  }
  if (found) exit 1
  printf "check_layers: %d module%s, no cycle\n", count, count == 1 ? "" : "s"
}
'
