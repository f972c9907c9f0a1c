// Walks arbitrary bytes as nested RIFF chunks, reading every body.
#include <winmm/MMSystem.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// Calls itself for RIFF and LIST chunks, whose children follow at the current position, until
// depth reaches 8.
void walk(HMMIO h, const MMCKINFO* parent, int depth) {
  MMCKINFO ck{};
  std::vector<char> body;
  while (depth < 8 && mmioDescend(h, &ck, parent, 0) == MMSYSERR_NOERROR) {
    if (ck.ckid == FOURCC_RIFF || ck.ckid == FOURCC_LIST) {
      walk(h, &ck, depth + 1);
    } else {
      body.resize(ck.cksize < 4096 ? ck.cksize : 4096);
      mmioRead(h, body.data(), static_cast<LONG>(body.size()));
    }
    // Ascending seeks to the end of the chunk, so a body longer than the 4096 bytes read, or a
    // list left unread at the depth limit, is still stepped over before the next descend.
    if (mmioAscend(h, &ck, 0) != MMSYSERR_NOERROR)
      break;
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // MMIOINFO takes a writable char pointer, hence the copy, which must stay alive until mmioClose.
  std::vector<char> copy(data, data + size);
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = copy.data();
  info.cchBuffer = static_cast<LONG>(size);
  if (HMMIO h = mmioOpenA(nullptr, &info, MMIO_READ)) {
    MMCKINFO riff{};
    riff.fccType = mmioStringToFOURCCA("WAVE", 0);
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR)
      walk(h, &riff, 0);
    mmioClose(h, 0);
  }
  return 0;
}
