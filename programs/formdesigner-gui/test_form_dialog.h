// "Test form": the form's bytes read as an application reads them, each component shown
// as it was read with its format, any one of them played, and what the reader refused.
#pragma once

#include <form_test.h>

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace designer {
class designer_core;
} // namespace designer

namespace formdesigner::window {

class test_form_dialog : public QDialog {
  Q_OBJECT
public:
  // Reads the bytes a save of the core's form writes now.
  test_form_dialog(designer::designer_core& core, QWidget* parent = nullptr);
  // Stops a sound of the test's own before its components go.
  ~test_form_dialog() override;

  QTreeWidget& components() const noexcept { return *m_components; }
  QLabel& verdict() const noexcept { return *m_verdict; }
  QPushButton& play_button() const noexcept { return *m_play; }

signals:
  // What the player said, or why a component could not be played.
  void told(QString text);

private:
  void play_current();

  designer::designer_core& m_core;
  designer::form_test m_test;
  QTreeWidget* m_components;
  QLabel* m_verdict;
  QPushButton* m_play;
  QPushButton* m_stop;
  bool m_played = false;
};

} // namespace formdesigner::window
