// A whole session in the window: three sounds placed, loaded and aligned, one copied into
// a second form through the clipboard, each waveform previewed, the form tested as an
// application reads it, both forms saved; then the same steps in the terminal designer,
// whose files must hold the same bytes.
#include "window_fixture.h"

#include <alsa_sandbox.h>
#include <run_program.h>
#include <scratch_dir.h>
#include <sound_preview_view.h>
#include <test_form_dialog.h>

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

using namespace window_test;
using namespace test_support;
using designer::design_position;

namespace {

const bool routed = (route_alsa(alsa_route::Null), true);

struct sound {
  const char* name;
  format f;
  std::size_t bytes;
  QPoint clicked;         // on the surface, off the grid: where it is placed or dragged
  design_position placed; // where the grid puts it
  const char* read_as;    // the test's format column
};

const std::array<sound, 3> sounds{{
    {"Wave1", {1, 1, 8000, 8000, 1, 8}, 320, {43, 13}, {40, 16}, "PCM, 0.04 s"},
    {"Wave2", {1, 2, 8000, 32000, 4, 16}, 640, {117, 67}, {120, 64}, "PCM, 0.02 s"},
    {"Wave3", {1, 1, 11025, 11025, 1, 8}, 2205, {203, 109}, {200, 112}, "PCM, 0.2 s"},
}};

// Align Left on Wave1 and Wave2, then Align Top on Wave2 and Wave3.
const std::array<design_position, 3> aligned{{{40, 16}, {40, 64}, {200, 64}}};

// Shortcuts reach the active window only.
void activate(designer_window& w) {
  w.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
}

void save_as(designer_window& w, const std::string& path, bool as_text) {
  activate(w);
  w.prompts.save_as.push_back(save_choice{path, as_text});
  QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY2(w.prompts.save_as.empty(), path.c_str()); // the Save As dialog was asked
  QVERIFY2(!w.core.modified(), path.c_str());
}

// Selects the component by a click and waits for the waveform the preview computes.
void preview(designer_window& w, const sound& s) {
  auto& view = w.window->preview();
  QSignalSpy ready(&view, &sound_preview_view::preview_ready);
  w.click(s.name);
  QVERIFY2(ready.wait(10000), s.name);
  const auto* p = view.preview();
  QVERIFY(p);
  QVERIFY2(view.message().isEmpty(), qPrintable(view.message()));
  QCOMPARE(int(p->channels), int(s.f.channels));
  QCOMPARE(p->frames, std::uint64_t(s.bytes / s.f.block_align));
  const QImage picture = view.grab().toImage();
  const QColor ink = view.palette().highlight().color();
  int inked = 0;
  for (int x = 0; x < picture.width(); ++x)
    for (int y = 0; y < picture.height(); ++y)
      inked += picture.pixelColor(x, y) == ink;
  QVERIFY2(inked > picture.width(), s.name); // a waveform, not a blank lane
}

std::string terminal_script(const std::array<std::string, 3>& files, const scratch_dir& dir) {
  std::string s;
  // The line after edit answers its file dialog, as the window's dialog was answered.
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const auto& w = sounds[i];
    s += "drop TWave\nmove " + std::string(w.name) + " " + std::to_string(w.placed.left) + " " +
         std::to_string(w.placed.top) + "\nedit WaveLoadFile\n" + files[i] + "\n";
  }
  // The terminal has no align command: the components go where aligning put them.
  for (std::size_t i = 0; i < sounds.size(); ++i)
    s += "move " + std::string(sounds[i].name) + " " + std::to_string(aligned[i].left) + " " +
         std::to_string(aligned[i].top) + "\n";
  s += "test\nsave " + (dir / "first.dfm") + "\nsave --text " + (dir / "first.txt") + "\n";
  s += "copy Wave2\nnew\npaste\nsave " + (dir / "second.dfm") + "\nsave --text " + (dir / "second.txt") + "\n";
  return s;
}

bool begins_with(const bytes& b, std::string_view head) {
  const auto h = to_bytes(head);
  return b.size() >= h.size() && std::equal(h.begin(), h.end(), b.begin());
}

void same_file(const std::string& window_file, const std::string& terminal_file) {
  const auto a = read_file(window_file);
  const auto b = read_file(terminal_file);
  QVERIFY2(!a.empty(), window_file.c_str());
  if (a == b)
    return;
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at])
    ++at;
  QFAIL(qPrintable(QStringLiteral("%1 (%2 bytes) and %3 (%4 bytes) differ from byte %5")
                       .arg(QString::fromStdString(window_file)).arg(a.size())
                       .arg(QString::fromStdString(terminal_file)).arg(b.size()).arg(at)));
}

} // namespace

class walkthrough_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    QVERIFY(routed);
    prepare_process();
  }

  void a_form_of_three_sounds_saves_as_the_terminal_saves_it();
};

// A helper's QVERIFY leaves the helper only.
#define CHECKED(call)                                                                                                  \
  do {                                                                                                                 \
    call;                                                                                                              \
    if (QTest::currentTestFailed())                                                                                    \
      return;                                                                                                          \
  } while (false)

