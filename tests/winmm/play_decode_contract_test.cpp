// What the player asks of a decoder: a call may consume input and give nothing yet, and
// the player calls again. A decoder family of the test's own, for a tag no file uses,
// gives nothing on some calls and takes its time on others.
#include <alsa_sandbox.h>
#include <wav_builder.h>

#include <winmm/PlaySound.h>
#include <winmm/decoders/sound_decoder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace test_support;

constexpr DWORD async_memory = SND_MEMORY | SND_NODEFAULT | SND_ASYNC;
const std::string& capture_file = route_alsa(alsa_route::CaptureFile);

constexpr std::uint16_t stalling_tag = 0x7A7A;

// How the test decoder behaves: of every `cycle` calls, the first `empty` give no frames
// (end stays false); the others give at most `frames_per_call` 16-bit mono frames.
// Each call takes `call_time`, and `reading` is the data it reads while it runs.
struct stalling_plan {
  std::atomic<unsigned> cycle{1};
  std::atomic<unsigned> empty{0};
  std::atomic<std::size_t> frames_per_call{1u << 20};
  std::atomic<std::chrono::milliseconds> call_time{};
  std::atomic<const std::byte*> reading{nullptr};
};
stalling_plan plan;

class stalling_decoder final : public winmm::sound_decoder {
public:
  winmm::decode_result decode_next(std::span<const std::byte> data, std::span<std::byte> out) override {
    plan.reading = data.data();
    std::this_thread::sleep_for(plan.call_time.load());
    plan.reading = nullptr;
    if (m_calls++ % plan.cycle < plan.empty)
      return {};
    const std::size_t left = (data.size() - m_pos) / 2;
    const std::size_t frames = std::min({out.size() / 2, left, plan.frames_per_call.load()});
    std::memcpy(out.data(), data.data() + m_pos, frames * 2);
    m_pos += frames * 2;
    return {frames, frames == left, {}};
  }
  void restart() noexcept override { m_pos = m_calls = 0; }

private:
  std::size_t m_pos = 0;
  std::size_t m_calls = 0;
};

const winmm::decoder_registration registration({
    [](const winmm::wave_format_chunk& f) noexcept { return f.tag == stalling_tag; },
    [](const winmm::wave_format_chunk& f) -> std::variant<winmm::sound_format, winmm::unplayable> {
      return winmm::sound_format{winmm::sample_encoding::S16, 1, f.rate, 2};
    },
    [](const winmm::wave_format_chunk&, std::string&) -> std::unique_ptr<winmm::sound_decoder> {
      return std::make_unique<stalling_decoder>();
    },
});

bytes stalling_wav(const bytes& samples) {
  return riff("WAVE", {fmt_chunk({stalling_tag, 1, 8000, 16000, 2, 16}), chunk("data", samples)});
}

struct stall_case {
  const char* name;
  unsigned cycle, empty;
  std::size_t frames_per_call;
};

class PlayStallingDecoder : public ::testing::TestWithParam<stall_case> {};

// Before, an empty call was taken for the end: at the start nothing played, later the
// rest of the sound was cut.
TEST_P(PlayStallingDecoder, EmptyCallsAreCalledAgainAndTheWholeSoundPlays) {
  const auto& c = GetParam();
  plan.cycle = c.cycle;
  plan.empty = c.empty;
  plan.frames_per_call = c.frames_per_call;
  const bytes samples = pattern(2 * 3001, 21);
  const bytes image = stalling_wav(samples);
  ASSERT_NE(PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr, async_memory), 0);
  wait_for_sound_end();
  EXPECT_EQ(last_sound_status().error, "");
  EXPECT_EQ(take_capture(capture_file).samples, samples);
}

INSTANTIATE_TEST_SUITE_P(Plans, PlayStallingDecoder,
                         ::testing::Values(stall_case{"EveryOtherCallEmpty", 2, 1, 100},
                                           stall_case{"ManyEmptyCallsAtTheStart", 50, 40, 1u << 20},
                                           stall_case{"EmptyCallsBetweenSingleFrames", 4, 3, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

using std::chrono::milliseconds;

template <class F>
milliseconds time_of(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - t0);
}

// While a decode call runs (a long one here; real ones read a bounded part of the
// image), the player's callers go on: only a release of the image being read waits for
// the call, and once it returns nothing reads that image any more.
TEST(PlaySlowDecoder, CallersNeverWaitForADecodeCall) {
  plan.cycle = 1;
  plan.empty = 0;
  plan.frames_per_call = 50;
  constexpr milliseconds call_time{600}, generous{200};
  plan.call_time = call_time;
  const bytes a = stalling_wav(pattern(2 * 4000, 22)), b = stalling_wav(pattern(2 * 4000, 23));
  const auto* a_data = a.data() + a.size() - 2 * 4000;
  const auto sound = [](const bytes& image) { return reinterpret_cast<LPCSTR>(image.data()); };

  ASSERT_NE(PlaySoundA(sound(a), nullptr, async_memory), 0);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (plan.reading != a_data && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(milliseconds(1));
  ASSERT_EQ(plan.reading, a_data);

  EXPECT_LT(time_of([&] { EXPECT_TRUE(sound_image_playing(a.data())); }), generous);
  EXPECT_LT(time_of([] { EXPECT_TRUE(last_sound_status().playing); }), generous);
  EXPECT_LT(time_of([&] { EXPECT_NE(PlaySoundA(sound(b), nullptr, async_memory), 0); }), generous);
  EXPECT_LT(time_of([] { EXPECT_NE(PlaySoundA(nullptr, nullptr, 0), 0); }), generous);
  EXPECT_LT(time_of([&] { EXPECT_NE(PlaySoundA(sound(b), nullptr, async_memory), 0); }), generous);
  EXPECT_LT(time_of([&] { EXPECT_FALSE(sound_image_playing(a.data())); }), generous);

  EXPECT_EQ(plan.reading, a_data) << "the call should still be running";
  release_sound_image(a.data());
  EXPECT_NE(plan.reading, a_data);

  plan.call_time = milliseconds{0};
  release_sound_image(b.data());
  wait_for_sound_end();
  take_capture(capture_file);
}

} // namespace
