# What a Linux program brings beside itself: the manual page made from
# vireo --help and --version (help2man), the bash completion, the licence
# and, for the Debian package, the copyright file, the changelog and the
# install scripts that give the helper its capability. The package comes
# from this same build tree through CPack (scripts/package.sh).
if(NOT TARGET vireo)
  return()
endif()

install(FILES ${CMAKE_SOURCE_DIR}/resources/vireo.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vireo)

# Built when help2man is there (scripts/setup.sh installs it for the tests
# and the package); a bare build for scripts/run.sh goes without.
find_program(VIREO_HELP2MAN help2man)
find_program(VIREO_GZIP gzip)
if(VIREO_HELP2MAN AND VIREO_GZIP)
  set(vireo_manual ${CMAKE_BINARY_DIR}/generated/vireo.1)
  add_custom_command(
    OUTPUT ${vireo_manual}.gz
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY LC_ALL=C.UTF-8
            ${VIREO_HELP2MAN} --no-info --section=1
            "--name=network diagnosis: connection test, host search, route trace, name lookup, service search"
            --include=${CMAKE_SOURCE_DIR}/resources/vireo.h2m
            --output=${vireo_manual} $<TARGET_FILE:vireo>
    COMMAND ${VIREO_GZIP} -9nf ${vireo_manual}
    DEPENDS vireo ${CMAKE_SOURCE_DIR}/resources/vireo.h2m
    COMMENT "Manual page vireo(1) from vireo --help and --version"
    VERBATIM)
  add_custom_target(vireo_manual ALL DEPENDS ${vireo_manual}.gz)
  install(FILES ${vireo_manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual page vireo(1) (scripts/setup.sh installs it)")
endif()

# The Debian package. Native: this source tree is its own upstream.
set(VIREO_MAINTAINER "The Vireo authors <vireo-netdiag@users.noreply.github.com>" CACHE STRING
    "The package's maintainer and its changelog's signer: NAME <ADDRESS>")
set(CPACK_PACKAGE_CONTACT "${VIREO_MAINTAINER}")
set(vireo_debian ${CMAKE_BINARY_DIR}/generated/debian)
execute_process(COMMAND date -u -R -d "${VIREO_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE vireo_changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in ${vireo_debian}/changelog @ONLY)
file(MAKE_DIRECTORY ${vireo_debian}/doc)
execute_process(COMMAND gzip -9nc ${vireo_debian}/changelog
                OUTPUT_FILE ${vireo_debian}/doc/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright ${vireo_debian}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vireo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-ipafont-gothic, ieee-data")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "network diagnosis tool for IPv4 and IPv6")
set(CPACK_PACKAGE_DESCRIPTION
"One window with five modes: connection test (ICMP echo with round-trip
times), host search (a ping sweep of a subnet or an IPv6 range), route
trace, name lookup and service search (TCP or UDP ports). Results stream
into a sortable list and export as text, CSV or JSON; vireo --report runs
one mode without a window.
.
The raw sockets come from a small helper, vireo-probe, that alone gets
the capability CAP_NET_RAW.")
# The capability is given at install, as iputils-ping does: a package's
# files carry no extended attributes. Removing the file takes it away.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/resources/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
