// The designer's main window.
#include "main_window.h"

#include "component_item.h"
#include "cancellable_work.h"
#include "clipboard_mime.h"
#include "design_surface.h"
#include "elided_label.h"
#include "inspector_panel.h"
#include "layout_commands.h"
#include "palette_panel.h"
#include "sound_preview_view.h"
#include "structure_view.h"
#include "test_form_dialog.h"

#include <clipboard.h>
#include <product_version.h>
#include "sound_drop.h"

#include <vcl/Component.h>
#include <vcl/Exceptions.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <utility>

namespace formdesigner::window {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A point of the surface as a design position, kept within its 16-bit halves.
designer::design_position position_at(QPoint p) {
  // A drag past the top or left edge gives negative numbers, which become 0 here rather than
  // wrapping to large ones.
  return {static_cast<std::uint16_t>(std::clamp(p.x(), 0, 0xFFFF)), static_cast<std::uint16_t>(std::clamp(p.y(), 0, 0xFFFF))};
}

// Gives an empty string when no information row has that name, which update_status shows as a
// blank field.
QString information_value(const std::vector<designer::inspector_row>& rows, std::string_view name) {
  for (const auto& r : rows)
    if (r.type == designer::inspector_row::kind::information && r.name == name)
      return qs(r.value);
  return {};
}

} // namespace

// Once the delegated constructor returns, the object counts as built, so the destructor runs even
// if attach() throws.
main_window::main_window(designer::designer_core& core, window_prompts prompts, QWidget* parent)
    : main_window(core, std::move(prompts), unattached, parent) {
  attach();
}

// Builds and connects all widgets without reading the core. The form is first shown by attach(),
// which a caller of this constructor has to call itself.
main_window::main_window(designer::designer_core& core, window_prompts prompts, unattached_t, QWidget* parent)
    : QMainWindow(parent), m_core(core), m_prompts(std::move(prompts)) {
  setObjectName(QStringLiteral("main_window"));
  setAccessibleName(QStringLiteral("Wave Form Designer"));
  setAccessibleDescription(QStringLiteral("Designs a form and its sound components"));

  m_palette = new palette_panel(this);
  // Layouts ask the surface for its size while the widgets are built: no form until attached.
  m_surface = new design_surface([this] { return m_attached ? &m_core.form() : nullptr; },
                                 [this] { return m_attached ? m_core.selection() : std::vector<TComponent*>(); });
  m_scroll = new QScrollArea;
  m_scroll->setObjectName(QStringLiteral("surface_scroll"));
  m_scroll->setAccessibleName(QStringLiteral("Form area"));
  m_scroll->setAccessibleDescription(QStringLiteral("Scrolls the form when it is larger than the window"));
  m_scroll->setWidget(m_surface);
  m_scroll->setWidgetResizable(true);
  // The keyboard belongs to the surface inside, so the scroll area takes no tab stop of its own.
  m_scroll->setFocusPolicy(Qt::NoFocus);
  m_inspector = new inspector_panel;

  auto* form_side = new QWidget;
  auto* column = new QVBoxLayout(form_side);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_palette);
  column->addWidget(m_scroll, 1);
  m_palette->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

  // A splitter rather than a dock: a dock's title buttons load the image plugins at start.
  auto* inspector_side = new QWidget;
  auto* stack = new QVBoxLayout(inspector_side);
  stack->setContentsMargins(4, 2, 0, 0);
  stack->setSpacing(2);
  m_inspector_heading = new elided_label;
  m_inspector_heading->setObjectName(QStringLiteral("inspector_heading"));
  m_inspector_heading->setAccessibleName(QStringLiteral("Inspected components"));
  m_inspector_heading->setAccessibleDescription(QStringLiteral("What the object inspector shows"));
  QFont bold = m_inspector_heading->font();
  bold.setBold(true);
  m_inspector_heading->setFont(bold);
  stack->addWidget(m_inspector_heading);
  stack->addWidget(m_inspector, 3);
  m_preview = new sound_preview_view;
  stack->addWidget(m_preview);
  m_structure = new structure_view;
  stack->addWidget(m_structure, 1);
  auto* split = new QSplitter;
  split->setObjectName(QStringLiteral("panels"));
  // Neither side can be dragged down to nothing.
  split->setChildrenCollapsible(false);
  split->addWidget(form_side);
  split->addWidget(inspector_side);
  // Width gained by enlarging the window goes to the form; the inspector side keeps its own.
  split->setStretchFactor(0, 1);
  split->setSizes({640, 260});
  setCentralWidget(split);

  m_encoding = new QLabel;
  m_duration = new QLabel;
  m_player = new QLabel;
  const std::pair<QLabel*, const char*> fields[] = {
      {m_encoding, "Encoding of the selected sound"},
      {m_duration, "Duration of the selected sound"},
      {m_player, "What the player says about the selected sound"}};
  for (auto [label, what] : fields) {
    label->setAccessibleName(QString::fromLatin1(what));
    label->setAccessibleDescription(QString::fromLatin1(what));
    // The player's field takes the spare width, as its messages may be long.
    statusBar()->addWidget(label, label == m_player ? 1 : 0);
  }
  statusBar()->setAccessibleName(QStringLiteral("Status bar"));
  statusBar()->setAccessibleDescription(QStringLiteral("The selected sound's encoding, duration and player warning"));

  // The actions come first because the menus look them up by name. They also need the surface, the
  // inspector and the structure view, which are built above.
  make_actions();
  make_menus_and_tools();

  // The player's word on a sound (a damaged part skipped, an error) comes while it plays.
  m_audition_watch = new QTimer(this);
  m_audition_watch->setInterval(200);
  // Started by audition_changed, the timer stops itself at the first tick that finds nothing
  // playing. The status is read before that test, so the player's last word is still shown.
  connect(m_audition_watch, &QTimer::timeout, this, [this] {
    update_status();
    if (!m_core.audition().playing) {
      m_audition_watch->stop();
      m_preview->set_playing(false);
      update_actions();
    }
  });

  // A null class means that nothing is armed any more, and the surface leaves its placing mode.
  connect(m_palette, &palette_panel::armed_changed, this, [this](TClass c) { m_surface->set_placing(c != nullptr); });
  // No position is passed, so the core picks one. The focus then moves to the surface, where
  // Delete and Space act on the new component.
  connect(m_palette, &palette_panel::drop_requested, this, [this](TClass c) {
    attempt([&] { m_core.drop(c->ClassName); });
    m_surface->setFocus();
  });
  connect(m_surface, &design_surface::place_requested, this,
          [this](QPoint at) { place_armed(on_grid(position_at(at))); });
  // The last component of the selection leads the drag. The form itself is not snapped, nor is
  // anything while the grid is off.
  connect(m_surface, &design_surface::drag_move_requested, this, [this](QPoint delta) {
    // The component the drag ends on lands on the grid; the others keep their distance to it.
    if (auto* lead = m_core.selection().back(); lead != &m_core.form() && snapping()) {
      const auto from = designer::designer_core::position_of(*lead);
      const auto to = on_grid(position_at(QPoint(from.left, from.top) + delta));
      // The rounding is done on the leader's target and turned back into a distance for all. A
      // leader at left 10 dragged by 9 aims at 19, snaps to 16 with step 8, and the whole
      // selection moves by 6.
      delta = QPoint(to.left - from.left, to.top - from.top);
    }
    attempt([&] { m_core.move_selection(delta.x(), delta.y()); });
  });
  connect(m_surface, &design_surface::place_anywhere_requested, this, [this] { place_armed(std::nullopt); });
  connect(m_surface, &design_surface::placing_cancelled, m_palette, &palette_panel::disarm);
  connect(m_surface, &design_surface::select_requested, this,
          [this](std::vector<TComponent*> chosen) { attempt([&] { m_core.select(std::move(chosen)); }); });
  // Unlike a drag, this move is passed on unsnapped, so single-pixel steps stay possible with the
  // grid on.
  connect(m_surface, &design_surface::move_requested, this,
          [this](QPoint delta) { attempt([&] { m_core.move_selection(delta.x(), delta.y()); }); });
  // Selecting comes first because run_verb acts on the single selected component. One without
  // verbs is merely selected.
  connect(m_surface, &design_surface::default_verb_requested, this, [this](TComponent* c) {
    if (attempt([&] { m_core.select({c}); }) && !m_core.verbs(*c).empty())
      run_verb(0);
  });
  connect(m_surface, &design_surface::context_menu_requested, this, [this](QPoint at) { m_context->popup(at); });
  connect(m_surface, &design_surface::drop_received, this,
          [this](const QMimeData* mime, QPoint at) { drop_files(*mime, at); });
  // Queued by the inspector already: the rows may be rebuilt here.
  connect(m_inspector, &inspector_panel::value_edited, this, [this](std::string name, std::string value) {
    // A copy, because the change made below may alter the core's own selection.
    const auto sel = m_core.selection();
    if (!attempt([&] {
          // Name goes through rename when one component is selected. Left and Top are rows this
          // window adds itself, so they become a move instead of a property change.
          if (name == "Name" && sel.size() == 1)
            m_core.rename(*sel.front(), value);
          else if (name == "Left" || name == "Top")
            move_chosen_to(name == "Left", value);
          else
            m_core.set_property(name, value);
        }))
      refresh_inspector(); // the value typed goes; the one held shows again
  });
  connect(m_inspector, &inspector_panel::dialog_requested, this,
          [this](std::string name) { attempt([&] { m_core.edit_property(name); }); });

  connect(m_structure, &structure_view::select_requested, this,
          [this](std::vector<TComponent*> chosen) { attempt([&] { m_core.select(std::move(chosen)); }); });
  connect(m_structure, &structure_view::rename_requested, this, [this](std::string from, std::string to) {
    attempt([&] { m_core.rename(m_core.find_component(from), to); });
  });

  // Each call continues from the widget the one before ended at; in another order the chain from
  // palette to structure tree would break.
  QWidget::setTabOrder(m_palette, m_surface);
  QWidget::setTabOrder(m_surface, m_inspector);
  QWidget::setTabOrder(m_inspector, &m_structure->filter());
  QWidget::setTabOrder(&m_structure->filter(), &m_structure->tree());
  resize(900, 680); // room for the inspector, the preview and the structure view
}

