#pragma once
// Dialog data exchange: members bound to controls, read with range checks or
// written for display. Reading stops at the first value that fails its check,
// with a validation message at that control; later members keep their values.

#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "dialogs/control_table.h"

class QWidget;

namespace vornix {

class MessageSink;

enum class ExchangeDirection { ToControls, FromControls };

struct Binding {
  enum class Kind { Text, Integer, Flag, Real, Float };
  int controlId;
  Kind kind;
  std::variant<QString*, int*, double*, float*> member;
  std::optional<std::pair<double, double>> range;

  static Binding Text(int id, QString& m) { return {id, Kind::Text, &m, std::nullopt}; }
  static Binding Integer(int id, int& m) { return {id, Kind::Integer, &m, std::nullopt}; }
  static Binding Integer(int id, int& m, int low, int high) {
    return {id, Kind::Integer, &m, std::pair<double, double>(low, high)};
  }
  static Binding Flag(int id, int& m) { return {id, Kind::Flag, &m, std::nullopt}; }
  static Binding Real(int id, double& m) { return {id, Kind::Real, &m, std::nullopt}; }
  // A 32-bit float, shown with six significant digits; a value a float cannot
  // hold (1e39, NaN, Inf) does not read as a number.
  static Binding Float(int id, float& m) { return {id, Kind::Float, &m, std::nullopt}; }
};

// An integer as the dialog reads it: optional blanks, an optional sign, decimal digits.
std::optional<int> ParseDialogInteger(const QString& text);
std::optional<double> ParseDialogReal(const QString& text);
std::optional<float> ParseDialogFloat(const QString& text);

// The validation message of a bad value, with that control focused and its text selected.
void ShowAtControl(ControlTable& controls, int id, MessageSink& messages, QWidget* owner, const QString& text);

// Returns false when reading stopped at a bad value.
bool ExchangeData(ControlTable& controls, const std::vector<Binding>& bindings, ExchangeDirection direction,
                  MessageSink& messages, QWidget* owner);

}  // namespace vornix
