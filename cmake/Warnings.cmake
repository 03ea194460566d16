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

if(ZEZAVO_TSAN)
  if(ZEZAVO_SANITIZE)
    message(FATAL_ERROR "ZEZAVO_TSAN and ZEZAVO_SANITIZE exclude each other: "
      "ThreadSanitizer cannot share a build with AddressSanitizer. Configure two build trees.")
  endif()
  # GCC's instrumentation hides how arrays filled in a loop are then read,
  # and it warns of uninitialised reads that the other builds show are none.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=thread)
endif()
