# Compiler warnings. Every build gets -Wall -Wextra -Wpedantic. VELTRANE_STRICT, which the test
# command turns on, adds the warnings below and makes every warning an error; a build by hand
# keeps going on a newer compiler's new warning.
add_compile_options(-Wall -Wextra -Wpedantic)
if(VELTRANE_STRICT)
  add_compile_options(
    -Werror
    -Wshadow
    -Wnon-virtual-dtor
    -Woverloaded-virtual
    -Wcast-qual
    -Wold-style-cast
    -Wimplicit-fallthrough
    -Wmissing-declarations
    -Wundef
    -Wformat=2)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wduplicated-cond -Wduplicated-branches -Wlogical-op)
  endif()
endif()
