// The GSM and MPEG decoders against the references made by sox and mpg123, however the
// output is cut into periods, and on damaged and forged data.
#include <codec_fixtures.h>
#include <decoding.h>
#include <wav_builder.h>

#include <winmm/decoders/mpeg_frame_header.h>
#include <winmm/decoders/sound_decoder.h>
#include <winmm/format/wave_format.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include <unistd.h>

namespace {

using namespace test_support;
using namespace winmm;

// The same file with its format chunk rewritten as WAVE_FORMAT_EXTENSIBLE.
bytes as_extensible(const bytes& image) {
  const auto layout = layout_of(image);
  const auto& f = layout.format;
  format plain{0xFFFE, f.channels, f.rate, f.avg_bytes_per_sec, f.block_align, f.bits};
  bytes body = fmt_body(plain);
  put_u16(body, static_cast<std::uint16_t>(22 + f.extra.size()));
  put_u16(body, f.bits);
  put_u32(body, f.channels == 1 ? 0x4 : 0x3);
  put_u32(body, f.tag);
  append(body, std::as_bytes(std::span(subformat_guid_tail)));
  append(body, f.extra);
  return riff("WAVE", {chunk("fmt ", body), chunk("data", layout.data)});
}


const std::size_t periods[] = {1, 100, 320, 1152, 4096};

// ---- GSM 6.10

TEST(GsmDecoder, MatchesSoxSampleForSampleWhateverThePeriod) {
  const auto reference = to_samples(test_data("gsm_mono.s16"));
  ASSERT_EQ(reference.size(), 3200u);
  for (const auto& image : {test_data("gsm_mono.wav"), as_extensible(test_data("gsm_mono.wav"))})
    for (auto period : periods) {
      auto d = decode_all(image, period);
      EXPECT_EQ(d.samples(), reference) << "period " << period;
      EXPECT_EQ(d.damage, "");
    }
}

// Stopped mid-block (and, for GSM, mid-frame), then reset: the same sound from the top.
TEST(GsmMpegDecoder, ResetStartsAgainFromTheTop) {
  for (const char* name : {"gsm_mono.wav", "mpeg_layer3_stereo.wav", "mpeg_layer2_mono.wav"}) {
    const auto image = test_data(name);
    const auto layout = layout_of(image);
    sound_format format;
    auto decoder = make_decoder(layout, format);
    bytes out(format.frame_bytes * 500);
    for (int i = 0; i < 3; ++i) // past the first GSM block and MPEG frame
      ASSERT_EQ(decoder->decode(layout.data, out).frames, 500u) << name;
    decoder->reset();
    auto again = decode_all(image, 500).samples();
    bytes first;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(decoder->decode(layout.data, out).frames, 500u) << name;
      append(first, out);
    }
    EXPECT_EQ(to_samples(first), std::vector<std::int16_t>(again.begin(), again.begin() + 1500 * format.channels))
        << name;
  }
}

TEST(GsmDecoder, ACutBlockIsDroppedAndSaidSo) {
  const auto image = test_data("gsm_mono.wav");
  const auto data = layout_of(image).data;
  const auto reference = to_samples(test_data("gsm_mono.s16"));
  struct cut {
    std::size_t bytes;
    std::size_t samples;
    std::string damage;
  };
  const cut cases[] = {
      {650, 3200, ""},
      {649, 2880, "the last 64 bytes of the data are less than a whole block and were skipped"},
      {66, 320, ""}, // the pad byte after an odd number of blocks, which sox counts in the chunk
      {131, 640, "the last 1 bytes of the data are less than a whole block and were skipped"},
      {40, 0, "the last 40 bytes of the data are less than a whole block and were skipped"},
      {0, 0, ""},
  };
  for (const auto& c : cases) {
    auto d = decode_all(with_data(image, data.first(c.bytes)), 256);
    EXPECT_EQ(d.samples(), std::vector<std::int16_t>(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(c.samples)))
        << c.bytes;
    EXPECT_EQ(d.damage, c.damage) << c.bytes;
  }
}

TEST(GsmDecoder, RefusesFormatsItCannotBe) {
  const auto good = layout_of(test_data("gsm_mono.wav")).format;
  struct forged {
    std::uint16_t channels;
    std::uint16_t block_align;
    std::uint32_t rate;
    std::string reason;
  };
  const forged cases[] = {
      {2, 65, 8000, "GSM 6.10 is mono, but the format gives 2 channels"},
      {1, 64, 8000, "GSM 6.10 in a WAV file comes in 65-byte blocks, but the format gives 64"},
      {1, 0, 8000, "GSM 6.10 in a WAV file comes in 65-byte blocks, but the format gives 0"},
      {1, 130, 8000, "GSM 6.10 in a WAV file comes in 65-byte blocks, but the format gives 130"},
      {1, 65, 0, "the sample rate is 0"},
  };
  for (const auto& c : cases) {
    auto f = good;
    f.channels = c.channels;
    f.block_align = c.block_align;
    f.rate = c.rate;
    const auto* family = find_decoder_family(f);
    ASSERT_NE(family, nullptr);
    auto checked = family->check(f);
    ASSERT_TRUE(std::holds_alternative<unplayable>(checked)) << c.reason;
    EXPECT_EQ(std::get<unplayable>(checked).reason, c.reason);
  }
}

