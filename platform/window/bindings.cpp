// How fields reach their program variables, the in-memory list source and
// the field declarations.
#include <algorithm>
#include <cstring>

#include "platform/window/window_service.h"

namespace tk {
namespace {

// A text variable shows through a string picture, or as it stands under
// any other picture (the program already holds it in that picture's form).
std::string showText(const Picture& picture, std::string_view value) {
  if (picture.kind() == Picture::Kind::String) return picture.formatText(value);
  return padText(value, static_cast<size_t>(picture.width()));
}

// The way back from showText. Both branches end in padText with the variable's width, not the
// picture's, because bindText copies `width` bytes out of the result.
std::string takeText(const Picture& picture, std::string_view text, size_t width) {
  if (picture.kind() == Picture::Kind::String) return padText(picture.readText(text), width);
  return padText(text, width);
}

}  // namespace

// The three functions are the binding's show, take and holds. They keep a reference, so the
// variable must outlive every copy of the binding.
Binding bindInteger(int32_t& variable) {
  return Binding{[&variable](const Picture& p) { return p.format(variable); },
                 [&variable](const Picture& p, std::string_view text, int year) {
                   variable = p.readInteger(text, year);
                 },
                 [&variable](const Picture& p, std::string_view text, int year) {
                   // Reads the text again with the year given and compares; the entry field asks
                   // this to learn whether the picture's own text still gives the same value.
                   return variable == p.readInteger(text, year);
                 }};
}

Binding bindNumber(double& variable) {
  return Binding{[&variable](const Picture& p) { return p.format(variable); },
                 [&variable](const Picture& p, std::string_view text, int) { variable = p.readNumber(text); },
                 [&variable](const Picture& p, std::string_view text, int) { return variable == p.readNumber(text); }};
}

Binding bindAmount(PackedAmount& variable) {
  return Binding{[&variable](const Picture& p) { return p.format(variable.toDouble()); },
                 [&variable](const Picture& p, std::string_view text, int) {
                   // A number that makes no amount leaves the variable as it was.
                   auto amount = PackedAmount::fromDouble(p.readNumber(text));
                   if (amount) variable = amount.value();
                 },
                 [&variable](const Picture& p, std::string_view text, int) {
                   auto amount = PackedAmount::fromDouble(p.readNumber(text));
                   // Compares whole cents after the same conversion as the take, so a text that
                   // makes no amount never counts as held.
                   return amount && amount.value().cents() == variable.cents();
                 }};
}

// `data` must point to `width` bytes that outlive the binding. There is no holds function: for a
// text the entry field stops once the typed text is stored.
Binding bindText(char* data, size_t width) {
  return Binding{[data, width](const Picture& p) { return showText(p, std::string_view(data, width)); },
                 [data, width](const Picture& p, std::string_view text, int) {
                   const std::string value = takeText(p, text, width);
                   // Copies exactly `width` bytes and writes no terminating NUL.
                   std::memcpy(data, value.data(), width);
                 },
                 nullptr};
}

Binding bindString(std::string& variable, size_t width) {
  return Binding{[&variable, width](const Picture& p) { return showText(p, padText(variable, width)); },
                 [&variable, width](const Picture& p, std::string_view text, int) {
                   // The string keeps the padding that takeText gives it; nothing is trimmed on
                   // the way in.
                   variable = takeText(p, text, width);
                 },
                 nullptr};
}

std::optional<ListSource::Position> VectorListSource::first() {
  if (lines_.empty()) return std::nullopt;
  return 0;
}

std::optional<ListSource::Position> VectorListSource::last() {
  if (lines_.empty()) return std::nullopt;
  // Three lines give position 2; the check above keeps an empty list from answering -1.
  return static_cast<Position>(lines_.size()) - 1;
}

std::optional<ListSource::Position> VectorListSource::next(Position from) {
  // With three lines, 1 leads to 2, while 2 and any negative position lead nowhere.
  if (from < 0 || from + 1 >= static_cast<Position>(lines_.size())) return std::nullopt;
  return from + 1;
}

std::optional<ListSource::Position> VectorListSource::previous(Position from) {
  // `from` may stand one past the end: with three lines, 3 steps back to 2.
  if (from <= 0 || from > static_cast<Position>(lines_.size())) return std::nullopt;
  return from - 1;
}

std::string VectorListSource::line(Position at) {
  // A position outside the list reads as an empty line instead of reaching beyond the vector.
  if (at < 0 || at >= static_cast<Position>(lines_.size())) return std::string();
  return lines_[static_cast<size_t>(at)];
}

FieldDeclaration FieldDeclaration::makeEntry(EntryFieldDeclaration declaration) {
  return FieldDeclaration{std::move(declaration)};
}

FieldDeclaration FieldDeclaration::makeDisplay(EntryFieldDeclaration declaration) {
  // Only this flag sets a display field apart: it still gets an entry field's controller, which
  // then refuses the focus and never takes a text.
  declaration.displayOnly = true;
  return makeEntry(std::move(declaration));
}

FieldDeclaration FieldDeclaration::makeButton(ButtonDeclaration declaration) {
  return FieldDeclaration{std::move(declaration)};
}

FieldDeclaration FieldDeclaration::makeRadioGroup(RadioGroupDeclaration declaration) {
  return FieldDeclaration{std::move(declaration)};
}

FieldDeclaration FieldDeclaration::makeList(ListDeclaration declaration) { return FieldDeclaration{declaration}; }

}  // namespace tk
