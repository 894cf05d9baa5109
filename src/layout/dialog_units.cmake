# Dialog units: the layout measure shared by the settings dialogs and the
# main window, so it sits below both.
add_library(vireo_dialog_units STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dialog_units.cpp
)
target_include_directories(vireo_dialog_units PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_dialog_units PUBLIC Qt6::Gui)
