// Form files on disk: either form reads back, and a failed save leaves no trace.
#include <Wave.h>

#include "wav_builder.h"

#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>
#include <vcl/Forms.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace test_support;

// A directory is iterated in no particular order, so the names are sorted to compare with a fixed
// list.
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The parameter is the text flag of WriteFormFile: false writes the binary form, true the text
// form.
class FormFilesTest : public testing::TestWithParam<bool> {
protected:
  FormFilesTest() {
    form.SetName("Form1");
    wave->SetName("Wave1");
    wave->LoadFromFile(sound.path());
  }
  temp_file sound{pcm_wav({1, 1, 8000, 8000, 1, 8}, pattern(33)), "s.wav"};
  TForm form{nullptr};
  // Created with form as its owner, so form deletes it and the fixture must not. It needs form to
  // exist already, hence its place after it.
  TWave* wave = new TWave(&form);
};

TEST_P(FormFilesTest, WhatIsWrittenReadsBack) {
  const auto path = sound.dir() + "/f.dfm";
  WriteFormFile(path, form, GetParam());
  WriteFormFile(path, form, GetParam()); // replacing an existing file
  // The second write went over an existing file, so a leftover temporary file of either write
  // would show up in this list.
  EXPECT_EQ(listing(sound.dir()), (std::vector<std::string>{"f.dfm", "s.wav"}));
  auto root = ReadFormFile(path);
  EXPECT_EQ(root->ClassName(), "TForm");
  ASSERT_EQ(root->ComponentCount(), 1);
  auto* back = dynamic_cast<TWave*>(root->Components(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name(), "Wave1");
  EXPECT_TRUE(back->HasWaveData());
  // The sound itself travels inside the form file, byte for byte; a reference to s.wav would not
  // be enough.
  EXPECT_TRUE(std::ranges::equal(back->Image(), wave->Image()));
}

INSTANTIATE_TEST_SUITE_P(Forms, FormFilesTest, testing::Values(false, true),
                         [](const auto& case_info) { return case_info.param ? "Text" : "Binary"; });

TEST(FormFiles, AFailedSaveLeavesTheTargetAndNoTemporaryFile) {
  temp_file keep(to_bytes("old"), "keep.dfm");
  TForm form(nullptr);
  form.SetName("Form1");
  // A directory is never replaced by a file.
  std::filesystem::create_directory(keep.dir() + "/sub");
  // Caught by hand rather than with EXPECT_THROW because the message is checked too: it has to
  // name the path the caller gave, not a temporary file beside it.
  try {
    WriteFormFile(keep.dir() + "/sub", form, false);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + keep.dir() + "/sub\". Is a directory");
  }
  // The directory is still there and nothing was added next to it.
  EXPECT_EQ(listing(keep.dir()), (std::vector<std::string>{"keep.dfm", "sub"}));
  EXPECT_THROW(WriteFormFile(keep.dir() + "/missing/f.dfm", form, false), EFCreateError);
  EXPECT_EQ(read_file(keep.path()), to_bytes("old"));
}

TEST_P(FormFilesTest, TheErrorHookReachesTheReader) {
  auto* bad = new TWave(&form);
  bad->SetName("Bad");
  temp_file junk(to_bytes("RIFF, but no more"), "junk.wav");
  // The load fails, but the component keeps the bytes that do not parse. They are written with the
  // form below, which is how a bad image gets into a file.
  EXPECT_THROW(bad->LoadFromFile(junk.path()), EWave);
  const auto path = sound.dir() + "/f.dfm";
  WriteFormFile(path, form, GetParam());
  // Without a hook the first bad component ends the whole read.
  EXPECT_THROW(ReadFormFile(path), EWave);
  std::vector<std::string> told;
  // Returning true tells the reader to carry on, so the component stays in the form and the rest
  // is read.
  auto root = ReadFormFile(path, [&](TComponent& c, const Exception&) {
    told.push_back(c.Name());
    return true;
  });
  EXPECT_EQ(told, std::vector<std::string>{"Bad"});
  ASSERT_EQ(root->ComponentCount(), 2);
  // Bad was created after Wave1, so it comes second. Its image survived the failed load, the write
  // and the read unchanged.
  EXPECT_TRUE(std::ranges::equal(dynamic_cast<TWave&>(*root->Components(1)).Image(), read_file(junk.path())));
}

