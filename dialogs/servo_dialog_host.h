#pragma once
// The main window as the secondary dialogs (MIT test, quadruped joints) see
// it: the bus and clock their frames and waits go through, the servo selected
// there, the folder of the settings files, the message boxes, the switch
// that stops the status stream when a dialog opens, and the session's MIT
// sine run, which a dialog starts and stops.

#include <QString>

namespace vornix {

class FrameBus;
class MessageSink;
class MitSineRun;
class OpClock;

class ServoDialogHost {
 public:
  virtual ~ServoDialogHost() = default;
  virtual FrameBus& Bus() = 0;
  virtual const OpClock& Clock() = 0;
  virtual int SelectedServoId() = 0;
  virtual MessageSink& Messages() = 0;
  virtual QString ExecutableFolder() = 0;
  // Switches angle printing off, whatever its state, and clears its flag.
  virtual void StopAnglePrinting() = 0;
  // The session's MIT sine run.
  virtual MitSineRun& MitSine() = 0;
};

}  // namespace vornix
