# Compiler flags shared by every target of the project.
#
# Floating point is kept honest: no fast-math, and no contraction of a*b+c
# into one fused operation, because the trajectory formulas are defined by
# their order of evaluation and users compare the digits they produce.
add_library(lkrva_flags INTERFACE)
target_compile_options(lkrva_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -ffp-contract=off -fno-math-errno)
# GCC 12 at -O3 (a plain Release build) reports overlapping copies inside
# libstdc++'s std::string (-Wrestrict on assigning or inserting a literal,
# "accessing 9223372036854775810 or more bytes"): a false positive of that
# compiler, gone in later releases; the other warnings stay.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(lkrva_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
if(LKRVA_WERROR)
  target_compile_options(lkrva_flags INTERFACE -Werror)
endif()
if(LKRVA_SANITIZE)
  target_compile_options(lkrva_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(lkrva_flags INTERFACE -fsanitize=address,undefined)
endif()
