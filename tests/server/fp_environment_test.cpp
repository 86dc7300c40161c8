// ExtendedPrecisionScope and HostEnvironmentScope on their own: what they set,
// what they give back, nested, and with an exception passing through.
#include "numerics/fp_environment.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "thread_fp_state.hpp"

namespace lkrva::numerics {
namespace {

#if LKRVA_TEST_HAVE_X87

using namespace lkrva::testing;

/// Runs `body` on a thread of its own that starts from `control` and `mxcsr`
/// with no x87 flags, so nothing a test does reaches another one.
void OnThread(std::uint16_t control, std::uint32_t mxcsr, const std::function<void()>& body) {
  std::thread thread([&] {
    ClearX87Flags();
    SetThreadFpState(control, mxcsr);
    body();
    SetThreadFpState(kX87Extended, kMxcsrDefault);
  });
  thread.join();
}

/// 1/3 in extended arithmetic, out of line: the division runs in the
/// environment of the moment the function is called.
__attribute__((noinline)) long double OneThird() {
  volatile long double one = 1, three = 3;
  return one / three;
}

/// The computation's environment, as the tests' own instructions read it.
constexpr FpState kComputing{kX87Extended, 0, kMxcsrDefault};

TEST(extended_precision_scope, sets_64_bits_nearest_and_masked_and_gives_back_the_callers_state) {
  const std::uint16_t words[] = {kX87Double, kX87Single, kX87TowardZero, kX87Delphi, 0x0E7F};
  const std::uint32_t mxcsrs[] = {kMxcsrDefault, kMxcsrFtzDaz, kMxcsrTowardZero, kMxcsrDelphi,
                                  0xFFFF};  // everything MXCSR has, flags included
  for (std::uint16_t word : words) {
    for (std::uint32_t mxcsr : mxcsrs) {
      OnThread(word, mxcsr, [&] {
        const FpState caller = ThreadFpState();
        {
          const ExtendedPrecisionScope scope;
          EXPECT_EQ(ThreadFpState(), kComputing);
          EXPECT_EQ(scope.Caller().x87_control, AsRead(word));
          EXPECT_EQ(scope.Caller().mxcsr, mxcsr);
          EXPECT_TRUE(scope.Caller().has_mxcsr);
        }
        EXPECT_EQ(ThreadFpState(), caller);
      });
    }
  }
}

TEST(extended_precision_scope, computes_in_extended_precision_whatever_the_callers_precision) {
  long double extended = 0, within = 0, without = 0;
  OnThread(kX87Extended, kMxcsrDefault, [&] { extended = OneThird(); });
  OnThread(kX87Single, kMxcsrDefault, [&] {
    without = OneThird();
    const ExtendedPrecisionScope scope;
    within = OneThird();
  });
  EXPECT_NE(without, extended);  // the test is not blind: 24 bits change 1/3
  EXPECT_EQ(within, extended);
}

TEST(extended_precision_scope, keeps_the_callers_flags_and_drops_its_own) {
  // No flags of the caller's: the fast way out (FNCLEX, FLDCW).
  OnThread(kX87Delphi, kMxcsrDefault, [&] {
    {
      const ExtendedPrecisionScope scope;
      volatile long double zero = 0;
      volatile long double inf = 1 / zero;  // zero-divide: unmasked for the caller
      (void)inf;
      EXPECT_EQ(ThreadFpState().x87_flags, 0x04);
    }
    EXPECT_EQ(ThreadFpState(), (FpState{AsRead(kX87Delphi), 0, kMxcsrDefault}));
    X87Wait();  // no delayed zero-divide exception
  });
  // The caller's inexact flags: the way out through FLDENV puts them back, and
  // only them.
  OnThread(kX87Delphi, kMxcsrDelphi, [&] {
    RaiseInexactFlags();
    const FpState caller = ThreadFpState();
    ASSERT_EQ(caller.x87_flags, 0x20);
    ASSERT_EQ(caller.mxcsr, kMxcsrDelphi | 0x20);
    {
      const ExtendedPrecisionScope scope;
      EXPECT_EQ(ThreadFpState(), kComputing);  // the caller's flags are not the run's
      volatile long double big = 1e4000L;
      volatile double narrow = static_cast<double>(big);  // overflow: unmasked for the caller
      volatile double zero = 0;
      volatile double nan = zero / zero;  // invalid, in SSE: unmasked for the caller
      (void)narrow;
      (void)nan;
    }
    EXPECT_EQ(ThreadFpState(), caller);
    X87Wait();
  });
}

TEST(extended_precision_scope, nests) {
  OnThread(kX87Double, kMxcsrFtzDaz, [&] {
    const FpState caller = ThreadFpState();
    {
      const ExtendedPrecisionScope outer;
      EXPECT_EQ(ThreadFpState(), kComputing);
      {
        const ExtendedPrecisionScope inner;
        EXPECT_EQ(ThreadFpState(), kComputing);
        EXPECT_EQ(inner.Caller().x87_control, kX87Extended);
        EXPECT_EQ(inner.Caller().mxcsr, kMxcsrDefault);
        SetThreadFpState(kX87Single, kMxcsrTowardZero);  // changed inside, undone by `inner`
      }
      EXPECT_EQ(ThreadFpState(), kComputing);
      // The outer scope gives back the caller's state even when an inner
      // block changed it without a scope of its own.
      SetThreadFpState(kX87TowardZero, kMxcsrFtzDaz);
    }
    EXPECT_EQ(ThreadFpState(), caller);
  });
}

TEST(extended_precision_scope, gives_back_the_callers_state_when_an_exception_passes_through) {
  OnThread(kX87Single, kMxcsrTowardZero, [&] {
    RaiseInexactFlags();
    const FpState caller = ThreadFpState();
    try {
      const ExtendedPrecisionScope outer;
      const ExtendedPrecisionScope inner;
      volatile long double zero = 0;
      volatile long double inf = 1 / zero;
      (void)inf;
      throw std::runtime_error("out through both scopes");
    } catch (const std::runtime_error&) {
      EXPECT_EQ(ThreadFpState(), caller);
    }
  });
}

TEST(host_environment_scope, does_nothing_outside_a_computation) {
  OnThread(kX87Double, kMxcsrFtzDaz, [&] {
    const FpState caller = ThreadFpState();
    {
      const HostEnvironmentScope host;
      EXPECT_EQ(ThreadFpState(), caller);
    }
    EXPECT_EQ(ThreadFpState(), caller);
  });
}

TEST(host_environment_scope, gives_the_host_its_environment_and_the_run_its_own_back) {
  OnThread(kX87Double, kMxcsrFtzDaz, [&] {
    RaiseInexactFlags();
    const FpState caller = ThreadFpState();
    {
      const ExtendedPrecisionScope run;
      const ExtendedPrecisionScope nested;  // the host's is still the outermost's
      volatile long double zero = 0;
      volatile long double inf = 1 / zero;  // a flag of the run's
      (void)inf;
      const FpState ours = ThreadFpState();
      {
        const HostEnvironmentScope host;
        EXPECT_EQ(ThreadFpState(), caller);
        // The host's code changes what it likes.
        SetThreadFpState(kX87Single, kMxcsrTowardZero);
        ClearX87Flags();
      }
      EXPECT_EQ(ThreadFpState(), ours);
      EXPECT_EQ(OneThird(), 1.0L / 3);  // the compiler folds 1.0L / 3 in extended precision
    }
    EXPECT_EQ(ThreadFpState(), caller);
  });
}

TEST(host_environment_scope, a_call_back_from_the_host_saves_what_the_host_has_then) {
  OnThread(kX87Double, kMxcsrDefault, [&] {
    const ExtendedPrecisionScope run;
    {
      const HostEnvironmentScope host;
      SetThreadFpState(kX87Single, kMxcsrFtzDaz);
      const FpState in_callback = ThreadFpState();
      {
        const ExtendedPrecisionScope again;  // the host calls us back
        EXPECT_EQ(ThreadFpState(), kComputing);
        {
          const HostEnvironmentScope inner_host;  // ... and we call it again
          EXPECT_EQ(ThreadFpState(), in_callback);
        }
        EXPECT_EQ(ThreadFpState(), kComputing);
      }
      EXPECT_EQ(ThreadFpState(), in_callback);
      {
        // Back in the first call out: the host's environment is still the
        // one the outermost scope saved.
        const ExtendedPrecisionScope again;
        const HostEnvironmentScope inner_host;
        EXPECT_EQ(ThreadFpState(), in_callback);
      }
    }
    EXPECT_EQ(ThreadFpState(), kComputing);
  });
}

#else
TEST(extended_precision_scope, needs_an_x87) { GTEST_SKIP() << "no x87 on this target"; }
#endif

}  // namespace
}  // namespace lkrva::numerics
