// The test of the form as an application gets it.
#include "test_form_dialog.h"

#include <designer_core.h>
#include <vcl/Component.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace formdesigner::window {

namespace {

// Builds a dialog that reads the form once, through form_test, and lists what that reading gave:
// one row for each component and a verdict made from the refusals. The reading happens as the
// dialog is constructed, so later edits of the form do not show in it. Play takes the name in the
// current row, finds that component in the reading and hands it to the designer core, which also
// does the stopping. The dialog notes whether it started a sound, and its destructor stops
// playback in that case.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// "PCM, 1 s": what the component editor tells of the component as read.
QString format_of(const designer::tested_component& c) {
  // A Duration fact gets its unit here and other facts go in as they are, so the values PCM and 1
  // give "PCM, 1 s". A component without facts gets "(no sound)".
  QStringList parts;
  for (const auto& [name, value] : c.facts)
    parts << (name == "Duration" ? QStringLiteral("%1 s").arg(qs(value)) : qs(value));
  return parts.isEmpty() ? QStringLiteral("(no sound)") : parts.join(QStringLiteral(", "));
}

} // namespace

test_form_dialog::test_form_dialog(designer::designer_core& core, QWidget* parent)
    : QDialog(parent), m_core(core), m_test(designer::form_test::of_form(core)) {
  setObjectName(QStringLiteral("test_form"));
  setWindowTitle(QStringLiteral("Test form — %1").arg(qs(core.form().Name())));
  setAccessibleName(QStringLiteral("Test form"));
  setAccessibleDescription(QStringLiteral("The form as an application reads it from its saved bytes"));

  m_components = new QTreeWidget(this);
  m_components->setObjectName(QStringLiteral("tested_components"));
  m_components->setAccessibleName(QStringLiteral("Components as read"));
  m_components->setAccessibleDescription(QStringLiteral("Each component the reader made, its class and its format"));
  m_components->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Class"), QStringLiteral("Format")});
  m_components->setRootIsDecorated(false);
  m_components->header()->setStretchLastSection(true);
  for (const auto& c : m_test.components()) {
    auto* item = new QTreeWidgetItem(
        {qs(c.component->Name()), QString::fromLatin1(c.component->ClassName()), format_of(c)});
    m_components->addTopLevelItem(item);
  }

  m_verdict = new QLabel(this);
  m_verdict->setObjectName(QStringLiteral("test_verdict"));
  m_verdict->setAccessibleName(QStringLiteral("What the reader refused"));
  m_verdict->setWordWrap(true);
  m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (m_test.refused().empty()) {
    m_verdict->setText(QStringLiteral("An application reads the whole form."));
  } else {
    QStringList lines;
    for (const auto& r : m_test.refused())
      lines << qs(r);
    m_verdict->setText(QStringLiteral("An application's ReadComponent refuses this form:\n%1").arg(lines.join(u'\n')));
  }
  // Set after both branches, so that a screen reader is told the same verdict as the label shows.
  m_verdict->setAccessibleDescription(m_verdict->text());

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_play = buttons->addButton(QStringLiteral("&Play"), QDialogButtonBox::ActionRole);
  m_play->setObjectName(QStringLiteral("test_play"));
  m_play->setAccessibleName(QStringLiteral("Play"));
  m_play->setAccessibleDescription(QStringLiteral("Plays the chosen component as the application read it"));
  m_stop = buttons->addButton(QStringLiteral("S&top"), QDialogButtonBox::ActionRole);
  m_stop->setObjectName(QStringLiteral("test_stop"));
  m_stop->setAccessibleName(QStringLiteral("Stop"));
  m_stop->setAccessibleDescription(QStringLiteral("Stops the sound that plays"));
  buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
  buttons->button(QDialogButtonBox::Close)->setAccessibleDescription(QStringLiteral("Closes the test"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_play, &QPushButton::clicked, this, &test_form_dialog::play_current);
  connect(m_stop, &QPushButton::clicked, this, [this] { m_core.stop(); });
  connect(m_components, &QTreeWidget::itemDoubleClicked, this, &test_form_dialog::play_current);
  // Play needs a current row. The signal covers later changes; the direct call at the end covers
  // an empty list, where no row is ever made current and no signal comes.
  const auto choose = [this] { m_play->setEnabled(m_components->currentItem() != nullptr); };
  connect(m_components, &QTreeWidget::currentItemChanged, this, choose);
  if (m_components->topLevelItemCount() > 0)
    m_components->setCurrentItem(m_components->topLevelItem(0));
  choose();

  auto* column = new QVBoxLayout(this);
  column->addWidget(m_components, 1);
  column->addWidget(m_verdict);
  column->addWidget(buttons);
  resize(520, 320);
}

test_form_dialog::~test_form_dialog() {
  // A test that played nothing leaves alone a sound that was started elsewhere through the same
  // core.
  if (m_played)
    m_core.stop();
}

void test_form_dialog::play_current() {
  auto* item = m_components->currentItem();
  if (!item)
    return;
  try {
    // Both the lookup and the playing may throw. The flag is set after them, so a failed attempt
    // does not make the destructor stop a sound.
    m_core.play(m_test.find(item->text(0).toStdString()));
    m_played = true;
    emit told(QStringLiteral("Playing %1 as read").arg(item->text(0)));
  } catch (const std::exception& e) {
    emit told(qs(e.what()));
  }
}

} // namespace formdesigner::window
