// The designer's main window: palette above, the form in the middle, the inspector at
// the side, menus, a tool bar and a status bar, all over one designer core. The window
// keeps no form state of its own: it shows what the core holds and hands it every change.
#pragma once

#include "layout_commands.h"
#include "test_form_dialog.h"
#include "window_prompts.h"

#include <designer_core.h>
#include <vcl/Dialogs.h>
#include <vcl/OpenDialog.h>

#include <QDesktopServices>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <exception>
#include <functional>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QScrollArea;
class QTimer;

namespace formdesigner::window {

class design_surface;
class elided_label;
class inspector_panel;
class palette_panel;
class sound_preview_view;
class structure_view;


class main_window : public QMainWindow, private designer::designer_observer {
  Q_OBJECT
public:
  // Installs the window's ShowMessage and TOpenDialog handlers for its lifetime.
  main_window(designer::designer_core& core, window_prompts prompts, QWidget* parent = nullptr);
  // The widgets alone: until attach() they neither read nor hear the core, and the
  // handlers stay as they are, so the core may still be busy on another thread.
  struct unattached_t {};
  static constexpr unattached_t unattached{};
  main_window(designer::designer_core& core, window_prompts prompts, unattached_t, QWidget* parent = nullptr);
  ~main_window() override;

  palette_panel& palette() const noexcept { return *m_palette; }
  design_surface& surface() const noexcept { return *m_surface; }
  inspector_panel& inspector() const noexcept { return *m_inspector; }
  sound_preview_view& preview() const noexcept { return *m_preview; }
  // The Test form dialog showing, null when none.
  test_form_dialog* test_dialog() const noexcept { return m_test_dialog; }
  structure_view& structure() const noexcept { return *m_structure; }
  // The text of the status bar's sound fields: encoding, duration, the player's word.
  QString sound_status() const;
  QAction* action(const QString& object_name) const;

  // The prompts are made after the window when they are its children.
  void set_prompts(window_prompts prompts) { m_prompts = std::move(prompts); }
  // Shows the core's form, hears its changes and installs the handlers; once only.
  void attach();
  // Closes the window; unsaved changes are neither asked about nor saved.
  void close_without_asking();

  // Asks about unsaved changes when there are any; true when they are safe or the
  // person let them go.
  bool may_drop_changes();
  // Offers each noted recovery copy: Restore opens it under its form's name, Discard
  // deletes it, Later keeps it for the next start.
  void offer_recovery();
  // A SIGTERM or SIGHUP: unsaved changes go to a recovery copy (named on stderr), then
  // the window closes without asking.
  void end_by_signal(int sig);
  int ended_by_signal() const noexcept { return m_ended_by_signal; }
  // The WAV files in mime dropped at a point of the surface: one TWave each, one undo step.
  void drop_files(const QMimeData& mime, QPoint at);

  void refresh_inspector();
  // How long a save runs before its progress dialog shows.
  void set_progress_delay(int ms) { m_progress_delay_ms = ms; }
  // How F1 opens the manual's address; false when nothing could show it.
  void set_url_opener(std::function<bool(const QUrl&)> open) { m_open_url = std::move(open); }

protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  // designer_observer
  void form_replaced() override;
  void form_changed() override;
  void selection_changed() override;
  void modified_changed(bool modified) override;
  void file_changed() override;
  void audition_changed() override;

  void make_actions();
  void make_menus_and_tools();
  QAction* add_action(const char* name, const QString& text, const QString& description,
                      const QList<QKeySequence>& keys, void (main_window::*slot)());
  // Runs a core call, showing what it raises as an error box; false when it raised.
  template <class F> bool attempt(F f);
  void show_error(const std::string& text);

  void file_new();
  void file_open();
  void open_path(const std::string& path);
  // Names the components that refused what an opened or restored form holds for them.
  void warn_of_refusals(const designer::open_result& r);
  void file_save();
  void file_save_as();
  void file_quit();
  void file_test();
  bool save_to(const std::string& path, bool as_text);
  // Saving or reading a file beside a progress dialog; a close that came meanwhile is
  // carried out afterwards.
  std::exception_ptr run_work(const QString& label, const std::function<void(const std::atomic<bool>& cancel)>& work,
                              bool can_cancel);
  bool save_interactively(bool ask_where);
  void edit_undo();
  void edit_redo();
  void edit_delete();
  // Snap to grid: on by default, kept in the settings with the grid's step
  // (layout/snap_to_grid, layout/grid_step: 8 pixels).
  bool snapping() const;
  static int grid_step();
  designer::design_position on_grid(designer::design_position p) const;
  void toggle_snap();
  void align_left();
  void align_top();
  void distribute_across();
  void distribute_down();
  void arrange_selection(arrangement how, const char* text);
  void edit_cut();
  void edit_copy();
  void edit_paste();
  void edit_duplicate();
  // Adds the components in clipboard text off those in their place, as one undo step;
  // source names the text in the error when it holds none; verb names the step.
  void insert_text(const std::string& text, const std::string& source, const std::string& verb);
  std::vector<TComponent*> chosen_components() const;
  void edit_select_all();
  void help_contents();
  void help_about();
  void play_selected();
  // Runs a verb of the one selected component's editor.
  void run_verb(int index);
  void fill_context_menu();
  void stop_playing();
  void run_current_dialog();
  // Drops the class armed on the palette; without a position, where there is room.
  void place_armed(std::optional<designer::design_position> at);
  void fill_recent_menu();
  // Left and Top rows, after Name, for the selected components.
  void add_position_rows(std::vector<designer::inspector_row>& rows) const;
  // Left (else Top) of every selected component to value, as one undo step.
  void move_chosen_to(bool left, const std::string& value);
  // Previews the selected sound, unless it is the one shown already.
  void refresh_preview();
  void update_title();
  void update_actions();
  void update_status();
  void scroll_to_selection();
  // Undo or Redo, with the step it would take.
  void show_step(QAction& action, const QString& verb, bool can, const std::string& step);
  TComponent* single_selected() const;

  designer::designer_core& m_core;
  window_prompts m_prompts;
  palette_panel* m_palette;
  design_surface* m_surface;
  QScrollArea* m_scroll;
  inspector_panel* m_inspector;
  elided_label* m_inspector_heading;
  sound_preview_view* m_preview;
  structure_view* m_structure;
  QPointer<test_form_dialog> m_test_dialog;
  std::string m_preview_key;
  QLabel* m_encoding;
  QLabel* m_duration;
  QLabel* m_player;
  QMenu* m_recent = nullptr;
  QMenu* m_context = nullptr;
  QTimer* m_audition_watch = nullptr;
  std::function<bool(const QUrl&)> m_open_url = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
  int m_progress_delay_ms = 500;
  int m_ended_by_signal = 0;
  bool m_closing_without_asking = false;
  bool m_working = false;            // a file is being saved or read
  bool m_close_after_work = false;   // and the window was closed meanwhile
  bool m_attached = false;
  TShowMessageHandler m_previous_message_handler;
  TOpenDialogHandler m_previous_dialog_handler;
};

} // namespace formdesigner::window
