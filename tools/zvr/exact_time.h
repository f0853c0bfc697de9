// Exact fractions for song times, so that rounding to hundredths happens once per boundary
// and never adds up along a voice.
#pragma once

#include <cstdint>
#include <numeric>

struct Fraction {
  int64_t num = 0;
  int64_t den = 1;
};

inline Fraction Reduced(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const int64_t divisor = std::gcd(num, den);
  return divisor > 1 ? Fraction{num / divisor, den / divisor} : Fraction{num, den};
}

inline Fraction operator+(Fraction a, Fraction b) {
  const int64_t divisor = std::gcd(a.den, b.den);
  return Reduced(a.num * (b.den / divisor) + b.num * (a.den / divisor), a.den / divisor * b.den);
}

inline Fraction operator-(Fraction a, Fraction b) {
  return a + Fraction{-b.num, b.den};
}

inline Fraction operator*(Fraction a, Fraction b) {
  const Fraction left = Reduced(a.num, b.den);
  const Fraction right = Reduced(b.num, a.den);
  return Reduced(left.num * right.num, left.den * right.den);
}

inline bool operator==(Fraction a, Fraction b) {
  const Fraction x = Reduced(a.num, a.den);
  const Fraction y = Reduced(b.num, b.den);
  return x.num == y.num && x.den == y.den;
}

// The nearest whole number of hundredths, halves to even.
inline int64_t RoundToHundredths(Fraction seconds) {
  const Fraction scaled = seconds * Fraction{100, 1};
  int64_t whole = scaled.num / scaled.den;
  int64_t rest = scaled.num % scaled.den;
  if (rest < 0) {
    rest += scaled.den;
    --whole;
  }
  const int64_t twice = 2 * rest;
  if (twice > scaled.den || (twice == scaled.den && (whole & 1) != 0)) ++whole;
  return whole;
}
