# SPDX-License-Identifier: GPL-3.0-or-later
# The library search paths (RPATH and RUNPATH) of built programs. The loader reads an empty entry
# as the current folder, so a program started in a folder that holds a library of the right name
# would load it: no program may have one, nor a relative entry. An installed program must not
# search beside itself either ($ORIGIN): no library of ours is installed there.
#   cmake -DREADELF=... -DPROGRAMS="a;b" [-DINSTALLED=ON] -P SearchPaths.cmake
# CheckInstalledTree.cmake includes it for tessaline_search_path_problems().

# Appends to `out` a line for each entry of `program`'s search paths that the rules above refuse.
function(tessaline_search_path_problems readelf program installed out)
    execute_process(COMMAND ${readelf} -d ${program} RESULT_VARIABLE result OUTPUT_VARIABLE dynamic
                    ERROR_VARIABLE dynamic)
    if(NOT result EQUAL 0)
        set(${out} "${${out}}\n  ${program}: readelf failed: ${dynamic}" PARENT_SCOPE)
        return()
    endif()
    set(problems "${${out}}")
    string(REGEX MATCHALL "Library (rpath|runpath): \\[[^]\n]*\\]" lines "${dynamic}")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^Library (rpath|runpath): \\[(.*)\\]$" "\\2" value "${line}")
        # Entries one by one, empty ones kept: ":" becomes ";" only after marking every entry.
        string(REPLACE ":" ">;<" entries "<${value}>")
        set(refused "")
        foreach(entry IN LISTS entries)
            if(entry STREQUAL "<>")
                list(APPEND refused "an empty entry (the current folder)")
            elseif(entry MATCHES "^<\\$(ORIGIN|{ORIGIN})")
                if(installed)
                    list(APPEND refused "installed, it searches beside itself")
                endif()
            elseif(NOT entry MATCHES "^</")
                list(APPEND refused "a relative entry")
            endif()
        endforeach()
        list(REMOVE_DUPLICATES refused)
        foreach(why IN LISTS refused)
            string(APPEND problems "\n  ${program}: ${why}: [${value}]")
        endforeach()
    endforeach()
    set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    set(problems "")
    foreach(program IN LISTS PROGRAMS)
        tessaline_search_path_problems(${READELF} ${program} "${INSTALLED}" problems)
    endforeach()
    if(problems)
        message(FATAL_ERROR "Library search paths:${problems}")
    endif()
endif()
