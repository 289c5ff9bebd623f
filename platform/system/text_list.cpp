// The in-memory list of texts: growing blocks of bytes and of places.
#include "platform/system/text_list.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

namespace tk {
namespace {

// Keeps texts as raw bytes in one chain of blocks and their places in another. add() first secures
// a slot for the place, then room for the bytes, and only then fills both and raises count_. at()
// goes the other way, from index through placeAt() to block and offset. Whole blocks of both kinds
// are charged to bytesHeld_ against byteLimit_.
constexpr size_t kFirstTextBlock = 4096;
constexpr size_t kLargestTextBlock = size_t{1} << 20;
constexpr size_t kFirstPlaceBlock = 256;     // places; doubling up to ...
constexpr size_t kLargestPlaceBlock = 65536;  // ... this many, 9 blocks on
constexpr size_t kGrowingPlaceBlocks = 9;     // 256 << 8 == 65536
// Places in the eight blocks before the first full-size one: 256 * 255 = 65280.
constexpr size_t kPlacesInGrowingBlocks = kFirstPlaceBlock * ((size_t{1} << (kGrowingPlaceBlocks - 1)) - 1);

size_t placeBlockSize(size_t block) {
  return block < kGrowingPlaceBlocks - 1 ? kFirstPlaceBlock << block : kLargestPlaceBlock;
}

}  // namespace

Status TextList::refused() const { return Error{FileCode::None, std::strerror(ENOMEM)}; }

Status TextList::makeRoomForText(size_t length) {
  // A text never spans two blocks, so at() can return one view; a tail too short for it stays
  // unused.
  if (!blocks_.empty() && blocks_.back().size - blocks_.back().used >= length) return Status::success();
  if (blocks_.size() >= UINT32_MAX) return refused();
  // The shift stops at 8, where 4096 << 8 reaches 1 MiB; a longer text gets a block of exactly its
  // size.
  const size_t next = std::min(kFirstTextBlock << std::min<size_t>(blocks_.size(), 8), kLargestTextBlock);
  const size_t size = std::max(next, length);
  // Testing size first keeps the subtraction from wrapping around.
  if (size > byteLimit_ || bytesHeld_ > byteLimit_ - size) return refused();
  Block block;
  block.bytes.reset(new (std::nothrow) char[size]);
  if (!block.bytes) return refused();
  block.size = size;
  try {
    blocks_.push_back(std::move(block));
  } catch (const std::bad_alloc&) {
    return refused();
  }
  bytesHeld_ += size;
  return Status::success();
}

Status TextList::makeRoomForPlace() {
  if (count_ < placeCapacity_) return Status::success();
  const size_t places = placeBlockSize(placeBlocks_.size());
  const size_t size = places * sizeof(Place);
  if (size > byteLimit_ || bytesHeld_ > byteLimit_ - size) return refused();
  PlaceBlock block;
  block.places.reset(new (std::nothrow) Place[places]);
  if (!block.places) return refused();
  block.size = places;
  try {
    placeBlocks_.push_back(std::move(block));
  } catch (const std::bad_alloc&) {
    return refused();
  }
  bytesHeld_ += size;
  placeCapacity_ += places;
  return Status::success();
}

Status TextList::add(std::string_view text) {
  if (text.size() > UINT32_MAX) return refused();
  // If the text's room is refused afterwards, this place block stays, charged, for a later add;
  // count_ is unchanged.
  if (Status room = makeRoomForPlace(); !room) return room;
  Place place{0, 0, static_cast<uint32_t>(text.size())};
  // An empty text touches no block, so readers must test length before using blocks_, which may be
  // empty.
  if (!text.empty()) {
    if (Status room = makeRoomForText(text.size()); !room) return room;
    Block& block = blocks_.back();
    std::memcpy(block.bytes.get() + block.used, text.data(), text.size());
    place.block = static_cast<uint32_t>(blocks_.size() - 1);
    place.offset = static_cast<uint32_t>(block.used);
    block.used += text.size();
  }
  placeAt(count_) = place;
  ++count_;
  return Status::success();
}

TextList::Place& TextList::placeAt(size_t index) {
  if (index < kPlacesInGrowingBlocks) {
    // Block k starts at 256 * (2^k - 1).
    const size_t block = static_cast<size_t>(std::bit_width(index / kFirstPlaceBlock + 1)) - 1;
    // Index 800: 800 / 256 + 1 = 4 has bit width 3, giving block 2, which starts at 768, so slot
    // 32.
    return placeBlocks_[block].places[index - kFirstPlaceBlock * ((size_t{1} << block) - 1)];
  }
  const size_t beyond = index - kPlacesInGrowingBlocks;
  return placeBlocks_[kGrowingPlaceBlocks - 1 + beyond / kLargestPlaceBlock].places[beyond % kLargestPlaceBlock];
}

size_t TextList::count() const { return count_; }

std::string_view TextList::at(size_t index) const {
  if (index >= count_) return {};
  const Place& place = placeAt(index);
  if (place.length == 0) return {};
  return std::string_view(blocks_[place.block].bytes.get() + place.offset, place.length);
}

// Only a temporary copy of the places is sorted, outside the byte limit; the text bytes stay put,
// and equal texts keep their order.
void TextList::sort() {
  std::vector<Place> places;
  places.reserve(count_);
  for (size_t i = 0; i < count_; ++i) places.push_back(placeAt(i));
  const auto text = [this](const Place& place) {
    return place.length == 0 ? std::string_view()
                             : std::string_view(blocks_[place.block].bytes.get() + place.offset, place.length);
  };
  std::stable_sort(places.begin(), places.end(),
                   [&](const Place& a, const Place& b) { return text(a) < text(b); });
  for (size_t i = 0; i < count_; ++i) placeAt(i) = places[i];
}

// With no blocks left, growth starts again from the smallest sizes; byteLimit_ stays.
void TextList::clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  placeBlocks_.clear();
  placeBlocks_.shrink_to_fit();
  count_ = 0;
  placeCapacity_ = 0;
  bytesHeld_ = 0;
}

size_t TextList::bytesHeld() const { return bytesHeld_; }

}  // namespace tk
