# One static library per subsystem folder, built from every source below the folder,
# and one GoogleTest executable per test folder.  New files are picked up without
# editing any CMakeLists (the globs are re-checked at build time).

# morrowgast_subsystem(<name> [DEPENDS libs...] [PRIVATE_DEPENDS libs...])
# Creates the library mg_<name> from the folder's *.cpp files.
function(morrowgast_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(mg_${name} STATIC ${srcs})
  target_include_directories(mg_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(mg_${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  morrowgast_warnings(mg_${name})
endfunction()

# morrowgast_tests(<name> [DEPENDS libs...] [LABELS labels...] [ENVIRONMENT vars...]
#                  [PRECOMPILE headers...])
# Creates <name>_tests from the folder's *.cpp files and registers it with CTest: one CTest
# test per GoogleTest suite (<name>.<Suite>), which runs the suite's tests in one process, so a
# process's start-up (the compiled-in pictures, a display connection) is paid once per suite,
# not once per test.  Every test must therefore also pass after the others of its suite (and,
# to run the binary whole, of its binary).  -DMORROWGAST_TEST_PER_CASE=ON registers one test
# per case instead (<name>.<Suite>.<Test>), for looking at one case alone.
option(MORROWGAST_TEST_PER_CASE "Register one CTest test per GoogleTest case" OFF)
function(morrowgast_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LABELS;ENVIRONMENT;PRECOMPILE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} mg_test_support GTest::gtest
                        GTest::gmock GTest::gtest_main)
  morrowgast_warnings(${name}_tests)
  # GoogleTest's header is most of what a test file parses: parsed once per test program, with
  # the headers that most of the program's files include (PRECOMPILE).
  target_precompile_headers(${name}_tests PRIVATE <gtest/gtest.h> ${ARG_PRECOMPILE})
  target_compile_definitions(${name}_tests PRIVATE
      MORROWGAST_SHARED_DIR="${MORROWGAST_SHARED_DIR}"
      MORROWGAST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(MORROWGAST_TEST_PER_CASE)
    gtest_discover_tests(${name}_tests
        DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS "${name};${ARG_LABELS}" ENVIRONMENT "${ARG_ENVIRONMENT}"
        TEST_PREFIX "${name}.")
    return()
  endif()
  # The suites are listed by the test program itself after each link (as gtest_discover_tests
  # does for cases); CTest reads the list through a file that exists from configuration on.
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  set(config ${dir}/${name}_suites_config.cmake)
  set(suites ${dir}/${name}_suites.cmake)
  set(labels ${name} ${ARG_LABELS})
  file(WRITE ${config}
       "set(TEST_PREFIX [==[${name}.]==])\n"
       "set(TEST_LABELS [==[${labels}]==])\n"
       "set(TEST_ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n"
       "set(TEST_WORKING_DIR [==[${dir}]==])\n"
       "set(CTEST_FILE [==[${suites}]==])\n")
  add_custom_command(TARGET ${name}_tests POST_BUILD
      COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}_tests>
              -D TEST_CONFIG=${config} -P ${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake
      BYPRODUCTS ${suites}
      VERBATIM)
  file(WRITE ${dir}/${name}_include.cmake
       "if(EXISTS [==[${suites}]==])\n"
       "  include([==[${suites}]==])\n"
       "else()\n"
       "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${dir}/${name}_include.cmake)
endfunction()