void main_window::attach() {
  // A second call must not run on: it would store this window's own handlers as the previous ones,
  // and the destructor would put those back.
  if (m_attached)
    return;
  // Set before anything is shown, as the surface's callbacks give no form until this is true.
  m_attached = true;
  // The handlers are global and capture this window. The ones they displace are kept so that the
  // destructor can restore them.
  m_previous_message_handler = SetShowMessageHandler(
      [this](const std::string& msg) { m_prompts.show_box(box_kind::information, "Message", msg); });
  m_previous_dialog_handler = SetOpenDialogHandler([this](const TOpenDialog& d) { return m_prompts.choose_file(d); });
  m_core.add_observer(*this);
  // The core already has a form, whose arrival this window was not there to observe, so it is
  // shown as if it had just come.
  form_replaced();
}

main_window::~main_window() {
  // A window that was not attached has neither registered itself nor replaced a handler, so there
  // is nothing to undo.
  if (!m_attached)
    return;
  // The observer and both handlers refer to this object and must be gone before its widgets are.
  // They are undone in the reverse order of attach().
  m_core.remove_observer(*this);
  SetOpenDialogHandler(std::move(m_previous_dialog_handler));
  SetShowMessageHandler(std::move(m_previous_message_handler));
}

// The object name is the key by which action() finds the action again. The window owns the action,
// and its status tip doubles as the accessible description of buttons made for it.
QAction* main_window::add_action(const char* name, const QString& text, const QString& description,
                                 const QList<QKeySequence>& keys, void (main_window::*slot)()) {
  auto* a = new QAction(text, this);
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcuts(keys);
  a->setStatusTip(description);
  // The tooltip names the first shortcut alone: Redo has two and shows Ctrl+Shift+Z. show_step
  // later rewrites the tooltips of Undo and Redo.
  a->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(u'&'), keys.value(0).toString()));
  connect(a, &QAction::triggered, this, slot);
  return a;
}

// Gives null for an unknown name. update_actions and snapping() use the result unchecked, so
// renaming an action in make_actions means renaming it there and in the menus too.
QAction* main_window::action(const QString& object_name) const { return findChild<QAction*>(object_name); }

