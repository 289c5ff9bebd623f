// The 5-byte packed decimal of a stored amount: a sign nibble first, then
// nine decimal digits, two digits per byte, two of them decimal places.
// The largest magnitude is 9,999,999.99; a larger value is refused.
#pragma once

#include <array>
#include <cstdint>

#include "platform/result.h"

namespace tk {

class PackedAmount {
 public:
  static constexpr int64_t kMaxCents = 999'999'999;  // 9,999,999.99
  static constexpr uint8_t kPositiveSign = 0x0;
  static constexpr uint8_t kNegativeSign = 0xD;

  PackedAmount();  // zero

  // Whole cents; refused beyond +-999,999,999 cents.
  static Result<PackedAmount> fromCents(int64_t cents);
  // A floating-point value, rounded half away from zero to cents.
  static Result<PackedAmount> fromDouble(double value);
  // Reads stored bytes; refused when a nibble is not a digit or the sign
  // nibble is unknown.
  static Result<PackedAmount> fromBytes(const std::array<uint8_t, 5>& bytes);

  int64_t cents() const;
  double toDouble() const;
  const std::array<uint8_t, 5>& bytes() const { return bytes_; }

  friend bool operator==(const PackedAmount& a, const PackedAmount& b) { return a.cents() == b.cents(); }

 private:
  std::array<uint8_t, 5> bytes_;
};

}  // namespace tk
