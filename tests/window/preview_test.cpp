// The sound preview in the inspector: the waveform of every encoding the player plays,
// what it says when there is none, and the picture it draws.
#include "window_fixture.h"

#include <scratch_dir.h>
#include <sound_preview_view.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

using namespace window_test;
using namespace test_support;

namespace {

// A sound of `frames` frames whose first half is `high` and second half `low`, per channel.
bytes halves(const format& f, std::size_t frames, const bytes& high, const bytes& low) {
  // high and low are each the bytes of one whole frame, all channels included. With 800 frames, 0
  // to 399 are high and 400 to 799 low; an odd count gives the extra frame to the second half.
  bytes samples;
  for (std::size_t i = 0; i < frames; ++i)
    append(samples, i < frames / 2 ? high : low);
  return riff("WAVE", {fmt_chunk(f), chunk("data", samples)});
}

// The cast keeps the two's complement bits of a negative sample: -8192 becomes 0xE000.
bytes le16(std::int16_t v) {
  bytes b;
  put_u16(b, static_cast<std::uint16_t>(v));
  return b;
}

bytes le_float(float v) {
  bytes b;
  put_u32(b, std::bit_cast<std::uint32_t>(v));
  return b;
}

// Takes a by value, so the caller's bytes stay as they were. It puts the left and right samples of
// a stereo frame side by side.
bytes join(bytes a, const bytes& b) {
  append(a, b);
  return a;
}

std::string file_of(const std::string& name, const bytes& image) {
  // Static, so the directory outlives the call and the returned path stays usable for the rest of
  // the run. Using a name again overwrites the earlier file.
  static scratch_dir dir;
  const auto path = dir / name;
  // The stream is a temporary: it is closed at the end of the statement, so the file is complete
  // before its path is handed out.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return path;
}

// A TWave holding the image, selected, its preview computed.
void load_and_preview(designer_window& w, const std::string& name, const bytes& image) {
  w.double_click_palette("TWave");
  w.prompts.files.push_back(file_of(name, image));
  w.click_ellipsis("WaveLoadFile");
  auto& view = w.window->preview();
  // The preview may already be there, and then no further signal would come, so the wait is only
  // for one still being computed.
  if (!view.preview()) {
    QSignalSpy ready(&view, &sound_preview_view::preview_ready);
    // A failure here returns from this helper only, not from the test that called it, so callers
    // check the preview for themselves.
    QVERIFY(ready.wait(10000));
  }
  if (const char* dir = std::getenv("WAVE_SCREENSHOT_DIR"))
    view.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/preview_%1.png").arg(QString::fromStdString(name)));
}

} // namespace

// Lets a byte vector be held in a QVariant, which the data tables need for their image column.
Q_DECLARE_METATYPE(test_support::bytes)

class preview_test : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { prepare_process(); }

  void each_encoding_shows_its_waveform_data();
  void each_encoding_shows_its_waveform();
  void what_cannot_be_drawn_is_said_data();
  void what_cannot_be_drawn_is_said();
  void the_preview_follows_the_selection();
  void the_waveform_is_drawn();
  void a_sound_of_fewer_frames_than_columns_draws_a_line();
};

void preview_test::each_encoding_shows_its_waveform_data() {
  QTest::addColumn<bytes>("image");
  QTest::addColumn<int>("channels");
  // Per channel: the range of the first half, then of the second.
  QTest::addColumn<QList<float>>("expected");
  // 8-bit PCM is unsigned around 128: (192 - 128) / 128 = 0.5 and (64 - 128) / 128 = -0.5.
  QTest::newRow("8-bit PCM") << halves({1, 1, 8000, 8000, 1, 8}, 800, {std::byte{192}}, {std::byte{64}}) << 1
                             << QList<float>{0.5f, -0.5f};
  // Samples are divided by 32768: 16384 gives 0.5, -8192 gives -0.25, -32768 gives -1 and 8192
  // gives 0.25. The channels differ in both halves, so swapped channels would show.
  QTest::newRow("16-bit stereo PCM")
      << halves({1, 2, 8000, 32000, 4, 16}, 800, join(le16(16384), le16(-8192)), join(le16(-32768), le16(8192)))
      << 2 << QList<float>{0.5f, -0.25f, -1.0f, 0.25f};
  // Float samples are expected back unscaled. Each takes 4 bytes, hence 32000 bytes a second.
  QTest::newRow("float") << halves({3, 1, 8000, 32000, 4, 32}, 800, le_float(0.75f), le_float(-0.125f)) << 1
                         << QList<float>{0.75f, -0.125f};
  // G.711 mu-law: 0xFF is silence, 0x80 the loudest positive sample.
  QTest::newRow("mu-law") << halves({7, 1, 8000, 8000, 1, 8}, 800, {std::byte{0x80}}, {std::byte{0xFF}}) << 1
                          << QList<float>{0.98f, 0.0f};
}

