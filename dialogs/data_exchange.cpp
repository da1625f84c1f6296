/*
 * Moves values between controls and the members bound to them, in the order of the list. Writing
 * formats each member into its control. Reading sends numbers through ReadNumber, which stores a
 * value only after it has parsed and met its range. The first failure shows a message at the
 * control and ends the pass, with earlier members already changed, so a caller that needs all or
 * nothing must keep its own copy.
 */
#include "dialogs/data_exchange.h"

#include <QLineEdit>
#include <QWidget>
#include <cmath>
#include <limits>

#include "dialogs/message_sink.h"

namespace vornix {
namespace {

// Fifteen significant digits hide binary rounding: 0.1 shows as 0.1, not 0.10000000000000001.
QString FormatReal(double v) { return QString::number(v, 'g', 15); }

QString RangeMessage(const Binding& b) {
  if (b.kind == Binding::Kind::Integer)
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(int(b.range->first)).arg(int(b.range->second));
  return QStringLiteral("请输入一个介于 %1 和 %2 之间的数。")
      .arg(FormatReal(b.range->first), FormatReal(b.range->second));
}

// Parses and range-checks one number into its member, or shows why not.
template <typename Number>
bool ReadNumber(ControlTable& controls, const Binding& b, std::optional<Number> (*parse)(const QString&),
                const QString& notANumber, MessageSink& messages, QWidget* owner) {
  const std::optional<Number> v = parse(controls.Text(b.controlId));
  if (!v) {
    ShowAtControl(controls, b.controlId, messages, owner, notANumber);
    return false;
  }
  // Both bounds are allowed values: a range of 1 to 10 accepts 1 and 10.
  if (b.range && (*v < b.range->first || *v > b.range->second)) {
    ShowAtControl(controls, b.controlId, messages, owner, RangeMessage(b));
    return false;
  }
  *std::get<Number*>(b.member) = *v;
  return true;
}

}  // namespace

void ShowAtControl(ControlTable& controls, int id, MessageSink& messages, QWidget* owner, const QString& text) {
  messages.ShowMessage(owner, text);
  if (QWidget* w = controls.Widget(id)) {
    w->setFocus(Qt::OtherFocusReason);
    // Only a single-line edit gets its text selected, so that typing replaces the bad value; other
    // widgets just take the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  }
}

std::optional<int> ParseDialogInteger(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  int i = 0;
  bool negative = false;
  // Steps past the sign as it reads it. A sign with no digits after it is rejected on the next
  // line.
  if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) negative = t[i++] == QLatin1Char('-');
  if (i == t.size()) return std::nullopt;
  long long value = 0;
  for (; i < t.size(); ++i) {
    // isDigit also accepts digits of other scripts; these lie above '9', and subtracting '0' from
    // them would give a wrong value.
    if (!t[i].isDigit() || t[i].unicode() > '9') return std::nullopt;
    value = value * 10 + (t[i].unicode() - '0');
    // Allows one more than the largest int, so that -2147483648 can still be read. Testing at each
    // digit also keeps a long input from overflowing value.
    if (value > std::numeric_limits<int>::max() + 1LL) return std::nullopt;
  }
  value = negative ? -value : value;
  // Rejects 2147483648 without a minus, which the looser limit in the loop let through.
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return int(value);
}

std::optional<double> ParseDialogReal(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<float> ParseDialogFloat(const QString& text) {
  const std::optional<double> v = ParseDialogReal(text);
  // Tested again after narrowing, since a finite double can lie beyond the range of float.
  if (!v || !std::isfinite(float(*v))) return std::nullopt;
  return float(*v);
}

bool ExchangeData(ControlTable& controls, const std::vector<Binding>& bindings, ExchangeDirection direction,
                  MessageSink& messages, QWidget* owner) {
  for (const Binding& b : bindings) {
    if (direction == ExchangeDirection::ToControls) {
      switch (b.kind) {
        case Binding::Kind::Text:
          controls.SetText(b.controlId, *std::get<QString*>(b.member));
          break;
        case Binding::Kind::Integer:
          controls.SetText(b.controlId, QString::number(*std::get<int*>(b.member)));
          break;
        case Binding::Kind::Flag:
          // Any nonzero value shows as checked, but reading back stores 1, so a 5 does not survive
          // the round trip.
          controls.SetChecked(b.controlId, *std::get<int*>(b.member) != 0);
          break;
        case Binding::Kind::Real:
          controls.SetText(b.controlId, FormatReal(*std::get<double*>(b.member)));
          break;
        case Binding::Kind::Float:
          // Six digits hide what widening adds: 0.1f shows as 0.1, not 0.100000001490116. The text
          // can be coarser than the member: 123.4567 reads back as 123.457.
          controls.SetText(b.controlId, QString::number(double(*std::get<float*>(b.member)), 'g', 6));
          break;
      }
      continue;
    }
    switch (b.kind) {
      case Binding::Kind::Text:
        *std::get<QString*>(b.member) = controls.Text(b.controlId);
        break;
      case Binding::Kind::Flag:
        *std::get<int*>(b.member) = controls.Checked(b.controlId) ? 1 : 0;
        break;
      case Binding::Kind::Integer:
        if (!ReadNumber(controls, b, ParseDialogInteger, QStringLiteral("请输入一个整数。"), messages, owner))
          return false;
        break;
      case Binding::Kind::Real:
        if (!ReadNumber(controls, b, ParseDialogReal, QStringLiteral("请输入一个数。"), messages, owner)) return false;
        break;
      case Binding::Kind::Float:
        if (!ReadNumber(controls, b, ParseDialogFloat, QStringLiteral("请输入一个数。"), messages, owner)) return false;
        break;
    }
  }
  return true;
}

}  // namespace vornix
