# The end-to-end test: the real vireo window on a private X display (Xvfb),
# driven by xdotool inside the network lab, read back through its clipboard
# export. Needs root for the lab, like the other lab tests.
if(TARGET vireo)
  # The display, the session and the log reader, shared with the window benchmark.
  add_library(vireo_e2e_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/log_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vireo_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x_display.cpp
  )
  target_include_directories(vireo_e2e_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vireo_e2e_support PUBLIC vireo_lab)
  target_compile_definitions(vireo_e2e_support PRIVATE VIREO_EXECUTABLE="$<TARGET_FILE:vireo>")

  add_executable(vireo_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/wayland_test.cpp)
  target_link_libraries(vireo_e2e_tests PRIVATE vireo_e2e_support GTest::gtest_main)
  target_compile_definitions(vireo_e2e_tests PRIVATE
                             VIREO_BUILD_DIR="${CMAKE_BINARY_DIR}" VIREO_CMAKE="${CMAKE_COMMAND}"
                             VIREO_EXECUTABLE="$<TARGET_FILE:vireo>")
  add_dependencies(vireo_e2e_tests vireo vireo-probe)
  vireo_discover_tests(vireo_e2e_tests DISCOVERY_TIMEOUT 30
                       PROPERTIES LABELS e2e TIMEOUT 300)
endif()
