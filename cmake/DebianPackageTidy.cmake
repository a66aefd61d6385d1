# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged tree of the Debian package, before the
# package is made from it: what Debian's own packaging tools would do. Manual pages and the
# changelog are compressed with gzip -9n, without the name and time stamp that would make each
# build's package differ; the programs lose the compiler's notes (.comment) that CPack's strip
# leaves; the lintian overrides are put where lintian reads them.

set(usr ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${usr}/bin)
    message(FATAL_ERROR "No staged tree at ${usr}")
endif()

find_program(GZIP gzip REQUIRED)
if(CPACK_STRIP_FILES)
    file(GLOB programs LIST_DIRECTORIES false ${usr}/bin/* ${usr}/lib/tessaline/*)
    foreach(file IN LISTS programs)
        file(READ ${file} magic LIMIT 4 HEX)
        if(NOT IS_SYMLINK ${file} AND magic STREQUAL "7f454c46")
            execute_process(COMMAND ${CPACK_TESSALINE_STRIP} --remove-section=.comment
                                    --remove-section=.note ${file}
                            COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endforeach()
endif()

file(GLOB_RECURSE pages ${usr}/share/man/*.[1-9])
foreach(file IN LISTS pages ITEMS ${usr}/share/doc/tessaline/changelog)
    execute_process(COMMAND ${GZIP} -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(overrides ${usr}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(CHMOD ${usr}/share/lintian ${overrides} DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY_FILE ${CPACK_TESSALINE_LINTIAN_OVERRIDES} ${overrides}/tessaline)
file(CHMOD ${overrides}/tessaline FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
