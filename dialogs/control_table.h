#pragma once
// A dialog declared as one table of controls: numeric control ID, kind, caption,
// group, place and initial state. Code reaches a control by its ID through one
// lookup, so the system's control lists (persisted texts, enable rules) read as code.

#include <QHash>
#include <QString>
#include <span>

class QWidget;
class QGridLayout;

namespace vornix {

inline constexpr int kNoControlId = -1;  // static labels nobody reaches

enum class ControlKind {
  Button,
  Edit,           // single-line edit
  MultiLineEdit,  // read-only multi-line text (the info box)
  ComboEditable,  // drop-down whose text can be typed
  ComboList,      // drop-down list, text only from the list
  CheckBox,
  Label,        // static text
  ColourLabel,  // static text whose background shows a verdict colour
  ProgressBar,
  LogView,
};

struct GroupSpec {
  const char* key;    // what ControlSpec::group names
  const char* title;  // group box caption; empty for a plain area
  int row, column, rowSpan, columnSpan;
};

struct ControlSpec {
  int id;
  ControlKind kind;
  const char* caption;  // button, check box and label caption; initial text of an edit
  const char* group;
  int row, column, columnSpan = 1;
  bool enabled = true;
  bool checked = false;
  int width = 0;  // fixed width in pixels for a short field; 0 lets the control stretch
};

class ControlTable {
 public:
  ControlTable(QWidget* dialog, std::span<const GroupSpec> groups, std::span<const ControlSpec> controls);

  QWidget* Widget(int id) const;
  template <typename T>
  T* As(int id) const {
    return qobject_cast<T*>(Widget(id));
  }
  const ControlSpec* Spec(int id) const;

  QString Text(int id) const;
  void SetText(int id, const QString& text);
  void Enable(int id, bool enabled);
  bool IsEnabled(int id) const;
  bool Checked(int id) const;
  void SetChecked(int id, bool checked);

 private:
  QWidget* Create(const ControlSpec& spec, QWidget* parent);

  QHash<int, QWidget*> widgets_;
  QHash<int, const ControlSpec*> specs_;
};

}  // namespace vornix
