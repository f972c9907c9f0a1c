// The designer core with the real mirlock package: every kind of change undone and
// redone byte for byte, the selection, the inspector's rows, recovery and recent files.
#include <clipboard.h>
#include <designer_core.h>

#include "mirlock_environment.h"
#include "scratch_dir.h"
#include "wav_builder.h"

#include <vcl/Component.h>
#include <vcl/Dialogs.h>
#include <vcl/Exceptions.h>
#include <vcl/FormText.h>
#include <vcl/OpenDialog.h>
#include <vcl/Streams.h>
#include <vcl/TypInfo.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace test_support;
using designer::designer_core;
using designer::inspector_row;

// Drives designer_core as a front end would, with stubbed dialogs and real files in scratch
// directories, and judges the outcome mostly by the form's serialised bytes. The DesignerCore
// fixture saves and reopens a form with three components, so each test starts with an empty undo
// history and no unsaved mark. Two parameterised suites build on it: one for changes that must
// undo and redo exactly, one for changes that must be refused without a trace. The rest covers the
// undo memory limit, insertion, selection, observers, inspector rows, recovery copies and recent
// files. A second core on the same state directory stands for a later run of the program.
const auto* const environment = testing::AddGlobalTestEnvironment(new mirlock_environment);

// Serialises the form with its components in memory, in the same binary layout that save writes
// when its second argument is false. Equal bytes therefore mean equal properties, equal sounds and
// equal component order, which makes this the yardstick for undo. The bytes are copied out because
// the stream's buffer ends with the function.
bytes form_bytes(designer_core& core) {
  TMemoryStream out;
  out.WriteComponent(&core.form());
  const auto b = out.Bytes();
  return {b.begin(), b.end()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete for whatever reads it next. An existing file is replaced, which some tests use to
// put a larger sound behind chime_path.
void write(const std::string& path, std::span<const std::byte> data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                              static_cast<std::streamsize>(data.size()));
}

// 64 bytes of 16-bit stereo are 16 frames, so tests that look at WaveSize expect 64.
bytes chime() { return pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(64)); }

// GSM 6.10: 65-byte blocks of 320 samples, so two blocks at 8000 Hz last 0.08 s; the
// format has no bits per sample.
bytes gsm_sound() {
  // The figures have to agree with each other: 8000 samples a second in blocks of 320 are 25
  // blocks, and 25 times 65 bytes is the 1625 given as the average rate.
  bytes fmt = fmt_body({0x31, 1, 8000, 1625, 65, 0});
  // The 2 is the size of the format's extra data, which is the 16-bit samples-per-block value that
  // follows. The fact chunk's 640 is two blocks of 320, matching the 130 data bytes.
  put_u16(fmt, 2);
  put_u16(fmt, 320);
  bytes fact;
  put_u32(fact, 640);
  return riff("WAVE", {chunk("fmt ", fmt), chunk("fact", fact), chunk("data", pattern(130))});
}

// Answers the open-file dialog with a name, and collects the message boxes.
class front_end {
public:
  // Handlers are set for the whole process, so the previous ones are kept here and put back by the
  // destructor. Both new ones capture this.
  front_end() {
    m_previous_dialog = SetOpenDialogHandler([this](const TOpenDialog&) { return answer; });
    m_previous_message = SetShowMessageHandler([this](const std::string& m) { messages.push_back(m); });
  }
  ~front_end() {
    SetOpenDialogHandler(std::move(m_previous_dialog));
    SetShowMessageHandler(std::move(m_previous_message));
  }
  // A copy would leave the handlers pointing at the first object and restore the previous ones
  // twice.
  front_end(const front_end&) = delete;
  front_end& operator=(const front_end&) = delete;

  // Read at the moment a dialog opens, so a test sets it just before the edit. Without a value the
  // dialog counts as cancelled.
  std::optional<std::string> answer;
  std::vector<std::string> messages;

private:
  TOpenDialogHandler m_previous_dialog;
  TShowMessageHandler m_previous_message;
};

// A saved form with three TWaves, the first holding the chime: each change starts from
// it, with nothing to undo and nothing unsaved.
class DesignerCore : public testing::Test {
public:
  // The sound is loaded through the dialog, as a user would do it, and the form is then saved and
  // opened again. It is the open that empties the undo history. The message list is cleared last,
  // so that tests which count messages see just their own.
  void SetUp() override {
    write(chime_path, chime());
    write(gsm_path, gsm_sound());
    write(text_path, to_bytes("not a sound"));
    for (int i = 0; i < 3; ++i)
      core.drop("TWave");
    core.select({&wave(1)});
    ui.answer = chime_path;
    core.edit_property("WaveLoadFile");
    core.save(form_path, false);
    core.open(form_path);
    ui.messages.clear();
  }

  // Looks the component up by name on each call, since opening a form or undoing a delete builds
  // new objects and a reference kept across that would dangle.
  TComponent& wave(int n) { return core.find_component("Wave" + std::to_string(n)); }
  // Returns the text the inspector shows for the current selection. The fallback differs from the
  // values the tests compare with, so a missing row fails a comparison instead of looking like an
  // empty value.
  std::string shown(std::string_view prop) {
    for (const auto& row : core.rows())
      if (row.name == prop)
        return row.value;
    return "(no row)";
  }

  // The order of the members matters: the paths are built from dir, and core needs state.
  // Destruction runs backwards, so the core goes first, then the handlers, then the directories.
  scratch_dir dir;
  scratch_dir state;
  const std::string chime_path = dir / "chime.wav";
  const std::string gsm_path = dir / "speech.wav";
  const std::string text_path = dir / "notes.wav";
  const std::string form_path = dir / "Main.dfm";
  front_end ui;
  designer_core core{state.str()};
};

// The change gets the fixture as well as the core and the front end, because some cases need the
// paths of the fixture's sound files.
struct change_case {
  const char* name;
  std::function<void(designer_core&, front_end&, DesignerCore&)> change;
};

class EveryChange : public DesignerCore, public testing::WithParamInterface<change_case> {
public:
  static TComponent& wave_of(designer_core& core, int n) { return core.find_component("Wave" + std::to_string(n)); }
};

// Each change alters the form; undo gives back the saved bytes exactly and clears the
// unsaved mark, redo gives back the changed bytes, and the two can alternate.
TEST_P(EveryChange, UndoesAndRedoesByteForByte) {
  // The bytes in memory must equal the file before anything changes; otherwise the final
  // comparison with the file would prove nothing about undo.
  const auto saved = form_bytes(core);
  ASSERT_EQ(saved, read_file(form_path));
  try {
    GetParam().change(core, ui, *this);
  } catch (const std::exception&) {
    // Some changes fail halfway, as a sound that does not parse: what they changed is one step too.
  }
  const auto changed = form_bytes(core);
  // A case that changed nothing would pass the undo checks without testing them, so the test stops
  // here if the bytes are still the same.
  ASSERT_NE(changed, saved);
  // Names are compared, not pointers, because a redo may have to create a component anew.
  const auto selected_names = [&] {
    std::vector<std::string> names;
    for (auto* c : core.selection())
      names.push_back(c->Name());
    return names;
  };
  const auto selected_after = selected_names();
  EXPECT_TRUE(core.modified());
  ASSERT_TRUE(core.can_undo());
  EXPECT_FALSE(core.can_redo());

  // One undo has to bring back the saved bytes and leave nothing more to undo, so a change that
  // touches several components still counts as a single step.
  core.undo();
  EXPECT_EQ(form_bytes(core), saved);
  EXPECT_FALSE(core.modified());
  EXPECT_FALSE(core.can_undo());
  core.redo();
  EXPECT_EQ(form_bytes(core), changed);
  EXPECT_EQ(selected_names(), selected_after);
  EXPECT_TRUE(core.modified());
  // The second undo works from what the redo left behind, so it catches a redo that restores the
  // form but not the step's own record.
  core.undo();
  EXPECT_EQ(form_bytes(core), saved);
  core.save(form_path, false);
  EXPECT_EQ(read_file(form_path), saved);
}

