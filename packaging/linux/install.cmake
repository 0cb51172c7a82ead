# Linux desktop integration and the Debian package.

# bin/travik_app is a relative link, so the tree can move; the host resolves
# it to the real program and finds data/app.so there.
install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    message(STATUS \"Installing: \${bin}/travik_app -> ../${TRAVIK_INSTALL_PROGRAM_DIR}/travik_app\")
    file(CREATE_LINK ../${TRAVIK_INSTALL_PROGRAM_DIR}/travik_app \"\${bin}/travik_app\" SYMBOLIC)
")

set(generated ${CMAKE_CURRENT_BINARY_DIR}/linux)
configure_file(linux/travik.desktop.in ${generated}/${TRAVIK_DESKTOP_ID}.desktop @ONLY)
configure_file(linux/travik.metainfo.xml.in ${generated}/${TRAVIK_DESKTOP_ID}.metainfo.xml @ONLY)
configure_file(linux/travik_app.1.in ${generated}/travik_app.1 @ONLY)
configure_file(debian/changelog.in ${generated}/changelog @ONLY)
configure_file(debian/copyright.in ${generated}/copyright @ONLY)

install(FILES ${generated}/${TRAVIK_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${TRAVIK_DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES icons/travik.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TRAVIK_DESKTOP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256 512)
    install(FILES icons/png/travik-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TRAVIK_DESKTOP_ID}.png)
endforeach()

# The manual page and the changelog, compressed as Debian wants them.
set(compressed)
foreach(name travik_app.1 changelog)
    add_custom_command(OUTPUT ${generated}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -DINPUT=${generated}/${name} -DOUTPUT=${generated}/${name}.gz
                -P ${CMAKE_CURRENT_SOURCE_DIR}/linux/gzip.cmake
        DEPENDS ${generated}/${name} ${CMAKE_CURRENT_SOURCE_DIR}/linux/gzip.cmake
        VERBATIM)
    list(APPEND compressed ${generated}/${name}.gz)
endforeach()
add_custom_target(travik_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${generated}/travik_app.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/changelog.gz ${generated}/copyright DESTINATION ${TRAVIK_INSTALL_DOC_DIR})

include(${CMAKE_CURRENT_SOURCE_DIR}/debian/cpack.cmake)
