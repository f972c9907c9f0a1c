// The window: a button per TWave of the form, which plays it; per sound a Loop toggle and
// a Volume slider; a Stop button and what is playing.
#pragma once

#include <Wave.h>

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QTimer;

class SoundBoard : public QWidget {
  Q_OBJECT
public:
  // Takes the form read from the resource; its TWaves become the buttons.
  explicit SoundBoard(std::unique_ptr<vcl::TComponent> form, QWidget* parent = nullptr);
  ~SoundBoard() override;
  // Presses the button of the sound Name, as a click would; false when there is none.
  bool press(const QString& Name);

private:
  void play(TWave* wave);
  void stop();
  void show_state();

  std::unique_ptr<vcl::TComponent> form_;
  TWave* playing_ = nullptr;
  QLabel* state_ = nullptr;
  QPushButton* stop_ = nullptr;
  QTimer* poll_ = nullptr;
};
