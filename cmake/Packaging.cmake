# SPDX-License-Identifier: GPL-3.0-or-later
# The sample files and pointers beside the program, installing, and the Debian package.
#
# The window finds Samples/ and its two pointer files in the folder of its own executable, so the
# build copies them beside `tessaline` and the install puts them all in a private program folder,
# with a link in bin. The link is enough: the program folder is taken from the resolved
# executable, not from the link.

include(GNUInstallDirs)

set(TESSALINE_INSTALL_PROGRAMDIR "lib/tessaline"
    CACHE STRING "Folder under the prefix that holds tessaline and its Samples folder")

if(TARGET tessaline)
    # The hand over the push buttons and the pointer of the move gesture, drawn by
    # tools/draw-pointers.py.
    set(tessaline_pointer_files ${PROJECT_SOURCE_DIR}/packaging/HAND-M.CUR ${PROJECT_SOURCE_DIR}/packaging/drag.ico)
    # Samples is copied afresh whenever a sample changes, so a removed sample does not linger in
    # the build tree (loading the samples lists every file in the folder).
    file(GLOB tessaline_sample_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Samples/*)
    set(tessaline_resources_stamp ${CMAKE_CURRENT_BINARY_DIR}/tessaline-resources.stamp)
    add_custom_command(OUTPUT ${tessaline_resources_stamp}
        COMMAND ${CMAKE_COMMAND} -E rm -rf $<TARGET_FILE_DIR:tessaline>/Samples
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/Samples
                $<TARGET_FILE_DIR:tessaline>/Samples
        COMMAND ${CMAKE_COMMAND} -E copy ${tessaline_pointer_files} $<TARGET_FILE_DIR:tessaline>
        COMMAND ${CMAKE_COMMAND} -E touch ${tessaline_resources_stamp}
        DEPENDS ${tessaline_sample_files} ${tessaline_pointer_files}
        COMMENT "Copying Samples and the pointer files beside tessaline"
        VERBATIM)
    add_custom_target(tessaline_resources_beside ALL DEPENDS ${tessaline_resources_stamp})
    add_dependencies(tessaline tessaline_resources_beside)

    install(TARGETS tessaline RUNTIME DESTINATION ${TESSALINE_INSTALL_PROGRAMDIR})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/Samples/ DESTINATION ${TESSALINE_INSTALL_PROGRAMDIR}/Samples)
    install(FILES ${tessaline_pointer_files} DESTINATION ${TESSALINE_INSTALL_PROGRAMDIR})

    # bin/tessaline: a relative link, so the installed tree can be moved or staged as a whole.
    file(RELATIVE_PATH tessaline_link_target /prefix/${CMAKE_INSTALL_BINDIR}
         /prefix/${TESSALINE_INSTALL_PROGRAMDIR}/tessaline)
    set(tessaline_link ${CMAKE_CURRENT_BINARY_DIR}/bin-link/tessaline)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bin-link)
    file(CREATE_LINK ${tessaline_link_target} ${tessaline_link} SYMBOLIC)
    install(FILES ${tessaline_link} DESTINATION ${CMAKE_INSTALL_BINDIR})

    install(FILES ${PROJECT_SOURCE_DIR}/packaging/tessaline.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/tessaline.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/example.quillmere.tessaline.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    configure_file(${PROJECT_SOURCE_DIR}/docs/tessaline.1 ${CMAKE_CURRENT_BINARY_DIR}/man/tessaline.1 @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/tessaline.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(STATUS "Packaging: no tessaline target yet; installing tessaline-convert alone")
endif()

# tessaline-convert's manual page, with the project's version, and its bash completion, where
# bash-completion loads it on demand.
configure_file(${PROJECT_SOURCE_DIR}/docs/tessaline-convert.1 ${CMAKE_CURRENT_BINARY_DIR}/man/tessaline-convert.1
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/tessaline-convert.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/tessaline-convert
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The licence statement (Debian's machine-readable form, which points at the system's copy of the
# GPL rather than holding one) and the release history, under the package's name.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_SOURCE_DIR}/packaging/changelog
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessaline)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaline)
set(CPACK_PACKAGE_VENDOR Quillmere)
set(CPACK_PACKAGE_CONTACT "Tessaline maintainers <support@quillmere.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tessaline converts delimited text files (comma, semicolon, tab or any\n"
    "delimiter you type) to JSON, many files at a time. The first line of each\n"
    "file names the keys; every further line becomes one object. Files with a\n"
    "UTF-8 or UTF-16 byte-order mark are read in that encoding.\n"
    "The package holds the window, the tessaline-convert command and example\n"
    "input files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quillmere.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What Debian's packaging tools do to the staged tree before the package is made: compressed
# manual pages and changelog, programs without the compiler's notes, the lintian overrides.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianPackageTidy.cmake)
set(CPACK_TESSALINE_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
set(CPACK_TESSALINE_STRIP ${CMAKE_STRIP})
# The window needs a platform plugin, and the plugins that draw its SVG icon (libqt6svg6); no
# library link names them.
if(TARGET tessaline)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
# tessaline-convert's completion is loaded by bash-completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
include(CPack)
