# SPDX-License-Identifier: GPL-3.0-or-later
# Strict warnings, per target.
function(tessaline_set_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
        -Wimplicit-fallthrough -Wcast-qual -Wformat=2
        $<$<BOOL:${TESSALINE_WERROR}>:-Werror>)
    tessaline_harden(${target})
endfunction()

# The hardening that Debian builds its packages with: checked buffer and string calls, stack
# guards, a read-only relocation table bound at start-up, and a position-independent program (the
# project sets CMAKE_POSITION_INDEPENDENT_CODE; CheckPIESupported adds -pie at the link). Every
# target of ours gets its warnings through tessaline_set_warnings, which calls this, so no target
# is left out. _FORTIFY_SOURCE needs optimisation (glibc warns without it) and hides faults from
# the sanitizers, so only the optimised build types have it, and sanitizer and fuzzer builds go
# without; it is undefined first so that a compiler that defines it already does not warn of a
# redefinition.
function(tessaline_harden target)
    if(NOT TESSALINE_SANITIZE AND NOT TESSALINE_FUZZ)
        target_compile_options(${target} PRIVATE
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
    target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
endfunction()

# tessaline_add_test(NAME LABEL core|gui SOURCES ... LIBS ...)
# GUI suites share a main that creates the QApplication on the offscreen platform;
# core suites share one that creates a QCoreApplication.
function(tessaline_add_test name)
    cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    if(T_LABEL STREQUAL "gui")
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/GuiTestMain.cpp)
        target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
    else()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/CoreTestMain.cpp)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock Qt6::Core ${T_LIBS})
    target_compile_definitions(${name} PRIVATE TESSALINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    tessaline_set_warnings(${name})
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 120)
endfunction()
