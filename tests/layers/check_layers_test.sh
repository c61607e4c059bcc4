#!/usr/bin/env bash
# Runs the layer checker on small source trees written here: trees without a
# cycle pass, a tree with one fails and the report names the cycle and a file
# for each of its edges.
#
# usage: check_layers_test.sh path/to/check_layers.sh
set -euo pipefail
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# write <tree> <file> <line>...: creates a source file with the given lines.
write() {
  local tree=$1 file=$2
  shift 2
  mkdir -p "$(dirname "$work/$tree/src/$file")"
  printf '%s\n' "$@" >"$work/$tree/src/$file"
}

# expect <tree> <status> [text the report must hold]...
expect() {
  local tree=$1 status=$2 output actual=0
  shift 2
  output=$("$checker" "$work/$tree/src" 2>&1) || actual=$?
  if [ "$actual" -ne "$status" ]; then
    echo "FAIL $tree: exit status $actual, expected $status"$'\n'"$output"
    failures=$((failures + 1))
    return
  fi
  for text in "$@"; do
    if [[ "$output" != *"$text"* ]]; then
      echo "FAIL $tree: report lacks \"$text\""$'\n'"$output"
      failures=$((failures + 1))
    fi
  done
}

# Layers a on b on c. Not edges: a module including itself, a library's
# header, a folder that is no module, a file directly in src/ (start-up
# code sits above everything), the commented-out include.
write layered a/a.h '#include "b/b.h"' '#include "a/other.h"' '#include <vector>' '#include "spdlog/spdlog.h"'
write layered b/b.cpp '#include "c/c.h"' '// #include "a/a.h"'
write layered c/c.h '#pragma once'
write layered main.cpp '#include "a/a.h"' '#include "c/c.h"'
write layered d/nested/deep.cpp '#include "a/a.h"'
expect layered 0 "4 modules, no cycle"

# a -> b -> c -> a, the last edge from a header in a subfolder, written with
# spaces inside the directive.
write cycle a/a.cpp '#include "b/b.h"'
write cycle b/b.h '#include "c/c.h"'
write cycle c/inner/c.h '  #  include "a/a.h"'
write cycle d/d.cpp '#include "a/a.h"'
expect cycle 1 "a -> b -> c -> a" "a -> b" "src/a/a.cpp" "b -> c" "src/b/b.h" "c -> a" "src/c/inner/c.h"

# Two modules that include each other.
write pair x/x.cpp '#include "y/y.h"'
write pair y/y.cpp '#include "x/x.h"'
expect pair 1 "x -> y -> x"

# A tree without modules is a wrong folder, not a clean graph.
mkdir -p "$work/empty/src"
expect empty 1 "holds no module folder"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check_layers: every case as expected"
