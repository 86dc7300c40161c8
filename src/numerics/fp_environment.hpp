// The floating-point environment of a computation, set on entry and given back on exit.
//
// Why: the trajectory formulas carry their intermediate values in the x87's
// 80-bit extended format (`real`, src/trajectory/extended.hpp), and the x87
// rounds every result to the precision its control word names. A host's
// thread may well run with another word: 53-bit precision is the Windows x64
// convention, and every thread that COM makes or an MSVC program starts has
// it; graphics hosts run at 24 bits, Delphi hosts unmask the invalid,
// zero-divide and overflow exceptions (word 0x1332), and some hosts round
// another way or set MXCSR's flush-to-zero and denormals-are-zero (which
// change the doubles the number texts and the databases handle). Each of
// these changes the results (a 24-bit thread moved the vertical depth of a
// 90 km survey by 3 cm), or raises a SIGFPE in the middle of a run.
//
// ExtendedPrecisionScope, held at every entry that computes (each IKRVA
// operation in src/server/krva_object.cpp, the `lkrva` tool's main), sets:
//   x87 control word 0x037F  64-bit precision, round to nearest, all six
//                            exceptions masked (the word of FNINIT), no flags;
//   MXCSR 0x1F80             round to nearest, all six exceptions masked,
//                            no flush-to-zero, no denormals-are-zero, no flags;
// and on every way out (its destructor, so also when an exception passes
// through it) gives the caller back exactly what it had:
//   - the x87 exception flags it raised are cleared (FNCLEX), so that a caller
//     whose word unmasks an exception gets no delayed exception from a flag
//     the computation set; the flags the caller had itself on entry are put
//     back as they were;
//   - the caller's x87 control word, all of it;
//   - the caller's MXCSR, all of it, its flags included.
// Scopes nest: an inner one saves and restores the outer one's environment.
//
// HostEnvironmentScope goes the other way, around a call out to the host's
// own code (its UI callbacks) from inside a computation: the host's code
// runs in the environment the host called us with, and whatever it leaves
// behind (a graphics library setting 24 bits in a progress callback, flags)
// is replaced by the computation's environment when the callback returns.
// Code of the host's that the system calls while one of our own windows is
// up (a window procedure of the host's, from our dialog's message loop) runs
// in the computation's environment (64-bit precision, every exception
// masked): a host whose code there counts on its own word sets it itself.
//
// Cost: a few tens of cycles a scope (FNSTCW, FNSTSW, STMXCSR, FLDCW, FNCLEX,
// LDMXCSR on entry; FNCLEX, FLDCW, LDMXCSR on exit, FNSTENV/FLDENV instead of the
// last two x87 steps when the caller had x87 flags of its own). An operation
// takes milliseconds.
//
// Where: GCC-compatible compilers on x86-64 and i386 (Linux and MinGW), as
// inline assembly. On x86-64 SSE, hence MXCSR, is always there, and so it is
// in our 32-bit DLL, whose toolchain file asks for SSE2 doubles
// (cmake/toolchains/mingw-w64-i686.cmake: __SSE__ and __SSE2__ are defined,
// and the code would not run without SSE2 anyway). A 32-bit build made
// without SSE (GCC's i686 default) reads and writes MXCSR only when the
// processor has one (libgcc's CPUID answer, asked once and kept): its own
// code is all x87 then, but the system libraries it calls may use SSE2.
// Elsewhere (no x87) everything here does nothing.
//
// The compiler does not know that these instructions change how arithmetic
// rounds: a scope belongs at the top of an entry whose work is done in
// functions it calls, not around a few inline operations.
#pragma once

#include <cstdint>

