// Checking and describing file declarations; integer fields of images.
#include "platform/storage/record_layout.h"

#include "platform/values/letter_case.h"
#include "platform/values/packed_amount.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace tk {

namespace {

// Checks the declaration of an indexed file and derives from it the description stored in the
// files, the file names and the validity of a record image. checkDeclaration comes first: the
// other functions repeat none of its checks and lean on fields lying inside the record. findField
// links key components to fields by name for both checking and describing. These names of types
// become part of the stored description, so changing one makes existing files look like those of
// another declaration.
const char* typeName(FieldType type) {
  switch (type) {
    case FieldType::Integer32: return "int32";
    case FieldType::Text: return "text";
    case FieldType::Packed: return "packed";
  }
  return "?";
}

bool validLabel(const std::string& label) {
  return !label.empty() && label.size() <= 8 &&
         std::all_of(label.begin(), label.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

Error declarationError(const std::string& what) { return Error{FileCode::None, "Declaration refused: " + what}; }

}  // namespace

// Stops at the first fault and names it. Gaps between fields are accepted, overlaps are not.
Status checkDeclaration(const FileDeclaration& declaration) {
  if (!validLabel(declaration.label)) return declarationError("label '" + declaration.label + "'");
  if (declaration.recordLength == 0) return declarationError("record length 0");
  std::vector<std::pair<size_t, size_t>> spans;
  for (const auto& field : declaration.fields) {
    if (field.name.empty()) return declarationError("a field without name");
    const bool sizeFits = field.type == FieldType::Integer32 ? field.size == 4
                          : field.type == FieldType::Packed  ? field.size == 5
                                                             : field.size >= 1;
    if (!sizeFits) return declarationError("size of " + field.name);
    // The end is exclusive: in a record of 100 bytes, 4 bytes at offset 96 fit, at 97 they do not.
    if (field.offset + field.size > declaration.recordLength) return declarationError(field.name + " leaves the record");
    // The count includes the field itself, so a unique name gives exactly 1.
    if (std::count_if(declaration.fields.begin(), declaration.fields.end(),
                      [&](const RecordFieldDeclaration& other) { return other.name == field.name; }) != 1) {
      return declarationError("field " + field.name + " declared twice");
    }
    spans.emplace_back(field.offset, field.offset + field.size);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) {
    // Once sorted by start, any overlap shows up between some pair of neighbours. Spans 0-4 and
    // 4-9 only touch and pass; 0-5 and 4-9 are refused.
    if (spans[i].first < spans[i - 1].second) return declarationError("overlapping fields");
  }
  // Key file names carry two digits; key 100 would come out as K00.
  if (declaration.keys.size() > 99) return declarationError("more than 99 keys");
  for (const auto& key : declaration.keys) {
    if (key.name.empty() || key.components.empty()) return declarationError("key '" + key.name + "'");
    for (const auto& component : key.components) {
      const RecordFieldDeclaration* field = findField(declaration, component);
      if (field == nullptr) return declarationError("key " + key.name + " names unknown field " + component);
      if (field->type == FieldType::Packed) return declarationError("key " + key.name + " on packed field " + component);
    }
  }
  return Status::success();
}

// A unique text key on 20 bytes at offset 4 reads like
// "TKK1(TK:TKK1):NAME/text@4+20;unique;caseblind;nullsout". An index past the last key throws from
// at().
std::string describeKey(const FileDeclaration& declaration, size_t keyIndex) {
  const KeyDeclaration& key = declaration.keys.at(keyIndex);
  std::string text = key.name + "(" + key.fullName + "):";
  for (size_t i = 0; i < key.components.size(); ++i) {
    const RecordFieldDeclaration* field = findField(declaration, key.components[i]);
    if (i > 0) text += ",";
    text += key.components[i];
    if (field != nullptr) {
      text += std::string("/") + typeName(field->type) + "@" + std::to_string(field->offset) + "+" +
              std::to_string(field->size);
    }
  }
  text += key.unique ? ";unique" : ";duplicates";
  text += key.caseBlind ? ";caseblind" : ";exactcase";
  text += key.nullsLeftOut ? ";nullsout" : ";nullsin";
  return text;
}

// Fields and keys appear in declared order, so merely reordering them yields a different
// description. The comma belongs to each of the first three attributes: without enciphering the
// list ends in one.
std::string describeDeclaration(const FileDeclaration& declaration) {
  const FileAttributes& a = declaration.attributes;
  std::string text = "label=" + declaration.label + "\nlength=" + std::to_string(declaration.recordLength) +
                     "\nattributes=" + (a.mayCreate ? "create," : "") + (a.reuseDeletedSpace ? "reuse," : "") +
                     (a.ownerIdentifier ? "owner," : "") + (a.enciphered ? "enciphered" : "") + "\nfields=";
  for (const auto& field : declaration.fields) {
    text += field.name + "/" + typeName(field.type) + "@" + std::to_string(field.offset) + "+" +
            std::to_string(field.size) + ";";
  }
  for (size_t k = 0; k < declaration.keys.size(); ++k) text += "\nkey=" + describeKey(declaration, k);
  return text;
}

std::string dataFileName(const std::string& label) { return label + ".DAT"; }

std::string keyFileName(const std::string& label, size_t keyNumber) {
  char suffix[8];
  // The remainder keeps the number to two digits, so the suffix with its final zero takes 5 of the
  // 8 bytes.
  std::snprintf(suffix, sizeof suffix, ".K%02zu", keyNumber % 100);
  return label + suffix;
}

bool namesFileOf(const FileDeclaration& declaration, std::string_view name) {
  std::vector<std::string> files{dataFileName(declaration.label)};
  for (size_t key = 1; key <= declaration.keys.size(); ++key) files.push_back(keyFileName(declaration.label, key));
  for (const std::string& file : files) {
    if (!startsWithLetterCaseAside(name, file)) continue;
    // Equal length is tested first, so the index stays inside name. "TALLYS.DAT-journal" matches,
    // "TALLYS.DATA" does not.
    if (name.size() == file.size() || name[file.size()] == '-') return true;
  }
  return false;
}

// The pointer leads into the declaration's own vector and is good only while that lives and its
// fields are not changed.
const RecordFieldDeclaration* findField(const FileDeclaration& declaration, const std::string& name) {
  for (const auto& field : declaration.fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// The caller must ensure that four bytes follow offset, as span indexing is not checked. Bytes FE
// FF FF FF give -2.
int32_t readInteger32(std::span<const uint8_t> image, size_t offset) {
  const uint32_t value = static_cast<uint32_t>(image[offset]) | (static_cast<uint32_t>(image[offset + 1]) << 8) |
                         (static_cast<uint32_t>(image[offset + 2]) << 16) |
                         (static_cast<uint32_t>(image[offset + 3]) << 24);
  return static_cast<int32_t>(value);
}

void writeInteger32(std::span<uint8_t> image, size_t offset, int32_t value) {
  // Shifting the unsigned form gives the same bytes on any host, lowest first: -2 is stored as FE
  // FF FF FF.
  const uint32_t bits = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) image[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

bool imageMatchesDeclaration(const FileDeclaration& declaration, std::span<const uint8_t> image) {
  // This must precede the copies below: with the length right, a checked declaration guarantees
  // that each packed field's 5 bytes lie inside the image.
  if (image.size() != declaration.recordLength) return false;
  for (const auto& field : declaration.fields) {
    // Integers and texts pass unexamined; only packed fields are tested for their contents.
    if (field.type != FieldType::Packed) continue;
    std::array<uint8_t, 5> bytes;
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(field.offset), bytes.size(), bytes.begin());
    if (!PackedAmount::fromBytes(bytes)) return false;
  }
  return true;
}

}  // namespace tk
