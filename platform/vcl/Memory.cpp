// The platform allocator.
#include "Memory.h"

#include "Exceptions.h"

#include <atomic>
#include <cstdlib>

#include <sys/mman.h>

namespace {
constexpr std::size_t page_size = 4096;
constexpr std::size_t align_from = 64 * 1024;
// Blocks this large (whole wave images) ask for huge pages: filling a fresh 64 MiB block
// costs about five times a memcpy in 4 KiB page faults, and little more with huge pages.
constexpr std::size_t huge_pages_from = 2 * 1024 * 1024;
std::atomic<TAllocFailureHook> failure_hook{nullptr};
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
  return p;
}

void FreeMem(void* P) noexcept { std::free(P); }

TAllocFailureHook SetAllocFailureHook(TAllocFailureHook Hook) noexcept { return failure_hook.exchange(Hook); }
