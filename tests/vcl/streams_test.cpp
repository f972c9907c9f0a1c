// Memory and file streams: exact counts, growth, seeking, and the file errors users see.
#include <vcl/Exceptions.h>
#include <vcl/Streams.h>

#include "wav_builder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace test_support;

// One stream is carried through the whole test, so each expectation depends on the position and
// size the lines before it left.
TEST(MemoryStream, GrowsKeepsBytesAndZeroFillsGaps) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  // Seeking past the end is allowed and changes nothing by itself. The one-byte write at offset 6
  // makes the size 7, and offsets 3 to 5 must read as zero.
  s.SetPosition(6);
  s.WriteBuffer("d", 1);
  ASSERT_EQ(s.Size(), 7);
  EXPECT_EQ(std::memcmp(s.Memory(), "abc\0\0\0d", 7), 0);

  std::string big(100000, 'x');
  // The position is 7 after the "d", so this appends, and growing the block must carry the old
  // bytes along.
  s.WriteBuffer(big.data(), static_cast<std::int32_t>(big.size()));
  EXPECT_EQ(s.Size(), 7 + 100000);
  EXPECT_EQ(std::memcmp(s.Memory(), "abc", 3), 0);

  // The position stood at 100007, so shrinking has to pull it back to the new end.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  char buf[4] = {};
  s.SetPosition(0);
  // Read reports a short count, here 2 of 4 and then 0, while ReadBuffer treats anything less than
  // the full count as an error.
  EXPECT_EQ(s.Read(buf, 4), 2);
  EXPECT_EQ(s.Read(buf, 4), 0);
  EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

TEST(MemoryStream, ReadOnlyViewRefusesWrites) {
  auto data = to_bytes("hello");
  // The bytes are declared before the stream and so are destroyed after it.
  TCustomMemoryStream s(data);
  char buf[5];
  s.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_THROW(s.Write("x", 1), EWriteError);
  EXPECT_THROW(s.SetSize(1), EStreamError);
}

TEST(FileStream, RoundTripsThroughAFile) {
  temp_file dir(bytes{});
  auto path = dir.dir() + "/out.bin";
  {
    TMemoryStream m;
    m.WriteBuffer("0123456789", 10);
    // The position is 10, the end, at this point, yet the file must receive all ten bytes, so
    // saving cannot start from the position.
    m.SaveToFile(path);
  }
  TFileStream f(path, fmOpenRead);
  EXPECT_EQ(f.Size(), 10);
  // Offsets from the end are negative: 10 - 3 = 7, which leaves three bytes for a read that asks
  // for eight.
  EXPECT_EQ(f.Seek(-3, TSeekOrigin::soEnd), 7);
  char buf[8];
  EXPECT_EQ(f.Read(buf, 8), 3);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_THROW(f.Write("x", 1), EWriteError) << "opened for reading only";

  TMemoryStream back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.Size(), 10);
}

TEST(FileStream, ErrorsNameTheFileAndTheReason) {
  try {
    TFileStream f("/nonexistent/x", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"/nonexistent/x\". No such file or directory");
  }
  try {
    // The missing directory makes creation fail for the same system reason as opening, but with
    // its own class and wording.
    TFileStream f("/nonexistent/x", fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"/nonexistent/x\". No such file or directory");
  }
}

// The class of a failure says what failed: a seek that fails during a write is neither a
// read error nor a write error.
TEST(FileStream, TheErrorClassFollowsTheCallThatFailed) {
  temp_file t(to_bytes("0123456789"), "f.bin");
  TFileStream reading(t.path(), fmOpenRead);
  // Two handles on one file, each opened for a single direction, so that the opposite call on each
  // must fail.
  TFileStream writing(t.path(), fmOpenWrite);
  enum kind { read_error, write_error, other_stream_error };
  // Handlers are tried from top to bottom, so EStreamError comes last to stand for a failure that
  // is neither a read nor a write error.
  auto kind_of = [](auto&& call) {
    try {
      call();
    } catch (const EReadError&) {
      return read_error;
    } catch (const EWriteError&) {
      return write_error;
    } catch (const EStreamError&) {
      return other_stream_error;
    }
    // FAIL() would not compile here, since it expands to a return without a value and this lambda
    // returns a kind.
    ADD_FAILURE() << "no exception";
    return other_stream_error;
  };
  char buf[4];
  EXPECT_EQ(kind_of([&] { writing.Read(buf, 4); }), read_error);
  EXPECT_EQ(kind_of([&] { reading.Write("x", 1); }), write_error);
  // Resizing passes no bytes but still needs write access, so it is classed with writes.
  EXPECT_EQ(kind_of([&] { reading.SetSize(2); }), write_error);
  EXPECT_EQ(kind_of([&] { writing.Seek(-1, TSeekOrigin::soBeginning); }), other_stream_error);
  try {
    writing.Seek(-1, TSeekOrigin::soBeginning);
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), "Seek error on file \"" + t.path() + "\". Invalid argument");
  }
}

} // namespace
