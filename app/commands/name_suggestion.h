// A suggestion for a mistyped name: the known name nearest to what was
// typed, when it is at most two edits away (a letter added, dropped,
// changed, or two neighbours swapped, each one edit).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tk {

inline constexpr size_t kMostEditsSuggested = 2;

// The nearest of `names` to `typed` (the first of equally near ones), or
// nothing when none is within two edits.
std::optional<std::string_view> nearestName(std::string_view typed, std::span<const std::string_view> names);

// "PROBLEM: TYPED" with "; did you mean NAME?" when one of `names` is near.
std::string unknownName(std::string_view problem, std::string_view typed, std::span<const std::string_view> names);

}  // namespace tk
