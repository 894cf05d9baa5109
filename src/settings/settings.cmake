add_library(vireo_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/file_replace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.cpp
)
target_include_directories(vireo_settings PUBLIC ${CMAKE_SOURCE_DIR}/src)
