# Cross build of LKRVA.dll for 32-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-i686-posix).
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(LKRVA_MINGW_TRIPLE i686-w64-mingw32)
# Doubles in SSE2 registers, as on x86-64: i686 code computes them on the x87
# stack by default, with excess precision and a second rounding on every
# store, so the 32-bit DLL would write other numbers than the 64-bit one.
# `long double` stays the x87 extended type that the trajectory formulas
# carry their intermediate values in. With SSE, MinGW's GCC realigns the
# stack on entry (-mstackrealign is its default then), so a host calling in
# with a 4-byte-aligned stack is safe.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
