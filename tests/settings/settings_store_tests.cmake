include(GoogleTest)

add_executable(settings_store_tests
  ${CMAKE_CURRENT_LIST_DIR}/settings_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_folder.cpp
)
target_link_libraries(settings_store_tests PRIVATE vireo_settings GTest::gtest_main Threads::Threads)
gtest_discover_tests(settings_store_tests DISCOVERY_TIMEOUT 60)
