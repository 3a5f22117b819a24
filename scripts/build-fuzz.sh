#!/usr/bin/env bash
# Configures and builds the libFuzzer targets with clang into build-fuzz/ (or $BUILD_DIR):
# everything instrumented for coverage and AddressSanitizer, no tests, benchmarks or tools.
# Run a target by hand, for example:
#   build-fuzz/bin/quivet_fuzz_state_restore -max_total_time=600 -rss_limit_mb=4096 corpus/
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build-fuzz}
cc=${FUZZ_CC:-clang-14}
cxx=${FUZZ_CXX:-clang++-14}

# clang and its libFuzzer runtime, with everything the build needs.
scripts/install-deps.sh clang-14 libclang-rt-14-dev

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DQUIVET_BUILD_FUZZ=ON -DQUIVET_BUILD_TESTS=OFF -DQUIVET_BUILD_BENCHMARKS=OFF -DQUIVET_BUILD_TOOLS=OFF \
    ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target quivet_fuzz_state_restore
