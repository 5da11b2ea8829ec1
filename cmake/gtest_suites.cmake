# Script mode (cmake -P), run after a test executable is linked: lists its GoogleTest suites
# and writes one CTest test per suite, which runs the suite's tests in one process.  A suite
# passes when its process exits with 0 (every test passed or skipped; GoogleTest's output
# names each skipped and failed test).
#   TEST_EXECUTABLE  the test program
#   TEST_CONFIG      a file that sets TEST_PREFIX (put before each suite name, "gui."),
#                    TEST_LABELS, TEST_ENVIRONMENT (lists), TEST_WORKING_DIR and CTEST_FILE
#                    (the file to write, included by CTest)
include("${TEST_CONFIG}")
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n"
                      "${listing}${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "# Written by gtest_suites.cmake from ${TEST_EXECUTABLE}; do not edit.\n")
set(count 0)
foreach(line IN LISTS lines)
  # A suite line starts in column 0 and ends with "." (a typed suite adds "  # TypeParam ...").
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    set(name "${TEST_PREFIX}${suite}")
    string(APPEND script
        "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
        " LABELS [==[${TEST_LABELS}]==] ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  string(APPEND script "add_test([==[${TEST_PREFIX}NO_TESTS_FOUND]==] [==[${CMAKE_COMMAND}]==] -E false)\n")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
