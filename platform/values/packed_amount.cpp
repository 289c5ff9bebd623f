// Packing and unpacking of stored amounts.
#include "platform/values/packed_amount.h"

#include <cmath>
#include <string>

namespace tk {

// Converts amounts between cents, doubles and packed bytes. Doubles are rounded and passed through
// fromCents, while stored bytes are checked before they are copied, so cents() can decode without
// checking again. All zero bytes are a valid positive zero.
PackedAmount::PackedAmount() { bytes_.fill(0); }

Result<PackedAmount> PackedAmount::fromCents(int64_t cents) {
  if (cents > kMaxCents || cents < -kMaxCents) {
    // The remainder takes the sign of cents, so it is made positive before it is printed after the
    // point.
    const int64_t part = std::llabs(cents % 100);
    return Error{FileCode::None, "Amount beyond 9,999,999.99: " + std::to_string(cents / 100) + "." + (part < 10 ? "0" : "") +
                        std::to_string(part)};
  }
  PackedAmount amount;
  uint64_t magnitude = static_cast<uint64_t>(cents < 0 ? -cents : cents);
  // Nibbles 1..9 hold the digits, most significant first; nibble 0 the sign.
  uint8_t nibbles[10];
  nibbles[0] = cents < 0 ? kNegativeSign : kPositiveSign;
  for (int i = 9; i >= 1; --i) {
    nibbles[i] = static_cast<uint8_t>(magnitude % 10);
    magnitude /= 10;
  }
  for (int b = 0; b < 5; ++b) {
    // -12345 cents is packed as D0 00 01 23 45.
    amount.bytes_[b] = static_cast<uint8_t>((nibbles[2 * b] << 4) | nibbles[2 * b + 1]);
  }
  return amount;
}

Result<PackedAmount> PackedAmount::fromDouble(double value) {
  if (!std::isfinite(value)) return Error{FileCode::None, "Amount is not a number"};
  const double scaled = std::round(value * 100.0);  // half away from zero
  // Compared while still a double, because casting a value outside the int64_t range is undefined.
  if (std::fabs(scaled) > static_cast<double>(kMaxCents)) {
    return Error{FileCode::None, "Amount beyond 9,999,999.99"};
  }
  return fromCents(static_cast<int64_t>(scaled));
}

Result<PackedAmount> PackedAmount::fromBytes(const std::array<uint8_t, 5>& bytes) {
  const uint8_t sign = bytes[0] >> 4;
  if (sign != kPositiveSign && sign != kNegativeSign) return Error{FileCode::None, "Amount has an unknown sign"};
  for (int b = 0; b < 5; ++b) {
    // The high half of byte 0 is the sign, already checked above, so only its low half must be a
    // digit.
    if ((b > 0 && (bytes[b] >> 4) > 9) || (bytes[b] & 0x0F) > 9) return Error{FileCode::None, "Amount is not decimal"};
  }
  PackedAmount amount;
  amount.bytes_ = bytes;
  return amount;
}

int64_t PackedAmount::cents() const {
  int64_t magnitude = 0;
  for (int i = 1; i < 10; ++i) {
    const uint8_t byte = bytes_[i / 2];
    const uint8_t nibble = (i % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
    magnitude = magnitude * 10 + nibble;
  }
  // A negative sign with zero digits gives 0, so it equals positive zero although the bytes
  // differ.
  return (bytes_[0] >> 4) == kNegativeSign ? -magnitude : magnitude;
}

double PackedAmount::toDouble() const { return static_cast<double>(cents()) / 100.0; }

}  // namespace tk