// ---- MPEG

TEST(MpegDecoder, IsWithin40dBOfMpg123AndTheSameWhateverThePeriod) {
  for (const auto& fx : mpeg_fixtures) {
    const auto reference = to_samples(test_data(fx.name + ".s16"));
    const auto wav = test_data(fx.name + ".wav");
    for (const auto& image : {wav, as_extensible(wav)}) {
      const auto whole = decode_all(image, 1152);
      EXPECT_EQ(whole.damage, "") << fx.name;
      EXPECT_GE(best_snr_db(reference, whole.samples(), fx.channels), 40.0) << fx.name;
      for (auto period : periods)
        EXPECT_EQ(decode_all(image, period).samples(), whole.samples()) << fx.name << " period " << period;
    }
  }
}

// Bytes below 0x80 hold no frame sync, so no frame can be found in them by chance.
bytes syncless_garbage(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  bytes b(n);
  for (auto& x : b)
    x = static_cast<std::byte>(rng() & 0x7F);
  return b;
}

TEST(MpegDecoder, JunkIsLookedThroughAndNothingPlayableIsSaidSo) {
  for (const auto& fx : mpeg_fixtures) {
    const auto image = test_data(fx.name + ".wav");
    const auto data = layout_of(image).data;
    const auto whole = decode_all(image, 1152).samples();

    auto none = decode_all(with_data(image, syncless_garbage(20000, 1)), 1152);
    EXPECT_TRUE(none.pcm.empty()) << fx.name;
    EXPECT_EQ(none.damage, "the data holds no MPEG audio frame") << fx.name;

    auto nothing = decode_all(with_data(image, {}), 1152);
    EXPECT_TRUE(nothing.pcm.empty());
    EXPECT_EQ(nothing.damage, "the data holds no MPEG audio frame");

    // Sound, far more junk than libmpg123 looks through by default, the sound again:
    // both play, but for the frame the junk follows, as ffmpeg decodes it, and the
    // warning says what was skipped.
    bytes damaged(data.begin(), data.end());
    append(damaged, syncless_garbage(20000, 2));
    append(damaged, data);
    auto d = decode_all(with_data(image, damaged), 1152);
    const auto got = d.samples();
    const std::size_t frame = 1152u * static_cast<unsigned>(fx.channels);
    ASSERT_EQ(got.size(), 2 * whole.size() - frame) << fx.name;
    EXPECT_TRUE(std::equal(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(frame), got.begin())) << fx.name;
    EXPECT_NE(d.damage.find(" bytes of the data held no MPEG audio and were skipped, after 0."), std::string::npos)
        << fx.name << ": " << d.damage;

    // Cut inside a frame: every whole frame before the cut plays.
    auto cut = decode_all(with_data(image, data.first(data.size() - 100)), 1152);
    EXPECT_GE(cut.samples().size() + 2 * 1152u * static_cast<unsigned>(fx.channels), whole.size()) << fx.name;
  }
}

// Megabytes of junk are looked through a bounded share a call: the calls between give no
// frames and do not end, and the sound after the junk plays as it would alone.
TEST(MpegDecoder, JunkIsReadABoundedShareACall) {
  const auto image = test_data("mpeg_layer3_stereo.wav");
  const auto data = layout_of(image).data;
  const std::size_t junk = 4 * max_input_per_decode;
  bytes damaged = syncless_garbage(junk, 4);
  append(damaged, data);
  const auto d = decode_all(with_data(image, damaged), 1152);
  EXPECT_GE(d.empty_calls, junk / max_input_per_decode - 1);
  EXPECT_EQ(d.samples(), decode_all(with_data(image, data), 1152).samples());
}

