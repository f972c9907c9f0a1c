// The platform allocator.
#include "Memory.h"

#include "Exceptions.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

#include <sys/mman.h>

namespace vcl {

namespace {
constexpr std::size_t page_size = 4096;
constexpr std::size_t align_from = 64 * 1024;
// Blocks this large (whole wave images) ask for huge pages: filling a fresh 64 MiB block
// costs about five times a memcpy in 4 KiB page faults, and little more with huge pages.
constexpr std::size_t huge_pages_from = 2 * 1024 * 1024;
std::atomic<TAllocFailureHook> failure_hook{nullptr};

struct block_table {
  std::mutex lock;
  std::unordered_map<const void*, std::size_t> sizes;
};
// Never destroyed: blocks are still freed by static destructors after exit begins.
block_table& blocks() {
  static auto* table = new block_table;
  return *table;
}
} // namespace

void* GetMem(std::size_t Size) {
  if (Size == 0)
    return nullptr;
  if (auto hook = failure_hook.load(); hook && hook(Size))
    throw EOutOfMemory();
  void* p = nullptr;
  if (Size >= align_from) {
    if (posix_memalign(&p, page_size, Size) != 0)
      p = nullptr;
    else if (Size >= huge_pages_from)
      ::madvise(p, Size, MADV_HUGEPAGE); // a hint; without it the block still works
  } else {
    p = std::malloc(Size);
  }
  if (!p)
    throw EOutOfMemory();
  try {
    auto& t = blocks();
    std::lock_guard g(t.lock);
    t.sizes.emplace(p, Size);
  } catch (const std::bad_alloc&) {
    std::free(p);
    throw EOutOfMemory();
  }
  return p;
}

void FreeMem(void* P) noexcept {
  if (!P)
    return;
  {
    auto& t = blocks();
    std::lock_guard g(t.lock);
    t.sizes.erase(P);
  }
  std::free(P);
}

std::size_t block_size(const void* p) noexcept {
  auto& t = blocks();
  std::lock_guard g(t.lock);
  auto it = t.sizes.find(p);
  return it == t.sizes.end() ? 0 : it->second;
}

TAllocFailureHook SetAllocFailureHook(TAllocFailureHook Hook) noexcept { return failure_hook.exchange(Hook); }

} // namespace vcl
