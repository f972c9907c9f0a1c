// Which shared libraries each wavetool command brings in, as the dynamic loader tells
// it: the sound libraries belong to play alone.
#include "alsa_sandbox.h"
#include "run_program.h"
#include "wav_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace test_support;

const bool routed = (route_alsa(alsa_route::Null), true);

// Runs wavetool with the loader reporting every library it opens, linked or dlopened.
program_result wavetool_traced(const std::vector<std::string>& args) {
  setenv("LD_DEBUG", "files", 1);
  auto r = run_program(WAVETOOL_PATH, args);
  unsetenv("LD_DEBUG");
  return r;
}

std::string sound_libraries_in(const std::string& trace) {
  std::string found;
  for (const char* name : {"libasound.so", "libgsm.so", "libmpg123.so"})
    if (trace.find(std::string("file=") + name) != std::string::npos)
      found += std::string(name) + " ";
  return found;
}

TEST(WavetoolLibraries, OnlyPlayLoadsTheSoundLibraries) {
  ASSERT_TRUE(routed);
  temp_file wav(pcm_wav({1, 1, 8000, 16000, 2, 16}, pattern(2 * 400)), "a.wav");
  const auto form = wav.dir() + "/f.dfm";
  struct command {
    std::vector<std::string> args;
    std::string libraries;
  };
  const command commands[] = {
      {{"embed", "-o", form, wav.path()}, ""},
      {{"info", wav.path()}, ""},
      {{"info", form}, ""},
      {{"extract", form, "-o", wav.dir() + "/out.wav"}, ""},
      {{"convert", form, wav.dir() + "/f.txt"}, ""},
      {{"play", wav.path()}, "libasound.so "},
  };
  for (const auto& c : commands) {
    auto r = wavetool_traced(c.args);
    EXPECT_EQ(r.exit_code, 0) << c.args[0];
    EXPECT_NE(r.err.find("file="), std::string::npos) << "no loader trace for " << c.args[0];
    EXPECT_EQ(sound_libraries_in(r.err), c.libraries) << c.args[0];
  }
}

} // namespace
