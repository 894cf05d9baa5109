include(GoogleTest)

add_executable(settings_store_tests
  ${CMAKE_CURRENT_LIST_DIR}/settings_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_folder.cpp
)
target_link_libraries(settings_store_tests PRIVATE vireo_settings GTest::gtest_main Threads::Threads)
vireo_discover_tests(settings_store_tests DISCOVERY_TIMEOUT 60)

# Saves against links, modes, a full disk, a second program and a kill.
add_executable(settings_writer ${CMAKE_CURRENT_LIST_DIR}/settings_writer.cpp)
target_link_libraries(settings_writer PRIVATE vireo_settings)
add_executable(file_replace_tests
  ${CMAKE_CURRENT_LIST_DIR}/file_replace_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_folder.cpp
)
target_compile_definitions(file_replace_tests PRIVATE
                           VIREO_SETTINGS_WRITER="$<TARGET_FILE:settings_writer>")
add_dependencies(file_replace_tests settings_writer)
target_link_libraries(file_replace_tests PRIVATE vireo_settings GTest::gtest_main)
# The tests see each fsync the writer makes.
target_link_options(file_replace_tests PRIVATE -Wl,--wrap=fsync)
vireo_discover_tests(file_replace_tests DISCOVERY_TIMEOUT 60)
