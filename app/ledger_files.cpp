// Declarations of TALLYS and OVERPASS and the byte images of their records.
#include "app/ledger_files.h"

namespace tk {

namespace {

constexpr FileAttributes kLedgerAttributes{true, true, true, true};

}  // namespace

// Built on the first call and shared by reference from then on. The keys stand in the order of
// TallysKey, which RecordFile passes on as a bare number, so TKK1 must stay first and TKK2 second.
const FileDeclaration& tallysDeclaration() {
  static const FileDeclaration declaration{
      "TALLYS",
      kExpenseRecordLength,
      imageFields(kExpenseImage),
      {{"TKK1", "TK:TKK1", {"Datefld", "Timefld", "Catagory", "Description"}, true, true, true},
       {"TKK2", "TK:TKK2", {"Catagory", "Description", "Datefld", "Timefld"}, false, true, true}},
      kLedgerAttributes};
  return declaration;
}

const FileDeclaration& overpassDeclaration() {
  static const FileDeclaration declaration{"OVERPASS", kOptionRecordLength, imageFields(kOptionImage), {},
                                           kLedgerAttributes};
  return declaration;
}

// RecordFile picks among these by the record's type alone. Encoding and decoding share one table
// per record, so moving a field in the table changes both, and images stored before would no
// longer match.
void encodeRecord(const ExpenseRecord& record, std::span<uint8_t> image) { encodeImage(kExpenseImage, record, image); }
void decodeRecord(std::span<const uint8_t> image, ExpenseRecord& record) { decodeImage(kExpenseImage, image, record); }
void encodeRecord(const OptionRecord& record, std::span<uint8_t> image) { encodeImage(kOptionImage, record, image); }
void decodeRecord(std::span<const uint8_t> image, OptionRecord& record) { decodeImage(kOptionImage, image, record); }

// The name test captures nothing and asks the static declarations, so it may outlive this call.
ProtectedFiles ledgerFilesIn(std::string folder) {
  return ProtectedFiles{std::move(folder), [](std::string_view name) {
                          return namesFileOf(tallysDeclaration(), name) || namesFileOf(overpassDeclaration(), name);
                        }};
}

}  // namespace tk