void preview_test::each_encoding_shows_its_waveform() {
  QFETCH(bytes, image);
  QFETCH(int, channels);
  QFETCH(QList<float>, expected);
  designer_window w;
  load_and_preview(w, QTest::currentDataTag() + std::string(".wav"), image);
  const auto* p = w.window->preview().preview();
  QVERIFY(p);
  QVERIFY2(p->problem.empty(), p->problem.c_str());
  QCOMPARE(int(p->channels), channels);
  QCOMPARE(p->frames, std::uint64_t(800));
  // Two columns over 800 frames cover 400 each, exactly the halves of the sound, so the lowest and
  // highest value in a column should be the same.
  const auto columns = p->columns(2);
  QCOMPARE(columns.size(), std::size_t(2 * channels));
  for (int half = 0; half < 2; ++half)
    for (int c = 0; c < channels; ++c) {
      // Ranges lie column by column, with the channels side by side inside each. In stereo, the
      // second half of channel 0 is at 1 * 2 + 0 = 2.
      const auto& r = columns[static_cast<std::size_t>(half * channels + c)];
      const float want = expected[half * channels + c];
      // The margin of 0.02 leaves room for the rounded mu-law value and for differences in
      // scaling.
      QVERIFY2(std::abs(r.min - want) < 0.02f && std::abs(r.max - want) < 0.02f,
               qPrintable(QStringLiteral("half %1 channel %2: %3..%4, want %5").arg(half).arg(c).arg(r.min).arg(r.max).arg(want)));
    }
  QVERIFY(w.window->preview().message().isEmpty());
  QVERIFY(w.window->preview().isVisible());
}

void preview_test::what_cannot_be_drawn_is_said_data() {
  QTest::addColumn<bytes>("image");
  QTest::addColumn<QString>("said");
  // Apart from its tag this is the plain 8-bit mono format, so only the tag can be the cause of
  // the refusal.
  const format unknown{0x1234, 1, 8000, 8000, 1, 8};
  QTest::newRow("an unknown encoding") << riff("WAVE", {fmt_chunk(unknown), chunk("data", pattern(64))})
                                       << QStringLiteral("unknown encoding: ");
  // The data chunk is there but has length zero, which counts as having no sound and not as a
  // broken file.
  QTest::newRow("an empty data chunk") << riff("WAVE", {fmt_chunk({1, 1, 8000, 8000, 1, 8}), chunk("data", {})})
                                       << QStringLiteral("no sound");
  QTest::newRow("no format chunk") << riff("WAVE", {chunk("data", pattern(64))}) << QStringLiteral("cannot be played: ");
}

void preview_test::what_cannot_be_drawn_is_said() {
  QFETCH(bytes, image);
  QFETCH(QString, said);
  designer_window w;
  load_and_preview(w, QTest::currentDataTag() + std::string(".wav"), image);
  // Only the start is compared, because two of the messages go on after the colon with a reason
  // that this table does not fix.
  QVERIFY2(w.window->preview().message().startsWith(said), qPrintable(w.window->preview().message()));
  // The same words must reach a screen reader, which cannot see the drawn message.
  QVERIFY(w.window->preview().accessibleDescription().startsWith(said));
}

