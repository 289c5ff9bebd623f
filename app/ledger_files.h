// The program's two declared files: the expense file TALLYS (keys TKK1 and
// TKK2) and the option file OVERPASS (no keys), their typed records with
// the exact byte images stored for them, and the file objects that hold a
// record buffer and translate it to and from the image around every
// operation of the indexed-file service (platform/storage/indexed_file.h).
//
// The byte images are laid out by one table each, kExpenseImage and
// kOptionImage (record_image.h: the fields end to end in the table's
// order), which the declarations, the encoding and the decoding all read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "app/record_image.h"
#include "platform/storage/indexed_file.h"
#include "platform/system/protected_files.h"
#include "platform/values/file_code.h"
#include "platform/values/fixed_text.h"
#include "platform/values/packed_amount.h"

namespace tk {

// Expense record, prefix TK.
struct ExpenseRecord {
  int32_t Datefld = 0;  // day number, 0 no date
  int32_t Timefld = 0;  // time number, 0 no time
  FixedText<10> Catagory;
  FixedText<32> Description;
  PackedAmount Amount;

  void clear() { *this = ExpenseRecord(); }
  friend bool operator==(const ExpenseRecord&, const ExpenseRecord&) = default;
};

// Option record of OVERPASS: the carrier of the report options.
struct OptionRecord {
  int32_t FromDate = 0;
  int32_t ToDate = 0;
  int32_t OPTimefld = 0;
  FixedText<10> OP_CATG;
  FixedText<32> OP_DESC;
  PackedAmount OP_AMT;

  void clear() { *this = OptionRecord(); }
  friend bool operator==(const OptionRecord&, const OptionRecord&) = default;
};

inline constexpr std::tuple kExpenseImage{
    ImageField{"Datefld", &ExpenseRecord::Datefld}, ImageField{"Timefld", &ExpenseRecord::Timefld},
    ImageField{"Catagory", &ExpenseRecord::Catagory}, ImageField{"Description", &ExpenseRecord::Description},
    ImageField{"Amount", &ExpenseRecord::Amount}};
inline constexpr std::tuple kOptionImage{
    ImageField{"FromDate", &OptionRecord::FromDate}, ImageField{"ToDate", &OptionRecord::ToDate},
    ImageField{"OPTimefld", &OptionRecord::OPTimefld}, ImageField{"OP_CATG", &OptionRecord::OP_CATG},
    ImageField{"OP_DESC", &OptionRecord::OP_DESC}, ImageField{"OP_AMT", &OptionRecord::OP_AMT}};

inline constexpr size_t kExpenseRecordLength = imageLength(kExpenseImage);
inline constexpr size_t kOptionRecordLength = imageLength(kOptionImage);

const FileDeclaration& tallysDeclaration();
const FileDeclaration& overpassDeclaration();

// The keys of TALLYS by key number.
enum class TallysKey : size_t { TKK1 = 1, TKK2 = 2 };
// OVERPASS has no key.
enum class NoKey : size_t {};

// Images, as the tables lay them out. The image read from a file has been
// checked by the service (a packed field that is not a valid amount never
// reaches decoding; there it would read as zero).
void encodeRecord(const ExpenseRecord& record, std::span<uint8_t> image);
void decodeRecord(std::span<const uint8_t> image, ExpenseRecord& record);
void encodeRecord(const OptionRecord& record, std::span<uint8_t> image);
void decodeRecord(std::span<const uint8_t> image, OptionRecord& record);

// A declared file with its typed record buffer. Every operation is the
// service's (see indexed_file.h for what each code means) and answers a
// FileCode, FileCode::None on success; reads decode the image into `record`
// on success, add and put encode `record` first.
template <class Record, class Key>
class RecordFile {
 public:
  RecordFile(const FileDeclaration& declaration, std::string folder) : file_(declaration, std::move(folder)) {}

  Record record;  // the record buffer

  FileCode open(AccessMode access) { return file_.open(access); }
  FileCode create() { return file_.create(); }
  void close() { file_.close(); }
  FileCode remove() { return file_.remove(); }
  FileCode buildKeys() { return file_.buildKeys(); }
  FileCode pack() { return file_.pack(); }
  FileCode add() {
    encodeRecord(record, file_.record());
    return file_.add();
  }
  FileCode put() {
    encodeRecord(record, file_.record());
    return file_.put();
  }
  FileCode deleteRecord() { return file_.deleteRecord(); }
  int32_t records() { return file_.records(); }
  FileCode setToKeyStart(Key key) { return file_.setToKeyStart(static_cast<size_t>(key)); }
  FileCode setToKeyEnd(Key key) { return file_.setToKeyEnd(static_cast<size_t>(key)); }
  FileCode setToPhysicalStart() { return file_.setToPhysicalStart(); }
  FileCode setToPhysicalEnd() { return file_.setToPhysicalEnd(); }
  FileCode next() { return decoded(file_.next()); }
  FileCode previous() { return decoded(file_.previous()); }
  bool endOfFile() { return file_.endOfFile(); }
  Bookmark position() const { return file_.position(); }
  FileCode readAt(Bookmark bookmark) { return decoded(file_.readAt(bookmark)); }
  // The last record in the key's order, read into the buffer (33 when empty).
  FileCode readLast(Key key) {
    const FileCode atEnd = setToKeyEnd(key);
    return atEnd == FileCode::None ? previous() : atEnd;
  }

  bool isOpen() const { return file_.isOpen(); }
  std::string name() const { return file_.name(); }
  FileCode errorCode() const { return file_.errorCode(); }
  std::string_view errorText() const { return file_.errorText(); }
  const std::string& failedFileName() const { return file_.failedFileName(); }

  IndexedFile& file() { return file_; }

 private:
  FileCode decoded(FileCode code) {
    if (code == FileCode::None) decodeRecord(file_.record(), record);
    return code;
  }

  IndexedFile file_;
};

// The ledger's files in `folder`, which no output of the program may reach:
// TALLYS.DAT, TALLYS.K01, TALLYS.K02 and OVERPASS.DAT, with every journal,
// super-journal and file in the making that the storage keeps beside them.
ProtectedFiles ledgerFilesIn(std::string folder);

// TALLYS.DAT with TALLYS.K01 (TKK1) and TALLYS.K02 (TKK2) in `folder`.
class ExpenseFile : public RecordFile<ExpenseRecord, TallysKey> {
 public:
  explicit ExpenseFile(std::string folder = ".") : RecordFile(tallysDeclaration(), std::move(folder)) {}
};

// OVERPASS.DAT in `folder`.
class OptionFile : public RecordFile<OptionRecord, NoKey> {
 public:
  explicit OptionFile(std::string folder = ".") : RecordFile(overpassDeclaration(), std::move(folder)) {}
};

}  // namespace tk
