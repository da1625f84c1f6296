/*
 * Builds a dialog's widgets from two tables and then serves them by numeric ID. The constructor
 * creates the groups first, so that each control can find its grid by key, then records the widget
 * and its spec under the ID. The text, enable and check methods look the widget up through Widget
 * and choose what to do by its runtime class. An unknown ID therefore gives empty text or false,
 * and setting it does nothing.
 */
#include "dialogs/control_table.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

#include "dialogs/colour_label.h"
#include "dialogs/log_view.h"

namespace vornix {
namespace {

// An editable QComboBox "activates" the item matching its text when it loses
// focus, as if the user had picked it. A dialog combo box runs its selection
// handler only for a real pick, so the current index follows the text silently.
void KeepIndexOnText(QComboBox* combo) {
  QObject::connect(combo, &QComboBox::editTextChanged, combo, [combo](const QString& text) {
    // The whole text must match, case included, so typing "abc" does not select an item "ABC".
    // Text that matches no item leaves the index alone.
    const int index = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0 || index == combo->currentIndex()) return;
    // Holds back the combo box's own signals during the index change, so handlers of
    // currentIndexChanged do not run.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index);
  });
}

}  // namespace

ControlTable::ControlTable(QWidget* dialog, std::span<const GroupSpec> groups, std::span<const ControlSpec> controls) {
  auto* outer = new QGridLayout(dialog);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(4);
  QHash<QString, QGridLayout*> groupLayouts;
  for (const GroupSpec& g : groups) {
    // An empty title gives a plain widget without a frame, and below it no top margin either.
    QWidget* box = *g.title ? new QGroupBox(QString::fromUtf8(g.title), dialog) : new QWidget(dialog);
    box->setObjectName(QString::fromUtf8(g.key));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, *g.title ? 4 : 0, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    outer->addWidget(box, g.row, g.column, g.rowSpan, g.columnSpan);
    groupLayouts.insert(QString::fromUtf8(g.key), grid);
  }
  for (const ControlSpec& spec : controls) {
    // Each control's group must equal the key of a declared group, because the grid found here
    // supplies both its parent and its cell.
    QGridLayout* grid = groupLayouts.value(QString::fromUtf8(spec.group));
    Q_ASSERT_X(grid, "ControlTable", spec.group);
    QWidget* w = Create(spec, grid->parentWidget());
    w->setEnabled(spec.enabled);
    if (spec.width > 0) w->setFixedWidth(spec.width);
    grid->addWidget(w, spec.row, spec.column, 1, spec.columnSpan);
    if (spec.id != kNoControlId) {
      const QString name = QString::number(spec.id);
      // The decimal ID doubles as object name, so a control can also be found by name, such as
      // "1017".
      w->setObjectName(name);
      w->setAccessibleDescription(name);
      widgets_.insert(spec.id, w);
      // Keeps the address of the caller's table entry, not a copy, so the table must outlive this
      // object.
      specs_.insert(spec.id, &spec);
    }
  }
}

QWidget* ControlTable::Create(const ControlSpec& spec, QWidget* parent) {
  const QString caption = QString::fromUtf8(spec.caption);
  switch (spec.kind) {
    case ControlKind::Button: {
      auto* b = new QPushButton(caption, parent);
      // A push button in a QDialog is auto-default otherwise, and Enter in an edit could click it.
      b->setAutoDefault(false);
      return b;
    }
    case ControlKind::Edit:
      return new QLineEdit(caption, parent);
    case ControlKind::MultiLineEdit: {
      auto* e = new QPlainTextEdit(caption, parent);
      e->setReadOnly(true);
      return e;
    }
    case ControlKind::ComboEditable:
    case ControlKind::ComboList: {
      auto* c = new QComboBox(parent);
      c->setEditable(spec.kind == ControlKind::ComboEditable);
      // Enter in an editable box would otherwise add the typed text to the list.
      c->setInsertPolicy(QComboBox::NoInsert);
      // The caption holds the items, one per line: "A\nB" gives two. An empty caption is skipped
      // because splitting it would still yield one blank item.
      if (!caption.isEmpty()) c->addItems(caption.split(QLatin1Char('\n')));
      if (c->isEditable()) KeepIndexOnText(c);
      return c;
    }
    case ControlKind::CheckBox: {
      auto* c = new QCheckBox(caption, parent);
      c->setChecked(spec.checked);
      return c;
    }
    case ControlKind::Label:
      return new QLabel(caption, parent);
    case ControlKind::ColourLabel:
      return new ColourLabel(caption, parent);
    case ControlKind::ProgressBar:
      return new QProgressBar(parent);
    case ControlKind::LogView:
      return new LogView(parent);
  }
  return new QWidget(parent);
}

QWidget* ControlTable::Widget(int id) const { return widgets_.value(id); }

const ControlSpec* ControlTable::Spec(int id) const { return specs_.value(id); }

QString ControlTable::Text(int id) const {
  QWidget* w = Widget(id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  // A multi-line edit keeps its line ends as CR LF; Qt's text block model drops the CR.
  if (auto* e = qobject_cast<QPlainTextEdit*>(w))
    return e->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (auto* v = qobject_cast<LogView*>(w)) return QString::fromStdString(v->Lines().Text());
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  // Serves push buttons and check boxes alike; the QLabel case below likewise covers ColourLabel,
  // which derives from it.
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

void ControlTable::SetText(int id, const QString& text) {
  QWidget* w = Widget(id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    e->setPlainText(text);
  } else if (auto* v = qobject_cast<LogView*>(w)) {
    v->Clear();
    v->AppendText(text.toStdString());
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // Like setting a combo box's window text: no selection handler runs.
    if (c->isEditable()) {
      c->setEditText(text);
    } else {
      const int index = c->findText(text);
      // A text that is not in the list leaves the selection as it was.
      if (index >= 0) c->setCurrentIndex(index);
    }
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(text);
  }
}

void ControlTable::Enable(int id, bool enabled) {
  if (QWidget* w = Widget(id)) w->setEnabled(enabled);
}

bool ControlTable::IsEnabled(int id) const {
  QWidget* w = Widget(id);
  // Qt also reports false here when a parent of the widget is disabled.
  return w && w->isEnabled();
}

bool ControlTable::Checked(int id) const {
  auto* b = qobject_cast<QAbstractButton*>(Widget(id));
  return b && b->isChecked();
}

void ControlTable::SetChecked(int id, bool checked) {
  // Emits toggled on a change but not clicked, so code that listens to clicked must update its own
  // state.
  if (auto* b = qobject_cast<QAbstractButton*>(Widget(id))) b->setChecked(checked);
}

}  // namespace vornix
