// What a fuzz target asserts: a property of the code under test that no
// input may break. A broken one aborts, so libFuzzer keeps the input as a
// crash and the replay test fails on it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lkrva::fuzz {

[[noreturn]] inline void Broken(const char* check, const std::string& detail, const char* file,
                                int line) {
  std::fprintf(stderr, "%s:%d: broken: %s\n  %s\n", file, line, check, detail.c_str());
  std::abort();
}

}  // namespace lkrva::fuzz

/// Aborts with `detail` (a std::string) when `condition` does not hold.
#define LKRVA_FUZZ_CHECK(condition, detail)                                          \
  do {                                                                               \
    if (!(condition)) ::lkrva::fuzz::Broken(#condition, detail, __FILE__, __LINE__); \
  } while (0)
