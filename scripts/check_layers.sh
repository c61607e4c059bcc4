#!/usr/bin/env bash
# Holds the modules of src/ to the layers src/CMakeLists.txt declares. Fails,
# naming the files at fault, when
#   - a folder of src/ holds sources but no module is declared for it;
#   - a module includes a module it does not declare (directly or through the
#     modules it declares), or declares a module that does not exist;
#   - modules include each other in a cycle (the report names the cycle and a
#     file that makes each of its edges), or the declarations form one.
#
# A module is declared by a `tessary_module(<folder> DEPENDS <module>...)`
# call in src/CMakeLists.txt: the call starts a line, may span lines and ends
# at its closing parenthesis; after DEPENDS come module folders, up to the
# next keyword (a word in capitals) or the end of the call. A folder may be
# nested (editor/undo); a file belongs to the innermost declared folder
# holding it. Files directly in src/ (main.cpp) belong to no module. Module A
# includes module B when a file of A includes "B/...". Only bash, find, grep
# and awk are used, so the check runs before anything is configured or built.
#
# usage: scripts/check_layers.sh [src-folder]   (default: this project's src/)
set -euo pipefail

src=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}
src=${src%/}
if [ ! -d "$src" ]; then
  echo "check_layers: $src is not a folder" >&2
  exit 2
fi

