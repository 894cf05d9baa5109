# The string table and code page 932 conversion.
add_executable(text_tests
  ${CMAKE_CURRENT_LIST_DIR}/cp932_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/string_table_test.cpp
)
target_compile_definitions(text_tests PRIVATE
  VIREO_STRING_TABLE_FILE="${CMAKE_SOURCE_DIR}/resources/string_table.txt")
target_link_libraries(text_tests PRIVATE vireo_text GTest::gtest_main)
vireo_discover_tests(text_tests DISCOVERY_TIMEOUT 30)