void preview_test::the_preview_follows_the_selection() {
  designer_window w;
  auto& view = w.window->preview();
  QVERIFY(!view.isVisible()); // the form is selected
  w.double_click_palette("TWave");
  // A spy records only what is emitted after it is made, so it has to exist before the wait.
  QSignalSpy ready(&view, &sound_preview_view::preview_ready);
  QVERIFY(view.isVisible());
  QVERIFY(ready.wait(10000));
  QCOMPARE(view.message(), QStringLiteral("no sound"));
  // Adds a second TWave with 400 frames. That count tells its preview from the empty one of Wave1
  // in the checks below.
  load_and_preview(w, "second.wav", halves({1, 1, 8000, 8000, 1, 8}, 400, {std::byte{255}}, {std::byte{0}}));
  QCOMPARE(view.preview()->frames, std::uint64_t(400));
  w.click("Wave1");
  // The message changes only once the new selection's preview is ready, so it is polled.
  QTRY_COMPARE(view.message(), QStringLiteral("no sound"));
  // A move leaves the sound alone: no new preview is made for it.
  w.click("Wave2");
  QTRY_VERIFY(view.preview() && view.preview()->frames == 400);
  const auto* shown = view.preview();
  w.core.move_selection(8, 8);
  // Compares pointers, not contents: a new preview with equal values would fail too.
  QCOMPARE(view.preview(), shown);
  w.click("Wave1", Qt::ControlModifier);
  QVERIFY(!view.isVisible()); // two components have no one sound
}

void preview_test::the_waveform_is_drawn() {
  designer_window w;
  // Loud at first, then silence: the lane is filled on the left only.
  bytes samples = repeated({std::byte{240}, std::byte{16}}, 4000);
  // 128 is the midpoint of unsigned 8-bit samples, so these 4000 frames are a flat line.
  append(samples, bytes(4000, std::byte{128}));
  load_and_preview(w, "drawn.wav", riff("WAVE", {fmt_chunk({1, 1, 8000, 8000, 1, 8}), chunk("data", samples)}));
  auto& view = w.window->preview();
  // A fixed size makes the pixel positions probed below meaningful whatever the layout gave the
  // view.
  view.resize(240, 96);
  const QImage picture = view.grab().toImage();
  if (const char* dir = std::getenv("WAVE_SCREENSHOT_DIR")) {
    picture.save(QString::fromLocal8Bit(dir) + QStringLiteral("/sound_preview.png"));
    w.window->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/window_with_preview.png"));
  }
  // Read from the view's own palette, so the test does not depend on the desktop's colours.
  const QColor ink = view.palette().highlight().color();
  // 48 - 30 = 18, and its mirror image is 96 - 18 = 78. The loud samples reach (240 - 128) / 128 =
  // 0.875 of full scale, well past 30 of the 48 rows on either side of the middle.
  const int high = 96 / 2 - 30;
  for (const int y : {high, 96 - high}) {
    // x = 60 is a quarter of the way across, in the loud part; x = 180 is three quarters across,
    // in the silence.
    QCOMPARE(picture.pixelColor(60, y), ink);
    QVERIFY(picture.pixelColor(180, y) != ink);
  }
}

void preview_test::a_sound_of_fewer_frames_than_columns_draws_a_line() {
  designer_window w;
  // Eight frames rising in big steps, each many columns wide.
  bytes samples;
  // The samples are 16, 48 and so on up to 240, each step a quarter of full scale. Across 240
  // pixels a frame is about 30 columns wide.
  for (int i = 0; i < 8; ++i)
    samples.push_back(static_cast<std::byte>(16 + 32 * i));
  load_and_preview(w, "steps.wav", riff("WAVE", {fmt_chunk({1, 1, 8000, 8000, 1, 8}), chunk("data", samples)}));
  auto& view = w.window->preview();
  view.resize(240, 96);
  const QImage picture = view.grab().toImage();
  const QColor ink = view.palette().highlight().color();
  // Each row with ink is recorded once, from top to bottom, so the list is ascending and any gap
  // shows between neighbours.
  std::vector<int> inked_rows;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y) == ink) {
        inked_rows.push_back(y);
        break;
      }
  // Guards the loop below, which would pass on an empty list or on a single flat line.
  QVERIFY(inked_rows.size() > 40);
  // Every row between the lowest and the highest step is crossed.
  for (std::size_t i = 1; i < inked_rows.size(); ++i)
    QVERIFY2(inked_rows[i] == inked_rows[i - 1] + 1, qPrintable(QStringLiteral("no ink at row %1").arg(inked_rows[i - 1] + 1)));
}

QTEST_MAIN(preview_test)
#include "preview_test.moc"
