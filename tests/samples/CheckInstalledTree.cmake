# Installs the build tree, or builds its Debian package and unpacks it, into a fresh folder and
# checks the layout that the program relies on: the window, Samples/ and the pointer files side by
# side in the program folder, reached through bin/tessaline, with tessaline-convert, the desktop
# entry, the icon and the software centres' metainfo in their usual places.
#   cmake -DMODE=install|deb -DCPACK=... -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DWITH_WINDOW=ON|OFF
#         -P CheckInstalledTree.cmake

load_cache(${BUILD_DIR} READ_WITH_PREFIX "" TESSALINE_INSTALL_PROGRAMDIR)

file(REMOVE_RECURSE ${WORK_DIR})
set(problems "")
macro(problem what)
    string(APPEND problems "\n  ${what}")
endmacro()

if(MODE STREQUAL "deb")
    execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(GLOB deb ${WORK_DIR}/package/*.deb)
    if(NOT result EQUAL 0 OR NOT deb)
        message(FATAL_ERROR "cpack failed: ${result}\n${output}")
    endif()
    execute_process(COMMAND dpkg-deb -x ${deb} ${WORK_DIR}/root COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND dpkg-deb -f ${deb} Depends OUTPUT_VARIABLE depends COMMAND_ERROR_IS_FATAL ANY)
    set(wanted libqt6core6 qt6-qpa-plugins)
    if(WITH_WINDOW)
        list(APPEND wanted libqt6widgets6 libqt6svg6)
    endif()
    foreach(package IN LISTS wanted)
        if(NOT depends MATCHES "(^|[ ,])${package}([ ,(]|$)")
            problem("the package does not depend on ${package}: ${depends}")
        endif()
    endforeach()
    set(prefix ${WORK_DIR}/root/usr)
else()
    set(prefix ${WORK_DIR}/prefix)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(programdir ${prefix}/${TESSALINE_INSTALL_PROGRAMDIR})

if(NOT EXISTS ${prefix}/bin/tessaline-convert)
    problem("bin/tessaline-convert is missing")
endif()

if(WITH_WINDOW)
    if(NOT EXISTS ${programdir}/tessaline OR IS_SYMLINK ${programdir}/tessaline)
        problem("${TESSALINE_INSTALL_PROGRAMDIR}/tessaline is missing")
    endif()
    file(REAL_PATH ${prefix}/bin/tessaline resolved)
    file(REAL_PATH ${programdir}/tessaline program)
    if(NOT IS_SYMLINK ${prefix}/bin/tessaline OR NOT resolved STREQUAL program)
        problem("bin/tessaline is not a link to the program (it leads to ${resolved})")
    endif()

    file(GLOB sources RELATIVE ${SOURCE_DIR}/Samples ${SOURCE_DIR}/Samples/*)
    file(GLOB installed RELATIVE ${programdir}/Samples ${programdir}/Samples/*)
    list(SORT sources)
    list(SORT installed)
    if(NOT sources STREQUAL installed)
        problem("Samples holds [${installed}], not [${sources}]")
    endif()
    foreach(name IN LISTS sources)
        file(SHA256 ${SOURCE_DIR}/Samples/${name} want)
        if(EXISTS ${programdir}/Samples/${name})
            file(SHA256 ${programdir}/Samples/${name} got)
            if(NOT want STREQUAL got)
                problem("Samples/${name} differs from the source")
            endif()
        endif()
    endforeach()

    foreach(file applications/tessaline.desktop icons/hicolor/scalable/apps/tessaline.svg
                 metainfo/example.quillmere.tessaline.metainfo.xml)
        if(NOT EXISTS ${prefix}/share/${file})
            problem("share/${file} is missing")
        endif()
    endforeach()
    foreach(name HAND-M.CUR drag.ico)
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/packaging/${name}
                                ${programdir}/${name} RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
        if(NOT differs EQUAL 0)
            problem("${TESSALINE_INSTALL_PROGRAMDIR}/${name} is missing or differs from packaging/${name}")
        endif()
    endforeach()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(problems)
    message(FATAL_ERROR "${MODE}:${problems}")
endif()
