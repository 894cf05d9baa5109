#!/usr/bin/env bash
# Builds Vireo, installs it (its helper vireo-probe, and nothing else, gets
# cap_net_raw when run as root)
# and starts it. As root it installs into /usr/local, otherwise into ~/.local;
# VIREO_PREFIX chooses another place.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --run
if [ "$(id -u)" -eq 0 ]; then default_prefix=/usr/local; else default_prefix="$HOME/.local"; fi
prefix="${VIREO_PREFIX:-$default_prefix}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build --target vireo -j"$(nproc)"
cmake --install build
exec "$prefix/bin/vireo" "$@"
