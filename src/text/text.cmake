# Texts: the string table (message ids, socket error texts, title, menu
# texts), compiled in from resources/string_table.txt as a byte array, and
# code page 932 conversion. No Qt.
set(vireo_string_table_bytes ${CMAKE_BINARY_DIR}/generated/string_table_bytes.cpp)
add_custom_command(
  OUTPUT ${vireo_string_table_bytes}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/resources/string_table.txt
          -DOUTPUT=${vireo_string_table_bytes} -DNAME=StringTableSource
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_bytes.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/string_table.txt
          ${CMAKE_SOURCE_DIR}/cmake/embed_bytes.cmake
  COMMENT "Compiling in resources/string_table.txt"
  VERBATIM)

add_library(vireo_text STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cp932.cpp
  ${CMAKE_CURRENT_LIST_DIR}/string_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shown_text.cpp
  ${vireo_string_table_bytes}
)
target_include_directories(vireo_text PUBLIC ${CMAKE_SOURCE_DIR}/src)
# The message ids are result codes, whose home is net/result_code.h.
target_link_libraries(vireo_text PUBLIC vireo_net)
