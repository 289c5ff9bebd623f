// Declarations of indexed files: the record layout (fields with type, size
// and offset), the keys with their components, and the file attributes;
// checking a declaration, its canonical description kept in the files, the
// DOS file names, and reading and writing integer fields of a record image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tk {

enum class FieldType {
  Integer32,  // 32-bit signed integer, little-endian, 4 bytes
  Text,       // fixed-length text padded with blanks
  Packed,     // the 5-byte packed decimal of an amount (PackedAmount)
};

struct RecordFieldDeclaration {
  std::string name;
  FieldType type = FieldType::Text;
  size_t offset = 0;
  size_t size = 0;
};

struct KeyDeclaration {
  std::string name;      // e.g. "TKK1"
  std::string fullName;  // e.g. "TK:TKK1"
  std::vector<std::string> components;  // field names, most significant first
  bool unique = false;        // a value may be held only once
  bool caseBlind = true;      // texts are compared upper-cased
  bool nullsLeftOut = true;   // a record whose components are all blank or zero is not entered
};

struct FileAttributes {
  bool mayCreate = true;          // create() is allowed
  bool reuseDeletedSpace = true;  // additions take the place of deleted records
  bool ownerIdentifier = true;    // the file carries the owner identifier
  bool enciphered = true;         // records are stored enciphered under it
  friend bool operator==(const FileAttributes&, const FileAttributes&) = default;
};

struct FileDeclaration {
  std::string label;  // e.g. "TALLYS"; the DOS names are built from it
  size_t recordLength = 0;
  std::vector<RecordFieldDeclaration> fields;
  std::vector<KeyDeclaration> keys;  // key number n is keys[n - 1]
  FileAttributes attributes;
};

// Refuses a declaration whose fields leave the record or overlap, whose
// sizes do not suit their types, or whose keys name unknown fields or
// packed fields. A label is 1 to 8 letters or digits.
Status checkDeclaration(const FileDeclaration& declaration);

// Canonical descriptions, stored in the files so that opening can tell a
// file of another declaration: the whole file, and one key.
std::string describeDeclaration(const FileDeclaration& declaration);
std::string describeKey(const FileDeclaration& declaration, size_t keyIndex);

// "LABEL.DAT", and "LABEL.K01" for key number 1.
std::string dataFileName(const std::string& label);
std::string keyFileName(const std::string& label, size_t keyNumber);

// True when `name` (no folder part) is, letter case aside, the name of the
// declared file's data file or of one of its key files, or of a file the
// service keeps beside one of them while it changes: its journal and
// super-journals, and the files a creation builds ("TALLYS.DAT-journal",
// "TALLYS.K01-new", "TALLYS.DAT-mj0A1B2C3D4"): the name followed by "-".
bool namesFileOf(const FileDeclaration& declaration, std::string_view name);

// The field of the given name, or nullptr.
const RecordFieldDeclaration* findField(const FileDeclaration& declaration, const std::string& name);

// Little-endian 32-bit integers in a record image.
int32_t readInteger32(std::span<const uint8_t> image, size_t offset);
void writeInteger32(std::span<uint8_t> image, size_t offset, int32_t value);

// True when the image has the declared length and every packed field
// holds a valid sign and decimal digits.
bool imageMatchesDeclaration(const FileDeclaration& declaration, std::span<const uint8_t> image);

}  // namespace tk
