// The designer core: one open form and everything a front end does to it. The
// terminal designer and the window both drive it; neither keeps form state of its own.
//
// No terminal or window code here: dialogs and message boxes reach the front end
// through the platform's TOpenDialog and ShowMessage handlers, questions (save the
// changes? replace that file?) are the front end's to ask before it calls in, and
// changes are told through designer_observer.
//
// Failures are the platform's exceptions (EComponentError, EPropertyError,
// EFCreateError...), each with a message for the user; a change that fails leaves the
// form as it was, unless the message says otherwise (a sound that did not parse is kept,
// as the component keeps it, and the change can be undone).
#pragma once

#include "inspector_row.h"

#include <vcl/Component.h>
#include <vcl/DesignIntf.h>
#include <vcl/TypInfo.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {
class TMemoryStream;
} // namespace vcl

namespace designer {

namespace detail {
struct step;
class change_record;
} // namespace detail

// Where a non-visual component sits on the design surface, in pixels from the form's
// top left corner; stored in the form file as Left and Top.
struct design_position {
  std::uint16_t left = 0;
  std::uint16_t top = 0;
  friend bool operator==(const design_position&, const design_position&) = default;
};

// What the front end hears. Every call comes after the core's state is consistent, on
// the thread that called into the core.
class designer_observer {
public:
  virtual ~designer_observer() = default;
  // New, open or recover: the whole form is another one.
  virtual void form_replaced() {}
  // A change, an undo or a redo. Components, even the form, may have been made anew by
  // an undo or redo: a TComponent* kept from before may be gone; look them up again
  // (form(), components(), selection()).
  virtual void form_changed() {}
  virtual void selection_changed() {}
  // The unsaved mark went on or off (a change, a save, an undo back to the saved state).
  virtual void modified_changed(bool /*modified*/) {}
  // The form's file or format changed (open, save under another name).
  virtual void file_changed() {}
  // A sound started or stopped playing, or the player reported on it.
  virtual void audition_changed() {}
};

// A form that did not open whole: components that refused what the form holds for them.
struct open_result {
  // "Wave1: <why>", one per refused value; empty when everything was accepted.
  std::vector<std::string> refused;
  // Anything else the front end should tell (a recovery copy that could not be removed).
  std::vector<std::string> notes;
};

// A form's bytes on their way to a file (designer_core::prepare_save).
struct save_image {
  std::string path;
  bool as_text = false;
  // The form in the binary form format, as it was when the save began.
  std::shared_ptr<const vcl::TMemoryStream> bytes;
  // The core's count of changes then.
  std::uint64_t changes = 0;
};

// A form read from its file, not yet the core's (designer_core::read_form).
struct form_read {
  std::string path;
  bool as_text = false;
  std::unique_ptr<TComponent> form;
  open_result result;
};

// Where a recovery copy went, or why it could not go anywhere.
struct recovery_result {
  std::string path;                  // absolute; empty when no place would take it
  std::vector<std::string> failures; // "PLACE: why", for each place tried in vain
};

// What the player says about the component auditioned last.
struct audition_status {
  std::string component; // its name; empty when nothing was played yet
  bool playing = false;
  std::string warning;   // what of it was skipped as damaged
  std::string error;     // why it was not played to its end, or refused
};

class designer_core : public IDesigner {
public:
  // state_dir: where recovery copies of forms without a file, their note and the
  // recent-file list live (see state_files.h); empty keeps none of them.
  // undo_memory_limit: how many bytes the undo history may hold (its snapshots, names and
  // texts); undo_step_limit: how many steps.
  static constexpr std::size_t default_undo_memory_limit = std::size_t{1} << 30;
  static constexpr std::size_t default_undo_step_limit = 100'000;
  explicit designer_core(std::string state_dir, std::size_t undo_memory_limit = default_undo_memory_limit,
                         std::size_t undo_step_limit = default_undo_step_limit);
  ~designer_core() override;
  designer_core(const designer_core&) = delete;
  designer_core& operator=(const designer_core&) = delete;

