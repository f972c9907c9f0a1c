// Streams over memory and regular files.
#include "Streams.h"

#include "Exceptions.h"
#include "Memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

// Moves bytes between callers and a block of memory or a regular file through one interface. The
// exact-count and copying operations rest on the virtual Read and Write, and the default size is
// found by seeking to the end and back to the saved position. Memory streams share a pointer, a
// size and a position, and the growable one owns its block. File streams leave the position to the
// descriptor, and loading or saving memory by file name runs through a short-lived file stream.
std::int64_t TStream::Size() {
  auto pos = Seek(0, TSeekOrigin::soCurrent);
  auto end = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return end;
}

void TStream::SetSize(std::int64_t) { throw EStreamError("Stream size cannot be changed"); }

// A short read raises after the bytes that were there have been consumed, so the position has
// moved. A Count of 0 never reaches Read.
void TStream::ReadBuffer(void* Buffer, std::int32_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count)
    throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, std::int32_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count)
    throw EWriteError("Stream write error");
}

// A nonzero Count copies from the source's current position. Pieces of at most 1 MiB bound the
// buffer, so 2.5 MiB moves as 1, 1 and 0.5. If the source runs short, the pieces already written
// stay in this stream.
std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  constexpr std::int32_t chunk = 1 << 20;
  auto buf = std::make_unique<std::byte[]>(static_cast<std::size_t>(std::min<std::int64_t>(Count, chunk)));
  for (auto left = Count; left > 0;) {
    auto n = static_cast<std::int32_t>(std::min<std::int64_t>(left, chunk));
    Source.ReadBuffer(buf.get(), n);
    WriteBuffer(buf.get(), n);
    left -= n;
  }
  return Count;
}

// ---- memory ----

void TCustomMemoryStream::SetPointer(const std::byte* Ptr, std::size_t Size) noexcept {
  FMemory = Ptr;
  FSize = Size;
}

std::int32_t TCustomMemoryStream::Read(void* Buffer, std::int32_t Count) {
  // A seek may have left the position past the end. Without this test FSize - FPosition would wrap
  // around to a huge count.
  if (Count <= 0 || FPosition >= FSize)
    return 0;
  auto n = std::min(static_cast<std::size_t>(Count), FSize - FPosition);
  std::memcpy(Buffer, FMemory + FPosition, n);
  FPosition += n;
  return static_cast<std::int32_t>(n);
}

std::int32_t TCustomMemoryStream::Write(const void*, std::int32_t) {
  throw EWriteError("Cannot write to a read-only memory stream");
}

// The new position is base plus Offset: with 10 bytes, -3 from soEnd gives 7. The position changes
// only after the checks, so a refused seek leaves it alone.
std::int64_t TCustomMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  std::int64_t base = Origin == TSeekOrigin::soBeginning ? 0
                      : Origin == TSeekOrigin::soCurrent ? static_cast<std::int64_t>(FPosition)
                                                         : static_cast<std::int64_t>(FSize);
  std::int64_t target;
  if (__builtin_add_overflow(base, Offset, &target) || target < 0)
    throw EStreamError("Seek before the start of a memory stream");
  // Past the end is allowed, as for files: reads there return 0, a write grows the stream.
  FPosition = static_cast<std::size_t>(target);
  return target;
}

TMemoryStream::~TMemoryStream() { FreeMem(FBuffer); }

void TMemoryStream::Clear() noexcept {
  FreeMem(FBuffer);
  FBuffer = nullptr;
  FCapacity = 0;
  FPosition = 0;
  // The base class keeps its own pointer to the block, which must not outlive the memory just
  // freed.
  SetPointer(nullptr, 0);
}

// Only grows, and copies just the bytes in use. Afterwards the base class still points at the
// freed block, so the caller must call SetPointer before anything reads through Bytes or Memory of
// the base.
void TMemoryStream::Reserve(std::size_t NewCapacity) {
  if (NewCapacity <= FCapacity)
    return;
  auto* p = static_cast<std::byte*>(GetMem(NewCapacity));
  if (FBuffer)
    std::memcpy(p, FBuffer, Bytes().size());
  FreeMem(FBuffer);
  FBuffer = p;
  FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
  // The sign is tested first because the cast would turn a negative size into a huge one.
  if (NewSize < 0 || static_cast<std::uint64_t>(NewSize) > std::numeric_limits<std::size_t>::max() / 2)
    throw EStreamError("Invalid memory stream size " + std::to_string(NewSize));
  auto n = static_cast<std::size_t>(NewSize);
  auto old = Bytes().size();
  Reserve(n);
  // Shrinking keeps the block, so bytes from an earlier, longer content may lie here and must be
  // cleared when the stream grows again.
  if (n > old)
    std::memset(FBuffer + old, 0, n - old);
  SetPointer(FBuffer, n);
  FPosition = std::min(FPosition, n);
}

std::int32_t TMemoryStream::Write(const void* Buffer, std::int32_t Count) {
  if (Count <= 0)
    return 0;
  auto end = FPosition + static_cast<std::size_t>(Count);
  auto size = Bytes().size();
  // Growing by at least half keeps many small writes from copying the block each time: with
  // capacity 100, a write ending at 110 reserves 150.
  if (end > FCapacity)
    Reserve(std::max(end, FCapacity + FCapacity / 2));
  // Fills the gap left by a seek past the end. With size 4 and position 10, bytes 4 to 9 become
  // zero, and a 2-byte write makes the size 12.
  if (FPosition > size)
    std::memset(FBuffer + size, 0, FPosition - size);
  std::memcpy(FBuffer + FPosition, Buffer, static_cast<std::size_t>(Count));
  FPosition = end;
  SetPointer(FBuffer, std::max(size, end));
  return Count;
}

