# The trajectory formulas carry their intermediate values in 80-bit extended
# precision. On x86 that is `long double`; where `long double` is no wider
# than `double` the numbers would silently change, so refuse to build.
include(CheckTypeSize)
check_type_size("long double" LKRVA_SIZEOF_LONG_DOUBLE LANGUAGE CXX)
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
  #include <limits>
  static_assert(std::numeric_limits<long double>::digits >= 64);
  int main() { return 0; }" LKRVA_LONG_DOUBLE_IS_EXTENDED)
if(NOT LKRVA_LONG_DOUBLE_IS_EXTENDED)
  message(FATAL_ERROR
    "long double has fewer than 64 mantissa bits on this target "
    "(sizeof ${LKRVA_SIZEOF_LONG_DOUBLE}); LKRVA needs 80-bit extended precision.")
endif()

# Every stored value is a double, and every build must store the same bits.
# A target that evaluates double arithmetic in a wider format (FLT_EVAL_METHOD
# other than 0: i686 code on the x87 stack) rounds twice; its toolchain file
# must ask for SSE2 doubles (cmake/toolchains/mingw-w64-i686.cmake).
check_cxx_source_compiles("
  #include <cfloat>
  static_assert(FLT_EVAL_METHOD == 0);
  int main() { return 0; }" LKRVA_DOUBLES_ARE_DOUBLES)
if(NOT LKRVA_DOUBLES_ARE_DOUBLES)
  message(FATAL_ERROR
    "this target computes double arithmetic with excess precision (FLT_EVAL_METHOD is not 0); "
    "LKRVA needs IEEE doubles rounded once (on 32-bit x86: -msse2 -mfpmath=sse). A build "
    "folder configured before its toolchain file asked for these flags keeps its old "
    "CMAKE_CXX_FLAGS: configure it afresh (cmake --fresh).")
endif()
