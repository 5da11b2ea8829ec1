# Warnings every target of ours is built with.
# clang's -Wconversion also takes in -Wsign-conversion (every int used as a size_t index); gcc's
# does not for C++, and the engine is held to gcc's set.  The game adds -Wconversion again after
# this (src/game/CMakeLists.txt), so it keeps clang's whole set.
function(morrowgast_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-sign-conversion)
  endif()
endfunction()
