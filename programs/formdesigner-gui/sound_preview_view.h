// The waveform of the selected sound in the inspector: each channel's lowest and highest
// sample per pixel column, computed off the window's thread, and a line where the
// player is while the sound plays.
#pragma once

#include <preview_data.h>

#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace vcl {
class TComponent;
} // namespace vcl

namespace formdesigner::window {

class sound_preview_view : public QWidget {
  Q_OBJECT
public:
  explicit sound_preview_view(QWidget* parent = nullptr);
  ~sound_preview_view() override;

  // Cancels the preview computing, shows "Computing…", and once that is painted (copying
  // a big sound takes a while) starts the preview of the component pick gives then,
  // unless it gives none. A null pick clears and hides the view.
  void show_component_after_paint(std::function<vcl::TComponent*()> pick);
  // The play line follows the player from the start of the sound while playing is true.
  void set_playing(bool playing);

  // What the view says instead of, or beside, the waveform: "Computing…", "no sound",
  // "unknown encoding: …", a warning; empty while a clean waveform shows.
  QString message() const;
  // The preview shown, null while it is computed or when there is none.
  const designer::sound_preview* preview() const;
  // Where the play line is, 0..1 of the sound; negative when it is not shown.
  double play_position() const noexcept { return m_position; }

  QSize sizeHint() const override;

signals:
  // A preview was computed and is shown.
  void preview_ready();

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  void start(vcl::TComponent& component);
  void on_finished();
  void follow_player();

  std::unique_ptr<designer::preview_task> m_task;
  // The task's result once this thread has heard of it: until then the view says
  // "Computing…", and callers see no preview.
  const designer::sound_preview* m_shown = nullptr;
  std::function<vcl::TComponent*()> m_pick;
  QTimer* m_follow;
  double m_position = -1;
  QString m_message;
};

} // namespace formdesigner::window
