# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening of an installed program, as its ELF headers show it: a position-independent
# executable (PIE), a read-only relocation table (GNU_RELRO) bound at start-up (BIND_NOW), and
# stack guards (it calls __stack_chk_fail). _FORTIFY_SOURCE leaves no mark to look for when every
# checked call's size is proved at compile time, so it is not looked at here.
# CheckInstalledTree.cmake includes it for tessaline_hardening_problems().

# Appends to `out` a line for each of the above that `program` lacks.
function(tessaline_hardening_problems readelf program out)
    execute_process(COMMAND ${readelf} -l -d -W --dyn-syms ${program}
                    RESULT_VARIABLE result OUTPUT_VARIABLE headers ERROR_VARIABLE headers)
    if(NOT result EQUAL 0)
        set(${out} "${${out}}\n  ${program}: readelf failed: ${headers}" PARENT_SCOPE)
        return()
    endif()
    set(problems "${${out}}")
    # Pairs: what the headers must show, and what the program lacks when they do not.
    set(wanted
        "\\(FLAGS_1\\)[^\n]* PIE" "not a position-independent executable"
        "\n +GNU_RELRO " "no read-only relocations (relro)"
        "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]* NOW" "relocations are not bound at start-up (now)"
        " UND __stack_chk_fail" "no stack protector")
    while(wanted)
        list(POP_FRONT wanted pattern lack)
        if(NOT headers MATCHES "${pattern}")
            string(APPEND problems "\n  ${program}: ${lack}")
        endif()
    endwhile()
    set(${out} "${problems}" PARENT_SCOPE)
endfunction()
