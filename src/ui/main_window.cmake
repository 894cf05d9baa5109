# The main window (CVireoDlg) with its inputs, lamps, help viewer and system
# menu, and the program itself.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/ui/version.h @ONLY)
add_library(vireo_main_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cvireo_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_placement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_translations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cvireo_dlg.h
  ${CMAKE_CURRENT_LIST_DIR}/cvireo_dlg_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cvireo_dlg_mode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/normalize_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_line_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_local_addresses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_interface_combo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_about_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/images.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_topics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_viewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_viewer.h
  ${CMAKE_CURRENT_LIST_DIR}/help_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capability_drop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version_text.cpp
  ${CMAKE_SOURCE_DIR}/resources/help.qrc
)
target_include_directories(vireo_main_window PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(vireo_main_window PUBLIC
  vireo_result_list vireo_settings_dialogs vireo_settings vireo_workers vireo_net vireo_text
  vireo_dialog_units Qt6::Widgets ${LIBCAP_LIBRARY})

# Renders the idle window to a PNG file, for the documentation.
add_executable(vireo_main_shots ${CMAKE_CURRENT_LIST_DIR}/main_shots.cpp)
target_link_libraries(vireo_main_shots PRIVATE vireo_main_window)

# The program needs every mode's engine.
set(vireo_engines vireo_ping vireo_trace vireo_service vireo_name_lookup)
set(vireo_missing_engines)
foreach(engine IN LISTS vireo_engines)
  if(NOT TARGET ${engine})
    list(APPEND vireo_missing_engines ${engine})
  endif()
endforeach()

if(vireo_missing_engines)
  message(WARNING "vireo is not built: missing engines ${vireo_missing_engines}")
else()
  add_executable(vireo
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_startup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_tool_factory.cpp
  )
  target_compile_definitions(vireo PRIVATE
    VIREO_INSTALLED_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}")
  target_link_libraries(vireo PRIVATE vireo_main_window vireo_report_mode ${vireo_engines})

  install(TARGETS vireo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/resources/vireo.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${CMAKE_SOURCE_DIR}/resources/vireo.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/generated/vireo.metainfo.xml @ONLY)
  # The AppStream id is reverse-DNS as software centres want it; the
  # desktop entry keeps its short name, which is also the Wayland app id.
  install(FILES ${CMAKE_BINARY_DIR}/generated/vireo.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME io.github.vireo_netdiag.vireo.metainfo.xml)
  foreach(side 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/images/icon128-vireo-${side}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps
            RENAME vireo.png)
  endforeach()
  # The program holds no capability: an install over one from before the
  # helper takes away the one that install gave (a file left unchanged by
  # the copy keeps its extended attributes).
  install(CODE "set(vireo_installed_exe \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:vireo>\")")
  install(CODE [[
    find_program(vireo_getcap getcap PATHS /usr/sbin /sbin)
    find_program(vireo_setcap setcap PATHS /usr/sbin /sbin)
    if(vireo_getcap AND vireo_setcap)
      execute_process(COMMAND ${vireo_getcap} ${vireo_installed_exe}
                      OUTPUT_VARIABLE vireo_exe_caps ERROR_QUIET)
      if(vireo_exe_caps MATCHES "cap_")
        execute_process(COMMAND ${vireo_setcap} -r ${vireo_installed_exe}
                        RESULT_VARIABLE vireo_drop_result)
        if(vireo_drop_result EQUAL 0)
          message(STATUS "Took the capabilities of an earlier install off ${vireo_installed_exe}")
        else()
          message(WARNING "${vireo_installed_exe} still has capabilities (${vireo_exe_caps}); "
                          "as root: setcap -r ${vireo_installed_exe}")
        endif()
      endif()
    endif()
  ]])
endif()
