// TWave's published face and its states: Empty, Parsed and Unparsed.
#include <Wave.h>

#include "wav_builder.h"

#include <vcl/Exceptions.h>
#include <vcl/TypInfo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using namespace test_support;

// Tests reach these by exact name. HasWaveData is left out because writing 0 to it does have an
// effect.
const char* const informational[] = {"AvgBytesPerSecond", "BitsPerSample", "BlockAlign",
                                     "Channels",          "SamplesPerSecond", "WaveSize"};

// The numbers agree with one another: 2 channels of 16 bits make a block of 4 bytes, and 22050
// blocks a second make 88200 bytes.
const format stereo{1, 2, 22050, 88200, 4, 16};

// An EWave from LoadFromFile passes through to the caller, which the test of an unparsed image
// relies on. The temp_file object is gone on return, so later checks see what the component itself
// holds.
void load(TWave& wave, const bytes& image) {
  temp_file file(image);
  wave.LoadFromFile(file.path());
}

void expect_empty(const TWave& wave) {
  EXPECT_FALSE(wave.HasWaveData());
  EXPECT_TRUE(wave.Image().empty());
  for (auto name : informational)
    EXPECT_EQ(GetOrdProp(wave, name), 0) << name;
  EXPECT_EQ(wave.WaveLoadFile(), "");
}

TEST(WaveComponent, StartsEmpty) {
  TWave wave(nullptr);
  expect_empty(wave);
}

TEST(WaveComponent, PublishesItsPropertiesInDeclarationOrderAfterTheInheritedOnes) {
  TWave wave(nullptr);
  std::vector<std::string_view> names;
  for (auto* p : GetPropList(wave))
    names.push_back(p->Name);
  // Comparing whole vectors pins both the order and the number of properties, so a new published
  // property has to be added here at its place.
  EXPECT_EQ(names, (std::vector<std::string_view>{"Name", "Tag", "AvgBytesPerSecond", "BitsPerSample", "BlockAlign",
                                                  "Channels", "HasWaveData", "SamplesPerSecond", "WaveSize",
                                                  "WaveLoadFile", "Loop", "Volume"}));
  EXPECT_FALSE(GetPropInfo(wave, "HasWaveData")->Stored);
  EXPECT_FALSE(GetPropInfo(wave, "WaveLoadFile")->Stored);
  EXPECT_FALSE(wave.Loop());
  SetOrdProp(wave, "Loop", 1);
  EXPECT_TRUE(wave.Loop());
  for (auto name : informational) {
    // Stored without a default means that a value of 0 is written to a form as well, as the zero
    // lines in the text form of form_data_test.cpp show.
    EXPECT_TRUE(GetPropInfo(wave, name)->Stored) << name;
    EXPECT_FALSE(GetPropInfo(wave, name)->HasDefault) << name;
  }
}

TEST(WaveComponent, WritesToInformationalPropertiesChangeNothing) {
  TWave wave(nullptr);
  load(wave, pcm_wav(stereo, pattern(8)));
  for (auto name : informational) {
    auto before = GetOrdProp(wave, name);
    SetOrdProp(wave, name, 7);
    EXPECT_EQ(GetOrdProp(wave, name), before) << name;
  }
  wave.SetChannels(9);
  wave.SetWaveSize(1);
  EXPECT_EQ(wave.Channels(), 2);
  EXPECT_EQ(wave.WaveSize(), 8);
}

TEST(WaveComponent, HasWaveDataSetterOnlyEverClears) {
  TWave wave(nullptr);
  wave.SetHasWaveData(true);
  expect_empty(wave);

  load(wave, pcm_wav(stereo, pattern(8)));
  wave.SetHasWaveData(true);
  EXPECT_TRUE(wave.HasWaveData());
  SetOrdProp(wave, "HasWaveData", 0);
  expect_empty(wave);
}

TEST(WaveComponent, ClearingHasWaveDataKeepsAnUnparsedImage) {
  TWave wave(nullptr);
  auto image = to_bytes("RIFF junk that no parser accepts");
  EXPECT_THROW(load(wave, image), EWave);
  // The failed load left HasWaveData false already, so setting it to false must not drop the held
  // bytes, unlike on a parsed component.
  wave.SetHasWaveData(false);
  EXPECT_EQ(bytes(wave.Image().begin(), wave.Image().end()), image);
}