// The cases cover one or more components, the form itself, changes that go through a dialog, and
// one that throws. Since bytes are compared, undoing a delete must also put the component back at
// its old place in the order, not merely back on the form.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryChange,
    testing::Values(
        change_case{"DropCaseIgnored", [](auto& core, auto&, auto&) { core.drop("twave"); }},
        change_case{"DropAtAPlace", [](auto& core, auto&, auto&) { core.drop("TWave", designer::design_position{300, 40}); }},
        change_case{"DeleteTheFirst", [](auto& core, auto&, auto&) { core.remove({&EveryChange::wave_of(core, 1)}); }},
        change_case{"DeleteOneListedTwice",
                    [](auto& core, auto&, auto&) {
                      // The same component listed twice must be deleted once; the undo then brings
                      // back one component, not two.
                      core.remove({&EveryChange::wave_of(core, 2), &EveryChange::wave_of(core, 2)});
                    }},
        change_case{"DeleteTwo",
                    [](auto& core, auto&, auto&) {
                      // The components are listed against their order on the form, and undo must
                      // still restore the original order.
                      core.remove({&EveryChange::wave_of(core, 2), &EveryChange::wave_of(core, 1)});
                    }},
        change_case{"Rename", [](auto& core, auto&, auto&) { core.rename(EveryChange::wave_of(core, 1), "Bell"); }},
        change_case{"RenameTheForm", [](auto& core, auto&, auto&) { core.rename(core.form(), "Main"); }},
        change_case{"SetTag",
                    [](auto& core, auto&, auto&) {
                      core.select({&EveryChange::wave_of(core, 1)});
                      core.set_property("Tag", "7");
                    }},
        change_case{"SetNameOfTwoStepsAway",
                    [](auto& core, auto&, auto&) {
                      core.select({&EveryChange::wave_of(core, 3)});
                      core.set_property("Name", "Gong");
                    }},
        change_case{"SetTagOnTheForm", [](auto& core, auto&, auto&) { core.set_property("Tag", "3"); }},
        change_case{"ClearTheSound",
                    [](auto& core, auto&, auto&) {
                      core.select({&EveryChange::wave_of(core, 1)});
                      core.set_property("HasWaveData", "False");
                    }},
        change_case{"EditHasWaveDataClears",
                    [](auto& core, auto&, auto&) {
                      core.select({&EveryChange::wave_of(core, 1)});
                      core.edit_property("HasWaveData");
                    }},
        change_case{"DialogLoadsTwo",
                    [](auto& core, auto& ui, auto& fx) {
                      // Both components are loaded from one answer, and the single undo in the
                      // test must empty both again.
                      core.select({&EveryChange::wave_of(core, 2), &EveryChange::wave_of(core, 3)});
                      ui.answer = fx.gsm_path;
                      core.edit_property("WaveLoadFile");
                    }},
        change_case{"DialogReplacesASound",
                    [](auto& core, auto& ui, auto& fx) {
                      core.select({&EveryChange::wave_of(core, 1)});
                      ui.answer = fx.gsm_path;
                      core.edit_property("WaveLoadFile");
                    }},
        change_case{"LoadThatDoesNotParse",
                    [](auto& core, auto& ui, auto& fx) {
                      // The load throws, yet the component has changed by then: its chime is gone
                      // and the unparsed bytes are kept. The test swallows the exception and
                      // requires this to be undoable like any other change.
                      core.select({&EveryChange::wave_of(core, 1)});
                      ui.answer = fx.text_path;
                      core.edit_property("WaveLoadFile");
                    }},
        change_case{"Move",
                    [](auto& core, auto&, auto&) {
                      core.move({{&EveryChange::wave_of(core, 2), designer::design_position{200, 300}}});
                    }},
        change_case{"MoveSelection",
                    [](auto& core, auto&, auto&) {
                      // Wave1 lies at 16, 16, so moving it by -20, 8 stops at the left edge and
                      // gives 0, 24. Undo must return to 16 and not merely add the 20 back, which
                      // would give 20.
                      core.select({&EveryChange::wave_of(core, 1), &EveryChange::wave_of(core, 3)});
                      core.move_selection(-20, 8);
                    }},
        change_case{"DropSoundFiles",
                    [](auto& core, auto&, auto& fx) {
                      core.drop_sound_files({fx.chime_path, fx.gsm_path}, designer::design_position{10, 400});
                    }},
        change_case{"Group",
                    [](auto& core, auto&, auto&) {
                      // The group stays open until this object is destroyed at the end of the
                      // lambda, so the three changes inside become one step.
                      designer_core::change_group group(core, "Tidy");
                      core.rename(EveryChange::wave_of(core, 2), "Knock");
                      core.remove({&EveryChange::wave_of(core, 1)});
                      core.drop("TWave");
                    }}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The braces end the group before the checks. The undo text must be the group's name, not that of
// the last change inside, and a single undo must reverse both the rename and the delete.
TEST_F(DesignerCore, AGroupIsOneStepNamedByIt) {
  {
    designer_core::change_group group(core, "Tidy");
    core.rename(wave(2), "Knock");
    core.remove({&wave(1)});
  }
  EXPECT_EQ(core.undo_text(), "Tidy");
  core.undo();
  EXPECT_FALSE(core.can_undo());
  EXPECT_NE(core.component_named("Wave1"), nullptr);
  EXPECT_NE(core.component_named("Wave2"), nullptr);
}

// Each step on Wave1 keeps its bytes before and after: a history of five times its size
// holds two such steps, and the oldest goes first.
TEST_F(DesignerCore, TheUndoHistoryKeepsWhatItsMemoryLimitHolds) {
  // A sound large enough for the history's own bookkeeping not to count.
  write(chime_path, pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(64 * 1024)));
  // The front end still answers with chime_path, which now holds the larger sound.
  core.select({&wave(1)});
  core.edit_property("WaveLoadFile");
  core.save(form_path, false);
  TMemoryStream one;
  one.WriteComponent(&wave(1));
  // With S for the size of Wave1 when streamed, the limit is 5 S. Each Tag step keeps the
  // component before and after, so 2 S: two steps take 4 S and fit, a third would make 6 S and
  // pushes the oldest out.
  designer_core small(state.str(), 5 * static_cast<std::size_t>(one.Size()));
  small.open(form_path);
  small.select({&small.find_component("Wave1")});
  for (const char* tag : {"1", "2", "3"})
    small.set_property("Tag", tag);
  // Three steps were made and two are left. Undoing them takes Tag from 3 through 2 to 1 and no
  // further, and the saved 0 is out of reach, so the form must still count as modified.
  small.undo();
  small.undo();
  EXPECT_FALSE(small.can_undo()) << "the first step went";
  EXPECT_EQ(GetOrdProp(small.find_component("Wave1"), "Tag"), 1);
  EXPECT_TRUE(small.modified()) << "the saved state cannot come back";
  small.redo();
  small.redo();
  EXPECT_EQ(GetOrdProp(small.find_component("Wave1"), "Tag"), 3);
  small.set_property("Tag", "4");
  EXPECT_EQ(small.undo_text(), "Set Tag") << "a step larger than the limit alone is kept";
}

