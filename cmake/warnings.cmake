# Warnings every target of ours is built with.  clang's -Wconversion also warns on every change
# of sign, which gcc's does not: both compilers keep gcc's meaning, so that each build prints the
# same few warnings (README.md names them) and a new one stands out.  The game adds -Wconversion
# again after this (src/game/CMakeLists.txt), so under clang it keeps the sign warnings too.
function(morrowgast_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion
                         $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
endfunction()
