# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings that apply to our own code only (never to Qt's headers, which come in as system headers).
function(velmaro_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# velmaro_library(name SOURCES ... LIBS ...): one library target per folder.
function(velmaro_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    velmaro_warnings(${name})
endfunction()

# velmaro_test(name SOURCES ... LIBS ... [LABELS ...] [ENV ...]): one QtTest executable, run
# offscreen by CTest.
function(velmaro_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test velmaro_testsupport ${ARG_LIBS})
    velmaro_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
endfunction()
