// Blocks of the bulk store: aligned allocations offered for huge pages.
#include "platform/system/bulk_store.h"

#include <sys/mman.h>

#include <cstdlib>

namespace tk {

void* allocateBulkBlock(size_t bytes) {
  void* block = std::aligned_alloc(BulkStore<char>::kBlockBytes, bytes);
  if (block == nullptr) return nullptr;
#ifdef MADV_HUGEPAGE
  (void)::madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without it the block has small pages
#endif
  return block;
}

void freeBulkBlock(void* block, size_t) { std::free(block); }

}  // namespace tk
