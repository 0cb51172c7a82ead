# Windows: travik_app.exe with data\app.so beside it, and the Qt libraries
# and plug-ins both of them need, copied in by windeployqt. The module is
# named too: only it links Qt Sql and Qt Svg, so only it brings the SQLite
# driver and the SVG plug-ins along.
if(TARGET Qt6::windeployqt)
    set(TRAVIK_WINDEPLOYQT "$<TARGET_FILE:Qt6::windeployqt>")
else()
    find_program(TRAVIK_WINDEPLOYQT windeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
endif()
install(CODE "
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    execute_process(
        COMMAND \"${TRAVIK_WINDEPLOYQT}\" --no-translations --no-system-d3d-compiler --no-opengl-sw
                --dir \"\${prefix}\"
                \"\${prefix}/$<TARGET_FILE_NAME:travik_app>\"
                \"\${prefix}/data/$<TARGET_FILE_NAME:app>\"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR \"windeployqt failed: \${status}\")
    endif()
")

# SQLite's own library (the online backup uses it directly): the DLL that
# goes with the import library found at configure time, beside the program.
get_filename_component(travik_sqlite_lib_dir "${SQLite3_LIBRARY}" DIRECTORY)
find_file(TRAVIK_SQLITE3_DLL NAMES sqlite3.dll
    HINTS "${travik_sqlite_lib_dir}/../bin" "${travik_sqlite_lib_dir}" NO_DEFAULT_PATH)
if(TRAVIK_SQLITE3_DLL)
    install(FILES "${TRAVIK_SQLITE3_DLL}" DESTINATION .)
endif()

# libxlsxwriter and the zlib it uses, which write the Excel exports, from
# beside the library found at configure time (vcpkg keeps both in bin).
get_filename_component(travik_xlsxwriter_dir "${XLSXWRITER_LIBRARY}" DIRECTORY)
find_file(TRAVIK_XLSXWRITER_DLL NAMES xlsxwriter.dll libxlsxwriter.dll
    HINTS "${travik_xlsxwriter_dir}/../bin" "${travik_xlsxwriter_dir}" NO_DEFAULT_PATH)
find_file(TRAVIK_ZLIB_DLL NAMES zlib1.dll zlib.dll
    HINTS "${travik_xlsxwriter_dir}/../bin" "${travik_xlsxwriter_dir}" NO_DEFAULT_PATH)
foreach(travik_dll IN ITEMS "${TRAVIK_XLSXWRITER_DLL}" "${TRAVIK_ZLIB_DLL}")
    if(travik_dll)
        install(FILES "${travik_dll}" DESTINATION .)
    endif()
endforeach()

# libzip, which opens the workbooks a member import reads.
if(LIBZIP_LIBRARY)
    get_filename_component(travik_libzip_dir "${LIBZIP_LIBRARY}" DIRECTORY)
    find_file(TRAVIK_LIBZIP_DLL NAMES zip.dll libzip.dll
        HINTS "${travik_libzip_dir}/../bin" "${travik_libzip_dir}" NO_DEFAULT_PATH)
    if(TRAVIK_LIBZIP_DLL)
        install(FILES "${TRAVIK_LIBZIP_DLL}" DESTINATION .)
    endif()
endif()

# libqrencode, which draws the QR code of a member card.
if(QRENCODE_LIBRARY)
    get_filename_component(travik_qrencode_dir "${QRENCODE_LIBRARY}" DIRECTORY)
    find_file(TRAVIK_QRENCODE_DLL NAMES qrencode.dll libqrencode.dll
        HINTS "${travik_qrencode_dir}/../bin" "${travik_qrencode_dir}" NO_DEFAULT_PATH)
    if(TRAVIK_QRENCODE_DLL)
        install(FILES "${TRAVIK_QRENCODE_DLL}" DESTINATION .)
    endif()
endif()