namespace lkrva::numerics {

/// x87 control word: 64-bit precision (PC = 11), round to nearest (RC = 00),
/// all six exceptions masked; bit 6 is reserved and reads as 1.
inline constexpr std::uint16_t kExtendedControlWord = 0x037F;
/// MXCSR: all six exceptions masked, round to nearest, FTZ and DAZ off, no flags.
inline constexpr std::uint32_t kNearestMxcsr = 0x1F80;

/// x87 status word bits that are the caller's own: the six exception flags,
/// stack fault, error summary (bits 0..7) and busy (bit 15, a copy of the summary).
inline constexpr std::uint16_t kX87StatusFlagBits = 0x80FF;

/// What a scope saves: the x87 control word, the x87 status word's flags
/// and, where there is one, MXCSR.
struct FpEnvironment {
  std::uint16_t x87_control = kExtendedControlWord;
  std::uint16_t x87_flags = 0;  ///< the status word's kX87StatusFlagBits
  std::uint32_t mxcsr = kNearestMxcsr;
  bool has_mxcsr = false;
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define LKRVA_HAVE_X87_ENVIRONMENT 1

/// The x87 control word.
inline std::uint16_t X87ControlWord() noexcept {
  std::uint16_t word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}

inline void LoadX87ControlWord(std::uint16_t word) noexcept {
  __asm__ __volatile__("fldcw %0" : : "m"(word) : "memory");
}

/// The x87 status word (flags, condition codes, stack top).
inline std::uint16_t X87StatusWord() noexcept {
  std::uint16_t word;
  __asm__ __volatile__("fnstsw %0" : "=m"(word) : : "memory");
  return word;
}

/// Clears the x87 exception flags, stack fault, error summary and busy bits.
inline void ClearX87Exceptions() noexcept { __asm__ __volatile__("fnclex" : : : "memory"); }

/// True when the processor has MXCSR.
inline bool HaveMxcsr() noexcept {
#if defined(__x86_64__) || defined(__SSE__)
  return true;
#else
  // libgcc asks CPUID once and keeps the answer; the call makes sure it has
  // (it does nothing after the first time).
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse") != 0;
#endif
}

inline std::uint32_t Mxcsr() noexcept {
  std::uint32_t word;
  __asm__ __volatile__("stmxcsr %0" : "=m"(word) : : "memory");
  return word;
}

inline void LoadMxcsr(std::uint32_t word) noexcept {
  __asm__ __volatile__("ldmxcsr %0" : : "m"(word) : "memory");
}

/// The environment of the calling thread now.
inline FpEnvironment CurrentFpEnvironment() noexcept {
  FpEnvironment env;
  env.x87_control = X87ControlWord();
  env.x87_flags = static_cast<std::uint16_t>(X87StatusWord() & kX87StatusFlagBits);
  env.has_mxcsr = HaveMxcsr();
  if (env.has_mxcsr) env.mxcsr = Mxcsr();
  return env;
}

/// Sets the computation's environment: kExtendedControlWord and no x87
/// flags, kNearestMxcsr. `saved` tells whether there is an MXCSR.
inline void EnterComputingEnvironment(const FpEnvironment& saved) noexcept {
  LoadX87ControlWord(kExtendedControlWord);
  ClearX87Exceptions();
  if (saved.has_mxcsr) LoadMxcsr(kNearestMxcsr);
}

/// Gives back `saved` exactly: the flags raised since are cleared first,
/// then the saved word, flags and MXCSR are put back.
inline void RestoreFpEnvironment(const FpEnvironment& saved) noexcept {
  ClearX87Exceptions();
  if (saved.x87_flags == 0) {
    LoadX87ControlWord(saved.x87_control);
  } else {
    // Status flags can be set only through FLDENV: take the environment as it
    // is now (FNSTENV's 28-byte form, in 32- and 64-bit mode alike), put the
    // saved control word and flags in it, load it back. The register tags
    // and stack top stay those of now.
    struct {
      std::uint16_t control, reserved0, status, reserved1;
      std::uint32_t rest[5];
    } env;
    static_assert(sizeof env == 28, "the 32-bit protected-mode FNSTENV layout");
    __asm__ __volatile__("fnstenv %0" : "=m"(env) : : "memory");
    env.control = saved.x87_control;
    env.status = static_cast<std::uint16_t>((env.status & ~kX87StatusFlagBits) | saved.x87_flags);
    __asm__ __volatile__("fldenv %0" : : "m"(env) : "memory");
  }
  if (saved.has_mxcsr) LoadMxcsr(saved.mxcsr);
}

#else
#define LKRVA_HAVE_X87_ENVIRONMENT 0

inline FpEnvironment CurrentFpEnvironment() noexcept { return {}; }
inline void EnterComputingEnvironment(const FpEnvironment&) noexcept {}
inline void RestoreFpEnvironment(const FpEnvironment&) noexcept {}
#endif

namespace detail {
/// The environment the thread's outermost ExtendedPrecisionScope saved: the
/// host's, that HostEnvironmentScope puts back around a call out to the host.
/// Null outside a scope, and inside a call out to the host.
inline thread_local const FpEnvironment* t_host_environment = nullptr;
}  // namespace detail

/// The computation's environment for as long as the object lives; the
/// caller's given back exactly when it goes.
class ExtendedPrecisionScope {
 public:
  ExtendedPrecisionScope() noexcept : caller_(CurrentFpEnvironment()) {
    if (detail::t_host_environment == nullptr) {
      detail::t_host_environment = &caller_;
      outermost_ = true;
    }
    EnterComputingEnvironment(caller_);
  }
  ~ExtendedPrecisionScope() {
    if (outermost_) detail::t_host_environment = nullptr;
    RestoreFpEnvironment(caller_);
  }
  ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
  ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

  /// What the caller had, and gets back.
  const FpEnvironment& Caller() const noexcept { return caller_; }

 private:
  FpEnvironment caller_;
  bool outermost_ = false;
};

/// Around a call out to the host's code from inside an ExtendedPrecisionScope:
/// the host's environment (the one the outermost scope saved) while the object
/// lives, the computation's own exactly as it was once it goes. Outside any
/// scope it does nothing. A call back into us from the host's code opens a
/// scope of its own, which saves and gives back the environment the host's
/// code has then.
class HostEnvironmentScope {
 public:
  HostEnvironmentScope() noexcept : host_(detail::t_host_environment) {
    if (host_ == nullptr) return;
    ours_ = CurrentFpEnvironment();
    detail::t_host_environment = nullptr;
    RestoreFpEnvironment(*host_);
  }
  ~HostEnvironmentScope() {
    if (host_ == nullptr) return;
    RestoreFpEnvironment(ours_);
    detail::t_host_environment = host_;
  }
  HostEnvironmentScope(const HostEnvironmentScope&) = delete;
  HostEnvironmentScope& operator=(const HostEnvironmentScope&) = delete;

 private:
  const FpEnvironment* host_;
  FpEnvironment ours_;
};

}  // namespace lkrva::numerics
