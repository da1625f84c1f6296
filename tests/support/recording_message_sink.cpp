/*
 * Appends each message text to a list, ignoring the owner.
 */
#include "tests/support/recording_message_sink.h"

namespace vornix {

void RecordingMessageSink::ShowMessage(QWidget*, const QString& text) { texts.append(text); }

}  // namespace vornix
