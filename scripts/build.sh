#!/usr/bin/env bash
# Configures and builds into build/ (executables in build/bin/): everything,
# or only the targets named (bash scripts/build.sh tarvel-label ...).
# A build folder that CMake made for another folder (a checkout copied or
# moved together with its build folder) cannot be used here: it is set aside
# as build.moved-<date> and a new one is made.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ -f "$build/CMakeCache.txt" ]; then
  made_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
  if [ "$(realpath -m "${made_for:-/nonexistent}")" != "$(pwd -P)" ]; then
    aside="$build.moved-$(date +%Y%m%d-%H%M%S)"
    [ -e "$aside" ] && aside="$aside-$$"
    mv "$build" "$aside"
    echo "build.sh: $build/ was made for ${made_for:-another folder}; it is set aside as $aside/ and built anew here." >&2
  fi
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j"$(nproc)" --target "$@"
else
  cmake --build "$build" -j"$(nproc)"
fi
