# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree, or builds its Debian package and unpacks it, into a fresh folder and
# checks the layout that the program relies on: the window, Samples/ and the pointer files side by
# side in the program folder, reached through bin/tessaline, with tessaline-convert (which must
# run), the manual pages and bash completion, the copyright file and changelog, the desktop entry,
# the icon and the software centres' metainfo in their usual places. Neither program may search for
# libraries in the current folder or beside itself (SearchPaths.cmake), and both are hardened
# (Hardening.cmake). In the package, the manual pages and the changelog are compressed as Debian
# wants them: gzip -9 without name or time stamp.
#   cmake -DMODE=install|deb -DCPACK=... -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DWITH_WINDOW=ON|OFF
#         -DVERSION=... [-DPACKAGE_COPY=file.deb] -P CheckInstalledTree.cmake
# PACKAGE_COPY: where to keep a copy of the package for later checks (lintian).

cmake_policy(VERSION 3.25)
load_cache(${BUILD_DIR} READ_WITH_PREFIX "" TESSALINE_INSTALL_PROGRAMDIR CMAKE_READELF)
include(${CMAKE_CURRENT_LIST_DIR}/SearchPaths.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Hardening.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
if(PACKAGE_COPY)
    file(REMOVE ${PACKAGE_COPY})
endif()
set(problems "")
macro(problem what)
    string(APPEND problems "\n  ${what}")
endmacro()

# The text of a document that the package holds compressed (`name`.gz) and an install holds as it
# is (`name`), in `text`; empty, with a problem noted, when it is missing or not compressed as
# Debian wants.
function(read_document name text)
    set(${text} "" PARENT_SCOPE)
    if(NOT MODE STREQUAL "deb")
        if(NOT EXISTS ${prefix}/${name})
            problem("${name} is missing")
        else()
            file(READ ${prefix}/${name} content)
            set(${text} "${content}" PARENT_SCOPE)
        endif()
        set(problems "${problems}" PARENT_SCOPE)
        return()
    endif()
    if(NOT EXISTS ${prefix}/${name}.gz)
        problem("${name}.gz is missing")
    else()
        # The header: magic, method, flags (bit 3: a file name follows), time stamp, extra flags
        # (2: best compression).
        file(READ ${prefix}/${name}.gz header LIMIT 10 HEX)
        string(SUBSTRING "${header}" 6 2 flags)
        string(SUBSTRING "${header}" 8 8 stamp)
        string(SUBSTRING "${header}" 16 2 extra)
        math(EXPR named "0x${flags} & 8")
        if(NOT header MATCHES "^1f8b08" OR NOT named EQUAL 0 OR NOT stamp STREQUAL "00000000"
           OR NOT extra STREQUAL "02")
            problem("${name}.gz is not compressed with gzip -9n (header ${header})")
        endif()
        execute_process(COMMAND gzip -dc ${prefix}/${name}.gz RESULT_VARIABLE result
                        OUTPUT_VARIABLE content ERROR_VARIABLE content)
        if(NOT result EQUAL 0)
            problem("${name}.gz does not decompress: ${content}")
        else()
            set(${text} "${content}" PARENT_SCOPE)
        endif()
    endif()
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "deb")
    execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(GLOB deb ${WORK_DIR}/package/*.deb)
    if(NOT result EQUAL 0 OR NOT deb)
        message(FATAL_ERROR "cpack failed: ${result}\n${output}")
    endif()
    execute_process(COMMAND dpkg-deb -x ${deb} ${WORK_DIR}/root COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND dpkg-deb -f ${deb} Depends OUTPUT_VARIABLE depends COMMAND_ERROR_IS_FATAL ANY)
    if(PACKAGE_COPY)
        file(COPY_FILE ${deb} ${PACKAGE_COPY})
    endif()
    execute_process(COMMAND dpkg-deb -f ${deb} Recommends OUTPUT_VARIABLE recommends
                    COMMAND_ERROR_IS_FATAL ANY)
    string(STRIP "${recommends}" recommends)
    if(NOT recommends MATCHES "(^|[ ,])bash-completion([ ,(]|$)")
        problem("the package does not recommend bash-completion, which loads the completion: ${recommends}")
    endif()
    # The compression libraries come through the programs' links (shlibs).
    set(wanted libqt6core6 qt6-qpa-plugins zlib1g libzstd1 libbz2-1.0 liblzma5)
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
else()
    # The installed command runs and converts.
    file(COPY ${SOURCE_DIR}/Samples/comma-fruit.csv DESTINATION ${WORK_DIR}/run)
    execute_process(COMMAND ${prefix}/bin/tessaline-convert -q ${WORK_DIR}/run/comma-fruit.csv
                    RESULT_VARIABLE result ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/run/comma-fruit.json)
        problem("bin/tessaline-convert did not convert a sample (${result}): ${output}")
    endif()
    tessaline_search_path_problems(${CMAKE_READELF} ${prefix}/bin/tessaline-convert ON problems)
    tessaline_hardening_problems(${CMAKE_READELF} ${prefix}/bin/tessaline-convert problems)
endif()
set(pages tessaline-convert)
if(WITH_WINDOW)
    list(APPEND pages tessaline)
endif()
foreach(page IN LISTS pages)
    read_document(share/man/man1/${page}.1 text)
    string(REGEX MATCH "^[^\n]+" title "${text}")
    if(text AND NOT title MATCHES "^\\.TH [^ ]+ 1 .*\"Tessaline ${VERSION}\"")
        problem("the manual page of ${page} does not carry the version ${VERSION}: ${title}")
    endif()
endforeach()

# The copyright file points at the system's GPL; the changelog's latest entry is this version.
set(copyright ${prefix}/share/doc/tessaline/copyright)
if(NOT EXISTS ${copyright})
    problem("share/doc/tessaline/copyright is missing")
else()
    file(READ ${copyright} text)
    if(NOT text MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       OR NOT text MATCHES "/usr/share/common-licenses/GPL-3")
        problem("share/doc/tessaline/copyright is not in Debian's copyright format or does not name the GPL-3")
    endif()
endif()
read_document(share/doc/tessaline/changelog text)
string(REGEX MATCH "^[^\n]+" latest "${text}")
if(text AND NOT latest MATCHES "^tessaline \\(${VERSION}\\) ")
    problem("the changelog's latest entry is not version ${VERSION}: ${latest}")
endif()
if(NOT EXISTS ${prefix}/share/bash-completion/completions/tessaline-convert)
    problem("share/bash-completion/completions/tessaline-convert is missing")
endif()

if(WITH_WINDOW)
    if(NOT EXISTS ${programdir}/tessaline OR IS_SYMLINK ${programdir}/tessaline)
        problem("${TESSALINE_INSTALL_PROGRAMDIR}/tessaline is missing")
    endif()
    if(EXISTS ${programdir}/tessaline)
        tessaline_search_path_problems(${CMAKE_READELF} ${programdir}/tessaline ON problems)
        tessaline_hardening_problems(${CMAKE_READELF} ${programdir}/tessaline problems)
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
