// Exact fractions for song times, so that rounding to hundredths happens once per boundary
// and never adds up along a voice.
#pragma once

#include <cstdint>
#include <numeric>

struct Fraction {
  int64_t num = 0;
  int64_t den = 1;
  bool overflowed = false;  // some step did not fit: the value is no longer exact
};

// Moves the sign to the numerator and divides out the common factor, so equal values get equal
// fields: 6/-4 becomes -3/2, and 0/7 becomes 0/1. The result's overflowed is false, so callers
// have to carry the flag over.
inline Fraction Reduced(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const int64_t divisor = std::gcd(num, den);
  return divisor > 1 ? Fraction{num / divisor, den / divisor} : Fraction{num, den};
}

inline Fraction operator+(Fraction a, Fraction b) {
  // Taking out the common factor first keeps the products small: 1/6 + 1/4 has divisor 2 and
  // becomes (2 + 3) / 12.
  const int64_t divisor = std::gcd(a.den, b.den);
  int64_t left = 0, right = 0, sum = 0, den = 0;
  const bool overflow = __builtin_mul_overflow(a.num, b.den / divisor, &left) ||
                        __builtin_mul_overflow(b.num, a.den / divisor, &right) ||
                        __builtin_add_overflow(left, right, &sum) ||
                        __builtin_mul_overflow(a.den / divisor, b.den, &den);
  if (overflow) return Fraction{0, 1, true};
  Fraction result = Reduced(sum, den);
  result.overflowed = a.overflowed || b.overflowed;
  return result;
}

inline Fraction operator-(Fraction a, Fraction b) {
  return a + Fraction{-b.num, b.den, b.overflowed};
}

inline Fraction operator*(Fraction a, Fraction b) {
  // Cancelling crosswise before multiplying puts off overflow: 3/4 * 8/9 becomes 1/3 * 2/1.
  const Fraction left = Reduced(a.num, b.den);
  const Fraction right = Reduced(b.num, a.den);
  int64_t num = 0, den = 0;
  if (__builtin_mul_overflow(left.num, right.num, &num) ||
      __builtin_mul_overflow(left.den, right.den, &den)) {
    return Fraction{0, 1, true};
  }
  Fraction result = Reduced(num, den);
  result.overflowed = a.overflowed || b.overflowed;
  return result;
}

inline bool operator==(Fraction a, Fraction b) {
  const Fraction x = Reduced(a.num, a.den);
  const Fraction y = Reduced(b.num, b.den);
  // An overflowed value equals nothing, not even itself.
  return x.num == y.num && x.den == y.den && !a.overflowed && !b.overflowed;
}

// The nearest whole number of hundredths, halves to even.
inline int64_t RoundToHundredths(Fraction seconds) {
  const Fraction scaled = seconds * Fraction{100, 1};
  int64_t whole = scaled.num / scaled.den;
  int64_t rest = scaled.num % scaled.den;
  // Division truncates toward zero, so a negative value is turned into a floor with a positive
  // rest: -1/8 s is -25/2, where -12 rest -1 becomes -13 rest 1, a half that then goes to the even
  // -12.
  if (rest < 0) {
    rest += scaled.den;
    --whole;
  }
  const int64_t beyondHalf = rest - (scaled.den - rest);
  if (beyondHalf > 0 || (beyondHalf == 0 && (whole & 1) != 0)) ++whole;
  return whole;
}