// An edit of the form itself keeps the form's own properties, not its sounds: in a
// history that holds one sound's bytes three times, every step stays.
TEST_F(DesignerCore, AnEditOfTheFormKeepsNoCopyOfItsComponents) {
  // All three components get the large sound, so a copy of the whole form would weigh about three
  // of them. The limit below is three times one component.
  write(chime_path, pcm_wav({1, 2, 44100, 176400, 4, 16}, pattern(256 * 1024)));
  core.select({&wave(1), &wave(2), &wave(3)});
  core.edit_property("WaveLoadFile");
  core.save(form_path, false);
  TMemoryStream one;
  one.WriteComponent(&wave(1));
  designer_core small(state.str(), 3 * static_cast<std::size_t>(one.Size()));
  small.open(form_path);
  const auto saved = form_bytes(small);
  // After open the form itself is selected, so the three Tag changes go to the form. If a step
  // kept the form with its components before and after, it would need about six sounds against a
  // limit of three, and earlier steps would be dropped.
  small.move({{&small.find_component("Wave2"), designer::design_position{300, 300}}});
  small.rename(small.find_component("Wave3"), "Gong");
  for (const char* tag : {"1", "2", "3"})
    small.set_property("Tag", tag);
  // This step covers the form and one sound together. Gong's bytes before and after take two of
  // the three sounds the limit allows, so the move, the rename and the Tag steps before it have to
  // be light for all six steps to remain.
  small.select({&small.form(), &small.find_component("Gong")});
  small.set_property("Tag", "9");
  EXPECT_EQ(GetOrdProp(small.form(), "Tag"), 9);
  // Six undos match the move, the rename, the three Tag changes and the joint one. Reaching the
  // saved bytes with the mark cleared shows that no step was lost.
  for (int i = 0; i < 6; ++i)
    small.undo();
  EXPECT_FALSE(small.can_undo());
  EXPECT_EQ(form_bytes(small), saved);
  EXPECT_FALSE(small.modified());
}

TEST_F(DesignerCore, ClearingASoundSaysSoAndUndoBringsItBack) {
  core.select({&wave(1)});
  core.set_property("HasWaveData", "False");
  // Clearing succeeds, so there is no exception to carry the notice; it comes as one message box
  // instead.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "The sound of Wave1 was cleared; undo brings it back");
  EXPECT_EQ(shown("HasWaveData"), "False");
  core.undo();
  EXPECT_EQ(shown("HasWaveData"), "True");
  EXPECT_EQ(shown("WaveSize"), "64");
}

// A load that fails clears the component, as the component does; the error says the
// sound it held is gone and that undo brings it back, which it does.
TEST_F(DesignerCore, AFailedLoadSaysThePreviousSoundWasCleared) {
  struct failed_load {
    const char* name;
    std::function<void(designer_core&, const std::string&)> load;
  };
  // Typing a file name and choosing it in the dialog must end alike. Each way is tried with a file
  // that does not exist and with one that is not a sound.
  const failed_load ways[] = {
      {"typed", [](designer_core& c, const std::string& file) { c.set_property("WaveLoadFile", file); }},
      {"through the dialog", [this](designer_core& c, const std::string& file) {
         ui.answer = file;
         c.edit_property("WaveLoadFile");
       }}};
  const auto saved = form_bytes(core);
  for (const auto& way : ways)
    for (const auto& file : {dir / "missing.wav", text_path}) {
      // Wave1 holds the chime and Wave2 nothing, so the message has to name the first and leave
      // out the second.
      core.select({&wave(1), &wave(2)});
      try {
        way.load(core, file);
        ADD_FAILURE() << "loaded " << file;
      } catch (const Exception& e) {
        const std::string said = e.Message();
        EXPECT_NE(said.find("\nThe previous sound of Wave1 was cleared; undo brings it back"), std::string::npos)
            << way.name << ": " << said;
        EXPECT_EQ(said.find("Wave2"), std::string::npos) << "Wave2 held none: " << said;
      }
      EXPECT_EQ(shown("HasWaveData"), "False");
      // The notice about the cleared sound is part of the exception's text, so no message box may
      // appear on top of it.
      EXPECT_TRUE(ui.messages.empty()) << "one box: the error's";
      core.undo();
      EXPECT_EQ(form_bytes(core), saved) << way.name << " " << file;
    }
  // Without a sound before, the error stays the component's own.
  core.select({&wave(3)});
  try {
    core.set_property("WaveLoadFile", text_path);
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message()).find("cleared"), std::string::npos) << e.Message();
  }
}

// A load that fails on several selected sounds fails on each of them alike: none keeps
// its sound while another is cleared, and the error names every one.
TEST_F(DesignerCore, AFailedLoadOnSeveralSoundsClearsEachAndNamesThemAll) {
  // Wave2 gets a sound first, so that both selected components have something to lose. The saved
  // bytes are taken after that load, because the undo at the end reverses the failed load alone.
  core.select({&wave(2)});
  core.set_property("WaveLoadFile", gsm_path);
  const auto saved = form_bytes(core);
  core.select({&wave(1), &wave(2)});
  try {
    core.set_property("WaveLoadFile", dir / "missing.wav");
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message()).find("\nThe previous sounds of Wave1, Wave2 were cleared; undo brings them back"),
              std::string::npos)
        << e.Message();
  }
  // Each component is asked directly, since an inspector row merges the whole selection into one
  // value.
  EXPECT_EQ(GetOrdProp(wave(1), "HasWaveData"), 0);
  EXPECT_EQ(GetOrdProp(wave(2), "HasWaveData"), 0);
  core.undo();
  EXPECT_EQ(form_bytes(core), saved);
}

TEST_F(DesignerCore, WhatChangesNothingIsNoStep) {
  // Four attempts that leave the form as it is: a Tag set to the value it has, a cancelled dialog,
  // a move to the same place, and a property that refuses to be set. None may leave an undo step
  // or the unsaved mark.
  core.select({&wave(2)});
  core.set_property("Tag", "0");
  ui.answer.reset(); // the dialog is cancelled
  core.edit_property("WaveLoadFile");
  core.move({{&wave(2), designer::designer_core::position_of(wave(2))}});
  EXPECT_THROW(core.set_property("Channels", "7"), EPropertyError);
  EXPECT_FALSE(core.can_undo());
  EXPECT_FALSE(core.modified());
}

