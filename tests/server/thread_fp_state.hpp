// A thread's x87 control word, x87 exception flags and MXCSR, read and set
// by instructions of the tests' own (not by the code under test). x86 only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>

namespace lkrva::testing {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define LKRVA_TEST_HAVE_X87 1
#else
#define LKRVA_TEST_HAVE_X87 0
#endif

// x87 control words: masks in bits 0..5, precision in 8..9, rounding in 10..11.
inline constexpr std::uint16_t kX87Extended = 0x037F;    ///< 64-bit, nearest, all masked
inline constexpr std::uint16_t kX87Double = 0x027F;      ///< 53-bit: Windows x64, MSVC, COM
inline constexpr std::uint16_t kX87Single = 0x007F;      ///< 24-bit: graphics hosts
inline constexpr std::uint16_t kX87TowardZero = 0x0F7F;  ///< 64-bit, round toward zero
inline constexpr std::uint16_t kX87Delphi = 0x1332;  ///< invalid, zero-divide, overflow unmasked
/// A control word as the processor gives it back: bit 6 is reserved and reads as 1.
constexpr std::uint16_t AsRead(std::uint16_t control) {
  return static_cast<std::uint16_t>(control | 0x40);
}
// MXCSR: flags in bits 0..5, DAZ 6, masks 7..12, rounding 13..14, FTZ 15.
inline constexpr std::uint32_t kMxcsrDefault = 0x1F80;
inline constexpr std::uint32_t kMxcsrFtzDaz = 0x1F80 | 0x8000 | 0x0040;
inline constexpr std::uint32_t kMxcsrTowardZero = 0x7F80;
inline constexpr std::uint32_t kMxcsrDelphi = 0x1900;  ///< Delphi Win64: IM, ZM, OM unmasked

/// What a host's thread runs with and must find again after each call.
struct FpState {
  std::uint16_t control = 0;
  std::uint16_t x87_flags = 0;  ///< the status word's six exception flags
  std::uint32_t mxcsr = 0;
  friend bool operator==(const FpState&, const FpState&) = default;
  friend std::ostream& operator<<(std::ostream& os, const FpState& s) {
    char text[80];
    std::snprintf(text, sizeof text, "{control 0x%04X, x87 flags 0x%02X, MXCSR 0x%04X}", s.control,
                  s.x87_flags, static_cast<unsigned>(s.mxcsr));
    return os << text;
  }
};

#if LKRVA_TEST_HAVE_X87
inline FpState ThreadFpState() {
  FpState s;
  std::uint16_t status;
  __asm__ __volatile__("fnstcw %0" : "=m"(s.control) : : "memory");
  __asm__ __volatile__("fnstsw %0" : "=m"(status) : : "memory");
  __asm__ __volatile__("stmxcsr %0" : "=m"(s.mxcsr) : : "memory");
  s.x87_flags = static_cast<std::uint16_t>(status & 0x3F);
  return s;
}

/// Sets the control word and MXCSR as a host does; the x87 flags stay.
inline void SetThreadFpState(std::uint16_t control, std::uint32_t mxcsr) {
  __asm__ __volatile__("fldcw %0" : : "m"(control) : "memory");
  __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr) : "memory");
}

inline void ClearX87Flags() { __asm__ __volatile__("fnclex" : : : "memory"); }

/// An x87 instruction that waits: a pending unmasked x87 exception fires here.
inline void X87Wait() { __asm__ __volatile__("fwait" : : : "memory"); }

/// Leaves the inexact flag in the x87 status word and in MXCSR, as the host's
/// own arithmetic does.
inline void RaiseInexactFlags() {
  volatile long double a = 1, b = 3;
  volatile long double x87 = a / b;
  volatile double c = 1, d = 3;
  volatile double sse = c / d;
  (void)x87;
  (void)sse;
}
#endif

}  // namespace lkrva::testing
