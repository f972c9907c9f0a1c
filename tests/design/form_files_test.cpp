// Form files on disk: either form reads back, and a failed save leaves no trace.
#include <Wave.h>

#include "wav_builder.h"

#include <vcl/Exceptions.h>
#include <vcl/FormFiles.h>
#include <vcl/Forms.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace test_support;

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class FormFilesTest : public testing::TestWithParam<bool> {
protected:
  FormFilesTest() {
    form.SetName("Form1");
    wave->SetName("Wave1");
    wave->LoadFromFile(sound.path());
  }
  temp_file sound{pcm_wav({1, 1, 8000, 8000, 1, 8}, pattern(33)), "s.wav"};
  TForm form{nullptr};
  TWave* wave = new TWave(&form);
};

TEST_P(FormFilesTest, WhatIsWrittenReadsBack) {
  const auto path = sound.dir() + "/f.dfm";
  WriteFormFile(path, form, GetParam());
  WriteFormFile(path, form, GetParam()); // replacing an existing file
  EXPECT_EQ(listing(sound.dir()), (std::vector<std::string>{"f.dfm", "s.wav"}));
  auto root = ReadFormFile(path);
  EXPECT_EQ(root->ClassName(), "TForm");
  ASSERT_EQ(root->ComponentCount(), 1);
  auto* back = dynamic_cast<TWave*>(root->Components(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name(), "Wave1");
  EXPECT_TRUE(back->HasWaveData());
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
  try {
    WriteFormFile(keep.dir() + "/sub", form, false);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + keep.dir() + "/sub\". Is a directory");
  }
  EXPECT_EQ(listing(keep.dir()), (std::vector<std::string>{"keep.dfm", "sub"}));
  EXPECT_THROW(WriteFormFile(keep.dir() + "/missing/f.dfm", form, false), EFCreateError);
  EXPECT_EQ(read_file(keep.path()), to_bytes("old"));
}

TEST(FormFiles, ReadErrorsNameTheFile) {
  temp_file junk(to_bytes("object Form1: TForm\n  Tag = \n"), "bad.txt");
  try {
    ReadFormFile(junk.path());
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message().rfind(junk.path() + ": ", 0), 0u) << e.Message();
  }
  EXPECT_THROW(ReadFormFile(junk.dir() + "/none.dfm"), EFOpenError);
}

} // namespace
