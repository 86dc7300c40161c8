// Fixed-point numbers of any length for the slow paths of the correctly
// rounded functions: one integer word and n fraction words, truncating.
//
// Notation: w[0] is the integer part, w[i] has weight 2^(-64 i); a "unit"
// is the weight of the last word, 2^(-64 n). Additions, subtractions and
// shifts are exact; Multiply and DivideSmall truncate, each within n + 2
// units below the exact value.
#pragma once

#include <cstdint>
#include <vector>

namespace lkrva::numerics::detail {

class BigFixed {
 public:
  explicit BigFixed(std::size_t fraction_words) : w_(fraction_words + 1, 0) {}

  std::size_t fraction_words() const { return w_.size() - 1; }
  std::uint64_t& word(std::size_t i) { return w_[i]; }
  std::uint64_t word(std::size_t i) const { return w_[i]; }
  bool IsZero() const;

  friend bool operator<(const BigFixed& a, const BigFixed& b);
  BigFixed& operator+=(const BigFixed& b);
  /// Requires *this ≥ b.
  BigFixed& operator-=(const BigFixed& b);
  BigFixed& ShiftRight(unsigned bits);
  BigFixed& MultiplySmall(std::uint64_t m);
  BigFixed& DivideSmall(std::uint64_t d);

  /// The bit at index i from the top (index 0 is the integer word's top bit).
  bool Bit(std::size_t i) const { return (w_[i / 64] >> (63 - i % 64)) & 1u; }
  std::size_t bit_count() const { return 64 * w_.size(); }

 private:
  std::vector<std::uint64_t> w_;
};

/// a · b truncated to a's length (both of the same length).
BigFixed Multiply(const BigFixed& a, const BigFixed& b);

}  // namespace lkrva::numerics::detail
