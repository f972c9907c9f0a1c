// The multimedia library's RIFF reader over memory: the calls and records a wave
// parser walks a WAV image with.
#pragma once

#include <cstdint>

#include <WaveExport.h>

namespace winmm {

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using FOURCC = DWORD;
using MMRESULT = UINT;
using HPSTR = char*;

struct mmio_file;
// A reader handle; null means the open failed.
using HMMIO = mmio_file*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) noexcept {
  return static_cast<FOURCC>(static_cast<std::uint8_t>(a)) | static_cast<FOURCC>(static_cast<std::uint8_t>(b)) << 8 |
         static_cast<FOURCC>(static_cast<std::uint8_t>(c)) << 16 | static_cast<FOURCC>(static_cast<std::uint8_t>(d)) << 24;
}

inline constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
inline constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
inline constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

// Results.
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
inline constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
inline constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

// mmioOpenA flags (only reading is supported).
inline constexpr DWORD MMIO_READ = 0x00000000;
// mmioDescend flags.
inline constexpr UINT MMIO_FINDCHUNK = 0x0010;
inline constexpr UINT MMIO_FINDRIFF = 0x0020;
inline constexpr UINT MMIO_FINDLIST = 0x0040;
// mmioStringToFOURCCA flag: fold to upper case.
inline constexpr UINT MMIO_TOUPPER = 0x0010;

// Open parameters. For a memory file: fccIOProc = FOURCC_MEM, pchBuffer and cchBuffer
// give the bytes, every other member zero.
struct WAVE_EXPORT MMIOINFO {
  DWORD dwFlags = 0;
  FOURCC fccIOProc = 0;
  void* pIOProc = nullptr;
  UINT wErrorRet = 0;
  LONG cchBuffer = 0;
  HPSTR pchBuffer = nullptr;
};

// One chunk: its id, body size, form type (RIFF and LIST only) and where its body starts.
struct WAVE_EXPORT MMCKINFO {
  FOURCC ckid = 0;
  DWORD cksize = 0;
  FOURCC fccType = 0;
  DWORD dwDataOffset = 0;
  DWORD dwFlags = 0;
};

// Opens a reader on the memory given in Info; the bytes are read in place, never copied.
// Returns null (with Info->wErrorRet set) for anything but a readable memory file.
WAVE_EXPORT HMMIO mmioOpenA(char* FileName, MMIOINFO* Info, DWORD Flags) noexcept;
// Four characters, padded with blanks; MMIO_TOUPPER folds them.
WAVE_EXPORT FOURCC mmioStringToFOURCCA(const char* Str, UINT Flags) noexcept;
// Finds a chunk from the current position, inside Parent when given, and moves to its
// body (after the form type for RIFF and LIST). MMIOERR_CHUNKNOTFOUND when there is none,
// MMIOERR_CANNOTREAD when a header cannot be read.
WAVE_EXPORT MMRESULT mmioDescend(HMMIO Handle, MMCKINFO* Info, const MMCKINFO* Parent, UINT Flags) noexcept;
// Reads up to Count bytes; returns how many were read, never past the end of the memory.
WAVE_EXPORT LONG mmioRead(HMMIO Handle, HPSTR Buffer, LONG Count) noexcept;
// Moves past the end of the chunk Info was descended into, pad byte included.
WAVE_EXPORT MMRESULT mmioAscend(HMMIO Handle, MMCKINFO* Info, UINT Flags) noexcept;
WAVE_EXPORT MMRESULT mmioClose(HMMIO Handle, UINT Flags) noexcept;

// The platform's packed sound-format record, 18 bytes, little-endian members.
#pragma pack(push, 1)
struct WAVE_EXPORT WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is an 18-byte packed record");

inline constexpr WORD WAVE_FORMAT_PCM = 1;

} // namespace winmm

#ifndef WAVE_NO_GLOBAL_NAMES
using winmm::DWORD;
using winmm::WORD;
using winmm::LONG;
using winmm::UINT;
using winmm::FOURCC;
using winmm::MMRESULT;
using winmm::HPSTR;
using winmm::mmio_file;
using winmm::HMMIO;
using winmm::mmioFOURCC;
using winmm::FOURCC_RIFF;
using winmm::FOURCC_LIST;
using winmm::FOURCC_MEM;
using winmm::MMSYSERR_NOERROR;
using winmm::MMSYSERR_INVALHANDLE;
using winmm::MMSYSERR_INVALPARAM;
using winmm::MMIOERR_CANNOTOPEN;
using winmm::MMIOERR_CANNOTREAD;
using winmm::MMIOERR_CHUNKNOTFOUND;
using winmm::MMIO_READ;
using winmm::MMIO_FINDCHUNK;
using winmm::MMIO_FINDRIFF;
using winmm::MMIO_FINDLIST;
using winmm::MMIO_TOUPPER;
using winmm::MMIOINFO;
using winmm::MMCKINFO;
using winmm::mmioOpenA;
using winmm::mmioStringToFOURCCA;
using winmm::mmioDescend;
using winmm::mmioRead;
using winmm::mmioAscend;
using winmm::mmioClose;
using winmm::WAVEFORMATEX;
using winmm::WAVE_FORMAT_PCM;
#endif
