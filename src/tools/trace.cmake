# Route trace engine: probe thread, answer rules, hop records, row texts.
# Headless: no Qt Widgets.
add_library(vireo_trace STATIC
  ${CMAKE_CURRENT_LIST_DIR}/trace_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace_row_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace_thread.cpp
)
target_include_directories(vireo_trace PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_trace PUBLIC vireo_workers vireo_net vireo_settings)
