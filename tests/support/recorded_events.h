/*
 * Appends each event's text to a list of its kind, in order of arrival, while progress keeps just
 * the latest percentage.
 */
#pragma once
// Operation events kept for a test to look at.

#include <QStringList>
#include <vector>

#include "ops/op_context.h"

namespace vornix {

struct RecordedEvents : OpEvents {
  static QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
  void Message(std::string_view text) override { messages << Text(text); }
  void Status(std::string_view text) override { statuses << Text(text); }
  void Progress(int percent) override { lastProgress = percent; }
  void ResultLine(std::string_view line, bool success) override {
    // Both lists grow together, so one index finds a line and its outcome.
    lines << Text(line);
    successes.push_back(success);
  }
  QStringList messages, statuses, lines;
  std::vector<bool> successes;
  // Stays -1 until progress is reported.
  int lastProgress = -1;
};

}  // namespace vornix
