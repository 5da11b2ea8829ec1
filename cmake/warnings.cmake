# Warnings every target of ours is built with.
function(morrowgast_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion)
endfunction()
