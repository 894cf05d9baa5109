# Figures for the real window under Xvfb: CPU per result row and the start-up
# beside a Qt "hello" label (not a test; built with everything so it keeps
# compiling):
#   sudo <dir>/window_bench [path/to/vireo]
if(TARGET vireo)
  add_executable(window_bench_hello ${CMAKE_CURRENT_LIST_DIR}/window_bench_hello.cpp)
  target_link_libraries(window_bench_hello PRIVATE Qt6::Widgets)
  add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
  target_link_libraries(window_bench PRIVATE vireo_e2e_support xcb)
  target_compile_definitions(window_bench PRIVATE VIREO_EXECUTABLE="$<TARGET_FILE:vireo>"
                             VIREO_BENCH_HELLO="$<TARGET_FILE:window_bench_hello>")
  add_dependencies(window_bench window_bench_hello vireo)
endif()
