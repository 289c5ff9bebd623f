// Nearest names by edit distance (with swaps of neighbours).
#include "app/commands/name_suggestion.h"

#include <algorithm>
#include <vector>

#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// The optimal string alignment distance; typed words are short, so a table
// of (|a| + 1) x (|b| + 1) is cheap. Words longer than any name are far
// from all of them anyway, so their length is capped first.
size_t editDistance(std::string_view a, std::string_view b) {
  const size_t rows = a.size() + 1, columns = b.size() + 1;
  std::vector<size_t> d(rows * columns);
  const auto at = [&](size_t i, size_t j) -> size_t& { return d[i * columns + j]; };
  for (size_t i = 0; i < rows; ++i) at(i, 0) = i;
  for (size_t j = 0; j < columns; ++j) at(0, j) = j;
  for (size_t i = 1; i < rows; ++i) {
    for (size_t j = 1; j < columns; ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  }
  return at(rows - 1, columns - 1);
}

constexpr size_t kLongestCompared = 64;

}  // namespace

std::optional<std::string_view> nearestName(std::string_view typed, std::span<const std::string_view> names) {
  if (typed.size() > kLongestCompared) return std::nullopt;
  std::optional<std::string_view> nearest;
  size_t best = kMostEditsSuggested + 1;
  for (std::string_view name : names) {
    const size_t distance = editDistance(typed, name);
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  return nearest;
}

std::string unknownName(std::string_view problem, std::string_view typed, std::span<const std::string_view> names) {
  std::string text = std::string(problem) + ": " + escapedText(typed);
  if (const std::optional<std::string_view> name = nearestName(typed, names)) {
    text += "; did you mean " + std::string(*name) + "?";
  }
  return text;
}

}  // namespace tk
