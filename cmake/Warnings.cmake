# Warnings everywhere; -Werror where ./check asks for it. No -ffast-math:
# the measurement relies on exact IEEE behaviour.
function(zezavo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZEZAVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(ZEZAVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
