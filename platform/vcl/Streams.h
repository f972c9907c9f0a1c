// Streams: the byte channels that files, memory and forms are read and written through.
#pragma once

#include "Filer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <WaveExport.h>

namespace vcl {

class TComponent;

enum class TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };

class WAVE_EXPORT TStream {
public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // Move up to Count bytes; return how many moved (0 at the end; never negative).
  virtual std::int32_t Read(void* Buffer, std::int32_t Count) = 0;
  virtual std::int32_t Write(const void* Buffer, std::int32_t Count) = 0;
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  virtual std::int64_t Size();
  // Raises EStreamError on streams that cannot change size.
  virtual void SetSize(std::int64_t NewSize);
  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }

  // Move exactly Count bytes or raise EReadError / EWriteError.
  void ReadBuffer(void* Buffer, std::int32_t Count);
  void WriteBuffer(const void* Buffer, std::int32_t Count);
  // Copies Count bytes from Source (all from its start when Count is 0); returns the count.
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);

  // Instance and the components it owns, in the binary form format (see Writer.h).
  void WriteComponent(TComponent* Instance);
  // Reads a binary form into Instance, or into a new component of the stored class when
  // Instance is null, which the caller then owns (see Reader.h). OnError becomes the
  // reader's error hook (TReader::OnError).
  TComponent* ReadComponent(TComponent* Instance, const TReaderErrorHandler& OnError = {});
};

// A stream over memory it does not own; reads only. Write raises EWriteError.
class WAVE_EXPORT TCustomMemoryStream : public TStream {
public:
  TCustomMemoryStream() = default;
  explicit TCustomMemoryStream(std::span<const std::byte> Data) noexcept { SetPointer(Data.data(), Data.size()); }

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FSize); }

  const std::byte* Memory() const noexcept { return FMemory; }
  std::span<const std::byte> Bytes() const noexcept { return {FMemory, FSize}; }

protected:
  void SetPointer(const std::byte* Ptr, std::size_t Size) noexcept;
  std::size_t FPosition = 0;

private:
  const std::byte* FMemory = nullptr;
  std::size_t FSize = 0;
};

// A growable stream over memory it owns.
class WAVE_EXPORT TMemoryStream : public TCustomMemoryStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  void SetSize(std::int64_t NewSize) override;
  void Clear() noexcept;
  std::byte* Memory() noexcept { return FBuffer; }

  void LoadFromStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  void SaveToStream(TStream& Stream);
  void SaveToFile(const std::string& FileName);

private:
  void Reserve(std::size_t NewCapacity);
  std::byte* FBuffer = nullptr;
  std::size_t FCapacity = 0;
};

inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmCreate = 0xFF00;
// With fmCreate: refuse a name that exists instead of truncating it.
inline constexpr std::uint16_t fmExclusive = 0x0004;

// A stream on a regular file. Opening raises EFOpenError (EFCreateError for fmCreate)
// naming the file and the system's reason; directories, devices and pipes are refused.
class WAVE_EXPORT TFileStream : public TStream {
public:
  TFileStream(const std::string& FileName, std::uint16_t Mode);
  // Takes over Handle, an open regular file, and closes it in the end; FileName names it
  // in messages.
  TFileStream(int Handle, const std::string& FileName) : FHandle(Handle), FFileName(FileName) {}
  ~TFileStream() override;

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t NewSize) override;

  int Handle() const noexcept { return FHandle; }
  const std::string& FileName() const noexcept { return FFileName; }

private:
  int FHandle = -1;
  std::string FFileName;
};

} // namespace vcl

#ifndef WAVE_NO_GLOBAL_NAMES
using vcl::TSeekOrigin;
using vcl::TStream;
using vcl::TCustomMemoryStream;
using vcl::TMemoryStream;
using vcl::fmOpenRead;
using vcl::fmOpenWrite;
using vcl::fmOpenReadWrite;
using vcl::fmCreate;
using vcl::fmExclusive;
using vcl::TFileStream;
#endif
