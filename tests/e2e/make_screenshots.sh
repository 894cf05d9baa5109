#!/usr/bin/env bash
# Pictures of the main window after a lab run of each mode and of Qt's save
# dialog and of the interface list, for the README: docs/screenshots/mode-*.png,
# save-dialog.png, interface-list-ipv6.png. Runs the end-to-end test with pictures on; needs
# root (the network lab). Run by hand: tests/e2e/make_screenshots.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
./scripts/setup.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vireo_e2e_tests -j2
mkdir -p docs/screenshots
VIREO_E2E_SCREENSHOTS="$PWD/docs/screenshots" "$build/vireo_e2e_tests" \
  --gtest_filter='ChainDesktop.ConnectionTest*:ChainDesktop.RouteTrace*:ChainDesktop.IPv6*:ChainDesktop.NameLookup*:ChainDesktop.ServiceSearch*:LanDesktop.HostSearch*:LanDesktop.IPv6HostSearch*:ManagedDesktop.EnterAndSpace*'
ls -l docs/screenshots/mode-*.png docs/screenshots/save-dialog.png docs/screenshots/interface-list-ipv6.png
