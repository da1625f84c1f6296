#pragma once
// What the main window keeps for the frames it receives: the identity texts,
// the telemetry publisher, the receive dispatcher with its identity decoding
// state, and the flags the dispatcher and the log view read.

#include <QString>
#include <functional>
#include <optional>

#include "app/servo_list_box.h"
#include "rx/identity_text_table.h"
#include "rx/rx_dispatcher.h"
#include "telemetry/telemetry_publisher.h"

namespace vornix {

class FrameBus;

struct ResponseState {
  ResponseState(CVornixPCToolsDlg& window, FrameBus& bus, uint16_t telemetryPort);

  IdentityTextTable identityTexts;
  TelemetryPublisher telemetry;
  ServoListBox servoList;
  RxDispatcher dispatcher;
  // Set while the selected servo streams status frames and "仅plotjuggler"
  // was clear when the stream was started.
  bool anglePrinting = false;
  int printMode = 0;  // 0..3, shown only by the caption of button 1055
  // While a command script runs: its progress text for label 1080.
  std::function<std::optional<QString>()> scriptProgress;
};

}  // namespace vornix
