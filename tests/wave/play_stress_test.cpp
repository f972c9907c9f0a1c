// Components destroyed, cleared, reloaded and read from a form while their sounds
// play, from two threads at once, many times: the sanitizer builds must stay silent.
#include <alsa_sandbox.h>
#include <form_builder.h>
#include <wav_builder.h>

#include <Wave.h>
#include <winmm/PlaySound.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace test_support;

const bool routed = (route_alsa(alsa_route::Null), true);

constexpr int rounds_per_thread = 3000;
constexpr std::size_t components = 6;

// Sounds of several lengths, and one that only the player can parse; and a form
// holding a TWave with a sound, for reads into a component.
struct sound_files {
  std::vector<std::unique_ptr<temp_file>> files;
  bytes stored_form;
  sound_files() {
    const format f{1, 2, 44100, 176400, 4, 16};
    for (std::size_t kib : {16u, 256u, 1024u, 3072u})
      files.push_back(std::make_unique<temp_file>(pcm_wav(f, pattern(kib * 1024, static_cast<std::uint8_t>(kib)))));
    files.push_back(std::make_unique<temp_file>(riff("WAVE", {chunk("data", pattern(512 * 1024)), fmt_chunk(f)})));
    TWave stored(nullptr);
    stored.LoadFromFile(files[2]->path());
    stored_form = write_form(stored);
  }
};

void load(TWave& w, const sound_files& s, std::mt19937& rng) {
  try {
    w.LoadFromFile(s.files[rng() % s.files.size()]->path());
  } catch (const EWave&) {
    // the unparsed one: the image is still held and still played
  }
}

// Returns how often a component was dropped while its own sound was the one playing.
int churn(const sound_files& s, unsigned seed) {
  std::mt19937 rng(seed);
  auto form = std::make_unique<TComponent>(nullptr);
  std::array<TWave*, components> waves{};
  auto fill = [&] {
    for (auto& w : waves) {
      w = new TWave(form.get());
      load(*w, s, rng);
    }
  };
  fill();
  TWave* last_played = nullptr;
  int hits = 0;
  auto dropping = [&](TWave* w) {
    if (w == last_played && last_sound_status().playing)
      ++hits;
  };
  for (int round = 0; round < rounds_per_thread; ++round) {
    auto& w = waves[rng() % components];
    switch (rng() % 9) {
    case 0:
    case 1:
    case 2:
      w->Play();
      last_played = w;
      break;
    case 3:
      dropping(w);
      w->CleanUp();
      break;
    case 4:
      dropping(w);
      w->SetHasWaveData(false);
      break;
    case 5:
      dropping(w);
      load(*w, s, rng);
      break;
    case 6:
      dropping(w);
      delete w;
      w = new TWave(form.get());
      load(*w, s, rng);
      break;
    case 7:
      dropping(w);
      read_form_into(s.stored_form, *w);
      break;
    case 8:
      if (rng() % 16 == 0) { // the whole form goes, its components with it
        dropping(last_played);
        form = std::make_unique<TComponent>(nullptr);
        last_played = nullptr;
        fill();
      }
      break;
    }
  }
  return hits;
}

TEST(PlayStress, ComponentsDroppedWhileTheirSoundsPlay) {
  ASSERT_TRUE(routed);
  const sound_files s;
  std::atomic<int> hits{0};
  std::thread other([&] { hits += churn(s, 2); });
  hits += churn(s, 1);
  other.join();
  wait_for_sound_end();
  EXPECT_EQ(last_sound_status().error, "");
  // Otherwise the run never raced a release against the player and proves nothing.
  EXPECT_GT(hits.load(), 0);
}

} // namespace
