#!/usr/bin/env bash
# Runs every test: installs what is missing, builds, then runs CTest (unit, component, system, browser).
# Extra arguments go to ctest, e.g. scripts/test.sh -L unit
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VOREL_BUILD_DIR:-$here/build}"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
