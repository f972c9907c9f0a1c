// TWave inside a form file: the "WaveData" value in every state, and hostile values.
#include "form_builder.h"

#include <Wave.h>
#include <vcl/Exceptions.h>
#include <vcl/Forms.h>
#include <vcl/Memory.h>

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <numeric>

namespace {
using namespace test_support;

const format stereo{1, 2, 22050, 88200, 4, 16};

// A form whose root is one TWave with the given "WaveData" value.
bytes wave_form(std::span<const std::byte> value) {
  // The first end closes the component's properties, the second its list of children.
  return form().signature().header("TWave", "W").name("WaveData").binary(value).end().end();
}

bytes image_of(const TWave& w) { return {w.Image().begin(), w.Image().end()}; }

// A failed parse is swallowed here: the component then holds the bytes unparsed, and a test has to
// check HasWaveData itself where that matters. Other exceptions still get out.
void load(TWave& w, const bytes& file) {
  temp_file f(file);
  try {
    w.LoadFromFile(f.path());
  } catch (const EWave&) {
  }
}

TEST(WaveFormData, ParsedRoundTripKeepsBytesAndValues) {
  TForm f(nullptr);
  f.SetName("Form1");
  auto* w = new TWave(&f);
  w->SetName("Wave1");
  const auto wav = pcm_wav(stereo, pattern(1000));
  load(*w, wav);
  ASSERT_TRUE(w->HasWaveData());
  const auto written = write_form(f);
  auto back = read_form(written);
  auto* r = dynamic_cast<TWave*>(back->FindComponent("Wave1"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(image_of(*r), wav);
  EXPECT_TRUE(r->HasWaveData());
  EXPECT_EQ(r->Channels(), 2);
  EXPECT_EQ(r->SamplesPerSecond(), 22050);
  EXPECT_EQ(r->AvgBytesPerSecond(), 88200);
  EXPECT_EQ(r->BlockAlign(), 4);
  EXPECT_EQ(r->BitsPerSample(), 16);
  EXPECT_EQ(r->WaveSize(), 1000);
  EXPECT_EQ(write_form(*back), written);
}

TEST(WaveFormData, EmptyWritesAFourByteZeroCountAndReadsBackEmpty) {
  TWave w(nullptr);
  const auto written = write_form(w);
  // Built without signature or header, as it stands for the tail of the form alone: the name, the
  // four count bytes and two end marks. Comparing backwards works because WaveData is the last
  // property written.
  const auto data_value = form().name("WaveData").binary(wave_data(0, {})).end().end().data();
  ASSERT_GE(written.size(), data_value.size());
  EXPECT_TRUE(std::equal(data_value.rbegin(), data_value.rend(), written.rbegin()));
  TWave back(nullptr);
  read_form_into(written, back);
  EXPECT_TRUE(back.Image().empty());
  EXPECT_EQ(write_form(back), written);
}

TEST(WaveFormData, ACountOfZeroOrLessIsKeptReadsNothingMoreAndIsWrittenBack) {
  for (std::int32_t count : {0, -1, -123456}) {
    // Bytes after the count are not an image; they are skipped.
    const auto value = wave_data(count, to_bytes("trailing"));
    TWave w(nullptr);
    read_form_into(wave_form(value), w);
    EXPECT_FALSE(w.HasWaveData());
    EXPECT_TRUE(w.Image().empty());
    const auto again = write_form(w);
    // Written back: the count alone.
    auto expected_value = wave_data(count, {});
    EXPECT_NE(std::search(again.begin(), again.end(), expected_value.begin(), expected_value.end()), again.end());
    TWave w2(nullptr);
    read_form_into(again, w2);
    EXPECT_EQ(write_form(w2), again);
  }
}

TEST(WaveFormData, UnparsedIsWrittenAndRaisesOnEveryLoadWithTheImageHeld) {
  // The format chunk is there to be read before the missing data chunk ends the parse, which
  // leaves a format but no wave data.
  const auto no_data_chunk = riff("WAVE", {fmt_chunk(stereo)});
  TWave w(nullptr);
  load(w, no_data_chunk);
  ASSERT_FALSE(w.HasWaveData());
  ASSERT_EQ(image_of(w), no_data_chunk);
  const auto written = write_form(w);
  TWave back(nullptr);
  try {
    read_form_into(written, back);
    FAIL() << "no exception";
  } catch (const EWave& e) {
    EXPECT_STREQ(e.what(), "Wave data chunk not found");
  }
  // The failed parse does not take the image away again, so writing the component once more gives
  // the same form.
  EXPECT_EQ(image_of(back), no_data_chunk);
  EXPECT_EQ(back.Channels(), 2); // what the failed parse kept
  EXPECT_EQ(write_form(back), written);
}

TEST(WaveFormData, NonWaveBytesRaiseNotAValidWaveFile) {
  TForm root(nullptr);
  // The count of 5 matches the length of "hello", so the error comes from parsing and not from a
  // short value.
  const auto data = form()
                        .signature()
                        .header("TForm", "Form1").end()
                        .header("TWave", "Wave1").name("WaveData").binary(wave_data(5, to_bytes("hello"))).end().end()
                        .end()
                        .data();
  try {
    read_form_into(data, root);
    FAIL() << "no exception";
  } catch (const EWave& e) {
    EXPECT_STREQ(e.what(), "Not a valid Wave File");
  }
  EXPECT_EQ(root.ComponentCount(), 0);
}

// One bad image among good ones: with the reader's error hook the form reads whole, the
// bad component keeps the bytes it could not parse, and the form writes back the same.
TEST(WaveFormData, AnErrorHookReadsPastABadImageAndKeepsIt) {
  TForm f(nullptr);
  f.SetName("Form1");
  const auto good = pcm_wav(stereo, pattern(64));
  const auto bad = to_bytes("hello, not a wave");
  for (const auto* name : {"Wave1", "Wave2", "Wave3"}) {
    auto* w = new TWave(&f);
    w->SetName(name);
    load(*w, std::string_view(name) == "Wave2" ? bad : good);
  }
  const auto written = write_form(f);

  TForm plain(nullptr);
  // Without a hook the first error ends the read, and Wave1, though good and ahead of the bad one,
  // is gone too.
  EXPECT_THROW(read_form_into(written, plain), EWave);
  EXPECT_EQ(plain.ComponentCount(), 0);

  std::vector<std::string> told;
  TMemoryStream s;
  s.Write(written.data(), static_cast<std::int32_t>(written.size()));
  s.SetPosition(0);
  // Returning true tells the reader to go on after the error. The added "(EWave)" shows that the
  // hook gets the exception with its own type.
  std::unique_ptr<TComponent> back(s.ReadComponent(nullptr, [&](TComponent& c, const Exception& e) {
    told.push_back(std::string(c.ClassName()) + " " + c.Name() + ": " + e.Message() +
                   (dynamic_cast<const EWave*>(&e) ? " (EWave)" : ""));
    return true;
  }));
  EXPECT_EQ(told, (std::vector<std::string>{"TWave Wave2: Not a valid Wave File (EWave)"}));
  ASSERT_EQ(back->ComponentCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& w = dynamic_cast<const TWave&>(*back->Components(i));
    EXPECT_EQ(w.HasWaveData(), i != 1) << w.Name();
    EXPECT_EQ(image_of(w), i == 1 ? bad : good) << w.Name();
  }
  EXPECT_EQ(write_form(*back), written);
  EXPECT_EQ(to_binary(to_text(written)), written);
}

TEST(WaveFormData, HandEditedInformationalValuesHaveNoEffect) {
  TForm f(nullptr);
  f.SetName("Form1");
  auto* w = new TWave(&f);
  w->SetName("Wave1");
  load(*w, pcm_wav({}, pattern(8)));
  const auto original = write_form(f);
  auto text = to_text(original);
  const auto at = text.find("Channels = 1");
  ASSERT_NE(at, std::string::npos);
  // Both strings are 12 characters long, and 1 and 7 are stored in the same width, so the binary
  // form keeps its size.
  text.replace(at, 12, "Channels = 7");
  const auto edited = to_binary(text);
  // Only that value changed.
  ASSERT_EQ(edited.size(), original.size());
  // Counts the positions where the two forms differ. The size check before it keeps this walk
  // inside original.
  EXPECT_EQ(std::inner_product(edited.begin(), edited.end(), original.begin(), 0, std::plus<>(),
                               [](std::byte a, std::byte b) { return a != b ? 1 : 0; }),
            1);
  auto back = read_form(edited);
  EXPECT_EQ(dynamic_cast<TWave*>(back->FindComponent("Wave1"))->Channels(), 1);
}

// A count that disagrees with its value's length: the bytes the value holds are all kept,
// so that the form saved again loses none of them; a count larger than the value is
// refused without allocating what it claims.
TEST(WaveFormData, EveryByteOfTheValueIsKeptWhicheverOfCountAndLengthIsWrong) {
  const auto wav = pcm_wav({}, pattern(100));
  // The size is 144: 44 bytes ahead of the samples and 100 of samples. The cases below thus claim
  // 1048576, 145, 104 and 1 bytes; the two counts that are too large raise an error, the two that
  // are too small are read without one.
  const auto size = static_cast<std::int32_t>(wav.size());
  TWave loaded(nullptr);
  // The name is part of the written form, so it has to match the "W" that wave_form gives for the
  // comparison at the end.
  loaded.SetName("W");
  load(loaded, wav);
  struct {
    std::int32_t count;
    const char* error; // null: read without one
  } cases[] = {
      {1 << 20, "Error reading W.WaveData: WaveData holds fewer image bytes than its count says (1048576; the 144 "
                "there are kept)"},
      {size + 1, "Error reading W.WaveData: WaveData holds fewer image bytes than its count says (145; the 144 there "
                 "are kept)"},
      {size - 40, nullptr},
      {1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const auto data = wave_form(wave_data(c.count, wav));
    TWave w(nullptr);
    // Starts after the form data and the component are built, so that it sees the read alone.
    // Being an optional, it can be ended before the checks below, which may allocate on their own.
    std::optional<allocation_watch> watch(std::in_place);
    try {
      read_form_into(data, w);
      EXPECT_EQ(c.error, nullptr);
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    const auto largest = watch->largest();
    watch.reset();
    // A buffer made to fit the claimed 1048576 bytes would be far larger than the whole form.
    EXPECT_LE(largest, data.size());
    EXPECT_EQ(image_of(w), wav);
    EXPECT_TRUE(w.HasWaveData());
    EXPECT_EQ(w.WaveSize(), 100);
    // The wrong count is not carried on: the form written has the real length and equals that of a
    // plain load.
    EXPECT_EQ(write_form(w), write_form(loaded));
  }
}

// Only part of an image is there: what is there is kept, unparsed, and written back.
TEST(WaveFormData, APartImageIsKeptUnparsed) {
  const auto wav = pcm_wav({}, pattern(100));
  // 20 bytes are the RIFF header of 12 and the first chunk's header of 8, so that chunk's content
  // is missing.
  const bytes part(wav.begin(), wav.begin() + 20);
  TWave w(nullptr);
  EXPECT_THROW(read_form_into(wave_form(wave_data(static_cast<std::int32_t>(wav.size()), part)), w), EReadError);
  EXPECT_EQ(image_of(w), part);
  EXPECT_FALSE(w.HasWaveData());
  TWave consistent(nullptr);
  // Here the count is right for the 20 bytes, so the parse fails with EWave; above, the count of
  // 144 gives EReadError instead. Both leave the same state, so both write the same form.
  EXPECT_THROW(read_form_into(wave_form(wave_data(20, part)), consistent), EWave);
  EXPECT_EQ(write_form(w), write_form(consistent));
}

TEST(WaveFormData, AValueTooShortForItsCountIsRefused) {
  TWave w(nullptr);
  EXPECT_THROW(read_form_into(wave_form(to_bytes("ab")), w), EReadError);
  EXPECT_TRUE(w.Image().empty());
}

TEST(WaveFormData, AFailedAllocationLeavesNoCountWithoutABlock) {
  const auto wav = pcm_wav({}, pattern(100));
  TWave w(nullptr);
  // Returning true makes the allocation fail. The previous hook must go back before later code
  // needs an allocation to succeed, and EXPECT_THROW, unlike ASSERT_THROW, lets that line run even
  // when the check fails.
  auto previous = SetAllocFailureHook([](std::size_t) { return true; });
  EXPECT_THROW(read_form_into(wave_form(wave_data(static_cast<std::int32_t>(wav.size()), wav)), w), EOutOfMemory);
  SetAllocFailureHook(previous);
  EXPECT_TRUE(w.Image().empty());
  TWave empty(nullptr);
  empty.SetName("W");
  // A count of 144 left without its bytes would show here as a difference from an empty component.
  EXPECT_EQ(write_form(w), write_form(empty));
}

TEST(WaveFormData, AWaveLoadFileValueIsRefusedAndNothingIsLoaded) {
  // The file is a real, loadable wave, so the empty image at the end shows that the value was
  // refused, not that the file was bad.
  temp_file wav(pcm_wav({}, pattern(10)));
  const bytes data =
      form().signature().header("TWave", "W").name("WaveLoadFile").byte(0x06).short_string(wav.path()).end().end();
  TWave w(nullptr);
  try {
    read_form_into(data, w);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("W.WaveLoadFile: the property is never stored in a form"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(w.Image().empty());
  EXPECT_FALSE(w.HasWaveData());
}

} // namespace

namespace {

// volume_line needs its own indent and line end, since it is put in as it is between WaveSize and
// WaveData; an empty one leaves no trace. The 00000000 is the four-byte count of an empty
// component.
std::string text_form_with(std::string_view volume_line) {
  return "object Form1: TForm\n  object Wave1: TWave\n    AvgBytesPerSecond = 0\n    BitsPerSample = 0\n"
         "    BlockAlign = 0\n    Channels = 0\n    SamplesPerSecond = 0\n    WaveSize = 0\n" +
         std::string(volume_line) + "    WaveData = {\n      00000000\n    }\n  end\nend\n";
}

// Volume is stored only when not 100, so that forms made before it keep their bytes, and
// a value set travels through both forms of the file.
TEST(WaveFormData, VolumeIsStoredOnlyWhenNotAHundredAndRoundTrips) {
  TForm f(nullptr);
  f.SetName("Form1");
  auto* w = new TWave(&f);
  w->SetName("Wave1");
  EXPECT_EQ(to_text(write_form(f)), text_form_with(""));
  w->SetVolume(35);
  const auto binary = write_form(f);
  EXPECT_EQ(to_text(binary), text_form_with("    Volume = 35\n"));
  EXPECT_EQ(to_binary(to_text(binary)), binary);
  TForm back(nullptr);
  read_form_into(binary, back);
  ASSERT_EQ(back.ComponentCount(), 1);
  EXPECT_EQ(static_cast<TWave*>(back.Components(0))->Volume(), 35);
  EXPECT_EQ(write_form(back), binary);
}

TEST(WaveFormData, AVolumeOutOfRangeIsRefusedWithWhereAndWhy) {
  struct volume_case {
    const char* text;
    std::string message;
  };
  // The first two fail the percentage check, the third does not even fit an Integer, hence the
  // other wording; it is 2^32 + 50. Byte 135 depends on what text_form_with puts before Volume, so
  // a change there moves it.
  const volume_case cases[] = {
      {"101", "Volume must be from 0 to 100 (percent), not 101"},
      {"-1", "Volume must be from 0 to 100 (percent), not -1"},
      // Beyond 32 bits: refused as it stands, never cut to 50.
      {"4294967346", "value 4294967346 is out of range for Integer (at byte 135)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto binary = to_binary(text_form_with("    Volume = " + std::string(c.text) + "\n"));
    TForm back(nullptr);
    try {
      read_form_into(binary, back);
      FAIL() << "no exception";
    } catch (const EReadError& e) {
      // SetVolume raises EPropertyError; the read passes it on as EReadError, with the component
      // and property named in front.
      EXPECT_EQ(e.Message(), "Error reading Wave1.Volume: " + c.message);
    }
  }
}

} // namespace
