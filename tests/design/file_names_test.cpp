// "-" as a file called "-", and shown as the user named it.
#include <file_names.h>

#include <gtest/gtest.h>

namespace {

// Only the exact name "-" is changed: ReadFormFile takes a bare dash as standard input, while
// "./-" is a plain path.
TEST(FileNames, DashIsAFileHere) {
  EXPECT_EQ(designer::file_path("-"), "./-");
  EXPECT_EQ(designer::file_path("a.dfm"), "a.dfm");
  EXPECT_EQ(designer::file_path("--"), "--");
}

TEST(FileNames, MessagesNameTheDashAsGiven) {
  // "./-" turns back into "-" where it stands as a whole name; inside "dir/./-" or "./-x" it
  // stays.
  const std::pair<const char*, const char*> cases[] = {
      {"Cannot open file \"./-\". No such file or directory", "Cannot open file \"-\". No such file or directory"},
      {"./-: Invalid stream format", "-: Invalid stream format"},
      {"Saved Form1 to ./- as text", "Saved Form1 to - as text"},
      {"Saved Form1 to ./-", "Saved Form1 to -"},
      {"./- and ./-", "- and -"},
      {"dir/./-", "dir/./-"},
      {"./-x", "./-x"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases)
    EXPECT_EQ(designer::shown_file_names(text), shown) << text;
}

} // namespace
