// The byte image of a typed record, laid out by one table: the fields in
// their order, each a name (as the file's declaration gives it) and the
// member that holds it. The member's type gives the field's type and size
// in the image, and the fields lie end to end, so that the declaration of
// the file, the encoding and the decoding all follow the table:
//
//   inline constexpr std::tuple kImage{ImageField{"Datefld", &Record::Datefld}, ...};
//   imageLength(kImage)                     // bytes of the image
//   imageOffset(kImage, &Record::Datefld)   // where the field starts
//   imageFields(kImage)                     // the fields of the declaration
//   encodeImage(kImage, record, image) / decodeImage(kImage, image, record)
//
// In the image, integers are 4 bytes little-endian, texts their width of
// bytes blank-padded, amounts 5 bytes of packed decimal.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/storage/record_layout.h"
#include "platform/values/fixed_text.h"
#include "platform/values/packed_amount.h"

namespace tk {

template <class Record, class Value>
struct ImageField {
  using Type = Value;
  const char* name;
  Value Record::*member;
};

// How a member's type lies in the image.
template <class Value>
struct InImage;
template <>
struct InImage<int32_t> {
  static constexpr FieldType type = FieldType::Integer32;
  static constexpr size_t size = 4;
  static void put(int32_t value, std::span<uint8_t> image, size_t offset) { writeInteger32(image, offset, value); }
  static void get(std::span<const uint8_t> image, size_t offset, int32_t& value) {
    value = readInteger32(image, offset);
  }
};
template <size_t N>
struct InImage<FixedText<N>> {
  static constexpr FieldType type = FieldType::Text;
  static constexpr size_t size = N;
  static void put(const FixedText<N>& text, std::span<uint8_t> image, size_t offset) {
    std::copy_n(text.data(), N, image.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  static void get(std::span<const uint8_t> image, size_t offset, FixedText<N>& text) {
    text.assign(std::string_view(reinterpret_cast<const char*>(image.data()) + offset, N));
  }
};
template <>
struct InImage<PackedAmount> {
  static constexpr FieldType type = FieldType::Packed;
  static constexpr size_t size = 5;
  static void put(const PackedAmount& amount, std::span<uint8_t> image, size_t offset) {
    std::copy_n(amount.bytes().begin(), size, image.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  // An image read from a file has been checked by the storage: a packed
  // field that is not a valid amount never reaches here (it would read as
  // zero).
  static void get(std::span<const uint8_t> image, size_t offset, PackedAmount& amount) {
    std::array<uint8_t, size> bytes;
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), size, bytes.begin());
    auto read = PackedAmount::fromBytes(bytes);
    amount = read ? read.value() : PackedAmount();
  }
};

// How the field `field` (an ImageField) lies in the image.
template <class Field>
using LiesAs = InImage<typename std::remove_cvref_t<Field>::Type>;

// Calls visit(field, offset) for every field of the table, in order.
template <class Table, class Visit>
constexpr void forEachImageField(const Table& table, Visit&& visit) {
  std::apply(
      [&](const auto&... field) {
        size_t offset = 0;
        ((visit(field, offset), offset += LiesAs<decltype(field)>::size), ...);
      },
      table);
}

template <class Table>
constexpr size_t imageLength(const Table& table) {
  size_t length = 0;
  forEachImageField(table, [&](const auto& field, size_t offset) {
    length = offset + LiesAs<decltype(field)>::size;
  });
  return length;
}

template <class Table, class Record, class Value>
constexpr size_t imageOffset(const Table& table, Value Record::*member) {
  size_t found = SIZE_MAX;
  forEachImageField(table, [&](const auto& field, size_t offset) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field.member)>, Value Record::*>) {
      if (field.member == member) found = offset;
    }
  });
  return found;
}

template <class Table>
std::vector<RecordFieldDeclaration> imageFields(const Table& table) {
  std::vector<RecordFieldDeclaration> fields;
  forEachImageField(table, [&](const auto& field, size_t offset) {
    using Lies = LiesAs<decltype(field)>;
    fields.push_back({field.name, Lies::type, offset, Lies::size});
  });
  return fields;
}

template <class Table, class Record>
void encodeImage(const Table& table, const Record& record, std::span<uint8_t> image) {
  forEachImageField(table, [&](const auto& field, size_t offset) {
    LiesAs<decltype(field)>::put(record.*field.member, image, offset);
  });
}

template <class Table, class Record>
void decodeImage(const Table& table, std::span<const uint8_t> image, Record& record) {
  forEachImageField(table, [&](const auto& field, size_t offset) {
    LiesAs<decltype(field)>::get(image, offset, record.*field.member);
  });
}

}  // namespace tk
