#!/usr/bin/env bash
# Builds Vireo and runs every test, the network-lab tests included (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# Most tests wait on the network (timeouts, paced probes), not the processor:
# twice as many at once as there are cores. Each lab test has namespaces of its
# own and each window test its own display and settings folder.
ctest --test-dir build --output-on-failure --timeout 600 -j"$(( $(nproc) * 2 ))" "$@"
