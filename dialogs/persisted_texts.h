#pragma once
// The texts of a dialog's ordered table of controls in its settings file:
// section "EditContent", key "Edit%d" with the table index. Restoring sets
// only the values that are not empty; saving writes every text (an empty one
// too), in the user's configuration folder when the file cannot be written
// where it is.

#include <QString>
#include <span>

class QWidget;

namespace vornix {

class ControlTable;
class MessageSink;

void RestoreControlTexts(ControlTable& controls, const QString& path, std::span<const int> table);
// Writes every text over the copy at `path` that was read (its other lines
// stay), beside the program or else in the user's folder; `path` becomes
// where it went. False (after a message) when the texts could be kept nowhere.
bool SaveControlTexts(const ControlTable& controls, QString& path, const QString& executableFolder,
                      std::span<const int> table, MessageSink& messages, QWidget* owner);

}  // namespace vornix
