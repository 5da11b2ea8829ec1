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

# morrowgast_tests(<name> [DEPENDS libs...] [LABELS labels...] [ENVIRONMENT vars...])
# Creates <name>_tests from the folder's *.cpp files and registers each test with CTest.
function(morrowgast_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LABELS;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} mg_test_support GTest::gtest
                        GTest::gmock GTest::gtest_main)
  morrowgast_warnings(${name}_tests)
  target_compile_definitions(${name}_tests PRIVATE
      MORROWGAST_SHARED_DIR="${MORROWGAST_SHARED_DIR}"
      MORROWGAST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}_tests
      DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS "${name};${ARG_LABELS}" ENVIRONMENT "${ARG_ENVIRONMENT}"
      TEST_PREFIX "${name}.")
endfunction()
