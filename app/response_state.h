#pragma once
// What the main window keeps for the frames it receives: the telemetry
// publisher, the receive dispatcher with its identity decoding state (which
// fills the session's identity texts and list of servos), and the flags the
// log view reads.

#include <QString>
#include <functional>
#include <optional>

#include "rx/identity_text_table.h"
#include "rx/rx_dispatcher.h"
#include "telemetry/telemetry_publisher.h"

namespace vornix {

class FrameBus;
class ServoRoster;

struct ResponseState {
  ResponseState(FrameBus& bus, uint16_t telemetryPort, ServoRoster& roster);

  IdentityTextTable& identityTexts;  // the session's
  TelemetryPublisher telemetry;
  RxDispatcher dispatcher;
  int printMode = 0;  // 0..3, shown only by the caption of button 1055
  // While a command script runs: its progress text for label 1080.
  std::function<std::optional<QString>()> scriptProgress;
};

}  // namespace vornix
