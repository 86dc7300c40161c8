// Fixed-point numbers of any length (see big_fixed.hpp).
#include "numerics/big_fixed.hpp"

#include "numerics/uint128.hpp"

namespace lkrva::numerics::detail {

bool BigFixed::IsZero() const {
  for (std::uint64_t v : w_)
    if (v != 0) return false;
  return true;
}

bool operator<(const BigFixed& a, const BigFixed& b) {
  for (std::size_t i = 0; i < a.w_.size(); ++i)
    if (a.w_[i] != b.w_[i]) return a.w_[i] < b.w_[i];
  return false;
}

BigFixed& BigFixed::operator+=(const BigFixed& b) {
  std::uint64_t carry = 0;
  for (std::size_t i = w_.size(); i-- > 0;) {
    const std::uint64_t s = w_[i] + b.w_[i];
    const std::uint64_t t = s + carry;
    carry = (s < w_[i] ? 1u : 0u) + (t < s ? 1u : 0u);
    w_[i] = t;
  }
  return *this;
}

BigFixed& BigFixed::operator-=(const BigFixed& b) {
  std::uint64_t borrow = 0;
  for (std::size_t i = w_.size(); i-- > 0;) {
    const std::uint64_t d = w_[i] - b.w_[i];
    const std::uint64_t e = d - borrow;
    borrow = (w_[i] < b.w_[i] ? 1u : 0u) + (d < borrow ? 1u : 0u);
    w_[i] = e;
  }
  return *this;
}

BigFixed& BigFixed::ShiftRight(unsigned bits) {
  const std::size_t words = bits / 64, shift = bits % 64, n = w_.size();
  for (std::size_t i = n; i-- > 0;) {
    const std::uint64_t hi = i >= words ? w_[i - words] : 0;
    const std::uint64_t lo = i >= words + 1 ? w_[i - words - 1] : 0;
    w_[i] = shift == 0 ? hi : (hi >> shift) | (lo << (64 - shift));
  }
  return *this;
}

BigFixed& BigFixed::MultiplySmall(std::uint64_t m) {
  std::uint64_t carry = 0;
  for (std::size_t i = w_.size(); i-- > 0;) {
    const U128 p = Multiply64(w_[i], m);
    const std::uint64_t lo = p.lo + carry;
    carry = p.hi + (lo < p.lo ? 1u : 0u);
    w_[i] = lo;
  }
  return *this;
}

BigFixed& BigFixed::DivideSmall(std::uint64_t d) {
  // Long division by a divisor below 2^32, 32 bits at a time so that every
  // partial dividend fits in 64 bits.
  std::uint64_t rem = 0;
  for (std::uint64_t& v : w_) {
    const std::uint64_t hi = (rem << 32) | (v >> 32);
    const std::uint64_t qh = hi / d;
    rem = hi % d;
    const std::uint64_t lo = (rem << 32) | (v & 0xffffffffu);
    const std::uint64_t ql = lo / d;
    rem = lo % d;
    v = (qh << 32) | ql;
  }
  return *this;
}

BigFixed Multiply(const BigFixed& a, const BigFixed& b) {
  const std::size_t n = a.fraction_words();
  // Column i + j holds a_i · b_j (weight 2^(-64(i + j))); columns past n + 1
  // are dropped, which costs less than n + 2 units.
  std::vector<std::uint64_t> acc(n + 3, 0);
  for (std::size_t i = 0; i <= n; ++i) {
    if (a.word(i) == 0) continue;
    for (std::size_t j = 0; i + j <= n + 1 && j <= n; ++j) {
      const U128 p = Multiply64(a.word(i), b.word(j));
      // add p at column i + j (lo) and i + j − 1 (hi)
      std::size_t c = i + j;
      std::uint64_t lo = acc[c] + p.lo;
      std::uint64_t carry = lo < p.lo ? 1u : 0u;
      acc[c] = lo;
      if (c == 0) continue;  // beyond the integer word: the caller keeps values small
      --c;
      std::uint64_t hi = acc[c] + p.hi;
      std::uint64_t c2 = hi < p.hi ? 1u : 0u;
      hi += carry;
      c2 += hi < carry ? 1u : 0u;
      acc[c] = hi;
      while (c2 != 0 && c-- > 0) {
        acc[c] += c2;
        c2 = acc[c] < c2 ? 1u : 0u;
      }
    }
  }
  BigFixed r(n);
  for (std::size_t i = 0; i <= n; ++i) r.word(i) = acc[i];
  return r;
}

}  // namespace lkrva::numerics::detail