void main_window::make_actions() {
  add_action("file_new", QStringLiteral("&New"), QStringLiteral("Starts a new empty form"), {QKeySequence::New},
             &main_window::file_new);
  add_action("file_open", QStringLiteral("&Open…"), QStringLiteral("Opens a form file"), {QKeySequence::Open},
             &main_window::file_open);
  add_action("file_save", QStringLiteral("&Save"), QStringLiteral("Saves the form to its file"),
             {QKeySequence::Save}, &main_window::file_save);
  add_action("file_save_as", QStringLiteral("Save &As…"),
             QStringLiteral("Saves the form to another file, binary or text"),
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, &main_window::file_save_as);
  add_action("file_quit", QStringLiteral("&Quit"), QStringLiteral("Closes the designer"),
             {QKeySequence(Qt::CTRL | Qt::Key_Q)}, &main_window::file_quit);
  add_action("edit_undo", QStringLiteral("&Undo"), QStringLiteral("Undoes the last change"),
             {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &main_window::edit_undo);
  add_action("edit_redo", QStringLiteral("&Redo"), QStringLiteral("Does the undone change again"),
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
             &main_window::edit_redo);
  add_action("edit_cut", QStringLiteral("Cu&t"), QStringLiteral("Moves the selected components to the clipboard"),
             {QKeySequence::Cut}, &main_window::edit_cut);
  add_action("edit_copy", QStringLiteral("&Copy"), QStringLiteral("Copies the selected components to the clipboard"),
             {QKeySequence::Copy}, &main_window::edit_copy);
  add_action("edit_paste", QStringLiteral("&Paste"),
             QStringLiteral("Adds the components on the clipboard, or in text copied from an editor"),
             {QKeySequence::Paste}, &main_window::edit_paste);
  add_action("edit_duplicate", QStringLiteral("D&uplicate"),
             QStringLiteral("Adds a copy of the selected components beside them"),
             {QKeySequence(Qt::CTRL | Qt::Key_D)}, &main_window::edit_duplicate);
  add_action("edit_select_all", QStringLiteral("Select &All"), QStringLiteral("Selects every component"),
             {QKeySequence(Qt::CTRL | Qt::Key_A)}, &main_window::edit_select_all);
  add_action("file_test", QStringLiteral("&Test Form…"),
             QStringLiteral("Reads the form's saved bytes as an application does, and plays what it read"),
             {QKeySequence(Qt::CTRL | Qt::Key_T)}, &main_window::file_test);
  add_action("layout_align_left", QStringLiteral("Align &Left"),
             QStringLiteral("Moves the selected components to the left edge of the leftmost"),
             {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left)}, &main_window::align_left);
  add_action("layout_align_top", QStringLiteral("Align &Top"),
             QStringLiteral("Moves the selected components to the top edge of the topmost"),
             {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up)}, &main_window::align_top);
  add_action("layout_distribute_across", QStringLiteral("Distribute &Across"),
             QStringLiteral("Spaces the selected components evenly between the leftmost and the rightmost"),
             {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right)}, &main_window::distribute_across);
  add_action("layout_distribute_down", QStringLiteral("Distribute &Down"),
             QStringLiteral("Spaces the selected components evenly between the topmost and the lowest"),
             {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down)}, &main_window::distribute_down);
  auto* snap = add_action("layout_snap", QStringLiteral("&Snap to Grid"),
                          QStringLiteral("Places and drags components onto the grid"),
                          {QKeySequence(Qt::CTRL | Qt::Key_G)}, &main_window::toggle_snap);
  snap->setCheckable(true);
  // setChecked does not emit triggered, so restoring the setting does not run toggle_snap and
  // write it back. Without a stored setting the grid is on.
  snap->setChecked(QSettings().value(QStringLiteral("layout/snap_to_grid"), true).toBool());
  add_action("help_contents", QStringLiteral("&Manual"), QStringLiteral("Shows the manual page of the designer"),
             {QKeySequence::HelpContents}, &main_window::help_contents);
  add_action("help_about", QStringLiteral("&About"), QStringLiteral("Shows the designer's version and licence"),
             {QKeySequence(Qt::CTRL | Qt::Key_F1)},
             &main_window::help_about);
  add_action("edit_property_dialog", QStringLiteral("Property &Dialog…"),
             QStringLiteral("Opens the dialog of the inspector's current property"),
             {QKeySequence(Qt::CTRL | Qt::Key_Return)}, &main_window::run_current_dialog);

  // Delete and Space belong to the form: in the inspector they edit text and tick boxes.
  auto* del = add_action("edit_delete", QStringLiteral("&Delete"), QStringLiteral("Deletes the selected components"),
                         {QKeySequence::Delete}, &main_window::edit_delete);
  auto* play = add_action("sound_play", QStringLiteral("&Play"), QStringLiteral("Plays the selected sound"),
                          {QKeySequence(Qt::Key_Space)}, &main_window::play_selected);
  auto* stop = add_action("sound_stop", QStringLiteral("S&top"), QStringLiteral("Stops the sound that plays"),
                          {QKeySequence(Qt::SHIFT | Qt::Key_Space)}, &main_window::stop_playing);
  for (auto* a : {del, play, stop}) {
    // With this context the keys work only while the focus is in a widget holding the action or in
    // a child of it. That is why the surface, and for Delete the structure tree, must be given the
    // action as well.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_surface->addAction(a);
  }
  // The inspector puts Play and Stop beside the ellipsis button of this row. The call comes before
  // attach() fills the rows, so the first display already has them.
  m_inspector->set_row_actions("WaveLoadFile", {play, stop});
  m_structure->tree().addAction(del);
}

void main_window::make_menus_and_tools() {
  const auto a = [this](const char* n) { return action(QString::fromLatin1(n)); };
  auto* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addActions({a("file_new"), a("file_open")});
  m_recent = file->addMenu(QStringLiteral("Open &Recent"));
  m_recent->setObjectName(QStringLiteral("recent_menu"));
  // Filled each time it opens, so it shows the core's list as it is then.
  connect(m_recent, &QMenu::aboutToShow, this, &main_window::fill_recent_menu);
  file->addSeparator();
  file->addActions({a("file_save"), a("file_save_as")});
  file->addSeparator();
  file->addAction(a("file_test"));
  file->addSeparator();
  file->addAction(a("file_quit"));

  auto* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addActions({a("edit_undo"), a("edit_redo")});
  edit->addSeparator();
  edit->addActions({a("edit_cut"), a("edit_copy"), a("edit_paste"), a("edit_duplicate")});
  edit->addSeparator();
  edit->addActions({a("edit_delete"), a("edit_select_all"), a("edit_property_dialog")});

  auto* sound = menuBar()->addMenu(QStringLiteral("&Sound"));
  sound->addActions({a("sound_play"), a("sound_stop")});

  auto* layout = menuBar()->addMenu(QStringLiteral("&Layout"));
  layout->addActions({a("layout_align_left"), a("layout_align_top"), a("layout_distribute_across"),
                      a("layout_distribute_down")});
  layout->addSeparator();
  layout->addAction(a("layout_snap"));

  auto* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addActions({a("help_contents"), a("help_about")});

  auto* tools = addToolBar(QStringLiteral("Tools"));
  tools->setObjectName(QStringLiteral("toolbar"));
  tools->setAccessibleName(QStringLiteral("Tool bar"));
  tools->setAccessibleDescription(QStringLiteral("File, undo and sound commands"));
  tools->setMovable(false);
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tools->setFocusPolicy(Qt::NoFocus);
  tools->addActions({a("file_new"), a("file_open"), a("file_save")});
  tools->addSeparator();
  tools->addActions({a("edit_undo"), a("edit_redo")});
  tools->addSeparator();
  tools->addActions({a("sound_play"), a("sound_stop")});
  // Named once, here: the Undo button keeps the name "Undo" even when show_step later writes the
  // step into the action's text.
  for (auto* act : tools->actions())
    if (auto* button = tools->widgetForAction(act); button && !act->isSeparator()) {
      button->setAccessibleName(QString(act->text()).remove(u'&'));
      button->setAccessibleDescription(act->statusTip());
    }

  m_context = new QMenu(this);
  m_context->setObjectName(QStringLiteral("surface_menu"));
  m_context->setAccessibleName(QStringLiteral("Component menu"));
  m_context->setAccessibleDescription(QStringLiteral("The selected component's verbs and the edit commands"));
  connect(m_context, &QMenu::aboutToShow, this, &main_window::fill_context_menu);
}

