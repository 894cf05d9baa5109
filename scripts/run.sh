#!/usr/bin/env bash
# Builds Vireo, installs it (the executable gets cap_net_raw when run as root)
# and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec ./build/vireo "$@"
