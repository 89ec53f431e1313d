# Where everything goes on `cmake --install` and in the package: programs, desktop entry, file
# type, icons, AppStream data, limit profiles, documentation.
set(packaging ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS quorvant quorvant-cli kestrel-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvant-cli-tools RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quorvant)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/limits/profiles/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvant/profiles FILES_MATCHING PATTERN "*.json")
install(FILES ${packaging}/${QUORVANT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${QUORVANT_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${QUORVANT_APP_ID}.xml)
install(FILES ${packaging}/${QUORVANT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/icons/quorvant.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QUORVANT_APP_ID}.svg)
foreach(size ${QUORVANT_ICON_SIZES})
  install(FILES ${packaging}/icons/quorvant-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QUORVANT_APP_ID}.png)
endforeach()

# Debian wants its copyright file and a compressed changelog in the documentation folder.
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${packaging}/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND gzip -9nf -k ${changelog}
  DEPENDS ${changelog}
  VERBATIM)
add_custom_target(quorvant_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${packaging}/copyright ${changelog}.gz DESTINATION ${QUORVANT_INSTALL_DOCDIR})
# The user guide registered with the system's documentation index.
install(FILES ${packaging}/quorvant.doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base
        RENAME quorvant)

# quorvant-cli is linked statically where the toolchain can (src/cli/CMakeLists.txt): say so.
if(QUORVANT_LINKS_STATIC_PIE)
  install(FILES ${packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME quorvant)
endif()

# The unattended station as a system service, one instance per file in /etc/quorvant.
install(FILES ${packaging}/quorvant-monitor@.service DESTINATION lib/systemd/system)
