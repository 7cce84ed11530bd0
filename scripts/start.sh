#!/usr/bin/env bash
# Set-up, build the program and its command-line tools, then start the
# application. (scripts/test.sh builds everything, tests and benchmarks too.)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh tarvel-label tarvel-barcode tarvel-label-batch
exec ./build/bin/tarvel-label