void main_window::fill_context_menu() {
  const auto a = [this](const char* n) { return action(QString::fromLatin1(n)); };
  // The menu owns the verb actions, so clearing deletes them. The edit commands belong to the
  // window and survive to be added again.
  m_context->clear();
  if (auto* c = single_selected()) {
    const auto verbs = m_core.verbs(*c);
    for (int i = 0; i < static_cast<int>(verbs.size()); ++i) {
      const auto text = qs(verbs[static_cast<std::size_t>(i)]);
      auto* verb = m_context->addAction(text);
      // The number is the verb's index in the core's list, so "verb_0" is the default verb.
      verb->setObjectName(QStringLiteral("verb_%1").arg(i));
      if (i == 0) { // the default, which a double-click runs
        QFont bold = verb->font();
        bold.setBold(true);
        verb->setFont(bold);
      }
      // Stop is offered while any sound plays, even one of another component.
      if (text == QStringLiteral("Stop"))
        verb->setEnabled(m_core.audition().playing);
      // Only the index is kept. run_verb asks for the selected component again when the item is
      // chosen, so no pointer outlives the menu.
      connect(verb, &QAction::triggered, this, [this, i] { run_verb(i); });
    }
    if (!verbs.empty())
      m_context->addSeparator();
  }
  m_context->addActions({a("edit_cut"), a("edit_copy"), a("edit_paste"), a("edit_delete"), a("edit_select_all")});
}

void main_window::run_verb(int index) {
  // Verbs act on exactly one component; with several selected, or the form, nothing happens.
  auto* c = single_selected();
  if (!c)
    return;
  // Play without a sound is said in the status bar, as the Play command says it. Named
  // first: a change that fails may leave other components than c.
  const auto verbs = m_core.verbs(*c);
  // An index outside the list simply counts as not Play here; it is left to the core to answer for
  // it.
  const bool play = index >= 0 && index < static_cast<int>(verbs.size()) && verbs[std::size_t(index)] == "Play";
  // Not done through attempt(), which would put each failure in an error box; a failed Play
  // belongs in the status bar.
  try {
    m_core.run_verb(*c, index);
  } catch (const std::exception& e) {
    if (play)
      statusBar()->showMessage(qs(e.what()), 5000);
    else
      show_error(e.what());
  }
  // Runs after success and failure alike, since a verb can change what can be undone or played.
  update_actions();
}

// Runs one change of the core and turns a std::exception into an error box. True means f ran to
// its end, so callers can make a second step depend on it, as edit_cut does.
template <class F> bool main_window::attempt(F f) {
  bool done = false;
  try {
    f();
    done = true;
  } catch (const std::exception& e) {
    show_error(e.what());
  }
  // A group of changes becomes its undo step only once the call returns.
  update_actions();
  return done;
}

void main_window::show_error(const std::string& text) { m_prompts.show_box(box_kind::error, "Error", text); }

// Joins the fields that have text, as in "Duration: 2 s | Playing"; with none it is empty.
QString main_window::sound_status() const {
  QStringList parts;
  for (auto* l : {m_encoding, m_duration, m_player})
    if (!l->text().isEmpty())
      parts << l->text();
  return parts.join(QStringLiteral(" | "));
}

// ---- Observer

void main_window::form_replaced() {
  // A component armed for the old form must not land on the new one at the next click.
  m_palette->disarm();
  form_changed();
  file_changed();
  modified_changed(m_core.modified());
}

void main_window::form_changed() {
  // The surface and the structure view take in the form's components before selection_changed
  // marks the chosen ones in them.
  m_surface->refresh();
  m_structure->show_form(m_core.form(), m_core.components());
  selection_changed();
  update_actions();
}

void main_window::selection_changed() {
  scroll_to_selection();
  m_structure->show_selection(m_core.selection());
  // The inspector must be filled before the preview: refresh_preview builds its key from the
  // inspector's rows and would otherwise compare old values.
  refresh_inspector();
  refresh_preview();
  update_status();
  update_actions();
}

void main_window::scroll_to_selection() {
  // Leaves a margin of 16 pixels around the component; nothing scrolls when the surface names
  // none.
  if (auto* shown = m_surface->show_selection())
    m_scroll->ensureWidgetVisible(shown, 16, 16);
}

void main_window::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // What was selected before the window had its size (--select) is scrolled to now.
  if (m_attached)
    scroll_to_selection();
}

void main_window::modified_changed(bool modified) {
  // Qt shows or hides the mark at the title's [*] from this flag, so the text itself need not
  // change.
  setWindowModified(modified);
  update_title();
}

void main_window::file_changed() { update_title(); }

// Runs when the core reports a change in what is heard. While a sound plays, the watch timer takes
// over and looks for its end and for warnings.
void main_window::audition_changed() {
  const auto heard = m_core.audition();
  if (heard.playing) {
    auto* c = single_selected();
    // The preview shows the selected component, so it is marked as playing only when that is the
    // one heard.
    m_preview->set_playing(c && c->Name() == heard.component);
    m_audition_watch->start();
  } else {
    m_preview->set_playing(false);
  }
  update_status();
  update_actions();
}

void main_window::refresh_inspector() {
  const auto& sel = m_core.selection();
  const std::string heading = sel.size() == 1
                                  ? sel.front()->Name() + ": " + std::string(sel.front()->ClassName())
                                  : std::to_string(sel.size()) + " components";
  std::vector<designer::inspector_row> rows;
  // A failure leaves the list empty and its reason in the status bar for five seconds. The
  // position rows are still added, so the component can be moved.
  try {
    rows = m_core.rows();
  } catch (const std::exception& e) {
    statusBar()->showMessage(qs(e.what()), 5000);
  }
  add_position_rows(rows);
  m_inspector->show_rows(heading, rows);
  m_inspector_heading->set_full_text(QStringLiteral("Object Inspector: %1").arg(qs(heading)));
}

