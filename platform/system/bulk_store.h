// A long run of small fixed-size values kept in memory (the records of a
// listing of a million lines, kept from one reading to print them in the
// next): held in blocks of 2 MiB, so that it never holds two copies while
// it grows, and the blocks are asked of the system as huge pages where it
// gives them, so that filling 64 MB costs a few dozen page faults instead
// of sixteen thousand. Values are copied in and read back in order; the
// type must be trivially copyable.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace tk {

// A block of `bytes` (a multiple of 2 MiB), aligned to 2 MiB and offered
// to the system for huge pages; nothing when memory is exhausted.
void* allocateBulkBlock(size_t bytes);
void freeBulkBlock(void* block, size_t bytes);

template <class T>
class BulkStore {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  static constexpr size_t kBlockBytes = size_t{2} << 20;
  static constexpr size_t kPerBlock = kBlockBytes / sizeof(T);

  BulkStore() = default;
  ~BulkStore() { clear(); }
  BulkStore(const BulkStore&) = delete;
  BulkStore& operator=(const BulkStore&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Keeps `value`; false when memory is exhausted (nothing kept).
  bool push_back(const T& value) {
    if (size_ % kPerBlock == 0 && size_ / kPerBlock == blocks_.size()) {
      void* block = allocateBulkBlock(kBlockBytes);
      if (block == nullptr) return false;
      blocks_.push_back(static_cast<T*>(block));
    }
    blocks_[size_ / kPerBlock][size_ % kPerBlock] = value;
    ++size_;
    return true;
  }

  // Calls visit(value) for every value kept, in order.
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (size_t i = 0; i < size_; ++i) visit(blocks_[i / kPerBlock][i % kPerBlock]);
  }

  // Gives the memory back.
  void clear() {
    for (T* block : blocks_) freeBulkBlock(block, kBlockBytes);
    blocks_.clear();
    size_ = 0;
  }

 private:
  std::vector<T*> blocks_;
  size_t size_ = 0;
};

}  // namespace tk
