#!/usr/bin/env bash
# The test command: installs the packages, builds, and runs every test through CTest. Tests run
# under a virtual X display with a window manager, since some of them open windows.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/configure.sh

scripts/with-display.sh ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" "$@"