void main_window::add_position_rows(std::vector<designer::inspector_row>& rows) const {
  // The form is not among these, so it gets no position rows when selected alone.
  const auto chosen = chosen_components();
  if (chosen.empty())
    return;
  // Where a component sits is no published property: the form stores it as Left and Top
  // all the same, and the inspector shows it beside the others.
  const auto row = [&](const char* name, auto coordinate) {
    designer::inspector_row r;
    r.name = name;
    const auto first = coordinate(designer::designer_core::position_of(*chosen.front()));
    // Components at left 8, 8 and 24 are not all equal, so the row's value stays empty instead of
    // showing one of them.
    r.all_equal = std::all_of(chosen.begin(), chosen.end(), [&](TComponent* c) {
      return coordinate(designer::designer_core::position_of(*c)) == first;
    });
    r.value = r.all_equal ? std::to_string(first) : std::string();
    // Five characters suffice for the largest coordinate, 65535.
    r.edit_limit = 5;
    return r;
  };
  const auto after_name = std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.name == "Name"; });
  // Left and Top follow Name; where there is no Name row they open the list.
  const auto at = after_name == rows.end() ? rows.begin() : after_name + 1;
  rows.insert(at, {row("Left", [](designer::design_position p) { return p.left; }),
                   row("Top", [](designer::design_position p) { return p.top; })});
}

// Gives every chosen component the same Left or Top and leaves the other coordinate alone. A bad
// value throws before anything moves; the caller's attempt() reports it and the inspector then
// shows the old value again.
void main_window::move_chosen_to(bool left, const std::string& value) {
  const char* name = left ? "Left" : "Top";
  int v = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
  // The number must fill the whole text. "12px" stops at the p and is refused, as are empty text,
  // a leading space, -1 and 70000.
  if (error != std::errc() || end != value.data() + value.size() || v < 0 || v > 0xFFFF)
    throw EPropertyError(std::string(name) + " takes a whole number from 0 to 65535, not \"" + value + "\"");
  std::vector<std::pair<TComponent*, designer::design_position>> moves;
  for (auto* c : chosen_components()) {
    auto p = designer::designer_core::position_of(*c);
    (left ? p.left : p.top) = static_cast<std::uint16_t>(v);
    moves.emplace_back(c, p);
  }
  // All moves go in one call, so the core makes a single undo step of them.
  m_core.move(moves);
}

void main_window::refresh_preview() {
  auto* c = single_selected();
  if (!c || !m_core.can_play(*c)) {
    // Emptied so that coming back to the same component later counts as a change and shows its
    // sound again.
    m_preview_key.clear();
    m_preview->show_component_after_paint(nullptr);
    return;
  }
  // A move or a rename leaves the sound as it was: copying and decoding it again would
  // only cost time.
  std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(c));
  // The component's address starts the key, to tell apart two components with equal values. The
  // rows left out are those that do not affect the sound.
  for (const auto& r : m_inspector->rows())
    if (r.name != "Name" && r.name != "Left" && r.name != "Top")
      key += "\n" + r.name + "=" + r.value;
  if (key == m_preview_key)
    return;
  m_preview_key = key;
  // The function is called later. If the selection has changed by then, m_preview_key no longer
  // equals the captured copy and null is given, so an outdated request shows nothing.
  m_preview->show_component_after_paint([this, key] { return key == m_preview_key ? single_selected() : nullptr; });
}

// The component that sound, verbs and status refer to: null when several are selected or when it
// is the form itself.
TComponent* main_window::single_selected() const {
  const auto& sel = m_core.selection();
  if (sel.size() != 1 || sel.front() == &m_core.form())
    return nullptr;
  return sel.front();
}

void main_window::update_title() {
  const auto& file = m_core.file_name();
  const QString shown = file.empty() ? QStringLiteral("Untitled") : QFileInfo(qs(file)).fileName();
  // For a file shown as song.dfm and a form named Form1 the title begins "song.dfm (Form1)"; Qt
  // replaces the [*] with its mark for unsaved changes.
  setWindowTitle(QStringLiteral("%1 (%2)[*] — Wave Form Designer").arg(shown, qs(m_core.form().Name())));
}

void main_window::update_actions() {
  const auto a = [this](const char* n) { return action(QString::fromLatin1(n)); };
  // The step's text is asked for only when there is a step, for undo and redo alike.
  show_step(*a("edit_undo"), QStringLiteral("Undo"), m_core.can_undo(), m_core.can_undo() ? m_core.undo_text() : "");
  show_step(*a("edit_redo"), QStringLiteral("Redo"), m_core.can_redo(), m_core.can_redo() ? m_core.redo_text() : "");
  const auto& sel = m_core.selection();
  const bool components_chosen = !(sel.size() == 1 && sel.front() == &m_core.form());
  for (const char* n : {"edit_delete", "edit_cut", "edit_copy", "edit_duplicate"})
    a(n)->setEnabled(components_chosen);
  // The form does not count. Aligning needs two components; distributing needs three, because the
  // outermost two stay where they are.
  const auto several = chosen_components().size();
  a("layout_align_left")->setEnabled(several >= 2);
  a("layout_align_top")->setEnabled(several >= 2);
  a("layout_distribute_across")->setEnabled(several >= 3);
  a("layout_distribute_down")->setEnabled(several >= 3);
  auto* c = single_selected();
  a("sound_play")->setEnabled(c && m_core.can_play(*c));
  // Stop depends on what is heard, not on what is selected, so a sound can be silenced after
  // another component is chosen.
  a("sound_stop")->setEnabled(m_core.audition().playing);
}

void main_window::show_step(QAction& action, const QString& verb, bool can, const std::string& step) {
  // The tool bar shows the verb alone, so that its buttons keep their size; the menu the
  // step too, elided (a step may name a 255-character name), and the tooltip all of it.
  const QString full = step.empty() ? verb : QStringLiteral("%1 %2").arg(verb, qs(step));
  action.setEnabled(can);
  // Set apart from the text, as tool buttons show the icon text; otherwise Qt would derive it from
  // the longer menu text.
  action.setIconText(verb);
  // An & in a component's name would be taken for a mnemonic, so each is doubled. That is done
  // after eliding, so that the cut cannot split a pair.
  action.setText(QStringLiteral("&") + fontMetrics().elidedText(full, Qt::ElideMiddle, 400).replace(u'&', QStringLiteral("&&")));
  action.setToolTip(QStringLiteral("%1 (%2)").arg(full, action.shortcut().toString()));
}

