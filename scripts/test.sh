#!/usr/bin/env bash
# Builds Vireo and runs every test, the network-lab tests included (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure --timeout 600 -j1 "$@"
