# Writes the build stamp header OUT: the source revision (git's short hash) and the build time as
# Unix seconds -- SOURCE_DATE_EPOCH when the environment sets it, else the last commit's date, so
# that the same sources give the same stamp.  Outside a git checkout the hash is "unknown" and
# the time that of SOURCE_DIR/CMakeLists.txt.  The file is rewritten only when the stamp
# changes, so a build that changes nothing compiles nothing.
# Run at build time: cmake -D SOURCE_DIR=<dir> -D OUT=<file> -P build_stamp.cmake
execute_process(COMMAND git rev-parse --short=10 HEAD
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE hash_result ERROR_QUIET)
if(NOT hash_result EQUAL 0 OR hash STREQUAL "")
  set(hash "unknown")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git log -1 --format=%ct
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE epoch_result ERROR_QUIET)
  if(NOT epoch_result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    file(TIMESTAMP ${SOURCE_DIR}/CMakeLists.txt epoch "%s" UTC)
  endif()
endif()
set(text "// Made by cmake/build_stamp.cmake at build time; do not edit.
#define MORROWGAST_BUILD_HASH \"${hash}\"
#define MORROWGAST_BUILD_EPOCH ${epoch}L
")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
