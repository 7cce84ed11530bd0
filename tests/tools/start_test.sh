#!/usr/bin/env bash
# scripts/start.sh as a newcomer meets it, on a tiny stand-in project (its
# own set-up, and targets that only leave a mark) so that nothing real is
# built: a fresh clone builds the program and its tools only and starts the
# program; a copy of a checkout together with its build folder, and a build
# folder whose cache names another folder, set that folder aside and build
# anew; this checkout's own build folder is kept.
#   start_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

clone=$tmp/clone
mkdir -p "$clone/scripts"
cp "$source_dir/scripts/start.sh" "$source_dir/scripts/build.sh" "$clone/scripts/"
echo 'exit 0' > "$clone/scripts/setup.sh"
cat > "$clone/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(standin NONE)
foreach(t tarvel-label tarvel-barcode tarvel-label-batch)
  add_custom_target(${t} COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built-${t})
endforeach()
# What a full build also makes: tests and benchmarks.
add_custom_target(tests ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built-tests)
file(WRITE ${CMAKE_BINARY_DIR}/bin/tarvel-label "#!/bin/sh\necho started in $(pwd)\n")
file(CHMOD ${CMAKE_BINARY_DIR}/bin/tarvel-label PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
CMAKE

# A fresh clone.
out=$(cd "$tmp" && bash clone/scripts/start.sh 2>&1) || fail "fresh clone: $out"
echo "$out" | grep -qx "started in $clone" || fail "the program did not start: $out"
for t in tarvel-label tarvel-barcode tarvel-label-batch; do
  [ -e "$clone/build/built-$t" ] || fail "$t was not built"
done
[ ! -e "$clone/build/built-tests" ] || fail "start.sh built the tests too"
# Started again: the build folder is this checkout's own and stays.
out=$(bash "$clone/scripts/start.sh" 2>&1) || fail "second start: $out"
ls -d "$clone"/build.moved-* >/dev/null 2>&1 && fail "the checkout's own build folder was set aside"

# The checkout copied together with its build folder.
copy=$tmp/copy
cp -a "$clone" "$copy"
out=$(bash "$copy/scripts/start.sh" 2>&1) || fail "copied checkout: $out"
echo "$out" | grep -qx "started in $copy" || fail "the copy's program did not start: $out"
echo "$out" | grep -q "set aside" || fail "nothing said about the build folder: $out"
aside=$(ls -d "$copy"/build.moved-*)
grep -q "^CMAKE_HOME_DIRECTORY:INTERNAL=$clone\$" "$aside/CMakeCache.txt" || fail "the old folder was not kept whole"
grep -q "^CMAKE_HOME_DIRECTORY:INTERNAL=$copy\$" "$copy/build/CMakeCache.txt" || fail "no new build folder"

# A build folder holding only a cache made on another machine.
other=$tmp/other
cp -a "$clone" "$other"
rm -rf "$other/build"
mkdir "$other/build"
printf 'CMAKE_HOME_DIRECTORY:INTERNAL=/home/someone/tarvel-label\nCMAKE_CACHEFILE_DIR:INTERNAL=/home/someone/tarvel-label/build\n' \
  > "$other/build/CMakeCache.txt"
out=$(bash "$other/scripts/start.sh" 2>&1) || fail "foreign cache: $out"
echo "$out" | grep -q "made for /home/someone/tarvel-label" || fail "the other folder was not named: $out"
[ -e "$other/build/built-tarvel-label" ] || fail "not built anew after the foreign cache"
echo "start.sh: all cases hold"