// Replaces the whole content and ends at position 0. The block is sized first, so the loop can
// fill it directly, in pieces that fit the 32-bit count of ReadBuffer.
void TMemoryStream::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  auto size = Stream.Size();
  SetSize(size);
  auto* p = FBuffer;
  for (auto left = size; left > 0;) {
    auto n = static_cast<std::int32_t>(std::min<std::int64_t>(left, std::numeric_limits<std::int32_t>::max()));
    Stream.ReadBuffer(p, n);
    p += n;
    left -= n;
  }
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(f);
}

// Writes the whole content at the target's current position and leaves this stream's own position
// alone. Pieces fit a 32-bit count: 3 GiB goes out as 2147483647 and then 1073741825 bytes.
void TMemoryStream::SaveToStream(TStream& Stream) {
  auto data = Bytes();
  for (std::size_t done = 0; done < data.size();) {
    auto n = static_cast<std::int32_t>(std::min<std::size_t>(data.size() - done, std::numeric_limits<std::int32_t>::max()));
    Stream.WriteBuffer(data.data() + done, n);
    done += static_cast<std::size_t>(n);
  }
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
  TFileStream f(FileName, fmCreate);
  SaveToStream(f);
}

// ---- files ----

TFileStream::TFileStream(const std::string& FileName, std::uint16_t Mode) : FFileName(FileName) {
  // All the high bits must be set for creation. fmExclusive lies outside both those bits and the
  // access mask 3, so it can be combined with fmCreate.
  const bool create = (Mode & fmCreate) == fmCreate;
  int access = create ? O_RDWR | O_CREAT | ((Mode & fmExclusive) ? O_EXCL : O_TRUNC)
               : (Mode & 3) == fmOpenWrite     ? O_WRONLY
               : (Mode & 3) == fmOpenReadWrite ? O_RDWR
                                               : O_RDONLY;
  // Non-blocking open, so that naming a FIFO fails here instead of hanging.
  FHandle = ::open(FileName.c_str(), access | O_CLOEXEC | O_NONBLOCK, 0666);
  // Closes the descriptor itself, since a constructor that throws never gets its destructor run.
  // The reason is turned into text before the call, so close cannot change the errno it came from.
  auto refuse = [&](const std::string& why) {
    if (FHandle >= 0)
      ::close(FHandle);
    std::string msg = (create ? "Cannot create file \"" : "Cannot open file \"") + FileName + "\". " + why;
    if (create)
      throw EFCreateError(msg);
    throw EFOpenError(msg);
  };
  if (FHandle < 0)
    refuse(std::strerror(errno));
  struct stat st {};
  if (::fstat(FHandle, &st) != 0)
    refuse(std::strerror(errno));
  // Opening a directory read-only succeeds, so it has to be caught here by its type.
  if (S_ISDIR(st.st_mode))
    refuse("It is a directory");
  if (!S_ISREG(st.st_mode))
    refuse("It is not a regular file");
  // O_NONBLOCK stays: it changes nothing for the regular files that get this far.
}

TFileStream::~TFileStream() {
  if (FHandle >= 0)
    ::close(FHandle);
}

namespace {
// The class says what failed: a read, a write, or neither (a seek, a size).
template <class E> [[noreturn]] void raise_io_error(const char* What, const std::string& FileName, int Err) {
  throw E(std::string(What) + " error on file \"" + FileName + "\". " + std::strerror(Err));
}
} // namespace

// Repeats read until Count bytes have arrived or the file ends, so a short result means the end.
// An interrupted call is retried with the count so far kept.
std::int32_t TFileStream::Read(void* Buffer, std::int32_t Count) {
  auto* p = static_cast<char*>(Buffer);
  std::int32_t done = 0;
  while (done < Count) {
    auto n = ::read(FHandle, p + done, static_cast<std::size_t>(Count - done));
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      raise_io_error<EReadError>("Read", FFileName, errno);
    }
    done += static_cast<std::int32_t>(n);
  }
  return done;
}

// The system may accept only part of the data, so the rest is offered again from where it stopped.
std::int32_t TFileStream::Write(const void* Buffer, std::int32_t Count) {
  auto* p = static_cast<const char*>(Buffer);
  std::int32_t done = 0;
  while (done < Count) {
    auto n = ::write(FHandle, p + done, static_cast<std::size_t>(Count - done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      raise_io_error<EWriteError>("Write", FFileName, errno);
    }
    done += static_cast<std::int32_t>(n);
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET : Origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  auto r = ::lseek(FHandle, Offset, whence);
  if (r < 0)
    raise_io_error<EStreamError>("Seek", FFileName, errno);
  return r;
}

// Asks the descriptor instead of seeking as the base class does, so the position is never
// disturbed.
std::int64_t TFileStream::Size() {
  struct stat st {};
  if (::fstat(FHandle, &st) != 0)
    raise_io_error<EStreamError>("Size", FFileName, errno);
  return st.st_size;
}

// The position stays where it was, even past a new, shorter end, unlike in a memory stream, which
// pulls it back.
void TFileStream::SetSize(std::int64_t NewSize) {
  if (::ftruncate(FHandle, NewSize) != 0)
    raise_io_error<EWriteError>("Write", FFileName, errno);
}

} // namespace vcl