  // Observers are not owned; remove one before it goes.
  void add_observer(designer_observer& o);
  void remove_observer(designer_observer& o);

  // ---- The form and its file

  TComponent& form() const noexcept { return *m_form; }
  // The components the form owns, in the form's order (which is the order they are saved in).
  std::vector<TComponent*> components() const;
  // The form (its own name) or one of its components, name compared ignoring case;
  // EComponentError when there is none.
  TComponent& find_component(std::string_view name) const;
  TComponent* component_named(std::string_view name) const noexcept;
  // Where the form was opened from or last saved to; empty for a new form.
  const std::string& file_name() const noexcept { return m_file_name; }
  // The format it was opened in or last saved as.
  bool as_text() const noexcept { return m_as_text; }
  // Unsaved changes: the form differs from its file (an undo back to the saved state
  // clears the mark again).
  bool modified() const noexcept;
  // Goes up with every change of the form (undo, redo and a new form included), so a
  // front end can tell whether the form changed across a wait.
  std::uint64_t change_count() const noexcept;

  // These drop unsaved changes without asking: the front end asks first (modified()).
  // A new empty form, Form1. Clears the undo history.
  void new_form();
  // The form in the file, binary or text; "-" is the file named "-". Raises what reading
  // it raises, leaving the current form, and EReadError for a form with a name rename
  // would refuse (an unnamed component, say). Clears the undo history.
  open_result open(const std::string& path);
  // The same open in two steps, for a front end that reads on another thread:
  // read_form reads and checks the file, touching nothing of the core's, on any thread;
  // adopt, on the core's thread, makes what it read the form.
  static form_read read_form(const std::string& path);
  open_result adopt(form_read read);
  // Saves through SaveFileSafely; the file and format become the form's. Refuses a file
  // that holds something other than a form (EFCreateError). Whether to replace another
  // existing form file is the front end's question (replaces_another_file). A set cancel
  // flag aborts the save (EAbort) and leaves the file as it was.
  void save(const std::string& path, bool as_text, const std::atomic<bool>* cancel = nullptr);
  // The same save in three steps, for a front end that writes on another thread while
  // its own thread goes on painting and editing: prepare_save takes the form's bytes (and
  // refuses what save refuses); write_save needs nothing but them, on any thread; then
  // note_saved, on the core's thread again, takes the file as the form's own, and clears
  // the unsaved mark only when nothing changed since the bytes were taken.
  save_image prepare_save(const std::string& path, bool as_text) const;
  static void write_save(const save_image& image, const std::atomic<bool>* cancel = nullptr);
  void note_saved(const save_image& image);
  // The refusal save makes, for a front end to check before it asks its own questions:
  // EFCreateError when path holds something other than a form.
  static void check_save_target(const std::string& path);
  // A regular file that is not the form's own file: a person may have mistyped its name.
  // After a recover, the form's own file too, until the first save: it holds older work.
  bool replaces_another_file(const std::string& path) const;

  // Writes the unsaved form where it will be found again: beside its file (FILE.save),
  // else in the state directory (NAME.dfm.save), else in the current directory; private
  // to the user. Notes the copy for recovery_copies(). Never raises.
  recovery_result write_recovery_copy() noexcept;
  // Recovery copies noted earlier that still exist, oldest first.
  std::vector<std::string> recovery_copies() const;
  // The file of the form a noted copy holds, as it was when the copy was written; empty
  // for a form that had none, or a copy never noted.
  std::string recovery_copy_form_file(const std::string& copy) const;
  // Opens the recovery copy as its form: under the file the form had when the copy was
  // written (recovery_copy_form_file), or without a file; with unsaved changes, since
  // the file on disk is older (and a save over it counts as replacing another file).
  // Then removes the copy, which the unsaved mark now protects, and forgets it. Like an
  // open, the result names the components that refused what the copy holds for them (a
  // sound that does not parse). Raises what opening it raises, and then keeps the copy;
  // EFOpenError for a file neither noted nor named as a copy (FILE.save).
  open_result recover(const std::string& copy);
  // For a person who does not want a noted copy back: removes it and forgets it.
  // EFOpenError for a file that is not a noted copy, which is left alone; EFCreateError
  // when it cannot be removed. (Later, the third answer to the offer, is no call: the
  // copy stays noted and is offered again.)
  void discard_recovery_copy(const std::string& copy);
  // Forms opened or saved, most recent first, existing files only; at most 10.
  std::vector<std::string> recent_files() const;

