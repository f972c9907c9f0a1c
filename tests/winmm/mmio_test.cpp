// The RIFF reader over memory: chunk search rules, positions, and reads that never
// leave the buffer whatever the sizes claim.
#include <winmm/MMSystem.h>

#include "wav_builder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace test_support;

// Runs the memory reader through open, descend, read, ascend and close, and checks both results
// and positions. A helper wraps a byte vector as a read-only memory file and returns it in a smart
// pointer whose deleter closes it, so a failed ASSERT still releases the handle. The tests share
// no state, but inside a test the order of calls matters: the position one call leaves is where
// the next one starts.
struct closer {
  void operator()(HMMIO h) const { mmioClose(h, 0); }
};
using reader = std::unique_ptr<mmio_file, closer>;

// The non-const reference keeps a temporary from being passed, whose bytes would be gone while the
// reader is in use.
reader open(bytes& b) {
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<HPSTR>(b.data());
  info.cchBuffer = static_cast<LONG>(b.size());
  return reader(mmioOpenA(nullptr, &info, MMIO_READ));
}

FOURCC cc(const char* s) { return mmioStringToFOURCCA(s, 0); }

TEST(MmioOpen, OnlyReadableMemoryFilesOpen) {
  bytes b = to_bytes("RIFF");
  char name[] = "x.wav";
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<HPSTR>(b.data());
  info.cchBuffer = 4;
  EXPECT_EQ(mmioOpenA(name, &info, MMIO_READ), nullptr) << "never a file by name";
  EXPECT_EQ(info.wErrorRet, MMIOERR_CANNOTOPEN);
  EXPECT_EQ(mmioOpenA(nullptr, &info, 1), nullptr) << "read only";
  info.cchBuffer = 0;
  EXPECT_EQ(mmioOpenA(nullptr, &info, MMIO_READ), nullptr) << "no bytes, nothing to read";
  // The valid size is put back first, so the next refusal can only come from the fccIOProc code.
  info.cchBuffer = 4;
  info.fccIOProc = cc("DOS ");
  EXPECT_EQ(mmioOpenA(nullptr, &info, MMIO_READ), nullptr);
  EXPECT_EQ(mmioClose(nullptr, 0), MMSYSERR_INVALHANDLE);
}

TEST(MmioFourcc, PadsWithBlanksAndFoldsOnlyWhenAsked) {
  EXPECT_EQ(cc("fmt"), mmioFOURCC('f', 'm', 't', ' '));
  EXPECT_EQ(cc("data-and-more"), mmioFOURCC('d', 'a', 't', 'a'));
  EXPECT_EQ(mmioStringToFOURCCA("wave", MMIO_TOUPPER), cc("WAVE"));
  EXPECT_NE(cc("wave"), cc("WAVE"));
}

TEST(MmioDescend, FindsRiffByFormTypeAndChunksInsideIt) {
  auto b = riff("AVI ", {chunk("avih", pattern(4))});
  append(b, riff("WAVE", {chunk("odd ", pattern(3)), chunk("fmt ", pattern(16)), chunk("data", pattern(6))}));
  append(b, chunk("data", pattern(2))); // outside the WAVE chunk
  auto r = open(b);
  ASSERT_TRUE(r);

  MMCKINFO parent{};
  parent.fccType = cc("WAVE");
  ASSERT_EQ(mmioDescend(r.get(), &parent, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  EXPECT_EQ(parent.ckid, FOURCC_RIFF);
  // The AVI chunk takes 12 + 8 + 4 = 24 bytes, so the second RIFF header starts at 24 and its
  // data, form type first, at 32.
  EXPECT_EQ(parent.dwDataOffset, 24u + 8) << "past the AVI chunk";

  MMCKINFO ck{};
  ck.ckid = cc("fmt ");
  ASSERT_EQ(mmioDescend(r.get(), &ck, &parent, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(ck.cksize, 16u);
  EXPECT_EQ(ck.dwDataOffset, 32u + 4 + (8 + 3 + 1) + 8) << "the odd chunk's pad byte is stepped over";

  char buf[20];
  EXPECT_EQ(mmioRead(r.get(), buf, 4), 4);
  // Only 4 of the 16 bytes were read. The ascend skips the other 12, without which the next search
  // would start inside the chunk's body.
  ASSERT_EQ(mmioAscend(r.get(), &ck, 0), MMSYSERR_NOERROR);
  ck.ckid = cc("data");
  ASSERT_EQ(mmioDescend(r.get(), &ck, &parent, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(ck.cksize, 6u);
  ASSERT_EQ(mmioAscend(r.get(), &ck, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(mmioDescend(r.get(), &ck, &parent, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND)
      << "the search stays inside the parent";
}

TEST(MmioDescend, HugeDeclaredSizesEndTheSearchInsteadOfWrapping) {
  auto b = riff("WAVE", {chunk_declaring("junk", 0xFFFFFFFFu, pattern(2))});
  append(b, chunk("fmt ", pattern(16)));
  auto r = open(b);
  MMCKINFO parent{};
  parent.fccType = cc("WAVE");
  ASSERT_EQ(mmioDescend(r.get(), &parent, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  MMCKINFO ck{};
  ck.ckid = cc("fmt ");
  // The junk data starts at 20, and 20 + 0xFFFFFFFF + 1 pad byte is 20 again in 32 bits, back
  // inside the buffer. No parent is passed, so the RIFF size is not what ends the search.
  EXPECT_EQ(mmioDescend(r.get(), &ck, nullptr, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
}

TEST(MmioRead, StopsAtTheEndOfTheMemory) {
  auto b = chunk_declaring("data", 1000, pattern(4));
  auto r = open(b);
  MMCKINFO ck{};
  ASSERT_EQ(mmioDescend(r.get(), &ck, nullptr, 0), MMSYSERR_NOERROR) << "no flag takes the chunk at hand";
  EXPECT_EQ(ck.ckid, cc("data"));
  char buf[1000];
  EXPECT_EQ(mmioRead(r.get(), buf, 1000), 4);
  EXPECT_EQ(mmioRead(r.get(), buf, 1000), 0);
  EXPECT_EQ(mmioRead(r.get(), buf, -1), -1);
  // The declared end is 8 + 1000 = 1008 in a buffer of 12 bytes. Ascending still succeeds, and
  // leaves nothing to read.
  ASSERT_EQ(mmioAscend(r.get(), &ck, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(mmioRead(r.get(), buf, 1), 0);
}

} // namespace