void walkthrough_test::a_form_of_three_sounds_saves_as_the_terminal_saves_it() {
  scratch_dir gui;
  scratch_dir terminal;
  std::array<std::string, 3> files;
  for (std::size_t i = 0; i < sounds.size(); ++i)
    files[i] = wav_file(std::string(sounds[i].name) + ".wav", sounds[i].f, sounds[i].bytes);

  designer_window first;
  CHECKED(activate(first));
  auto* palette_wave = first.window->palette().button_for(designer::designer_core::find_palette_class("TWave"));
  QVERIFY(palette_wave);
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const auto& s = sounds[i];
    const bool last = i + 1 == sounds.size();
    if (!last) {
      QTest::mouseClick(palette_wave, Qt::LeftButton);
      QTest::mouseClick(&first.surface(), Qt::LeftButton, Qt::NoModifier, s.clicked);
    } else {
      // The last one is dropped at a free place and dragged where it belongs.
      first.double_click_palette("TWave");
      const auto from = designer::designer_core::position_of(first.core.find_component(s.name));
      const QPoint grab = first.centre_of(s.name);
      first.drag(grab, grab + s.clicked - QPoint(from.left, from.top));
    }
    auto& c = first.core.find_component(s.name);
    QCOMPARE(designer::designer_core::position_of(c), s.placed);
    QCOMPARE(first.core.selection(), std::vector<TComponent*>{&c});
    first.prompts.files.push_back(files[i]);
    if (!last) {
      first.click_ellipsis("WaveLoadFile");
    } else {
      // Its default verb runs the same editor.
      QTest::mouseDClick(&first.surface(), Qt::LeftButton, Qt::NoModifier, first.centre_of(s.name));
      designer_window::settle();
    }
    QVERIFY2(first.prompts.files.empty(), s.name); // the dialog ran
    QCOMPARE(first.inspector().value_of("WaveSize"), std::to_string(s.bytes));
  }
  QCOMPARE(first.prompts.boxes.size(), sounds.size()); // each load's message, nothing else

  first.click("Wave1");
  first.click("Wave2", Qt::ControlModifier);
  QTest::keyClick(first.window.get(), Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
  // A click on one of the selection keeps the selection: start from the one outside it.
  first.click("Wave3");
  first.click("Wave2", Qt::ControlModifier);
  QTest::keyClick(first.window.get(), Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
  for (std::size_t i = 0; i < sounds.size(); ++i)
    QCOMPARE(designer::designer_core::position_of(first.core.find_component(sounds[i].name)), aligned[i]);

  for (const auto& s : sounds)
    CHECKED(preview(first, s));

  QTest::keyClick(first.window.get(), Qt::Key_T, Qt::ControlModifier);
  auto* test = first.window->test_dialog();
  QVERIFY(test && test->isVisible());
  QStringList expected;
  for (const auto& s : sounds)
    expected << QStringLiteral("%1 TWave %2").arg(QString::fromLatin1(s.name), QString::fromLatin1(s.read_as));
  QCOMPARE(rows_of(*test), expected);
  QCOMPARE(test->verdict().text(), QStringLiteral("An application reads the whole form."));
  test->close();

  CHECKED(activate(first));
  first.click("Wave2");
  QTest::keyClick(first.window.get(), Qt::Key_C, Qt::ControlModifier);
  designer_window second;
  CHECKED(activate(second));
  QTest::keyClick(second.window.get(), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(second.core.components().size(), std::size_t(1));
  QCOMPARE(designer::designer_core::position_of(second.core.find_component("Wave2")), aligned[1]);
  CHECKED(preview(second, sounds[1]));

  CHECKED(save_as(first, gui / "first.dfm", false));
  CHECKED(save_as(first, gui / "first.txt", true));
  CHECKED(save_as(second, gui / "second.dfm", false));
  CHECKED(save_as(second, gui / "second.txt", true));
  for (auto* w : {&first, &second})
    QVERIFY2(w->prompts.unexpected.empty(), w->prompts.first_unexpected());
  if (const char* shots = std::getenv("WAVE_SCREENSHOT_DIR")) {
    const QString dir = QString::fromLocal8Bit(shots);
    QVERIFY(first.window->grab().save(dir + QStringLiteral("/walkthrough.png")));
    QVERIFY(second.window->grab().save(dir + QStringLiteral("/walkthrough-second.png")));
  }
  // Both kinds were asked for: a text save that wrote binary would match itself.
  for (const char* form : {"first", "second"}) {
    QVERIFY(begins_with(read_file(gui / (std::string(form) + ".dfm")), "TPF0"));
    QVERIFY(begins_with(read_file(gui / (std::string(form) + ".txt")), "object Form1: TForm\n"));
  }

  // The terminal gets a state of its own: nothing the window remembered reaches it.
  scratch_dir state;
  std::vector<std::string> args;
  for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const auto dir = state / v;
    std::filesystem::create_directory(dir);
    args.push_back(std::string(v) + "=" + dir);
  }
  args.insert(args.end(), {FORMDESIGNER_PATH, "--package", MIRLOCK_PATH});
  const auto r = run_program("/usr/bin/env", args, terminal_script(files, terminal));
  QVERIFY2(r.exit_code == 0, (r.out + r.err).c_str());
  QVERIFY2(r.out.find("Form1 (TForm) as an application reads it") != std::string::npos &&
               r.out.find("raises") == std::string::npos,
           r.out.c_str());
  for (const auto& s : sounds)
    QVERIFY2(r.out.find("  " + std::string(s.name) + ": TWave\n") != std::string::npos, r.out.c_str());
  QVERIFY2(r.out.find("Pasted Wave2: TWave at 40, 64") != std::string::npos, r.out.c_str());
  for (const char* name : {"first.dfm", "first.txt", "second.dfm", "second.txt"})
    CHECKED(same_file(gui / name, terminal / name));
}

QTEST_MAIN(walkthrough_test)
#include "walkthrough_test.moc"