  // ---- Palette

  // The palette class of that name, case ignored; null when there is none.
  static TClass find_palette_class(std::string_view class_name) noexcept;

  // ---- Selection: never empty; the form itself when nothing else is selected.

  const std::vector<TComponent*>& selection() const noexcept { return m_selection; }
  // Components of this form, duplicates dropped; empty selects the form.
  void select(std::vector<TComponent*> components);

  // ---- Changes: each is one undo step, and is told through form_changed.

  // A new component of the palette class (case ignored) named Class1, Class2...; at the
  // position given, else at a free place. It becomes the selection.
  TComponent& drop(std::string_view class_name, std::optional<design_position> at = {});
  // One component per sound file, of the palette class that loads files through
  // WaveLoadFile, placed from at onwards, loaded from it: one undo step. A file that
  // fails to load leaves nothing behind, and the error names it. They become the selection.
  std::vector<TComponent*> drop_sound_files(const std::vector<std::string>& files, design_position at);
  // Adds components given as form bytes (each the binary form of one component, as
  // ObjectTextToBinary makes it of "object Name: TClass ... end" and a clipboard carries
  // it) as one undo step named step_text. A name already taken (case ignored), or the
  // form's, gets a fresh one by the class's numbering (Wave1 -> Wave3 when Wave1 and
  // Wave2 exist); each lands at its stored position moved by (offset, offset), kept on
  // the surface (0..65535). They become the selection. Raises what reading them raises
  // (a class not on the palette, a bad name, a value the component refuses) and then
  // changes nothing.
  std::vector<TComponent*> insert_components(const std::vector<std::vector<std::byte>>& forms, int offset,
                                             const std::string& step_text);
  // Deletes components of this form, each once however often it is listed. Refuses the
  // form itself and anything not on the form (EComponentError), deleting nothing then.
  void remove(const std::vector<TComponent*>& components);
  // Refuses (EComponentError) a name that is empty, no identifier, longer than a form
  // file stores (255), or another component's or the form's, case ignored.
  void rename(TComponent& component, const std::string& new_name);
  // Gives the property the value on the whole selection, through its property editor:
  // text as typed (numbers, names of enumeration values, True/False, strings). Refuses
  // properties whose editor is read-only, texts over the editor's limit and values the
  // property does not take; a property that shows the sound's format (a read_only row)
  // takes the write, changes nothing and raises EPropertyError saying so. Clearing a
  // held sound (HasWaveData False) is a step like any other, and says so in a ShowMessage.
  // A load that fails (WaveLoadFile naming a missing file or no sound) clears the
  // component, as the component does: that is a step too, and the error (EPropertyError)
  // then also says that the previous sound was cleared and that undo brings it back.
  void set_property(std::string_view prop, const std::string& value);
  // Runs the property editor's dialog on the whole selection (TWaveEditor's open-file
  // dialog loads the file into every selected TWave); a value list steps to its next
  // value. A property without a dialog or value list raises EPropertyError, unchanged.
  // A dialog cancelled changes nothing and makes no undo step.
  void edit_property(std::string_view prop);
  // Moves components to positions (one undo step for all of them).
  void move(const std::vector<std::pair<TComponent*, design_position>>& moves);
  // Moves the selection by dx, dy pixels, kept on the surface (0..65535).
  void move_selection(int dx, int dy);
  static design_position position_of(const TComponent& component) noexcept;

