# Precompiled headers: the Qt, standard and test headers that most files include are parsed once per
# tree instead of once per file, which halves the time a file takes to compile. Three headers,
# each built by a target of its own and reused by the others:
#   va_pch_core  QtCore and the standard library, for the targets without widgets
#   va_pch_ui    QtGui and QtWidgets on top, for the targets with windows
#   va_pch_test  QtTest, GoogleTest and GoogleMock on top, for the test programs
# A file compiles as if its target's header were included first; every file still includes what it
# uses. A core target never gets the widgets' header, so it cannot use them unnoticed.

# Only for clang, which accepts a precompiled header when the file defines more macros than it did.
# gcc refuses one whenever a macro it tested differs (QT_WIDGETS_LIB in a target without widgets,
# say), so its trees parse the headers in each file as before.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    function(va_use_pch target kind)
    endfunction()
    function(va_test_pch)
    endfunction()
    return()
endif()

set(_va_pch_std <algorithm> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory>
    <optional> <set> <string> <thread> <utility> <vector>)
set(_va_pch_core <QtCore/QtCore> ${_va_pch_std})
set(_va_pch_ui <QtGui/QtGui> <QtWidgets/QtWidgets>)

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/va_pch_anchor.cpp CONTENT "// The precompiled headers' own file.\n")

# va_pch(<name> <libraries> <headers>): a provider. Reusing its header needs the same compiler
# options; the definitions of the libraries it links must keep their values in the reusing
# targets, where they may be fewer (clang refuses only a macro whose value differs).
function(_va_pch name libraries headers)
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/va_pch_anchor.cpp)
    target_link_libraries(${name} PRIVATE ${libraries})
    target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

_va_pch(va_pch_core "Qt6::Core" "${_va_pch_core}")
_va_pch(va_pch_ui "Qt6::Core;Qt6::Gui;Qt6::Widgets" "${_va_pch_core};${_va_pch_ui}")

# va_use_pch(<target> CORE|UI|TEST)
function(va_use_pch target kind)
    string(TOLOWER ${kind} kind)
    target_precompile_headers(${target} REUSE_FROM va_pch_${kind})
endfunction()

# The test programs' header, once the test libraries are found (VaTests.cmake). Qt's test library
# is not linked: it defines the folders of each test program as macros, which would differ. Its
# headers are reached through its include folders.
function(va_test_pch)
    _va_pch(va_pch_test "Qt6::Core;Qt6::Gui;Qt6::Widgets;GTest::gtest;GTest::gmock"
        "${_va_pch_core};${_va_pch_ui};<QtTest/QtTest>;<gtest/gtest.h>;<gmock/gmock.h>")
    target_include_directories(va_pch_test SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