// "-" is standard input, read once: every reader of it sees the same bytes.
TEST(FormFiles, StandardInputIsReadOnceForEveryReader) {
  TForm form(nullptr);
  form.SetName("Form1");
  form.SetTag(42);
  temp_file source(to_bytes(""), "in.dfm");
  WriteFormFile(source.path(), form, false);
  // Descriptor 0 belongs to the whole test program, so the old one is kept aside and put back
  // before the checks.
  const int saved = ::dup(STDIN_FILENO);
  const int fd = ::open(source.path().c_str(), O_RDONLY);
  ::dup2(fd, STDIN_FILENO);
  ::close(fd);
  // Three readers follow one another on a descriptor that can be read through once. The first is
  // already at the end of the file when done, so the other two depend on the bytes having been
  // kept.
  const auto format = GetFormFileFormat("-");
  auto root = ReadFormFile("-");
  const auto text = source.dir() + "/out.txt";
  ConvertFormFile("-", text);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  EXPECT_EQ(format, TFormFileFormat::ffBinary);
  EXPECT_EQ(root->Tag(), 42);
  EXPECT_EQ(read_file(text), to_bytes("object Form1: TForm\n  Tag = 42\nend\n"));
}

// As Windows editors save a text form: a UTF-8 byte-order mark in front.
TEST(FormFiles, ATextFormAfterAByteOrderMarkIsReadAsText) {
  const std::string bom = "\xEF\xBB\xBF";
  struct {
    std::string text;
    TFormFileFormat format;
  } cases[] = {
      {bom + "object Form1: TForm\n  Tag = 7\nend\n", TFormFileFormat::ffText},
      {bom + "\r\n\r\ninherited Form1: TForm\nend\n", TFormFileFormat::ffText},
      {bom, TFormFileFormat::ffNone},
      {"\n" + bom + "object Form1: TForm\nend\n", TFormFileFormat::ffNone},
      {bom + "TPF0", TFormFileFormat::ffNone},
  };
  // The mark counts only as the very first bytes: blank lines may follow it, but a line break
  // before it makes the file no form. It goes with text alone, so the mark followed by the binary
  // signature is refused, and so is the mark by itself.
  for (const auto& c : cases) {
    temp_file f(to_bytes(c.text), "f.txt");
    EXPECT_EQ(GetFormFileFormat(f.path()), c.format) << testing::PrintToString(c.text);
  }
  temp_file text(to_bytes(cases[0].text), "bom.txt");
  EXPECT_EQ(ReadFormFile(text.path())->Tag(), 7);
  const auto binary = text.dir() + "/f.dfm";
  const auto back = text.dir() + "/back.txt";
  ConvertFormFile(text.path(), binary);
  ConvertFormFile(binary, back);
  // The mark is not part of the form, so it is gone after the way through binary and back.
  EXPECT_EQ(read_file(back), to_bytes("object Form1: TForm\n  Tag = 7\nend\n"));
}

TEST(FormFiles, ConvertingAFileOntoItselfIsRefused) {
  temp_file text(to_bytes("object Form1: TForm\nend\n"), "f.txt");
  const auto link = text.dir() + "/link.txt";
  std::filesystem::create_hard_link(text.path(), link);
  // The hard link has another path but is the same file, so comparing names would not catch it.
  for (const auto& out : {text.path(), link})
    EXPECT_THROW(ConvertFormFile(text.path(), out), ESameFile) << out;
  EXPECT_EQ(read_file(text.path()), to_bytes("object Form1: TForm\nend\n"));
  // Still 2, so neither name was replaced by a new file.
  EXPECT_EQ(std::filesystem::hard_link_count(link), 2u);
}

TEST(FormFiles, ReadErrorsNameTheFile) {
  temp_file junk(to_bytes("object Form1: TForm\n  Tag = \n"), "bad.txt");
  try {
    ReadFormFile(junk.path());
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the path.
    EXPECT_EQ(e.Message().rfind(junk.path() + ": ", 0), 0u) << e.Message();
  }
  EXPECT_THROW(ReadFormFile(junk.dir() + "/none.dfm"), EFOpenError);
}

} // namespace