// 2000 bytes of 0xFF in the middle of an MP3-in-WAV, as ffmpeg decodes it: what mpg123
// decodes, less the one frame the junk cuts into.
TEST(MpegDecoder, PlaysOnPastJunkInTheMiddleAsFfmpegDoes) {
  const auto image = test_data("odd_files/mpeg_garbage.wav");
  const auto reference = to_samples(test_data("odd_files/mpeg_garbage.s16"));
  const auto ffmpeg_text = test_data("odd_files/mpeg_garbage.ffmpeg_bytes");
  const auto ffmpeg_bytes = std::stoul(std::string(reinterpret_cast<const char*>(ffmpeg_text.data()), ffmpeg_text.size()));
  const auto d = decode_all(image, 1152);
  const auto got = d.samples();
  ASSERT_EQ(got.size(), reference.size() - 1152);
  // The frames before the junk come out as mpg123 decodes them, and from two frames on
  // after it (the synthesis overlaps frames) as well, one frame earlier.
  const std::ptrdiff_t frame = 1152, before = 11, after = 14;
  EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + before * frame, got.begin()));
  const std::vector<std::int16_t> tail(reference.begin() + after * frame, reference.end());
  EXPECT_GE(best_snr_db(tail, {got.begin() + (after - 1) * frame, got.end()}, 1, 0), 40.0);
  EXPECT_LE(d.pcm.size(), ffmpeg_bytes + 2 * 1152);
  EXPECT_GE(d.pcm.size() + 2 * 1152, ffmpeg_bytes);
  EXPECT_NE(d.damage.find(" bytes of the data held no MPEG audio and were skipped, after 0."), std::string::npos)
      << d.damage;
}

// The MPEG-1 layer III frames of `data` with every granule's global gain lowered by
// `steps` (1.5 dB each): the same sound, quieter, from the same encoder.
bytes quieter(const bytes& data, unsigned steps) {
  bytes out = data;
  for (std::size_t at = 0;;) {
    const auto h = read_mpeg_frame_header(out, at);
    if (!h)
      return out;
    const bool stereo = h->channels == 2;
    // Side info after the 4-byte header (no CRC here): main_data_begin, private bits and
    // scfsi, then per granule and channel 59 bits, the gain 21 bits in.
    const std::size_t first = stereo ? 20 : 18;
    for (std::size_t part = 0; part < (stereo ? 4u : 2u); ++part) {
      const std::size_t bit = 32 + first + part * 59 + 21;
      unsigned gain = 0;
      for (std::size_t i = 0; i < 8; ++i)
        gain = gain << 1 | (std::to_integer<unsigned>(out[at + (bit + i) / 8]) >> (7 - (bit + i) % 8) & 1);
      gain = gain > steps ? gain - steps : 0;
      for (std::size_t i = 0; i < 8; ++i) {
        auto& byte = out[at + (bit + i) / 8];
        const auto mask = static_cast<std::byte>(0x80u >> ((bit + i) % 8));
        byte = (gain >> (7 - i) & 1) ? byte | mask : byte & ~mask;
      }
    }
    at += h->length;
  }
}

// The loudest stretch of 576 samples, in dB below full scale.
double loudest_db(const std::vector<std::int16_t>& samples) {
  double most = 1e-9;
  for (std::size_t at = 0; at + 576 <= samples.size(); at += 288) {
    double sum = 0;
    for (std::size_t i = at; i < at + 576; ++i)
      sum += double(samples[i]) * samples[i];
    most = std::max(most, sum / 576);
  }
  return 10 * std::log10(most / (32768.0 * 32768.0));
}

bytes random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  bytes b(n);
  for (auto& x : b)
    x = static_cast<std::byte>(rng());
  return b;
}

// A quiet MP3 (six times the stereo fixture, 50 dB down) and random bytes of many
// lengths cutting into one of its frames.
struct quiet_sound {
  bytes image = test_data("mpeg_layer3_stereo.wav");
  bytes data;
  std::vector<std::pair<std::string, bytes>> damaged;
  quiet_sound() {
    for (int i = 0; i < 6; ++i)
      append(data, layout_of(image).data);
    data = quieter(data, 33);
    for (std::size_t junk : {1u, 4u, 17u, 100u, 417u, 1000u, 2200u, 5000u, 20000u})
      for (unsigned seed = 1; seed <= 6; ++seed) {
        const auto at = static_cast<std::ptrdiff_t>(data.size() / 3 + seed * 101);
        bytes d(data.begin(), data.begin() + at);
        append(d, random_bytes(junk, seed));
        append(d, std::span(data).subspan(static_cast<std::size_t>(at)));
        damaged.emplace_back(std::to_string(junk) + " bytes of junk, seed " + std::to_string(seed),
                             with_data(image, d));
      }
  }
};

// Junk that happens to hold a frame header never comes out louder than the sound itself.
TEST(MpegDecoder, JunkInAQuietSoundIsNeverLouderThanTheSound) {
  const quiet_sound quiet;
  const double clean = loudest_db(decode_all(with_data(quiet.image, quiet.data), 1152).samples());
  ASSERT_LT(clean, -40.0) << "the sound is not quiet";
  for (const auto& [name, image] : quiet.damaged)
    EXPECT_LE(loudest_db(decode_all(image, 1152).samples()), clean + 6.0) << name;
}

