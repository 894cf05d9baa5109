# Every probing mode as root and as an ordinary user, beside ping, tracepath
# and traceroute run the same way (network lab, as root).
if(TARGET vireo_lab)
  add_executable(rights_lab_tests ${CMAKE_CURRENT_LIST_DIR}/rights_lab_test.cpp)
  target_include_directories(rights_lab_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(rights_lab_tests PRIVATE vireo_ping vireo_trace vireo_service vireo_lab
                        vireo_test_support GTest::gtest_main)
  vireo_discover_tests(rights_lab_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300 LABELS lab)
endif()