void main_window::update_status() {
  // The three fields speak of one component; for the form or several components they are blank.
  auto* c = single_selected();
  if (!c) {
    m_encoding->clear();
    m_duration->clear();
    m_player->clear();
    return;
  }
  std::vector<designer::inspector_row> rows;
  // A failure here only blanks the encoding and the duration. refresh_inspector asks for the same
  // rows and reports the reason.
  try {
    rows = m_core.rows();
  } catch (const std::exception&) {
  }
  const auto encoding = information_value(rows, "Encoding");
  const auto duration = information_value(rows, "Duration");
  m_encoding->setText(encoding.isEmpty() ? QString() : QStringLiteral("Encoding: %1").arg(encoding));
  m_duration->setText(duration.isEmpty() ? QString() : QStringLiteral("Duration: %1 s").arg(duration));
  const auto heard = m_core.audition();
  QString player;
  // Compared by name, so the field stays blank while another component plays. An error outranks a
  // warning, and a warning outranks "Playing".
  if (heard.component == c->Name()) {
    if (!heard.error.empty())
      player = QStringLiteral("Player: %1").arg(qs(heard.error));
    else if (!heard.warning.empty())
      player = QStringLiteral("Player: %1").arg(qs(heard.warning));
    else if (heard.playing)
      player = QStringLiteral("Playing");
  }
  m_player->setText(player);
}

// ---- File

bool main_window::may_drop_changes() {
  // True means the form may be replaced or closed: it has no changes, they are to be discarded, or
  // they were saved just now.
  if (!m_core.modified())
    return true;
  switch (m_prompts.ask_unsaved(m_core.form().Name())) {
  case unsaved_answer::discard:
    return true;
  case unsaved_answer::cancel:
    return false;
  case unsaved_answer::save:
    break;
  }
  // A save that is cancelled or fails counts as no, so the changes are not lost with the form.
  return save_interactively(m_core.file_name().empty());
}

// Returns true only once the form is in a file. A refused replacement, a closed dialog and a
// failed write all give false, on which may_drop_changes relies.
bool main_window::save_interactively(bool ask_where) {
  if (!ask_where) {
    // The form's own file may hold other work by now (a recovered copy is newer than it).
    const auto& file = m_core.file_name();
    if (m_core.replaces_another_file(file) && !m_prompts.ask_yes_no("Replace " + file + "?"))
      return false;
    return save_to(file, m_core.as_text());
  }
  // A form without a file is offered under its own name: Form1 becomes "Form1.dfm".
  const auto suggested = m_core.file_name().empty() ? m_core.form().Name() + ".dfm" : m_core.file_name();
  auto choice = m_prompts.choose_form_to_save(suggested, m_core.as_text());
  if (!choice)
    return false;
  // The dialog asked about replacing a file it shows; a form saved elsewhere is the
  // person's own choice.
  return save_to(choice->path, choice->as_text);
}

