// Reads the held image as a RIFF "WAVE" file in place and takes its format out.
#include "Wave.h"
#include "WaveMessages.h"

#include <vcl/ByteReader.h>
#include <vcl/Memory.h>
#include <winmm/format/wave_format.h>

#include <memory>

namespace Wave {

namespace {

struct reader_closer {
  void operator()(HMMIO h) const noexcept { mmioClose(h, 0); }
};
struct block_freer {
  void operator()(void* p) const noexcept { FreeMem(p); }
};

[[noreturn]] void fail(std::string_view message) { throw EWave(std::string(message)); }

} // namespace

void TWave::ProcessWaveFileData() {
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<HPSTR>(FImage);
  info.cchBuffer = FImageSize;
  FMemFile = mmioOpenA(nullptr, &info, MMIO_READ);
  if (!FMemFile)
    fail(wave_messages::could_not_open);
  std::unique_ptr<mmio_file, reader_closer> reader(FMemFile);

  MMCKINFO riff{};
  riff.fccType = mmioStringToFOURCCA("WAVE", 0);
  if (mmioDescend(FMemFile, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
    fail(wave_messages::not_a_wave_file);

  MMCKINFO chunk{};
  chunk.ckid = mmioStringToFOURCCA("fmt ", 0);
  if (mmioDescend(FMemFile, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
    fail(wave_messages::no_format_chunk);

  // A body that claims more than the image holds cannot be read whole; refusing it
  // here keeps a hostile size from turning into a huge scratch allocation.
  const auto available = static_cast<std::size_t>(FImageSize) - chunk.dwDataOffset;
  if (chunk.cksize > available)
    fail(wave_messages::format_read_failed);
  const auto body_size = static_cast<LONG>(chunk.cksize);
  std::unique_ptr<void, block_freer> scratch(GetMem(chunk.cksize));
  if (mmioRead(FMemFile, static_cast<HPSTR>(scratch.get()), body_size) != body_size)
    fail(wave_messages::format_read_failed);
  if (chunk.cksize < winmm::format_chunk_min_size)
    fail(wave_messages::format_too_short);

  vcl::byte_reader fmt({static_cast<const std::byte*>(scratch.get()), chunk.cksize});
  fmt.skip(2); // the format tag is neither kept nor checked
  FChannelCount = fmt.u16();
  FSampleRate = fmt.i32();
  FByteRate = fmt.i32();
  FFrameAlign = fmt.u16();
  FSampleBits = fmt.u16();
  scratch.reset();

  mmioAscend(FMemFile, &chunk, 0);
  chunk.ckid = mmioStringToFOURCCA("data", 0);
  if (mmioDescend(FMemFile, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
    fail(wave_messages::no_data_chunk);

  FDataSize = static_cast<std::int32_t>(chunk.cksize);
  FSampleStart = FImage + chunk.dwDataOffset;
}

} // namespace Wave
