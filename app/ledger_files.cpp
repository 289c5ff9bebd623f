// Declarations of TALLYS and OVERPASS and the byte images of their records.
#include "app/ledger_files.h"

#include <algorithm>

namespace tk {

namespace {

constexpr FileAttributes kLedgerAttributes{true, true, true, true};

template <size_t N>
void putText(const FixedText<N>& text, std::span<uint8_t> image, size_t offset) {
  std::copy_n(text.data(), N, image.begin() + static_cast<std::ptrdiff_t>(offset));
}

template <size_t N>
void getText(std::span<const uint8_t> image, size_t offset, FixedText<N>& text) {
  text.assign(std::string_view(reinterpret_cast<const char*>(image.data()) + offset, N));
}

void putAmount(const PackedAmount& amount, std::span<uint8_t> image, size_t offset) {
  std::copy_n(amount.bytes().begin(), 5, image.begin() + static_cast<std::ptrdiff_t>(offset));
}

void getAmount(std::span<const uint8_t> image, size_t offset, PackedAmount& amount) {
  std::array<uint8_t, 5> bytes;
  std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), 5, bytes.begin());
  auto read = PackedAmount::fromBytes(bytes);
  amount = read ? read.value() : PackedAmount();
}

}  // namespace

const FileDeclaration& tallysDeclaration() {
  static const FileDeclaration declaration{
      "TALLYS",
      kExpenseRecordLength,
      {{"Datefld", FieldType::Integer32, 0, 4},
       {"Timefld", FieldType::Integer32, 4, 4},
       {"Catagory", FieldType::Text, 8, 10},
       {"Description", FieldType::Text, 18, 32},
       {"Amount", FieldType::Packed, 50, 5}},
      {{"TKK1", "TK:TKK1", {"Datefld", "Timefld", "Catagory", "Description"}, true, true, true},
       {"TKK2", "TK:TKK2", {"Catagory", "Description", "Datefld", "Timefld"}, false, true, true}},
      kLedgerAttributes};
  return declaration;
}

const FileDeclaration& overpassDeclaration() {
  static const FileDeclaration declaration{"OVERPASS",
                                           kOptionRecordLength,
                                           {{"FromDate", FieldType::Integer32, 0, 4},
                                            {"ToDate", FieldType::Integer32, 4, 4},
                                            {"OPTimefld", FieldType::Integer32, 8, 4},
                                            {"OP_CATG", FieldType::Text, 12, 10},
                                            {"OP_DESC", FieldType::Text, 22, 32},
                                            {"OP_AMT", FieldType::Packed, 54, 5}},
                                           {},
                                           kLedgerAttributes};
  return declaration;
}

void encodeRecord(const ExpenseRecord& record, std::span<uint8_t> image) {
  writeInteger32(image, 0, record.Datefld);
  writeInteger32(image, 4, record.Timefld);
  putText(record.Catagory, image, 8);
  putText(record.Description, image, 18);
  putAmount(record.Amount, image, 50);
}

void decodeRecord(std::span<const uint8_t> image, ExpenseRecord& record) {
  record.Datefld = readInteger32(image, 0);
  record.Timefld = readInteger32(image, 4);
  getText(image, 8, record.Catagory);
  getText(image, 18, record.Description);
  getAmount(image, 50, record.Amount);
}

void encodeRecord(const OptionRecord& record, std::span<uint8_t> image) {
  writeInteger32(image, 0, record.FromDate);
  writeInteger32(image, 4, record.ToDate);
  writeInteger32(image, 8, record.OPTimefld);
  putText(record.OP_CATG, image, 12);
  putText(record.OP_DESC, image, 22);
  putAmount(record.OP_AMT, image, 54);
}

void decodeRecord(std::span<const uint8_t> image, OptionRecord& record) {
  record.FromDate = readInteger32(image, 0);
  record.ToDate = readInteger32(image, 4);
  record.OPTimefld = readInteger32(image, 8);
  getText(image, 12, record.OP_CATG);
  getText(image, 22, record.OP_DESC);
  getAmount(image, 54, record.OP_AMT);
}

ProtectedFiles ledgerFilesIn(std::string folder) {
  return ProtectedFiles{std::move(folder), [](std::string_view name) {
                          return namesFileOf(tallysDeclaration(), name) || namesFileOf(overpassDeclaration(), name);
                        }};
}

}  // namespace tk