bool main_window::save_to(const std::string& path, bool as_text) {
  // The worker writes the form's bytes as they were when the save began and touches
  // nothing else, so the window goes on painting and hearing the form meanwhile; an edit
  // that comes in the meantime is not in the file, and the form stays unsaved.
  std::exception_ptr failure;
  // Filled in this thread and only read by the worker, so the form itself is not shared between
  // the two.
  std::optional<designer::save_image> image;
  {
    const busy_cursor busy; // the bytes of a big form take a moment
    // Each of the three stages, preparing, writing and noting, keeps its exception in failure, and
    // a later stage runs only if none is set. All errors are then reported in one place, after the
    // window has been brought up to date.
    try {
      image = m_core.prepare_save(path, as_text);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The worker may refer to local variables because run_work returns when the work is over. The
  // cancel flag is passed on to write_save, and the last argument lets the person set it.
  if (!failure)
    failure = run_work(QStringLiteral("Saving %1 to %2…").arg(qs(m_core.form().Name()), qs(path)),
                       [&](const std::atomic<bool>& cancel) { designer::designer_core::write_save(*image, &cancel); },
                       true);
  if (!failure) {
    try {
      // Done only after the bytes are written; noting the save earlier would mark changes as saved
      // that a failed write had not kept.
      m_core.note_saved(*image);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The copy of the form may be large, so it is released before a message box waits for an answer.
  image.reset();
  // Asked of the core and not assumed to be false: an edit made during the write leaves the form
  // modified even after a good save.
  modified_changed(m_core.modified());
  file_changed();
  update_actions();
  if (failure) {
    // The exception is thrown again to sort it by type. EAbort has to be caught first, so that a
    // cancelled save gets a status message and not an error box.
    try {
      std::rethrow_exception(failure);
    } catch (const EAbort&) {
      statusBar()->showMessage(QStringLiteral("Save cancelled: %1 was left as it was").arg(qs(path)), 5000);
    } catch (const std::exception& e) {
      show_error(e.what());
    }
    return false;
  }
  statusBar()->showMessage(QStringLiteral("Saved %1 to %2").arg(qs(m_core.form().Name()), qs(path)), 5000);
  return true;
}

void main_window::file_new() {
  if (may_drop_changes())
    attempt([&] { m_core.new_form(); });
}

void main_window::file_open() {
  // Asked before the file is chosen; open_path asks again only if the form changes while the file
  // is read.
  if (!may_drop_changes())
    return;
  if (auto path = m_prompts.choose_form_to_open())
    open_path(*path);
}

void main_window::open_path(const std::string& path) {
  // The worker reads into a form of its own: the window goes on showing the core's form
  // until the new one takes its place, here.
  designer::form_read read;
  // Taken before the work starts, to be compared afterwards: a different count means edits the
  // earlier question did not cover.
  const auto changes = m_core.change_count();
  // The worker fills only the local read, and adopt() hands it to the core in this thread. Reading
  // cannot be cancelled.
  auto failure = run_work(QStringLiteral("Opening %1…").arg(qs(path)),
                          [&](const std::atomic<bool>&) { read = designer::designer_core::read_form(path); }, false);
  // An edit that came in meanwhile was not part of what the person agreed to drop.
  if (!failure && m_core.change_count() != changes && !may_drop_changes())
    return;
  designer::open_result r;
  if (!failure) {
    try {
      // Replaces the core's form. The result lists the components that did not accept what the
      // file held, which is a warning and not a failure.
      r = m_core.adopt(std::move(read));
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      show_error(e.what()); // the form shown before is still the core's
    }
    update_actions();
    return;
  }
  warn_of_refusals(r);
}

void main_window::warn_of_refusals(const designer::open_result& r) {
  // The form is open by now, so this only tells; without refusals no box appears.
  if (r.refused.empty())
    return;
  std::string text = m_core.form().Name() + " was opened, but these components did not accept what the form holds:";
  for (const auto& why : r.refused)
    text += "\n" + why;
  m_prompts.show_box(box_kind::warning, "Warning", text);
}

void main_window::file_quit() { close(); }

// A form that has no file yet is saved as by Save As.
void main_window::file_save() { save_interactively(m_core.file_name().empty()); }

void main_window::file_save_as() { save_interactively(true); }

void main_window::fill_recent_menu() {
  m_recent->clear();
  const auto files = m_core.recent_files();
  if (files.empty()) {
    // The placeholder is disabled, so choosing it does nothing.
    m_recent->addAction(QStringLiteral("(none)"))->setEnabled(false);
    return;
  }
  int n = 0;
  for (const auto& f : files) {
    ++n;
    // The digit is the item's mnemonic: files 1 to 9 get their own number and the tenth gets 0.
    // The path is filled in last, so a % in it is not taken for a place marker.
    auto* a = m_recent->addAction(QStringLiteral("&%1 %2").arg(n % 10).arg(qs(f)));
    a->setObjectName(QStringLiteral("recent_%1").arg(n));
    // The path is captured by copy, since the list it comes from is gone when the item is chosen.
    connect(a, &QAction::triggered, this, [this, f] {
      if (may_drop_changes())
        open_path(f);
    });
  }
}

// Runs work behind a progress display and hands its exception back as a value, null on success. A
// close asked for meanwhile is carried out from the event loop, after the caller has finished with
// the result.
std::exception_ptr main_window::run_work(const QString& label,
                                         const std::function<void(const std::atomic<bool>& cancel)>& work,
                                         bool can_cancel) {
  std::exception_ptr failure;
  {
    // closeEvent reads this flag. The rollback restores it even if run_cancellable throws, so the
    // window cannot stay locked against closing.
    const QScopedValueRollback<bool> working(m_working, true);
    failure = run_cancellable(this, label, m_progress_delay_ms, work, can_cancel);
  }
  // After the caller has taken the result: whether anything is left unsaved is known then.
  if (std::exchange(m_close_after_work, false))
    QTimer::singleShot(0, this, [this] { close(); });
  return failure;
}

void main_window::closeEvent(QCloseEvent* e) {
  // A close while a file is saved or read waits for that work: asking about unsaved
  // changes now would offer a second save of a form whose save is under way.
  if (m_working) {
    // Remembered and not lost: run_work closes the window once the work is done, and the usual
    // question is asked then.
    m_close_after_work = true;
    e->ignore();
    return;
  }
  // The flag is tested first, so that an ending by signal puts no question.
  if (m_closing_without_asking || may_drop_changes()) {
    // Silences the sound before the window goes.
    m_core.stop();
    e->accept();
  } else {
    e->ignore();
  }
}

// Goes through the recovery copies and asks about each until one is restored. "Later" leaves the
// copy where it is; in the first two cases, continue moves on to the next copy.
void main_window::offer_recovery() {
  for (const auto& copy : m_core.recovery_copies()) {
    switch (m_prompts.ask_recovery(copy)) {
    case recovery_answer::later:
      continue;
    case recovery_answer::discard:
      attempt([&] { m_core.discard_recovery_copy(copy); });
      continue;
    case recovery_answer::restore:
      break;
    }
    // Restoring replaces the present form, so its changes are asked about first; keeping them ends
    // the offers.
    if (!may_drop_changes())
      return;
    designer::open_result r;
    // A copy that cannot be restored is reported by attempt(), and the loop goes on to the next.
    if (attempt([&] { r = m_core.recover(copy); })) {
      warn_of_refusals(r);
      return; // one form at a time: the others are offered at the next start
    }
  }
}

void main_window::end_by_signal(int sig) {
  m_ended_by_signal = sig;
  // An unmodified form needs no copy. The outcome goes to standard error, because a box would wait
  // for an answer.
  if (m_core.modified()) {
    const auto r = m_core.write_recovery_copy();
    // Failures are listed even when a copy was written elsewhere in the end; the path is empty if
    // no place would take it.
    for (const auto& f : r.failures)
      std::fprintf(stderr, "formdesigner-gui: cannot write a recovery copy to %s\n", f.c_str());
    if (!r.path.empty())
      std::fprintf(stderr, "formdesigner-gui: unsaved changes to %s written to %s\n", m_core.form().Name().c_str(),
                   r.path.c_str());
  }
  close_without_asking();
}

void main_window::close_without_asking() {
  // The flag stays set. If work is under way, this close is put off, and the later one from
  // run_work still asks nothing.
  m_closing_without_asking = true;
  close();
}

// ---- Edit

void main_window::edit_undo() { attempt([&] { m_core.undo(); }); }
void main_window::edit_redo() { attempt([&] { m_core.redo(); }); }

void main_window::edit_delete() {
  // A copy of the selection, which the removal itself goes on to change.
  const auto sel = chosen_components();
  if (!sel.empty())
    attempt([&] { m_core.remove(sel); });
}

// The selection without the form, as a copy. Commands that move, copy or delete use it, so that
// they leave the form itself alone.
std::vector<TComponent*> main_window::chosen_components() const {
  auto sel = m_core.selection();
  std::erase(sel, &m_core.form());
  return sel;
}

void main_window::edit_copy() {
  // With nothing but the form selected, the clipboard keeps what it holds. The clipboard takes
  // ownership of the data, hence the release().
  if (const auto chosen = chosen_components(); !chosen.empty())
    attempt([&] { QGuiApplication::clipboard()->setMimeData(mime_of_components(chosen).release()); });
}

void main_window::edit_cut() {
  const auto chosen = chosen_components();
  if (chosen.empty())
    return;
  // The components go only once the clipboard has them; if copying fails they stay on the form.
  if (attempt([&] { QGuiApplication::clipboard()->setMimeData(mime_of_components(chosen).release()); }))
    attempt([&] { m_core.remove(chosen); });
}

void main_window::edit_paste() {
  const auto* mime = QGuiApplication::clipboard()->mimeData();
  // The clipboard may offer no data at all, which is treated like data without components.
  const auto text = mime ? pasted_text(*mime) : std::nullopt;
  if (!text) {
    statusBar()->showMessage(QStringLiteral("The clipboard holds no components"), 5000);
    return;
  }
  attempt([&] { insert_text(*text, "The clipboard", "Paste"); });
}

void main_window::edit_duplicate() {
  // Beside the originals, and the clipboard keeps what it holds.
  if (const auto chosen = chosen_components(); !chosen.empty())
    attempt([&] { insert_text(designer::components_as_text(chosen), "The selection", "Duplicate"); });
}

// Shared by Paste and Duplicate. It throws on unreadable text and is therefore called within
// attempt(); source and verb only word the error and the undo step.
void main_window::insert_text(const std::string& text, const std::string& source, const std::string& verb) {
  designer::clipboard_components got;
  try {
    got = designer::components_from_text(text);
  } catch (const EReadError& e) {
    // Says where the text came from, which the reader's own message cannot know.
    throw EReadError(source + " holds no components the designer can read: " + e.Message());
  }
  // The positions in use on the form, from which paste_offset works out how far to shift the new
  // components.
  std::vector<designer::design_position> taken;
  for (auto* c : m_core.components())
    taken.push_back(designer::designer_core::position_of(*c));
  // One component gives the step "Paste", three give "Paste 3 components".
  const auto n = got.forms.size();
  m_core.insert_components(got.forms, designer::paste_offset(taken, got.positions),
                           n == 1 ? verb : verb + " " + std::to_string(n) + " components");
}

void main_window::arrange_selection(arrangement how, const char* text) {
  std::vector<placed> now;
  for (auto* c : chosen_components())
    now.emplace_back(c, designer::designer_core::position_of(*c));
  const auto moves = arrange(now, how);
  // Components already in line give no moves, and so no undo step that would undo nothing.
  if (moves.empty())
    return;
  attempt([&] {
    // The group names the undo step. It ends with the lambda, before attempt() updates the
    // actions, so the menu shows the finished step.
    designer::designer_core::change_group step(m_core, text);
    m_core.move(moves);
  });
}

// The action's tick is what counts while the window is open; the setting is read once at the start
// and written by toggle_snap.
bool main_window::snapping() const { return action(QStringLiteral("layout_snap"))->isChecked(); }

int main_window::grid_step() {
  // A step outside 1..256 in the settings file is a slip of the hand: the default serves.
  const int step = QSettings().value(QStringLiteral("layout/grid_step"), 8).toInt();
  // Text that is no number reads as 0 and so gives 8 as well. The setting is read at each use, so
  // no restart is needed after changing it.
  return step >= 1 && step <= 256 ? step : 8;
}

designer::design_position main_window::on_grid(designer::design_position p) const {
  return snapping() ? snapped(p, grid_step()) : p;
}

void main_window::toggle_snap() {
  // The tick has already changed when triggered arrives, so this stores the new state.
  QSettings().setValue(QStringLiteral("layout/snap_to_grid"), snapping());
}

void main_window::align_left() { arrange_selection(arrangement::align_left, "Align Left"); }
void main_window::align_top() { arrange_selection(arrangement::align_top, "Align Top"); }
void main_window::distribute_across() { arrange_selection(arrangement::distribute_across, "Distribute Across"); }
void main_window::distribute_down() { arrange_selection(arrangement::distribute_down, "Distribute Down"); }

void main_window::edit_select_all() { attempt([&] { m_core.select(m_core.components()); }); }

void main_window::run_current_dialog() {
  // Without a current row the row is -1 and item() gives null. Column 0 holds the property's name.
  auto* row = m_inspector->item(m_inspector->currentRow(), 0);
  if (!row)
    return;
  // Copied before the dialog runs, because a change made in it rebuilds the rows and deletes this
  // item.
  const auto name = row->text().toStdString();
  attempt([&] { m_core.edit_property(name); });
}

void main_window::place_armed(std::optional<designer::design_position> at) {
  // Read before disarm(), which clears it. Disarming comes before the drop, so the palette is
  // released even if the drop fails.
  TClass c = m_palette->armed();
  m_palette->disarm();
  if (c)
    attempt([&] { m_core.drop(c->ClassName, at); });
}

// ---- Sound

void main_window::play_selected() {
  // Also reached by the inspector's Play button, which triggers the same action; without a single
  // component there is nothing to play.
  auto* c = single_selected();
  if (!c)
    return;
  // Nothing to hear is no error: the status bar says so and the work goes on.
  try {
    m_core.play(*c);
  } catch (const std::exception& e) {
    statusBar()->showMessage(qs(e.what()), 5000);
  }
}

void main_window::stop_playing() {
  m_core.stop();
  m_preview->set_playing(false); // the player may still say it plays, for a moment
}

void main_window::file_test() {
  // One test at a time: a new one reads the form as it is now.
  delete m_test_dialog;
  // Cleared at once, because building the next dialog may throw and would otherwise leave a
  // pointer to the deleted one.
  m_test_dialog = nullptr;
  if (!attempt([&] { m_test_dialog = new test_form_dialog(m_core, this); }))
    return;
  // The dialog is not modal and deletes itself when closed, so the window can be used beside it.
  m_test_dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_test_dialog, &test_form_dialog::told, this, [this](const QString& t) { statusBar()->showMessage(t, 5000); });
  m_test_dialog->show();
}

// ---- Help

void main_window::help_contents() {
  // The desktop's help browser reads man: addresses; without one the box says where to look.
  if (!m_open_url(QUrl(QStringLiteral("man:formdesigner-gui(1)"))))
    m_prompts.show_box(box_kind::information, "Manual",
                       "The manual is the page formdesigner-gui(1): run \"man formdesigner-gui\" in a terminal, "
                       "or read the README's section on the window.");
}

void main_window::help_about() {
  m_prompts.show_box(box_kind::information, "About Wave Form Designer",
                     std::string("Wave Form Designer ") + product_version +
                         "\nDesigns forms of TWave sound components.\n\n"
                         "Copyright (c) 2026 The Wave authors.\nReleased under the MIT License.");
}

// ---- Drag and drop

void main_window::drop_files(const QMimeData& mime, QPoint at) {
  // Splits the dropped data into sounds to load and reasons for refusing the rest; failures while
  // loading join the same list below.
  const auto sorted = sort_dropped(mime);
  auto refused = sorted.refused;
  std::vector<TComponent*> added;
  if (!sorted.sounds.empty()) {
    const auto& files = sorted.sounds;
    // One step for the whole drop; each file that does not load takes back only itself.
    designer::designer_core::change_group group(
        m_core, files.size() == 1 ? "Drop " + QFileInfo(qs(files.front())).fileName().toStdString()
                                  : "Drop " + std::to_string(files.size()) + " sound files");
    constexpr int beside = 8; // one grid step between the components of a drop
    for (const auto& file : files) {
      // The offset counts what has been added, not the files tried, so a refused file leaves no
      // gap. Dropped at 100, the first and third of three files aim at 100 and 108 when the second
      // fails, before any snapping.
      const QPoint where = at + QPoint(beside * int(added.size()), 0);
      try {
        // One file per call, so that an exception concerns that file alone and the loop can go on.
        const auto one = m_core.drop_sound_files({file}, on_grid(position_at(where)));
        added.insert(added.end(), one.begin(), one.end());
      } catch (const std::exception& e) {
        refused.emplace_back(e.what());
      }
    }
    if (!added.empty())
      m_core.select(added);
  }
  // Comes after the block above, because the drop becomes one undo step only when its group ends.
  update_actions();
  if (!refused.empty()) {
    // The total covers both kinds of refusal: two components added and one file refused read
    // "Added 2 of 3 dropped".
    std::string text = added.empty() ? "Nothing was added; these files were refused:"
                                     : "Added " + std::to_string(added.size()) + " of " +
                                           std::to_string(added.size() + refused.size()) +
                                           " dropped; these were refused:";
    for (const auto& why : refused)
      text += "\n" + why;
    m_prompts.show_box(box_kind::warning, "Drop refused", text);
  }
}

} // namespace formdesigner::window
