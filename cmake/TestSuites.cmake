# One CTest test per GoogleTest suite of a test program, found when ctest starts (as GoogleTest's
# PRE_TEST discovery does), run as "<program> --gtest_filter=<suite>.*".
#
# A sanitizer build's process takes about half a second to start and to check for leaks at its
# exit; one process per test case spent more time there than in the tests. A suite's cases share
# their process, and so their HOME and temporary folders (tests/support/TestMain.cpp).
#
# Included in two ways: by VaTests.cmake, for va_discover_suites(); and by the include file that
# va_discover_suites() writes, with VA_SUITES_LIST set, to list a program's suites into a CTest file.

if(NOT VA_SUITES_LIST)
    set(_va_suites_script ${CMAKE_CURRENT_LIST_FILE})

    # va_discover_suites(<target> WORKING_DIRECTORY <dir> CASE_TIMEOUT <seconds>
    #                    [PROPERTIES <name> <value> ...])
    # The properties apply to each suite's test, whose timeout grows with its number of cases. Its
    # number of cases is also its cost, so that a parallel run without timings of an earlier one
    # (a fresh clone's) starts the long suites first rather than ending on one of them.
    function(va_discover_suites target)
        cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;CASE_TIMEOUT" "PROPERTIES" ${ARGN})
        set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
        set(tests_file "${base}_tests.cmake")
        # Bracket arguments keep the properties' values as they are, semicolons included.
        string(CONCAT content
            "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
            "  if(NOT EXISTS [==[${tests_file}]==] OR\n"
            "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
            "     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
            "    set(VA_SUITES_LIST ON)\n"
            "    set(VA_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])\n"
            "    set(VA_SUITES_NAME [==[${target}]==])\n"
            "    set(VA_SUITES_WORKING_DIR [==[${ARG_WORKING_DIRECTORY}]==])\n"
            "    set(VA_SUITES_CASE_TIMEOUT [==[${ARG_CASE_TIMEOUT}]==])\n"
            "    set(VA_SUITES_PROPERTIES [==[${ARG_PROPERTIES}]==])\n"
            "    set(VA_SUITES_FILE [==[${tests_file}]==])\n"
            "    include([==[${_va_suites_script}]==])\n"
            "  endif()\n"
            "  include([==[${tests_file}]==])\n"
            "else()\n"
            "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
            "endif()\n")
        file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
    endfunction()
    return()
endif()

# Listing mode: VA_SUITES_PROGRAM, VA_SUITES_NAME, VA_SUITES_WORKING_DIR, VA_SUITES_CASE_TIMEOUT,
# VA_SUITES_PROPERTIES and VA_SUITES_FILE are set. The listing needs no leak check at its exit.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND "${VA_SUITES_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${VA_SUITES_WORKING_DIR}"
    TIMEOUT 120
    RESULT_VARIABLE result
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    # A test that fails with the listing in its output, rather than a silent loss of the program.
    string(REPLACE "]==]" "] ==]" listing "${listing}${errors}")
    file(WRITE "${VA_SUITES_FILE}"
        "add_test([==[${VA_SUITES_NAME}_LISTING_FAILED]==] \"${CMAKE_COMMAND}\" -E echo\n"
        "  [==[listing the tests of ${VA_SUITES_PROGRAM} failed (${result}):\n${listing}]==])\n"
        "set_tests_properties([==[${VA_SUITES_NAME}_LISTING_FAILED]==] PROPERTIES WILL_FAIL TRUE)\n")
    return()
endif()

# The cases of each suite, counted; suites keep the program's order.
set(suites "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(count_${suite} 0)
    elseif(line MATCHES "^  [^ ]" AND suite)
        math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
endforeach()

set(properties "")
foreach(item IN LISTS VA_SUITES_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
endforeach()

set(content "")
foreach(suite IN LISTS suites)
    if(count_${suite} EQUAL 0)
        continue()
    endif()
    math(EXPR timeout "${VA_SUITES_CASE_TIMEOUT} + 30 * ${count_${suite}}")
    set(name "${VA_SUITES_NAME}/${suite}")
    string(APPEND content
        "add_test([==[${name}]==] [==[${VA_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${VA_SUITES_WORKING_DIR}]==]"
        " TIMEOUT ${timeout} COST ${count_${suite}}${properties})\n")
endforeach()
file(WRITE "${VA_SUITES_FILE}" "${content}")
