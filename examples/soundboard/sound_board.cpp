#include "sound_board.h"

#include "sound_summary.h"

#include <winmm/PlaySound.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

SoundBoard::SoundBoard(std::unique_ptr<vcl::TComponent> form, QWidget* parent)
    : QWidget(parent), form_(std::move(form)) {
  setWindowTitle("Sound board");
  auto* layout = new QVBoxLayout(this);
  auto* sounds = new QGridLayout;
  layout->addLayout(sounds);
  sounds->addWidget(new QLabel("Volume"), 0, 2, Qt::AlignHCenter);
  for (int i = 0; i < form_->ComponentCount(); ++i) {
    auto* wave = dynamic_cast<TWave*>(form_->Components(i));
    if (!wave)
      continue;
    const int row = sounds->rowCount();
    const QString name = QString::fromStdString(std::string(wave->Name()));
    auto* button = new QPushButton(QString("%1  (%2)").arg(name, sound_summary(*wave)));
    button->setAccessibleName("Play " + name);
    connect(button, &QPushButton::clicked, this, [this, wave] { play(wave); });
    sounds->addWidget(button, row, 0);
    // The form's own Loop, as the designer stored it; a change counts from the next play.
    auto* loop = new QCheckBox("Loop");
    loop->setAccessibleName("Loop " + name);
    loop->setChecked(wave->Loop());
    connect(loop, &QCheckBox::toggled, this, [wave](bool on) { wave->SetLoop(on); });
    sounds->addWidget(loop, row, 1);
    // The form's Volume too, in percent; a change reaches a sound that is playing at once.
    auto* volume = new QSlider(Qt::Horizontal);
    volume->setRange(0, 100);
    volume->setValue(wave->Volume());
    volume->setAccessibleName("Volume " + name);
    volume->setToolTip("Volume of " + name);
    connect(volume, &QSlider::valueChanged, this, [wave](int percent) { wave->SetVolume(percent); });
    sounds->addWidget(volume, row, 2);
  }
  auto* controls = new QHBoxLayout;
  stop_ = new QPushButton("Stop");
  connect(stop_, &QPushButton::clicked, this, &SoundBoard::stop);
  controls->addWidget(stop_);
  state_ = new QLabel;
  controls->addWidget(state_, 1);
  layout->addLayout(controls);

  // Playing() turns false when the device has played the sound out; nothing tells, so
  // the window asks while a sound is on.
  poll_ = new QTimer(this);
  poll_->setInterval(50);
  connect(poll_, &QTimer::timeout, this, &SoundBoard::show_state);
  show_state();
}

SoundBoard::~SoundBoard() = default;

bool SoundBoard::press(const QString& Name) {
  auto* wave = dynamic_cast<TWave*>(form_->FindComponent(Name.toStdString()));
  if (wave)
    play(wave);
  return wave != nullptr;
}

void SoundBoard::play(TWave* wave) {
  wave->Play(); // returns at once; a new sound ends the one playing
  playing_ = wave;
  poll_->start();
  show_state();
}

void SoundBoard::stop() {
  if (playing_)
    playing_->Stop();
  show_state();
}

void SoundBoard::show_state() {
  if (playing_ && playing_->Playing()) {
    state_->setText(QString("Playing %1%2")
                        .arg(QString::fromStdString(std::string(playing_->Name())), playing_->Loop() ? " (looping)" : ""));
    stop_->setEnabled(true);
    return;
  }
  poll_->stop();
  const auto error = last_sound_status().error;
  state_->setText(playing_ && !error.empty() ? QString("Not played: %1").arg(QString::fromStdString(error)) : "Stopped");
  stop_->setEnabled(false);
  playing_ = nullptr;
}