  // The history keeps every step while they hold up to the undo memory limit (what a
  // step holds: the bytes of each component it changed, before and after; of an edit of
  // the form itself, the form's own properties; of a move or a rename, names and
  // positions) and up to the undo step limit; past either the oldest steps go, the
  // latest always stays.
  bool can_undo() const noexcept;
  bool can_redo() const noexcept;
  // What undo or redo would do, as "Delete Wave1", "Set Tag"; empty when nothing.
  std::string undo_text() const;
  std::string redo_text() const;
  // Undo and redo give back the form byte for byte, the selection as it was, and the
  // unsaved mark as it was. EComponentError when there is nothing to undo or redo.
  void undo();
  void redo();

  // Several changes as one undo step (a drag of several components, a drop of files):
  // every change made while a group is open joins it; the step is named by the group.
  class change_group {
  public:
    change_group(designer_core& core, std::string text);
    ~change_group();
    change_group(const change_group&) = delete;
    change_group& operator=(const change_group&) = delete;

  private:
    designer_core& m_core;
  };

  // ---- Inspector

  // The rows for the selection, through the registered property editors; then, for a
  // component whose editor gives information (a TWave: Encoding, Duration), read-only
  // information rows, never stored. With several components, the properties they share.
  std::vector<inspector_row> rows();
  // The editor of the property on the selection; EPropertyError when none.
  std::unique_ptr<TPropertyEditor> editor_for(std::string_view prop);

  // ---- Audition

  // Whether the component can be auditioned (its component editor has a Play verb).
  bool can_play(TComponent& component);
  // Plays it through its own Play, asynchronously; EComponentError when it cannot be.
  void play(TComponent& component);
  // Stops whatever plays.
  void stop() noexcept;
  // The player's word on the component auditioned last.
  audition_status audition() const;

  // ---- Component editor verbs

  // The verbs of the component's editor, the default first ("Load sound…", "Play",
  // "Stop" for a TWave); none for a component without an editor.
  std::vector<std::string> verbs(TComponent& component);
  // Runs a verb: "Play" as play() does, "Stop" as stop(); any other verb may change the
  // component, so it runs with the component selected, as one undo step named by the
  // verb (none when it changed nothing, as a cancelled dialog). EComponentError when the
  // component has no such verb.
  void run_verb(TComponent& component, int index);

  // IDesigner: an editor changed the form (inside a change, so nothing more to do).
  void Modified() override;

private:
  struct impl;
  friend class detail::change_record;

  void replace_form(std::unique_ptr<TComponent> form);
  // EComponentError when the name breaks the platform's rule for names on a form
  // (component_name_problem): names find components, and the form file must store them.
  void refuse_bad_name(const TComponent& component, const std::string& name) const;
  // open, and note the file as a recent one unless told not to: a recovery copy is
  // removed once read.
  open_result read_form_file(const std::string& path, bool note_as_recent);
  open_result adopt(form_read read, bool note_as_recent);
  void notify_selection();
  void apply(const detail::step& s, bool backwards);
  // Undo (backwards) or redo one step.
  void step_over(bool backwards);
  // Stops what was auditioned, telling no one (the player may still read an image the
  // form owns); whether anything was.
  bool silence() noexcept;
  // Runs an editor's change on the selection as one step (a failure halfway, too). Says
  // which sounds it cleared: in a ShowMessage, or, when it failed, in the error it raises.
  void change_selection(const std::string& text, const std::function<void()>& change_it);
  // "<before>sound of Wave1 was cleared; undo brings it back" for those of the components
  // that held a sound before a change and hold none now; empty when none.
  std::string cleared_sounds(const std::vector<TComponent*>& held_sound, std::string_view before) const;

  std::unique_ptr<impl> m;
  std::unique_ptr<TComponent> m_form;
  std::string m_file_name;
  bool m_as_text = false;
  std::vector<TComponent*> m_selection;
};

} // namespace designer