// libmpg123 writes some of what it meets to stderr although asked to be quiet (a layer II
// frame's "Truncating stereo boundary to sideband limit.", the bare newline of a change of
// stream): none of it reaches the terminal.
TEST(MpegDecoder, DamagedMpegWritesNothingToStderr) {
  std::vector<bytes> images;
  for (auto& [name, image] : quiet_sound().damaged)
    images.push_back(std::move(image));
  for (const auto& fx : mpeg_fixtures) {
    const auto image = test_data(fx.name + ".wav");
    const auto data = layout_of(image).data;
    for (unsigned seed = 1; seed <= 8; ++seed) {
      bytes damaged(data.begin(), data.end());
      std::mt19937 rng(seed);
      for (int i = 0; i < 100; ++i)
        damaged[rng() % damaged.size()] = static_cast<std::byte>(rng());
      append(damaged, random_bytes(3000, seed));
      append(damaged, data);
      images.push_back(with_data(image, damaged));
    }
  }
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* captured = std::tmpfile();
  ASSERT_NE(captured, nullptr);
  dup2(fileno(captured), 2);
  for (const auto& image : images)
    decode_all(image, 1152);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  EXPECT_EQ(std::ftell(captured), 0L) << "libmpg123 wrote to stderr";
  std::fclose(captured);
}

// nBlockAlign of 1152 and 1044 bytes of data; then its first frame alone, which ends the
// data and so has no next header to check, as ffmpeg decodes it.
TEST(MpegDecoder, ShortClipsPlayEveryFrameTheyHoldOneIncluded) {
  const auto click = test_data("odd_files/mpeg_click.wav");
  ASSERT_LT(layout_of(click).data.size(), layout_of(click).format.block_align);
  const auto click_reference = to_samples(test_data("odd_files/mpeg_click.s16"));
  const auto one = test_data("odd_files/mpeg_one_frame.wav");
  const auto one_reference = to_samples(test_data("odd_files/mpeg_one_frame.ffmpeg.s16"));
  ASSERT_EQ(one_reference.size(), 1152u);
  for (auto period : periods) {
    const auto c = decode_all(click, period);
    EXPECT_EQ(c.samples().size(), click_reference.size()) << period;
    EXPECT_GE(best_snr_db(click_reference, c.samples(), 1), 40.0) << period;
    EXPECT_EQ(c.damage, "");
    const auto o = decode_all(one, period);
    EXPECT_EQ(o.samples().size(), one_reference.size()) << period;
    EXPECT_GE(best_snr_db(one_reference, o.samples(), 1, 0), 40.0) << period;
    EXPECT_EQ(o.damage, "");
  }
}

// A header in leading junk whose next header does not check out is no frame.
TEST(MpegDecoder, LeadingJunkWithAFrameHeaderInItIsNoSound) {
  const auto click = test_data("odd_files/mpeg_click.wav");
  const auto data = layout_of(click).data;
  bytes junk{std::byte{0xFF}, std::byte{0xFB}, std::byte{0x50}, std::byte{0xC4}}; // the clip's own header
  append(junk, syncless_garbage(100, 3));
  append(junk, data);
  const auto d = decode_all(with_data(click, junk), 1152);
  EXPECT_EQ(d.samples(), decode_all(click, 1152).samples());
  EXPECT_EQ(d.damage, "");
}

TEST(MpegDecoder, RandomFramesNeverCrashOrHang) {
  const auto image = test_data("mpeg_layer3_stereo.wav");
  const auto data = layout_of(image).data;
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    bytes forged(data.begin(), data.end());
    for (int i = 0; i < 200; ++i) // flip bytes all over, headers included
      forged[rng() % forged.size()] = static_cast<std::byte>(rng());
    EXPECT_NO_THROW(decode_all(with_data(image, forged), 333));
  }
}

TEST(MpegDecoder, RefusesFormatsItCannotBe) {
  auto f = layout_of(test_data("mpeg_layer3_stereo.wav")).format;
  const auto* family = find_decoder_family(f);
  ASSERT_NE(family, nullptr);
  f.channels = 3;
  EXPECT_EQ(std::get<unplayable>(family->check(f)).reason, "MPEG audio has 1 or 2 channels, but the format gives 3");
  f.channels = 2;
  f.rate = 44000;
  EXPECT_EQ(std::get<unplayable>(family->check(f)).reason, "MPEG audio has no sample rate of 44000 Hz");
}

} // namespace
