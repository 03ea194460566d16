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
  # A float converted to an integer that cannot hold it is undefined, but
  # -fsanitize=undefined leaves that check out; added where the compiler has it.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=float-cast-overflow)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=float-cast-overflow)
  check_cxx_source_compiles("int main() { return 0; }" ZEZAVO_HAVE_FLOAT_CAST_SANITIZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(ZEZAVO_HAVE_FLOAT_CAST_SANITIZER)
    add_compile_options(-fsanitize=float-cast-overflow)
    add_link_options(-fsanitize=float-cast-overflow)
  endif()
endif()
