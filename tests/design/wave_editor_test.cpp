// TWaveEditor: the open-file dialog it runs and what confirming or cancelling does to
// every selected TWave.
#include <Wave.h>
#include <WaveEditor.h>

#include "wav_builder.h"

#include <vcl/Dialogs.h>
#include <vcl/OpenDialog.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace test_support;

// Counts the change notifications, so a test can tell one per edit from one per component.
struct counting_designer : IDesigner {
  int modified = 0;
  void Modified() override { ++modified; }
};

// Copies of what the dialog was set up with. They are taken while it is open, because the dialog
// no longer exists when the tests look.
struct seen_dialog {
  std::string title, filter, default_ext, file_name;
};

class WaveEditorTest : public testing::Test {
protected:
  void SetUp() override {
    form.SetName("Form1");
    form.SetDesigning(true);
    wave1->SetName("Wave1");
    wave2->SetName("Wave2");
    // Both handlers capture this fixture, so TearDown must put the previous ones back before the
    // fixture is destroyed.
    previous_message = SetShowMessageHandler([this](const std::string& m) { messages.push_back(m); });
    previous_dialog = SetOpenDialogHandler([this](const TOpenDialog& d) {
      dialogs.push_back({d.Title(), d.Filter(), d.DefaultExt(), d.FileName()});
      // The handler runs while the dialog is open, the one moment when the count can show it.
      live_dialogs_while_open = TOpenDialog::InstanceCount();
      // Read on each call, so a test can change the answer between two edits.
      return answer;
    });
  }
  void TearDown() override {
    SetOpenDialogHandler(std::move(previous_dialog));
    SetShowMessageHandler(std::move(previous_message));
  }

  // Makes a fresh editor over both waves. In editor()->Edit() it is a temporary that is gone at
  // the end of the statement, leaving only the components, the designer and the handlers to
  // inspect.
  std::unique_ptr<TPropertyEditor> editor() {
    std::vector<TPersistent*> selection{wave1, wave2};
    return CreatePropertyEditor(PropertyEditorClass<TWaveEditor>(), &designer, selection, "WaveLoadFile");
  }

  TComponent form{nullptr};
  // Owned by the form, which frees both waves, so nothing here deletes them. The form must be
  // declared first, as these initializers use it.
  TWave* wave1 = new TWave(&form);
  TWave* wave2 = new TWave(&form);
  std::optional<std::string> answer;
  std::vector<seen_dialog> dialogs;
  std::vector<std::string> messages;
  // Stays -1 if the handler never ran, which a real count could not be mistaken for.
  int live_dialogs_while_open = -1;
  counting_designer designer;
  TShowMessageHandler previous_message;
  TOpenDialogHandler previous_dialog;
  // Stereo PCM at 22050 samples a second with 16 bits: a block is 2 * 16 / 8 = 4 bytes, which
  // makes 22050 * 4 = 88200 bytes a second. The data is 40 bytes long.
  temp_file sound{pcm_wav({1, 2, 22050, 88200, 4, 16}, pattern(40)), "sound.wav"};
};

TEST_F(WaveEditorTest, AttributesAreDialogAndMultiSelectOnly) {
  auto e = editor();
  // 12 is 4 + 8, two bits, so this pins the places of the two attributes in the set and not just
  // their names.
  EXPECT_EQ(e->GetAttributes().ToBits(), 12);
  EXPECT_EQ(e->GetAttributes(), (TPropertyAttributes{paDialog, paMultiSelect}));
  // The rest is the ordinary string editor's.
  EXPECT_EQ(e->GetEditLimit(), 255);
  EXPECT_EQ(e->GetName(), "WaveLoadFile");
  EXPECT_EQ(e->GetValue(), "");
  EXPECT_TRUE(e->AllEqual());
}