TEST(WaveComponent, CleanUpReturnsToEmpty) {
  TWave wave(nullptr);
  load(wave, pcm_wav(stereo, pattern(8)));
  wave.CleanUp();
  expect_empty(wave);
  wave.CleanUp();
  expect_empty(wave);
}

TEST(WaveComponent, WaveFormatExIsEighteenPackedBytes) {
  TWave wave(nullptr);
  // The eight bytes of the two 32-bit values all differ, so a swapped or shifted field would show:
  // 0x01020304 must come out as 04 03 02 01. The tag 3 is there to be replaced by 1.
  load(wave, pcm_wav({3, 2, 0x01020304u, 0xA0B0C0D0u, 8, 32}, {}));
  auto f = wave.GetWaveFormatEx();
  unsigned char raw[sizeof f];
  std::memcpy(raw, &f, sizeof f);
  const unsigned char expect[18] = {1, 0, 2, 0, 0x04, 0x03, 0x02, 0x01, 0xD0, 0xC0, 0xB0, 0xA0, 8, 0, 32, 0, 0, 0};
  // Has to stop the test on a mismatch, since the memcmp below reads sizeof raw bytes from both
  // arrays.
  ASSERT_EQ(sizeof raw, sizeof expect);
  EXPECT_EQ(std::memcmp(raw, expect, sizeof raw), 0) << "the tag reads PCM whatever the file says";

  TWave empty(nullptr);
  auto e = empty.GetWaveFormatEx();
  std::memcpy(raw, &e, sizeof e);
  const unsigned char empty_expect[18] = {1, 0};
  EXPECT_EQ(std::memcmp(raw, empty_expect, sizeof raw), 0);
}

TEST(WaveComponent, OwnerDestroysItAndItsImage) {
  auto owner = std::make_unique<TComponent>(nullptr);
  // The owner frees it, so the test must not delete it, and the pointer dangles once owner is
  // reset.
  auto* wave = new TWave(owner.get());
  wave->SetName("Wave1");
  load(*wave, pcm_wav(stereo, pattern(64)));
  EXPECT_EQ(owner->FindComponent("Wave1"), wave);
  owner.reset(); // LeakSanitizer and ASan tell a leak or a second release apart
}

TEST(WaveComponent, IsACreatableClass) {
  std::unique_ptr<TComponent> c(TWave::StaticClass.Create(nullptr));
  EXPECT_EQ(c->ClassName(), "TWave");
  EXPECT_TRUE(c->InheritsFrom(&TComponent::StaticClass));
}

} // namespace

namespace {

// Volume is a percentage: 0 to 100 are taken, anything else is refused and changes nothing.
TEST(WaveComponent, VolumeIsAPercentageAndRefusesAnythingElse) {
  TWave wave(nullptr);
  EXPECT_EQ(wave.Volume(), 100);
  EXPECT_EQ(GetOrdProp(wave, "Volume"), 100);
  for (int accepted : {0, 1, 50, 99, 100}) {
    wave.SetVolume(accepted);
    EXPECT_EQ(wave.Volume(), accepted);
  }
  // 40 differs from the default and from the values accepted above, so each refusal below has to
  // leave exactly this one.
  wave.SetVolume(40);
  for (int refused : {-1, 101, 1000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(refused);
    try {
      wave.SetVolume(refused);
      FAIL() << "no exception";
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message(), "Volume must be from 0 to 100 (percent), not " + std::to_string(refused));
    }
    EXPECT_EQ(wave.Volume(), 40);
  }
  // By name, beyond 32 bits too: never cut down to a value in range.
  EXPECT_THROW(SetOrdProp(wave, "Volume", (std::int64_t{1} << 32) + 50), EPropertyError);
  // Cut to its low 32 bits, the value 4294967346 would be 50, and Volume would have changed.
  EXPECT_EQ(wave.Volume(), 40);
  SetOrdProp(wave, "Volume", 75);
  EXPECT_EQ(wave.Volume(), 75);
}

} // namespace
