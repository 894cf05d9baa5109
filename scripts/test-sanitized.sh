#!/usr/bin/env bash
# The unit and widget tests once more, in a build with the address and
# undefined-behaviour sanitizers (build-sanitize): any report ends the test at
# once and fails the run. CI runs it after scripts/test.sh.
#   --build-only   build build-sanitize and stop (CI builds it while the other
#                  tests run)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
sanitized=(
  net_tests net_packet_tests text_tests settings_store_tests file_replace_tests settings_dialog_tests
  workers_tests ping_tests service_tests out_of_memory_tests trace_tests name_lookup_tests
  result_list_tests image_resources_tests main_window_tests report_tests
  fuzz_classify_regression fuzz_ini_text_regression fuzz_cp932_regression
  fuzz_normalize_target_regression fuzz_probe_request_regression
)
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVIREO_SANITIZE=ON
cmake --build build-sanitize -j"$(nproc)" --target "${sanitized[@]}"
[ "${1:-}" = "--build-only" ] && exit 0
# Test by test, and only the programs built above (the others' tests stand
# as "_NOT_BUILT", their whole runs as programs that cannot be found).
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure --timeout 600 -j"$(( $(nproc) * 2 ))" -E '(_NOT_BUILT|[.]whole)$' "$@"
