# Draws the program's bitmaps, icon and cursor as PNG files. Not part of the
# program, which carries the committed files as resources; after changing a
# drawing, build `vireo_redraw_images` and commit resources/images/.
add_executable(vireo_draw_images EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/draw_images/draw_images_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_images/window_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_images/row_pictures.cpp
)
target_link_libraries(vireo_draw_images PRIVATE vireo_dialog_units vireo_run_text Qt6::Gui)

add_custom_target(vireo_redraw_images
  COMMAND vireo_draw_images ${CMAKE_SOURCE_DIR}/resources/images
  COMMENT "Drawing resources/images/")
