// The platform allocator: the blocks that components own and hand to the player.
#pragma once

#include <cstddef>

#include <WaveExport.h>

namespace vcl {

// Returns null for a size of 0; raises EOutOfMemory when the block cannot be had.
// Large blocks are page-aligned, which lets the kernel copy file pages straight in.
WAVE_EXPORT void* GetMem(std::size_t Size);
WAVE_EXPORT void FreeMem(void* P) noexcept;

// Fault injection for tests: while set, GetMem asks the hook first and fails when it says so.
using TAllocFailureHook = bool (*)(std::size_t Size);
WAVE_EXPORT TAllocFailureHook SetAllocFailureHook(TAllocFailureHook Hook) noexcept;

// The size of the live GetMem block that starts at p, 0 for any other pointer. Lets a
// reader that is handed only a block's address (the sound player) keep inside it.
WAVE_EXPORT std::size_t block_size(const void* p) noexcept;

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::GetMem;
using vcl::FreeMem;
using vcl::TAllocFailureHook;
using vcl::SetAllocFailureHook;
using vcl::block_size;
#endif