// The message is compared whole, so a change in its wording has to be made here as well.
struct refusal_case {
  const char* name;
  std::function<void(designer_core&)> change;
  std::string message;
};

class Refusals : public DesignerCore, public testing::WithParamInterface<refusal_case> {};

// Refused changes say why and leave the form, its undo history and its mark alone.
TEST_P(Refusals, SayWhyAndChangeNothing) {
  // Whatever a refused change had begun has to be gone again: the bytes are the same, no step is
  // left to undo, and the form still counts as saved.
  const auto saved = form_bytes(core);
  try {
    GetParam().change(core);
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
  EXPECT_EQ(form_bytes(core), saved);
  EXPECT_FALSE(core.can_undo());
  EXPECT_FALSE(core.modified());
}

// Names are compared without regard to case, and the form's own name shares one namespace with its
// components' names, so wave2, form1 and WAVE3 all clash. The rule holds for rename and for
// setting Name in the inspector alike. The overlong name is one letter plus 255, hence 256
// characters against a limit of 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    testing::Values(
        refusal_case{"UnknownClass", [](auto& core) { core.drop("TButton"); }, "No component TButton on the palette"},
        refusal_case{"PasteAWholeForm",
                     [](auto& core) {
                       core.insert_components(
                           designer::components_from_text("object Other: TForm\n  object W: TWave\n  end\nend\n").forms, 0,
                           "Paste");
                     },
                     "Other is a whole form (TForm), not components: open its file, or copy the components inside it"},
        refusal_case{"DeleteTheForm", [](auto& core) { core.remove({&core.form()}); },
                     "The form itself cannot be deleted; a new form starts another"},
        refusal_case{"RenameToATakenName",
                     [](auto& core) { core.rename(core.find_component("Wave1"), "wave2"); },
                     "A component named \"wave2\" already exists (names ignore case)"},
        refusal_case{"RenameToTheFormsName",
                     [](auto& core) { core.rename(core.find_component("Wave1"), "form1"); },
                     "\"form1\" is the name of the form itself"},
        refusal_case{"RenameTheFormToAComponentsName", [](auto& core) { core.rename(core.form(), "WAVE3"); },
                     "A component named \"WAVE3\" already exists (names ignore case)"},
        refusal_case{"SetTheFormsNameOnAComponent",
                     [](auto& core) {
                       core.select({&core.find_component("Wave2")});
                       core.set_property("Name", "Form1");
                     },
                     "\"Form1\" is the name of the form itself"},
        refusal_case{"SetAComponentsNameOnTheForm",
                     [](auto& core) {
                       core.select({&core.form()});
                       core.set_property("Name", "wave1");
                     },
                     "A component named \"wave1\" already exists (names ignore case)"},
        refusal_case{"EditWithoutDialog",
                     [](auto& core) {
                       core.select({&core.find_component("Wave1")});
                       core.edit_property("Tag");
                     },
                     "Property Tag has no editor dialog; type its value instead"},
        refusal_case{"SetInformation",
                     [](auto& core) {
                       core.select({&core.find_component("Wave1")});
                       core.set_property("Encoding", "MP3");
                     },
                     "Encoding tells about the sound; it is shown, never stored, and cannot be set"},
        refusal_case{"SetAFormatValue",
                     [](auto& core) {
                       core.select({&core.find_component("Wave1")});
                       core.set_property("SamplesPerSecond", "8000");
                     },
                     "SamplesPerSecond cannot be set: it shows the sound's format"},
        refusal_case{"RenameToANonIdentifier",
                     [](auto& core) { core.rename(core.find_component("Wave1"), "1st"); },
                     "\"1st\" is not a valid component name: it must be an identifier (letters, digits and _, not "
                     "starting with a digit)"},
        refusal_case{"RenameToNothing", [](auto& core) { core.rename(core.find_component("Wave1"), ""); },
                     "A component name cannot be empty: components are found by their names"},
        refusal_case{"RenameTheFormToNothing", [](auto& core) { core.rename(core.form(), ""); },
                     "A component name cannot be empty: components are found by their names"},
        refusal_case{"RenameTooLongToStore",
                     [](auto& core) { core.rename(core.find_component("Wave1"), "W" + std::string(255, 'x')); },
                     "A component name has at most 255 characters; this one has 256"},
        refusal_case{"SetAnEmptyName",
                     [](auto& core) {
                       core.select({&core.find_component("Wave2")});
                       core.set_property("Name", "");
                     },
                     "A component name cannot be empty: components are found by their names"},
        refusal_case{"MoveTheForm",
                     [](auto& core) {
                       // The valid move of Wave1 comes first in the list. Since the form's bytes
                       // must not change, the whole list has to be refused and not just the entry
                       // for the form.
                       core.move({{&core.find_component("Wave1"), designer::design_position{1, 1}},
                                  {&core.form(), designer::design_position{5, 5}}});
                     },
                     "The form itself has no place on the form"},
        refusal_case{"NothingToUndo", [](auto& core) { core.undo(); }, "Nothing to undo"},
        refusal_case{"NothingToRedo", [](auto& core) { core.redo(); }, "Nothing to redo"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Only the form's own components are deleted: a stranger, or another form's, is refused
// with nothing deleted (and never deleted twice).
TEST_F(DesignerCore, ADeleteOfWhatIsNotOnTheFormDeletesNothing) {
  // One component belongs to no form, the other to another core's form. Each is passed after a
  // valid Wave1, so a delete that worked through the list without checking it first would already
  // have removed Wave1.
  TComponent stranger(nullptr);
  designer_core other{std::string()};
  auto& others = other.drop("TWave");
  const auto saved = form_bytes(core);
  for (auto* c : {&stranger, &others}) {
    try {
      core.remove({&wave(1), c});
      ADD_FAILURE() << "deleted";
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.Message(), "A component to delete is not on Form1; nothing was deleted");
    }
    EXPECT_EQ(form_bytes(core), saved);
    EXPECT_FALSE(core.can_undo());
  }
  // The other form must keep its component too; the refused delete may not reach across to its
  // owner.
  EXPECT_EQ(other.components(), std::vector<TComponent*>{&others});
}

TEST_F(DesignerCore, AFailedDropOfSoundFilesLeavesNothing) {
  const auto saved = form_bytes(core);
  try {
    // The good file stands before the bad one, so the drop must leave no component for the chime
    // either.
    core.drop_sound_files({chime_path, text_path}, designer::design_position{10, 400});
    ADD_FAILURE() << "no exception";
  } catch (const EComponentError& e) {
    // rfind with position 0 tests for a prefix: the message has to start with the path of the file
    // that failed.
    EXPECT_EQ(std::string(e.what()).rfind(text_path + ": ", 0), 0u) << e.what();
  }
  EXPECT_EQ(form_bytes(core), saved);
  EXPECT_FALSE(core.can_undo());
}

TEST_F(DesignerCore, AFailedDropInsideAGroupTakesBackOnlyItself) {
  {
    designer_core::change_group group(core, "Tidy");
    core.rename(wave(2), "Knock");
    // The exception is caught while the group is still open. The failed drop may take back its own
    // components, but the rename made earlier in the same group has to survive and become the
    // group's step.
    EXPECT_THROW(core.drop_sound_files({chime_path, text_path}, designer::design_position{10, 400}), EComponentError);
  }
  EXPECT_EQ(core.components().size(), 3u);
  EXPECT_NE(core.component_named("Knock"), nullptr);
  EXPECT_EQ(core.undo_text(), "Tidy");
  core.undo();
  EXPECT_EQ(form_bytes(core), read_file(form_path));
}

TEST_F(DesignerCore, DroppedSoundFilesLieSideBySideAndAreSelected) {
  const auto dropped = core.drop_sound_files({chime_path, gsm_path}, designer::design_position{10, 400});
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(core.selection(), dropped);
  EXPECT_EQ(designer_core::position_of(*dropped[0]), (designer::design_position{10, 400}));
  // Files dropped together are placed 48 apart on the same line: 10 + 48 = 58.
  EXPECT_EQ(designer_core::position_of(*dropped[1]), (designer::design_position{58, 400}));
  EXPECT_EQ(GetOrdProp(*dropped[1], "WaveSize"), 130);
  EXPECT_EQ(core.undo_text(), "Drop 2 sound files");
}

// The first three components hold the places the search tries first, so the fourth has to land
// elsewhere. Once Wave1 has moved away, the search must start over and find 16, 16 again.
TEST_F(DesignerCore, ADropFindsAFreePlace) {
  auto& fourth = core.drop("TWave");
  for (int n = 1; n <= 3; ++n)
    EXPECT_NE(designer_core::position_of(fourth), designer_core::position_of(wave(n)));
  core.move({{&wave(1), designer::design_position{500, 500}}});
  auto& fifth = core.drop("TWave");
  EXPECT_EQ(designer_core::position_of(fifth), (designer::design_position{16, 16})) << "Wave1's old place is free";
}

TEST_F(DesignerCore, MovesStayOnTheSurface) {
  core.move({{&wave(1), designer::design_position{5, 65530}}});
  // Both coordinates run over the edge and are held there: 5 - 10 gives 0, and 65530 + 10 gives
  // 65535 instead of wrapping round to 4.
  core.select({&wave(1)});
  core.move_selection(-10, 10);
  EXPECT_EQ(designer_core::position_of(wave(1)), (designer::design_position{0, 65535}));
}

// ---- Inserting components given as form bytes (a paste)

std::vector<std::byte> component_form(const std::string& text) {
  // The input stream is given the characters of text with their length, with no copy made here;
  // text outlives it, being the caller's. The result is a form of the kind insert_components
  // takes.
  TCustomMemoryStream in({reinterpret_cast<const std::byte*>(text.data()), text.size()});
  TMemoryStream out;
  ObjectTextToBinary(in, out);
  return {out.Bytes().begin(), out.Bytes().end()};
}

// Covers the rules of a paste in one call. A name that is taken, ignoring case, by a component or
// by the form is replaced with the class's next free number, while a free one such as Bell is
// kept. Places move by 8 and stop at the edge: 100 gives 108, 65530 gives 65535, and a missing
// Left or Top counts as 0 and gives 8.
TEST_F(DesignerCore, InsertedComponentsAreOneStepWithFreshNamesAndMovedPlaces) {
  const auto saved = form_bytes(core);
  const auto inserted =
      core.insert_components({component_form("object wave2: TWave\n  Tag = 4\n  Left = 100\n  Top = 65530\nend\n"),
                              component_form("object Bell: TWave\n  Left = 10\n  Top = 20\nend\n"),
                              component_form("object FORM1: TWave\nend\n")},
                             8, "Paste");
  ASSERT_EQ(inserted.size(), 3u);
  EXPECT_EQ(core.selection(), inserted);
  EXPECT_EQ(inserted[0]->Name(), "Wave4") << "taken, case ignored: the class's next number";
  EXPECT_EQ(GetOrdProp(*inserted[0], "Tag"), 4);
  EXPECT_EQ(inserted[1]->Name(), "Bell");
  EXPECT_EQ(inserted[2]->Name(), "Wave5") << "the form's own name";
  EXPECT_EQ(designer_core::position_of(*inserted[0]), (designer::design_position{108, 65535}));
  EXPECT_EQ(designer_core::position_of(*inserted[1]), (designer::design_position{18, 28}));
  EXPECT_EQ(designer_core::position_of(*inserted[2]), (designer::design_position{8, 8}));
  EXPECT_EQ(core.components().size(), 6u);
  EXPECT_EQ(core.undo_text(), "Paste");
  const auto changed = form_bytes(core);
  core.undo();
  EXPECT_EQ(form_bytes(core), saved);
  EXPECT_FALSE(core.can_undo()) << "one step";
  EXPECT_FALSE(core.modified());
  core.redo();
  EXPECT_EQ(form_bytes(core), changed);
  // Bell is on the form by now, so the newcomer becomes Wave6. A negative offset is held at the
  // other edge: 3 - 10 and 0 - 10 both give 0.
  core.insert_components({component_form("object Bell: TWave\n  Left = 3\nend\n")}, -10, "Paste");
  EXPECT_EQ(core.selection().front()->Name(), "Wave6");
  EXPECT_EQ(designer_core::position_of(*core.selection().front()), (designer::design_position{0, 0}));
}

TEST_F(DesignerCore, AnInsertThatCannotBeReadChangesNothing) {
  // Inserted before the faulty form on each round, so a failure on the second form must also take
  // back the first. The cut-short case is this same form without its last three bytes.
  const auto good = component_form("object Bell: TWave\nend\n");
  struct refusal {
    const char* name;
    std::vector<std::byte> form;
  };
  const refusal refusals[] = {
      {"not on the palette", component_form("object Shape: TComponent\nend\n")},
      {"an unknown class", component_form("object Button1: TButton\nend\n")},
      {"a bad value", component_form("object Gong: TWave\n  Tag = 'seven'\nend\n")},
      {"an unknown property", component_form("object Gong: TWave\n  Colour = 3\nend\n")},
      {"cut short", std::vector<std::byte>(good.begin(), good.end() - 3)},
  };
  const auto saved = form_bytes(core);
  for (const auto& r : refusals) {
    EXPECT_ANY_THROW(core.insert_components({good, r.form}, 8, "Paste")) << r.name;
    EXPECT_EQ(form_bytes(core), saved) << r.name;
    EXPECT_FALSE(core.can_undo()) << r.name;
    EXPECT_EQ(core.selection(), std::vector<TComponent*>{&core.form()}) << r.name;
  }
  EXPECT_FALSE(core.modified());
}

// ---- Selection

TEST_F(DesignerCore, TheSelectionIsNeverEmptyAndHoldsOnlyTheFormsComponents) {
  EXPECT_EQ(core.selection(), std::vector<TComponent*>{&core.form()});
  // Duplicates are dropped and the order given is kept, so Wave2 stays first.
  core.select({&wave(2), &wave(1), &wave(2)});
  EXPECT_EQ(core.selection(), (std::vector<TComponent*>{&wave(2), &wave(1)}));
  TComponent stranger(nullptr);
  // A component that is not on the form is ignored, which would leave the selection empty; it then
  // falls back to the form. Deleting the last selected component does the same below.
  core.select({&stranger});
  EXPECT_EQ(core.selection(), std::vector<TComponent*>{&core.form()});
  core.select({&wave(1), &wave(3)});
  core.remove({&wave(1)});
  EXPECT_EQ(core.selection(), std::vector<TComponent*>{&wave(3)});
  core.remove({&wave(3)});
  EXPECT_EQ(core.selection(), std::vector<TComponent*>{&core.form()});
  // Undo restores the selection held just before the undone delete, which was Wave3 alone, and not
  // the earlier pair of Wave1 and Wave3.
  core.undo();
  EXPECT_EQ(core.selection(), std::vector<TComponent*>{&wave(3)}) << "the selection before the change";
}

TEST_F(DesignerCore, ObserversHearChangesSelectionAndTheUnsavedMark) {
  // Writes each notification down as a word, so that one string checks which ones came and in what
  // order.
  struct recorder : designer::designer_observer {
    void form_changed() override { events += "changed "; }
    void selection_changed() override { events += "selection "; }
    void modified_changed(bool m) override { events += m ? "modified " : "saved "; }
    void form_replaced() override { events += "replaced "; }
    std::string events;
  } r;
  core.add_observer(r);
  core.select({&wave(2)});
  core.set_property("Tag", "4");
  core.undo();
  core.new_form();
  core.remove_observer(r);
  core.drop("TWave");
  // The select gives "selection", the Tag change "changed modified", the undo "changed selection
  // saved", and the new form "replaced selection saved". The drop comes after the observer was
  // removed and must add nothing.
  EXPECT_EQ(r.events, "selection changed modified changed selection saved replaced selection saved ");
}

// ---- Inspector rows

struct rows_case {
  const char* name;
  std::vector<int> selected; // Wave numbers; 0 is the form
  std::vector<std::pair<std::string, std::string>> expected; // name, value ("*" differing)
};

class InspectorRows : public DesignerCore, public testing::WithParamInterface<rows_case> {};

TEST_P(InspectorRows, ShowTheSharedPropertiesThenTheInformation) {
  // Wave2 gets the GSM sound while Wave1 keeps its PCM chime and Wave3 stays empty, which gives
  // the cases below three different components to combine.
  core.select({&wave(2)});
  ui.answer = gsm_path;
  core.edit_property("WaveLoadFile");
  std::vector<TComponent*> chosen;
  for (int n : GetParam().selected)
    chosen.push_back(n == 0 ? &core.form() : &wave(n));
  core.select(chosen);
  std::vector<std::pair<std::string, std::string>> got;
  // Where the selected components differ, the row's value says nothing about them as a group, so a
  // star stands in for it. The vectors are compared whole, which checks the order of the rows as
  // well.
  for (const auto& row : core.rows())
    got.emplace_back(row.name, row.all_equal ? row.value : "*");
  EXPECT_EQ(got, GetParam().expected);
}

// Name is shown for a single component but not for several, as names cannot be shared. Encoding
// and Duration come last and are missing for a component without a sound. With the form in the
// selection just Tag is left, the one property in both lists. The GSM duration is 640 samples at
// 8000 Hz, or 0.08.
INSTANTIATE_TEST_SUITE_P(
    Selections, InspectorRows,
    testing::Values(
        rows_case{"Gsm",
                  {2},
                  {{"Name", "Wave2"}, {"Tag", "0"}, {"AvgBytesPerSecond", "1625"}, {"BitsPerSample", "0"},
                   {"BlockAlign", "65"}, {"Channels", "1"}, {"HasWaveData", "True"}, {"SamplesPerSecond", "8000"},
                   {"WaveSize", "130"}, {"WaveLoadFile", ""}, {"Loop", "False"}, {"Volume", "100"}, {"Encoding", "GSM 6.10"},
                   {"Duration", "0.08"}}},
        rows_case{"PcmAndGsm",
                  {1, 2},
                  {{"Tag", "0"}, {"AvgBytesPerSecond", "*"}, {"BitsPerSample", "*"}, {"BlockAlign", "*"},
                   {"Channels", "*"}, {"HasWaveData", "True"}, {"SamplesPerSecond", "*"}, {"WaveSize", "*"},
                   {"WaveLoadFile", ""}, {"Loop", "False"}, {"Volume", "100"}, {"Encoding", "*"}, {"Duration", "*"}}},
        rows_case{"EmptyWaveHasNoInformation",
                  {3},
                  {{"Name", "Wave3"}, {"Tag", "0"}, {"AvgBytesPerSecond", "0"}, {"BitsPerSample", "0"},
                   {"BlockAlign", "0"}, {"Channels", "0"}, {"HasWaveData", "False"}, {"SamplesPerSecond", "0"},
                   {"WaveSize", "0"}, {"WaveLoadFile", ""}, {"Loop", "False"}, {"Volume", "100"}}},
        rows_case{"WithTheForm", {0, 1}, {{"Tag", "0"}}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// WaveSize is what the data chunk claims; the rows say what a cut file really holds.
TEST_F(DesignerCore, ACutSoundShowsTheDataItHolds) {
  auto cut = chime();
  // Takes 20 of the 64 data bytes and leaves the header alone. The 44 bytes left are 11 frames of
  // 4, and 11 / 44100 is the 0.000249 expected as the duration, which thus follows the data held
  // and not the claim.
  cut.resize(cut.size() - 20);
  const std::string cut_path = dir / "cut.wav";
  write(cut_path, cut);
  core.select({&wave(3)});
  ui.answer = cut_path;
  core.edit_property("WaveLoadFile");
  std::map<std::string, std::string> shown_rows;
  for (const auto& row : core.rows())
    shown_rows[row.name] = row.value;
  EXPECT_EQ(shown_rows["WaveSize"], "64");
  EXPECT_EQ(shown_rows["WaveSizeHeld"], "44");
  EXPECT_EQ(shown_rows["Duration"], "0.000249");
  core.select({&wave(1)});
  for (const auto& row : core.rows())
    EXPECT_NE(row.name, "WaveSizeHeld") << "the chime is whole";
}

TEST_F(DesignerCore, RowsSayHowEachPropertyIsEdited) {
  core.select({&wave(1)});
  // Copies the rows into a map so that each can be checked by name, whatever its place in the
  // list.
  std::map<std::string, inspector_row> by_name;
  for (auto& row : core.rows())
    by_name[row.name] = row;
  EXPECT_EQ(by_name["Tag"].type, inspector_row::kind::text);
  EXPECT_FALSE(by_name["Tag"].read_only);
  EXPECT_EQ(by_name["HasWaveData"].type, inspector_row::kind::boolean);
  EXPECT_EQ(by_name["HasWaveData"].choices, (std::vector<std::string>{"False", "True"}));
  EXPECT_TRUE(by_name["WaveLoadFile"].has_dialog);
  EXPECT_FALSE(by_name["WaveLoadFile"].read_only);
  for (const char* format : {"AvgBytesPerSecond", "BitsPerSample", "BlockAlign", "Channels", "SamplesPerSecond",
                             "WaveSize"})
    EXPECT_TRUE(by_name[format].read_only) << format;
  EXPECT_EQ(by_name["Encoding"].type, inspector_row::kind::information);
  EXPECT_TRUE(by_name["Encoding"].read_only);
  EXPECT_GT(by_name["Name"].edit_limit, 0);
}

// Property names stand as plain characters in a binary form, so a text search finds them. The
// saved form holds the chime, a sound for which the inspector does show both rows.
TEST_F(DesignerCore, InformationIsNeverStored) {
  const auto saved = read_file(form_path);
  const std::string text(reinterpret_cast<const char*>(saved.data()), saved.size());
  EXPECT_EQ(text.find("Encoding"), std::string::npos);
  EXPECT_EQ(text.find("Duration"), std::string::npos);
}

// ---- Files: recovery copies and the recent-file list

TEST_F(DesignerCore, ARecoveryCopyComesBackUnderItsFormsFile) {
  const auto saved_before = read_file(form_path);
  core.select({&wave(2)});
  core.set_property("Tag", "9");
  const auto changed = form_bytes(core);
  const auto r = core.write_recovery_copy();
  // For a form with a file, the copy goes next to it under the same name with ".save" added. It
  // may hold unsaved work, so its mode lets nobody but the owner read it.
  ASSERT_EQ(r.path, fs::absolute(form_path + ".save").string());
  EXPECT_TRUE(r.failures.empty());
  struct stat st {};
  ASSERT_EQ(::stat(r.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(core.recovery_copies(), std::vector<std::string>{r.path});

  // Shares the state directory with the first core, which is how it learns of the copy without
  // being told the path.
  designer_core later(state.str());
  const auto opened = later.recover(later.recovery_copies().at(0));
  EXPECT_TRUE(opened.refused.empty());
  EXPECT_EQ(later.file_name(), fs::absolute(form_path).string());
  EXPECT_TRUE(later.modified()) << "the file on disk is older";
  EXPECT_EQ(form_bytes(later), changed);
  // Recovering uses the copy up: the file goes and so does its entry in the list. The work is then
  // held in memory alone, which is why the form has to count as modified.
  EXPECT_FALSE(fs::exists(r.path));
  EXPECT_TRUE(later.recovery_copies().empty());
  EXPECT_EQ(read_file(form_path), saved_before) << "the form's own file is untouched";
  // Although the form has this file's name, the file holds another state than the one recovered,
  // so saving counts as replacing something until it has been done once.
  EXPECT_TRUE(later.replaces_another_file(form_path)) << "it holds older work";
  later.save(later.file_name(), false);
  EXPECT_EQ(read_file(form_path), changed);
  EXPECT_FALSE(later.replaces_another_file(form_path));
}

TEST_F(DesignerCore, ARecoveryCopyOfANewFormComesBackWithoutAFile) {
  core.new_form();
  core.drop("TWave");
  const auto r = core.write_recovery_copy();
  // A form that was never saved has no directory of its own, so the copy goes to the state
  // directory under the form's name. Recovering it must not turn that place into the form's file
  // name.
  ASSERT_EQ(r.path, fs::absolute(state / "Form1.dfm.save").string());
  designer_core later(state.str());
  later.recover(r.path);
  EXPECT_EQ(later.file_name(), "");
  EXPECT_NE(later.component_named("Wave1"), nullptr);
  EXPECT_TRUE(later.modified());
}

// Where the copy went says nothing of the form's file: it is the one noted with the copy.
TEST_F(DesignerCore, ACopyThatWentElsewhereComesBackUnderTheFileItHad) {
  fs::create_directory(dir / "gone");
  const std::string gone_form = dir / "gone/Main.dfm";
  core.save(gone_form, false);
  core.set_property("Tag", "2");
  // With the directory gone the copy cannot go beside the form and falls back to the state
  // directory. The original path then has to come from the note, since it cannot be worked out
  // from the copy's own path.
  fs::remove_all(dir / "gone"); // nothing can be written beside it now
  const auto r = core.write_recovery_copy();
  ASSERT_EQ(fs::path(r.path).parent_path(), fs::path(state.str()));
  EXPECT_EQ(core.recovery_copy_form_file(r.path), gone_form);
  designer_core later(state.str());
  later.recover(r.path);
  EXPECT_EQ(later.file_name(), gone_form);
  EXPECT_EQ(GetOrdProp(later.form(), "Tag"), 2);
}

TEST_F(DesignerCore, TheRecoveryNoteIsPrivateAndForgetsCopiesThatAreGone) {
  const auto note = state / "recovery";
  // Starts from a note that others can read and that lists a copy which does not exist. Writing
  // the next copy has to tighten the mode and drop the stale line.
  std::ofstream(note) << dir / "long-gone.dfm.save" << "\n";
  ::chmod(note.c_str(), 0644);
  core.set_property("Tag", "1");
  const auto first = core.write_recovery_copy().path;
  core.set_property("Tag", "2");
  const auto second = core.write_recovery_copy().path;
  struct stat st {};
  ASSERT_EQ(::stat(note.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto text = read_file(note);
  const std::string noted(reinterpret_cast<const char*>(text.data()), text.size());
  EXPECT_EQ(noted.find("long-gone"), std::string::npos) << noted;
  // The second copy does not replace the first: both are listed, the older one first.
  EXPECT_EQ(core.recovery_copies(), (std::vector<std::string>{first, second}));

  // Discarded, a copy goes with its line; a file that is no noted copy is never removed.
  EXPECT_THROW(core.discard_recovery_copy(chime_path), EFOpenError);
  EXPECT_TRUE(fs::exists(chime_path));
  // Discarding removes the file and its line together and leaves the other copy listed. Once the
  // last copy has been recovered, the note itself is deleted.
  core.discard_recovery_copy(first);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(core.recovery_copies(), std::vector<std::string>{second});
  designer_core later(state.str());
  later.recover(second);
  EXPECT_FALSE(fs::exists(note)) << "no copy is left to note";
}

// A form whose file name has a tab or a newline in it keeps it through the note.
TEST_F(DesignerCore, TheNoteKeepsAnyFileName) {
  // The name holds a newline, a tab and a backslash, each of which must come back from the note
  // unchanged instead of splitting the entry or being read as something else.
  const std::string odd = dir / "two\nlines\tand\\slash.dfm";
  core.save(odd, false);
  core.set_property("Tag", "6");
  const auto copy = core.write_recovery_copy().path;
  designer_core later(state.str());
  EXPECT_EQ(later.recovery_copies(), std::vector<std::string>{copy});
  later.recover(copy);
  EXPECT_EQ(later.file_name(), odd);
}

// As an open does, a recover names the components that refused what the copy holds.
TEST_F(DesignerCore, ARecoveredSoundThatDoesNotParseIsNamed) {
  core.select({&wave(2)});
  ui.answer = text_path;
  // The load throws but leaves the unparsed bytes in Wave2, so they are part of the copy and are
  // refused again when it is read.
  EXPECT_THROW(core.edit_property("WaveLoadFile"), Exception);
  const auto copy = core.write_recovery_copy().path;
  designer_core later(state.str());
  const auto r = later.recover(copy);
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(r.refused[0].rfind("Wave2: ", 0), 0u) << r.refused[0];
}

TEST_F(DesignerCore, OnlyARecoveryCopyIsRecovered) {
  // The path names an existing file that is not a noted copy. The refusal must leave that file
  // alone and keep the open form.
  EXPECT_THROW(core.recover(chime_path), EFOpenError);
  EXPECT_TRUE(fs::exists(chime_path));
  EXPECT_EQ(core.file_name(), form_path);
}

TEST_F(DesignerCore, RecentFilesAreTheLatestFirstAndOnlyThoseThatExist) {
  const auto other = dir / "Other.txt";
  // SetUp has opened form_path already. Saving, opening and saving again names the same two files
  // repeatedly, and each must appear once, at the place of its latest use.
  core.save(other, true);
  core.open(form_path);
  core.save(other, true);
  EXPECT_EQ(core.recent_files(), (std::vector<std::string>{other, form_path}));
  fs::remove(other);
  EXPECT_EQ(core.recent_files(), std::vector<std::string>{form_path});
  // Twelve more saves overflow the list, which keeps ten: F11 is first, and the oldest ones have
  // fallen off.
  for (int i = 0; i < 12; ++i)
    core.save(dir / ("F" + std::to_string(i) + ".dfm"), false);
  const auto list = core.recent_files();
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front(), dir / "F11.dfm");
  struct stat st {};
  ASSERT_EQ(::stat((state / "recent").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The copy is gone once recovered: it must not push a form off the list.
TEST_F(DesignerCore, ARecoveredCopyTakesNoPlaceAmongTheRecentFiles) {
  // Ten saves fill the list, and opening the main form pushes F0 out, leaving that form and F9
  // down to F1. If the recovered copy took an entry as well, F1 would be lost, so F1 in last place
  // shows that it did not.
  for (int i = 0; i < 10; ++i)
    core.save(dir / ("F" + std::to_string(i) + ".dfm"), false);
  core.open(form_path);
  core.set_property("Tag", "5");
  const auto copy = core.write_recovery_copy().path;
  designer_core later(state.str());
  later.recover(copy);
  const auto list = later.recent_files();
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front(), fs::absolute(form_path).string());
  EXPECT_EQ(list.back(), dir / "F1.dfm");
}

TEST_F(DesignerCore, WithoutAStateDirectoryNothingIsKept) {
  // An empty directory name means there is no place for notes. Saving still works, and both lists
  // simply stay empty.
  designer_core bare{std::string()};
  bare.save(dir / "Bare.dfm", false);
  EXPECT_TRUE(bare.recent_files().empty());
  EXPECT_TRUE(bare.recovery_copies().empty());
}

TEST_F(DesignerCore, SavingOverSomethingElseThanAFormIsRefused) {
  // The refusal comes before the file is touched, as the unchanged chime shows. A name that does
  // not exist yet and the form's own saved file are not counted as replacing another.
  EXPECT_THROW(core.save(chime_path, false), EFCreateError);
  EXPECT_EQ(read_file(chime_path), chime());
  EXPECT_TRUE(core.replaces_another_file(chime_path));
  EXPECT_FALSE(core.replaces_another_file(form_path));
  EXPECT_FALSE(core.replaces_another_file(dir / "new.dfm"));
}

// Such a form is not ours (no designer or wavetool writes one), but it may come from
// elsewhere: it is refused, and the open form stays.
TEST_F(DesignerCore, AFormWithANameTheDesignerCannotUseIsNotOpened) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"object Main: TForm\n  object main: TWave\n  end\nend\n", "\"main\" is the name of the form itself"},
      {"object Main: TForm\n  object Bell: TWave\n  end\n  object BELL: TWave\n  end\nend\n",
       "a component named \"BELL\" already exists"},
      {"object Main: TForm\n  object TWave\n  end\nend\n", "a TWave: a component name cannot be empty"},
      {"object Main: TForm\n  object Bell: TWave\n  end\n  object TWave\n  end\nend\n", "cannot be empty"},
  };
  const std::string clash = dir / "Clash.txt";
  const auto before = form_bytes(core);
  for (const auto& c : cases) {
    // The temporary stream closes the file before open reads it, and each round overwrites the
    // text of the one before.
    std::ofstream(clash) << c.text;
    try {
      core.open(clash);
      ADD_FAILURE() << "opened " << c.text;
    } catch (const EReadError& e) {
      // Looks for a fragment, because the full message may say more around it. The unchanged bytes
      // and file name show that the open form is not replaced until the new one has been accepted.
      EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
    }
    EXPECT_EQ(form_bytes(core), before);
    EXPECT_EQ(core.file_name(), form_path);
  }
  // What the form file can store, the designer takes.
  std::ofstream(clash) << "object Main: TForm\n  object " << "W" + std::string(254, 'x') << ": TWave\n  end\nend\n";
  // One letter plus 254 makes 255 characters, the longest name allowed, so this form has to open.
  EXPECT_NO_THROW(core.open(clash));
}

// Every name the core takes can be saved and written to a recovery copy.
TEST_F(DesignerCore, ANameAsLongAsAFormStoresIsTakenAndSaved) {
  const auto longest = "W" + std::string(254, 'x');
  // 255 characters, exactly the limit; one more is refused in the Refusals cases. Both ways of
  // renaming are tried with a name of this length.
  core.rename(wave(1), longest);
  core.select({&wave(3)});
  core.set_property("Name", "V" + std::string(254, 'v')); // the inspector takes as long a name
  core.select({&wave(2)});
  core.set_property("Name", "bell");
  core.rename(core.find_component("bell"), "Bell"); // a change of case is no clash
  core.rename(core.form(), "main");
  core.save(form_path, true);
  EXPECT_TRUE(core.write_recovery_copy().failures.empty());
  core.open(form_path);
  EXPECT_NE(core.component_named(longest), nullptr);
  // The lookup ignores case but the name keeps the spelling it was last given, here through a save
  // as text and a new open.
  EXPECT_EQ(core.find_component("bell").Name(), "Bell");
  EXPECT_EQ(core.form().Name(), "main");
}

// Both front ends open through the core, so both say what to do with a sound.
TEST_F(DesignerCore, OpeningASoundSaysHowToPutItInAFormAndKeepsTheForm) {
  core.save(form_path, false);
  try {
    core.open(chime_path);
    FAIL() << "a sound opened as a form";
  } catch (const EFOpenError& e) {
    // Tests that the message starts this way. The form that was open must still be there
    // afterwards, file name included.
    EXPECT_EQ(e.Message().rfind(chime_path + " is a sound, not a form.", 0), 0u) << e.Message();
  }
  EXPECT_EQ(core.file_name(), form_path);
  EXPECT_NE(core.component_named("Wave1"), nullptr);
}

TEST_F(DesignerCore, OpenSaysWhichComponentsRefusedTheirValues) {
  core.select({&wave(1)});
  ui.answer = text_path;
  EXPECT_THROW(core.edit_property("WaveLoadFile"), Exception);
  // The image that did not parse is saved with the form as it is, so opening the file meets it
  // again. The open succeeds all the same and lists the component by name, and the form counts as
  // unmodified.
  core.save(form_path, false);
  const auto r = core.open(form_path);
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(r.refused[0].rfind("Wave1: ", 0), 0u) << r.refused[0];
  EXPECT_FALSE(core.modified());
}

} // namespace
