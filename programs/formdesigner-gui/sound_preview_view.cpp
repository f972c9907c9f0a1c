// The sound preview.
#include "sound_preview_view.h"

#include <winmm/PlaySound.h>

#include <QPainter>
#include <QPaintEvent>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace formdesigner::window {

namespace {

// Draws a sound's waveform and keeps slow work out of the way of painting.
// show_component_after_paint() stores a pick, paintEvent() takes it and queues a call, that call
// runs start(), and the task's thread queues on_finished(), which publishes the result in m_shown.
// m_shown points to a result the task owns, so it is cleared before m_task is reset or replaced.
// Apart from this, a timer moves the play line while a sound plays.
QString message_of(const designer::sound_preview& p) {
  if (!p.problem.empty())
    return p.detail.empty() ? QString::fromStdString(p.problem)
                            : QStringLiteral("%1: %2").arg(QString::fromStdString(p.problem), QString::fromStdString(p.detail));
  // A warning does not hold back the waveform, as a problem does in paintEvent(); its text is
  // drawn over the picture.
  if (!p.warning.empty())
    return QString::fromStdString(p.warning);
  return {};
}

} // namespace

sound_preview_view::sound_preview_view(QWidget* parent) : QWidget(parent), m_follow(new QTimer(this)) {
  setObjectName(QStringLiteral("sound_preview"));
  setAccessibleName(QStringLiteral("Sound preview"));
  setAccessibleDescription(QStringLiteral("The waveform of the selected sound"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // About 25 steps a second, and just while set_playing(true) holds.
  m_follow->setInterval(40);
  connect(m_follow, &QTimer::timeout, this, &sound_preview_view::follow_player);
  hide();
}

sound_preview_view::~sound_preview_view() = default;

QSize sound_preview_view::sizeHint() const { return {240, 96}; }

void sound_preview_view::show_component_after_paint(std::function<vcl::TComponent*()> pick) {
  m_shown = nullptr;
  m_task.reset();
  set_playing(false);
  m_message = QStringLiteral("Computing…");
  setAccessibleDescription(m_message);
  m_pick = std::move(pick);
  setVisible(static_cast<bool>(m_pick));
  update();
}

void sound_preview_view::start(vcl::TComponent& component) {
  // Queued: the task's own thread calls back, and the view may be gone by then.
  m_shown = nullptr;
  m_task = std::make_unique<designer::preview_task>(
      component, [this] { QMetaObject::invokeMethod(this, &sound_preview_view::on_finished, Qt::QueuedConnection); });
}

void sound_preview_view::on_finished() {
  // A call queued by an earlier task can arrive after m_task was reset or replaced. Without a task
  // or a result there is nothing to show yet.
  const auto* p = m_task ? m_task->result() : nullptr;
  if (!p)
    return;
  m_shown = p;
  m_message = message_of(*p);
  setAccessibleDescription(m_message.isEmpty()
                               ? QStringLiteral("Waveform of %1 channels, %2 frames").arg(p->channels).arg(p->frames)
                               : m_message);
  update();
  emit preview_ready();
}

const designer::sound_preview* sound_preview_view::preview() const { return m_shown; }

QString sound_preview_view::message() const { return m_message; }

void sound_preview_view::set_playing(bool playing) {
  if (playing) {
    m_position = 0;
    m_follow->start();
  } else {
    m_position = -1;
    m_follow->stop();
  }
  update();
}

void sound_preview_view::follow_player() {
  const auto* p = preview();
  const auto status = winmm::last_sound_status();
  // The sound can end by itself, so the timer is stopped from here too and the line disappears.
  if (!status.playing) {
    set_playing(false);
    return;
  }
  // A looping sound starts over at its end.
  if (p && p->frames > 0)
    m_position = static_cast<double>(status.frames_written % p->frames) / static_cast<double>(p->frames);
  update();
}

void sound_preview_view::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(rect(), palette().base());
  painter.setPen(palette().mid().color());
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const auto* p = preview();
  if (p && p->problem.empty() && p->channels > 0) {
    const auto columns = p->columns(area.width());
    const int lane = area.height() / p->channels;
    for (int c = 0; c < p->channels; ++c) {
      const int top = area.top() + c * lane;
      const double middle = top + lane / 2.0;
      // The pixel taken off keeps full scale inside the lane. At a height of 96 with two channels
      // a lane is 47 pixels, and in the first one 1.0 lands on y 2 and -1.0 on y 47.
      const double half = lane / 2.0 - 1;
      painter.setPen(palette().midlight().color());
      painter.drawLine(area.left(), static_cast<int>(middle), area.right(), static_cast<int>(middle));
      painter.setPen(palette().highlight().color());
      // Samples beyond full scale are clamped, or they would run into the next channel's lane. The
      // minus is there because y grows downwards.
      const auto y = [&](float v) { return static_cast<int>(middle - std::clamp(v, -1.0f, 1.0f) * half); };
      std::optional<designer::sample_range> before;
      for (int x = 0; x < area.width(); ++x) {
        // The ranges of one column lie side by side, channel by channel: column 3 of the second of
        // two channels is entry 3 * 2 + 1 = 7.
        auto r = columns[static_cast<std::size_t>(x) * p->channels + static_cast<std::size_t>(c)];
        // A column reaches to its neighbour's range, so a sound of fewer frames than
        // columns draws as a line, not as dots.
        if (before) {
          // The range is kept as it was before stretching, or the stretch would carry on from
          // column to column. After 0.2..0.3, a column of 0.5..0.6 is drawn as 0.3..0.6 but
          // remembered as 0.5..0.6.
          const auto drawn = r;
          r.min = std::min(r.min, before->max);
          r.max = std::max(r.max, before->min);
          before = drawn;
        } else {
          before = r;
        }
        painter.drawLine(area.left() + x, y(r.max), area.left() + x, y(r.min));
      }
    }
  }
  if (m_position >= 0) {
    painter.setPen(QPen(palette().text().color(), 1));
    const int x = area.left() + static_cast<int>(m_position * (area.width() - 1));
    painter.drawLine(x, area.top(), x, area.bottom());
  }
  if (!m_message.isEmpty()) {
    painter.setPen(palette().text().color());
    painter.drawText(area.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, m_message);
  }
  // The exchange empties m_pick at once, so further repaints do not queue the same start again.
  // The queued call runs after this paint has returned.
  if (m_pick)
    QMetaObject::invokeMethod(
        this,
        [this, pick = std::exchange(m_pick, {})] {
          // A later selection has a pick of its own by now, or cleared the view.
          if (m_pick || !isVisible())
            return;
          if (auto* c = pick())
            start(*c);
        },
        Qt::QueuedConnection);
}

} // namespace formdesigner::window
