// Fuzz target of the input decoder: whatever a terminal sends, the decoder
// neither overflows nor crashes, and every event it makes is a key the
// window service knows, with mouse events on a cell of the screen.
//
// The input is read as terminal input: each byte a character, except
//   0xF8 n      the view moves (terminal row 1 shows screen row n % 30 + 1)
//   0xF9 b1..b4 one character of the four bytes' value (any 32-bit value)
//   0xFA n      a key the terminal has named (code 256 + n)
//   0xFB        nothing more is waiting (an open Esc stands alone)
//   0xFC n      the clock moves on by n * 10 ms, and the held button's
//               repeats are produced
//   0xFD b r c  a mouse report: button and action from b, row r, column c
// and every byte also moves the clock on by 1 ms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/display/keys.h"
#include "platform/terminal/input_decoder.h"

namespace {

using tk::InputDecoder;
using tk::InputEvent;

void check(bool holds) {
  if (!holds) std::abort();
}

// Every event is a code of keys.h or a code page 437 byte; mouse events
// stand on the screen.
void checkEvent(const InputEvent& event, int screenRows) {
  namespace key = tk::key;
  const int k = event.key;
  const bool mouse = k >= key::kMouseLeft && k <= key::kMouseRightHeld;
  const bool known = (k >= 32 && k <= 255) || (k >= key::kEsc && k <= key::kUnmappable) ||
                     (k >= key::kF1 && k < key::kF1 + 12) || (k >= key::kAltA && k < key::kAltA + 26) ||
                     mouse || k == key::kResize || (k >= 256 && k < 512);  // named keys are passed through
  check(known);
  if (mouse) check(event.row >= 1 && event.row <= screenRows && event.col >= 1 && event.col <= 80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputDecoder decoder;
  InputDecoder::Time now{};
  constexpr int kRows = 50;
  decoder.setView(1, kRows);
  auto next = [&](size_t& i) -> uint8_t { return i < size ? data[i++] : 0; };
  for (size_t i = 0; i < size;) {
    const uint8_t byte = next(i);
    now += std::chrono::milliseconds(1);
    switch (byte) {
      case 0xF8: decoder.setView(next(i) % 30 + 1, kRows); break;
      case 0xF9: {
        uint32_t value = 0;
        for (int b = 0; b < 4; ++b) value = value << 8 | next(i);
        decoder.character(static_cast<char32_t>(value), now);
        break;
      }
      case 0xFA: decoder.namedKey(256 + next(i), now); break;
      case 0xFB: decoder.inputDrained(); break;
      case 0xFC:
        now += std::chrono::milliseconds(10 * next(i));
        decoder.tick(now);
        break;
      case 0xFD: {
        const uint8_t kind = next(i);
        tk::MouseReport report;
        report.button = static_cast<tk::MouseButton>(kind % 6);
        report.action = static_cast<tk::MouseAction>(kind / 6 % 3);
        report.row = next(i) % (kRows + 2);
        report.col = next(i) % 82;
        // The backend hands on only reports on the screen, and releases anywhere.
        if (report.action == tk::MouseAction::Release ||
            (report.row >= 1 && report.row <= kRows && report.col >= 1 && report.col <= 80))
          decoder.mouse(report, now);
        break;
      }
      default: decoder.character(byte, now); break;
    }
    while (const auto event = decoder.take()) checkEvent(*event, kRows);
  }
  decoder.inputDrained();
  while (const auto event = decoder.take()) checkEvent(*event, kRows);
  return 0;
}