folders=$(find "$src" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ')
# A tree without modules means a wrong folder, not a clean graph.
if [ -z "$folders" ]; then
  echo "check_layers: $src holds no module folder" >&2
  exit 1
fi
declarations=$src/CMakeLists.txt
if [ ! -f "$declarations" ]; then
  echo "check_layers: $declarations is missing: it declares the modules" >&2
  exit 1
fi

# Every source file ("file <path>") and every include line of one of our
# modules ("include <path>:<line>"), sorted by file (each file's lines in order)
# so that a report names the first file by name and its first include. grep
# finding none (status 1) is no failure; an unreadable file (status 2) is.
files=$(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
includes=$(grep -rHE --include='*.h' --include='*.cpp' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' "$src") || [ $? -eq 1 ]
includes=$(printf '%s\n' "$includes" | LC_ALL=C sort -s -t: -k1,1)

{
  printf '%s\n' "$files" | sed -n 's/^./file &/p'
  printf '%s\n' "$includes" | sed -n 's/^./include &/p'
} | awk -v src="$src/" -v shown="$(basename "$src")/" -v folder_list="$folders" \
        -v declarations="$declarations" -v shown_declarations="$(basename "$src")/CMakeLists.txt" '
function fail(message) {
  print "check_layers: " message > "/dev/stderr"
  failed = 1
}

# The innermost declared module holding a path relative to src/; failing
# that, its first folder when that is a folder of src/ (so that a folder
# nobody declared still takes part in the cycle check); else "".
function module_of(relative,    i, best, top) {
  best = ""
  for (i = 1; i <= count; i++) {
    if (index(relative, module[i] "/") == 1 && length(module[i]) > length(best)) best = module[i]
  }
  if (best != "") return best
  top = substr(relative, 1, index(relative, "/") - 1)
  return (top in is_folder) ? top : ""
}

# Adds a module name to the sorted list module[1..count].
function add_module(name,    i) {
  if (name in is_module) return
  is_module[name] = 1
  for (i = count; i >= 1 && module[i] > name; i--) module[i + 1] = module[i]
  module[i + 1] = name
  count++
}

# Reads the tessary_module calls of the declarations file.
function read_declarations(    line, text, open, n, words, i, name, keyword) {
  while ((getline line < declarations) > 0) {
    sub(/#.*/, "", line)
    if (!open) {
      if (line !~ /^[[:space:]]*tessary_module[[:space:]]*\(/) continue
      sub(/^[[:space:]]*tessary_module[[:space:]]*\(/, "", line)
      open = 1
      text = ""
    }
    text = text " " line
    if (index(line, ")") == 0) continue
    open = 0
    sub(/\).*/, "", text)
    n = split(text, words, /[[:space:]]+/)
    name = ""
    keyword = ""
    for (i = 1; i <= n; i++) {
      if (words[i] == "") continue
      if (name == "") {
        name = words[i]
        if (name in declared) fail(shown_declarations ": " name " is declared twice")
        declared[name] = 1
        continue
      }
      if (words[i] ~ /^[A-Z_]+$/) keyword = words[i]
      else if (keyword == "DEPENDS") depends[name, words[i]] = 1
    }
  }
  close(declarations)
}

# Depth-first search over edges[from, to]; a successor still on the path
# closes a cycle, which is reported with what names[from, to] holds.
function visit(m, depth, edges, names, what,    j, t, k, target, chain, report) {
  colour[m] = 1
  path_at[depth] = m
  for (j = 1; j <= count; j++) {
    t = module[j]
    if (!((m, t) in edges)) continue
    if (colour[t] == 1) {
      for (k = 1; path_at[k] != t; k++) {}
      chain = t
      report = ""
      for (; k <= depth; k++) {
        target = k < depth ? path_at[k + 1] : t
        chain = chain " -> " target
        if (names[path_at[k], target] != "")
          report = report sprintf("\n  %-28s %s", path_at[k] " -> " target, names[path_at[k], target])
      }
      fail(what ": " chain report)
      cycle = 1
      return
    }
    if (colour[t] == 0) {
      visit(t, depth + 1, edges, names, what)
      if (cycle) return
    }
  }
  colour[m] = 2
}

function find_cycle(edges, names, what,    i) {
  for (i = 1; i <= count; i++) colour[module[i]] = 0
  cycle = 0
  for (i = 1; i <= count && !cycle; i++) {
    if (colour[module[i]] == 0) visit(module[i], 1, edges, names, what)
  }
  return cycle
}

# Marks reach[from, m] for every module m that from declares, directly or
# through the modules it declares.
function close_over(from, m,    j, t) {
  for (j = 1; j <= count; j++) {
    t = module[j]
    if (!((m, t) in depends) || ((from, t) in reach)) continue
    reach[from, t] = 1
    close_over(from, t)
  }
}

BEGIN {
  n = split(folder_list, parts, " ")
  for (i = 1; i <= n; i++) is_folder[parts[i]] = 1
  split("", no_names)
  read_declarations()
  for (name in declared) add_module(name)
  for (key in depends) {
    split(key, parts, SUBSEP)
    if (!(parts[2] in declared))
      fail(shown_declarations ": " parts[1] " DEPENDS on " parts[2] ", which is no declared module")
  }
  for (i = 1; i <= n; i++) add_module(parts[i])
}

$1 == "file" {
  relative = substr($0, length("file ") + 1)
  if (index(relative, src) != 1) next
  relative = substr(relative, length(src) + 1)
  owner = module_of(relative)
  if (!(owner in declared) && !(owner in reported)) {
    reported[owner] = 1
    fail(shown owner "/ holds sources but no module is declared for it: add tessary_module(" owner \
         " DEPENDS <the modules it includes>) to " shown_declarations)
  }
  next
}

$1 == "include" {
  line = substr($0, length("include ") + 1)
  colon = index(line, ":")
  path = substr(line, 1, colon - 1)
  if (index(path, src) != 1) next
  relative = substr(path, length(src) + 1)
  if (index(relative, "/") == 0) next  # a file directly in src/
  from = module_of(relative)
  included = substr(line, colon + 1)
  sub(/^[^"]*"/, "", included)
  sub(/".*/, "", included)
  to = module_of(included)
  if (to == "" || to == from) next
  if (!((from, to) in edge)) {
    edge[from, to] = shown relative
    first_include[from, to] = included
    edge_files[from, to] = 1
  } else if (last_file[from, to] != relative) {
    edge_files[from, to]++
  }
  last_file[from, to] = relative
}

END {
  for (i = 1; i <= count; i++) {
    if (module[i] in declared) close_over(module[i], module[i])
  }
  for (i = 1; i <= count; i++) {
    from = module[i]
    if (!(from in declared)) continue
    for (j = 1; j <= count; j++) {
      to = module[j]
      if (!((from, to) in edge) || ((from, to) in reach) || !(to in declared)) continue
      others = edge_files[from, to] - 1
      fail(edge[from, to] " includes \"" first_include[from, to] "\", but module " from \
           " does not declare " to (others > 0 ? " (" others " more of its files include it too)" : "") \
           ": add " to " to DEPENDS of tessary_module(" from ") in " shown_declarations)
    }
  }
  if (find_cycle(edge, edge, "modules include each other in a cycle"))
    print "Move what the lower module needs into it (or below both), or pass it in as an argument." > "/dev/stderr"
  else if (find_cycle(depends, no_names, shown_declarations ": the declared modules depend on each other in a cycle"))
    print "Declare only the modules each one includes." > "/dev/stderr"
  if (failed) exit 1
  declared_count = 0
  for (name in declared) declared_count++
  printf "check_layers: %d module%s, each including only what it declares, no cycle\n",
         declared_count, declared_count == 1 ? "" : "s"
}
'
