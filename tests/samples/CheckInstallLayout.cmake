# Installs the build tree into a fresh prefix and checks the layout that the program relies on:
# the window and Samples/ side by side in the program folder, reached through bin/tessaline.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -DWITH_WINDOW=ON|OFF -P CheckInstallLayout.cmake

load_cache(${BUILD_DIR} READ_WITH_PREFIX "" TESSALINE_INSTALL_PROGRAMDIR)
set(programdir ${PREFIX}/${TESSALINE_INSTALL_PROGRAMDIR})

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(problems "")
macro(problem what)
    string(APPEND problems "\n  ${what}")
endmacro()

if(NOT EXISTS ${PREFIX}/bin/tessaline-convert)
    problem("bin/tessaline-convert is missing")
endif()

if(WITH_WINDOW)
    if(NOT EXISTS ${programdir}/tessaline OR IS_SYMLINK ${programdir}/tessaline)
        problem("${TESSALINE_INSTALL_PROGRAMDIR}/tessaline is missing")
    endif()
    file(REAL_PATH ${PREFIX}/bin/tessaline resolved)
    file(REAL_PATH ${programdir}/tessaline program)
    if(NOT IS_SYMLINK ${PREFIX}/bin/tessaline OR NOT resolved STREQUAL program)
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

    foreach(file applications/tessaline.desktop icons/hicolor/scalable/apps/tessaline.svg)
        if(NOT EXISTS ${PREFIX}/share/${file})
            problem("share/${file} is missing")
        endif()
    endforeach()
endif()

file(REMOVE_RECURSE ${PREFIX})
if(problems)
    message(FATAL_ERROR "Install layout:${problems}")
endif()
