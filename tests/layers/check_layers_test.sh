#!/usr/bin/env bash
# Runs the layer checker on small source trees written here, each with the
# module declarations of its src/CMakeLists.txt: trees whose includes keep to
# their declarations pass; an undeclared include, a folder nobody declared, a
# declaration of a module that does not exist and a cycle (of includes or of
# declarations) fail, and the report names what is at fault.
#
# usage: check_layers_test.sh path/to/check_layers.sh
set -euo pipefail
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# write <tree> <file> <line>...: creates a file of src/ with the given lines
# (src/CMakeLists.txt holds the declarations).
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

# Layers a on b on c, with a/inner a module of its own inside a. Passing:
# a includes b (declared) and c (through b); a/inner includes c (declared),
# a includes a/inner (declared). Not edges: a module including itself, a
# library's header, a file directly in src/ (start-up code sits above
# everything), the commented-out include. The declarations span lines, carry
# comments and libraries, and a commented-out call declares nothing.
write layered CMakeLists.txt \
  'function(tessary_module folder)' \
  'endfunction()' \
  '# tessary_module(ghost DEPENDS a)' \
  'tessary_module(c)' \
  'tessary_module(b DEPENDS c PUBLIC Some::Library)' \
  'tessary_module(a/inner DEPENDS c)' \
  '  tessary_module(a   # the top' \
  '                 DEPENDS' \
  '                   b a/inner PRIVATE Threads::Threads)' \
  'tessary_module(d DEPENDS a)'
write layered a/a.h '#include "b/b.h"' '#include "a/other.h"' '#include <vector>' '#include "spdlog/spdlog.h"'
write layered a/a.cpp '#include "c/c.h"' '#include "a/inner/inner.h"'
write layered a/inner/inner.cpp '#include "c/c.h"' '#include "a/inner/inner.h"'
write layered b/b.cpp '#include "c/c.h"' '// #include "a/a.h"'
write layered c/c.h '#pragma once'
write layered main.cpp '#include "a/a.h"' '#include "c/c.h"'
write layered d/nested/deep.cpp '#include "a/a.h"'
expect layered 0 "5 modules, each including only what it declares, no cycle"

# Includes of modules a module did not declare: of a lower module it does
# not reach (x on z, from two files), and of the enclosing module from a
# nested one (x/inner on x; its files are not x's). Declaring a module that
# does not exist fails too.
write undeclared CMakeLists.txt 'tessary_module(z)' 'tessary_module(y DEPENDS z ghost)' \
  'tessary_module(x/inner)' 'tessary_module(x DEPENDS x/inner)'
write undeclared x/x.cpp '#include "x/x.h"' '#include "z/z.h"' '#include "z/other.h"'
write undeclared x/x.h '#include "z/z.h"'
write undeclared x/inner/inner.cpp '#include "x/x.h"'
write undeclared y/y.cpp '#include "z/z.h"'
write undeclared z/z.h '#pragma once'
expect undeclared 1 \
  'src/x/x.cpp includes "z/z.h", but module x does not declare z (1 more of its files include it too): add z to DEPENDS of tessary_module(x) in src/CMakeLists.txt' \
  'src/x/inner/inner.cpp includes "x/x.h", but module x/inner does not declare x' \
  'src/CMakeLists.txt: y DEPENDS on ghost, which is no declared module'

# A folder of sources that no call declares fails, even when nothing
# includes it; so does a nested folder whose enclosing folder is undeclared.
write folder CMakeLists.txt 'tessary_module(a)' 'tessary_module(b/inner)'
write folder a/a.cpp '#pragma once'
write folder e/e.cpp '#include "a/a.h"'
write folder b/b.cpp '#pragma once'
write folder b/inner/inner.cpp '#pragma once'
expect folder 1 "src/e/ holds sources but no module is declared for it: add tessary_module(e DEPENDS" \
  "src/b/ holds sources but no module is declared"

# a -> b -> c -> a, the last edge from a header in a subfolder, written with
# spaces inside the directive; declared in the same cycle.
write cycle CMakeLists.txt 'tessary_module(a DEPENDS b)' 'tessary_module(b DEPENDS c)' \
  'tessary_module(c DEPENDS a)' 'tessary_module(d DEPENDS a)'
write cycle a/a.cpp '#include "b/b.h"'
write cycle b/b.h '#include "c/c.h"'
write cycle c/inner/c.h '  #  include "a/a.h"'
write cycle d/d.cpp '#include "a/a.h"'
expect cycle 1 "a -> b -> c -> a" "a -> b" "src/a/a.cpp" "b -> c" "src/b/b.h" "c -> a" "src/c/inner/c.h"

# Two modules that include each other, neither declaring the other: both
# includes are reported, and so is the cycle.
write pair CMakeLists.txt 'tessary_module(x)' 'tessary_module(y)'
write pair x/x.cpp '#include "y/y.h"'
write pair y/y.cpp '#include "x/x.h"'
expect pair 1 "x -> y -> x" "module x does not declare y" "module y does not declare x"

# Declarations in a cycle that the includes do not close: the build would
# accept it, the checker does not.
write declared_cycle CMakeLists.txt 'tessary_module(p DEPENDS q)' 'tessary_module(q DEPENDS p)'
write declared_cycle p/p.cpp '#include "q/q.h"'
write declared_cycle q/q.h '#pragma once'
expect declared_cycle 1 "declared modules depend on each other in a cycle: p -> q -> p"

# A tree without modules is a wrong folder, not a clean graph; a tree without
# declarations cannot be checked.
mkdir -p "$work/empty/src"
expect empty 1 "holds no module folder"
write undeclared_tree a/a.cpp '#pragma once'
expect undeclared_tree 1 "CMakeLists.txt is missing"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check_layers: every case as expected"
