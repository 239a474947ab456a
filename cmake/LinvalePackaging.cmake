# Installs Linvale like a Linux program and packs it as a Debian package.
#
# The programs, libraries and public headers install through their own
# targets; this adds what the desktop needs: the desktop entry, the MIME types
# of the job and raw files, the icon (scalable, and rendered to PNG sizes when
# rsvg-convert is there), the AppStream metadata; then the CPack settings for
# `cpack -G DEB` and the test that installs the whole into clean roots.

set(LINVALE_APP_ID org.linvale.Linvale)
set(linvale_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${linvale_packaging_dir}/${LINVALE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The Code List Tool's own entry, for the tagsmith program.
install(FILES ${linvale_packaging_dir}/org.linvale.Tagsmith.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linvale_packaging_dir}/${LINVALE_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${LINVALE_APP_ID}.xml)
install(FILES ${linvale_packaging_dir}/${LINVALE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${linvale_packaging_dir}/${LINVALE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The fixed sizes, drawn from the same picture at build time.
set(LINVALE_ICON_SIZES 48 256)
find_program(LINVALE_RSVG_CONVERT rsvg-convert)
if(LINVALE_RSVG_CONVERT)
  set(LINVALE_PNG_ICONS ON)
  set(icon_files "")
  foreach(size IN LISTS LINVALE_ICON_SIZES)
    set(icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
    set(icon ${icon_dir}/${LINVALE_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
      COMMAND ${LINVALE_RSVG_CONVERT} --width ${size} --height ${size}
              --output ${icon} ${linvale_packaging_dir}/${LINVALE_APP_ID}.svg
      DEPENDS ${linvale_packaging_dir}/${LINVALE_APP_ID}.svg
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND icon_files ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(linvale_icons ALL DEPENDS ${icon_files})
else()
  set(LINVALE_PNG_ICONS OFF)
  message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

# The Debian package, installing under /usr.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME linvale)
set(CPACK_PACKAGE_VENDOR "Linvale developers")
set(CPACK_PACKAGE_CONTACT "Linvale developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "field book and data transfer for land surveyors")
set(CPACK_PACKAGE_DESCRIPTION
    "Linvale downloads the observations of total stations and data recorders over
serial lines and keeps them as jobs, shows and edits every record, calculates
coordinates from the observations and exports jobs to survey and CAD formats.
The package holds the desktop program, the command-line tool linvale-cli, and
the shared libraries with their C headers.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Linvale developers")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package's own libraries get a shlibs file and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
find_program(LINVALE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LINVALE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  if(TARGET linvale-program)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6core6, libqt6gui6, libqt6widgets6")
  endif()
endif()
# The maintainer scripts: the MOSS plug-in registered (and an older
# installation's linvale.ini taken over) when the package is configured, the
# registration removed with the package.
set(LINVALE_PLUGIN_PATH
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/linvale/plugins/libgridferry.so)
foreach(script IN ITEMS postinst prerm)
  configure_file(${linvale_packaging_dir}/debian/${script}.in
                 ${CMAKE_BINARY_DIR}/debian/${script} @ONLY)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_BINARY_DIR}/debian/postinst;${CMAKE_BINARY_DIR}/debian/prerm")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build[^/]*/")
include(CPack)

if(LINVALE_BUILD_TESTS AND TARGET linvale-program)
  add_test(NAME packaging_install
    COMMAND bash ${linvale_packaging_dir}/tests/install_test.sh
            ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/samples/topo.raw
            ${LINVALE_APP_ID} ${LINVALE_PNG_ICONS})
  set_tests_properties(packaging_install PROPERTIES TIMEOUT 120)
endif()