TEST_F(WaveEditorTest, OpensTheSoundFileDialogWithAnEmptyName) {
  answer = sound.path();
  editor()->Edit();
  editor()->Edit(); // after a load too: WaveLoadFile keeps reading empty
  ASSERT_EQ(dialogs.size(), 2u);
  for (const auto& d : dialogs) {
    EXPECT_EQ(d.title, "Select Sound File");
    EXPECT_EQ(d.filter, "Wave Files (*.WAV)|*.WAV");
    EXPECT_EQ(d.default_ext, "WAV");
    EXPECT_EQ(d.file_name, "");
  }
  EXPECT_EQ(live_dialogs_while_open, 1);
  EXPECT_EQ(TOpenDialog::InstanceCount(), 0);
}

TEST_F(WaveEditorTest, ConfirmLoadsEverySelectedWaveAndEachSaysSo) {
  answer = sound.path();
  editor()->Edit();
  for (auto* w : {wave1, wave2}) {
    EXPECT_TRUE(w->HasWaveData()) << w->Name();
    EXPECT_EQ(w->SamplesPerSecond(), 22050);
    EXPECT_EQ(w->WaveSize(), 40);
    // The image is the whole file with its headers, while WaveSize counts just the 40 bytes of
    // data.
    EXPECT_EQ(w->Image().size(), read_file(sound.path()).size());
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"Wave Data loaded from File " + sound.path(),
                                                "Wave Data loaded from File " + sound.path()}));
  // One edit is one change to the form, however many components were loaded.
  EXPECT_EQ(designer.modified, 1);
  EXPECT_EQ(TOpenDialog::InstanceCount(), 0);
}

TEST_F(WaveEditorTest, ANameTypedWithoutExtensionGetsWav) {
  // The extension on disk is in capitals like the dialog's default, so "beep" leads to exactly
  // this name.
  temp_file upper{pcm_wav({}, pattern(8)), "beep.WAV"};
  answer = upper.dir() + "/beep";
  editor()->Edit();
  EXPECT_TRUE(wave1->HasWaveData());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Wave Data loaded from File " + upper.path());
}

TEST_F(WaveEditorTest, CancelLeavesEverythingAsItWas) {
  temp_file other{pcm_wav({}, pattern(8)), "other.wav"};
  // Loaded directly, not through the editor. The empty message list at the end also requires that
  // this load announces nothing.
  wave1->LoadFromFile(other.path());
  // A copy of the bytes, so a change made in place would show in the comparison.
  auto before = std::vector<std::byte>(wave1->Image().begin(), wave1->Image().end());
  for (auto cancel : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    answer = cancel;
    editor()->Edit();
  }
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_TRUE(wave1->HasWaveData());
  EXPECT_EQ(std::vector<std::byte>(wave1->Image().begin(), wave1->Image().end()), before);
  EXPECT_FALSE(wave2->HasWaveData());
  EXPECT_TRUE(wave2->Image().empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(designer.modified, 0);
  EXPECT_EQ(TOpenDialog::InstanceCount(), 0);
}

TEST_F(WaveEditorTest, NotAWaveFileReportsTheParserAndReleasesTheDialog) {
  temp_file text{to_bytes("just some text"), "notes.wav"};
  answer = text.path();
  try {
    editor()->Edit();
    FAIL() << "no exception";
  } catch (const EWave& e) {
    EXPECT_STREQ(e.what(), "Not a valid Wave File");
  }
  EXPECT_EQ(TOpenDialog::InstanceCount(), 0);
  // The exception ends the edit at the first wave, before any success is announced.
  EXPECT_TRUE(messages.empty());
  // The first selected component keeps the bytes it could not parse.
  EXPECT_FALSE(wave1->HasWaveData());
  // "just some text" is 14 characters, so the whole file was kept.
  EXPECT_EQ(wave1->Image().size(), 14u);
  // The failed load changed the form: the designer must know.
  EXPECT_EQ(designer.modified, 1);
}

TEST_F(WaveEditorTest, MissingFileRaisesTheFileErrorAndReleasesTheDialog) {
  // The directory exists and only the file is missing, so the failure comes from opening it and
  // not from parsing.
  answer = sound.dir() + "/gone.wav";
  EXPECT_THROW(editor()->Edit(), EFOpenError);
  EXPECT_EQ(TOpenDialog::InstanceCount(), 0);
  EXPECT_TRUE(messages.empty());
}

} // namespace
