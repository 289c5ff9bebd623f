// Letter-case variants: the fold of code page 437 letters and the counts.
#include "reports/case_variants.h"

#include <algorithm>
#include <array>

#include "platform/values/fixed_text.h"

namespace tk {
namespace {

// Each byte's letter in lower case; other bytes stand for themselves.
const std::array<uint8_t, 256>& lowerCase() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> made{};
    for (int byte = 0; byte < 256; ++byte) made[static_cast<size_t>(byte)] = static_cast<uint8_t>(byte);
    for (int letter = 'A'; letter <= 'Z'; ++letter) made[static_cast<size_t>(letter)] = static_cast<uint8_t>(letter + 32);
    // Capital and small letters of code page 437: Ç ç, Ü ü, É é, Ä ä, Å å, Æ æ, Ö ö, Ñ ñ.
    const std::pair<uint8_t, uint8_t> pairs[] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84},
                                                 {0x8F, 0x86}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}};
    for (const auto& [capital, small] : pairs) made[capital] = small;
    return made;
  }();
  return table;
}

}  // namespace

bool sameTextCaseAside(std::string_view a, std::string_view b) {
  a = trimRight(a);
  b = trimRight(b);
  if (a.size() != b.size()) return false;
  const std::array<uint8_t, 256>& lower = lowerCase();
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower[static_cast<uint8_t>(a[i])] != lower[static_cast<uint8_t>(b[i])]) return false;
  }
  return true;
}

void CaseVariantCounter::count(const ExpenseRecord& record) {
  if (record.Datefld < options_.FromDate || record.Datefld > options_.ToDate) return;
  if (!sameTextCaseAside(record.Catagory.view(), options_.OP_CATG.view())) return;
  if (withDescription_ && !sameTextCaseAside(record.Description.view(), options_.OP_DESC.view())) return;
  ++counts_[{std::string(record.Catagory.trimmed()),
             withDescription_ ? std::string(record.Description.trimmed()) : std::string()}];
}

std::vector<CaseVariant> CaseVariantCounter::variants() const {
  std::vector<CaseVariant> found;
  for (const auto& [texts, records] : counts_) found.push_back({texts.first, texts.second, records});
  std::stable_sort(found.begin(), found.end(),
                   [](const CaseVariant& a, const CaseVariant& b) { return a.records > b.records; });
  return found;
}

}  // namespace tk
