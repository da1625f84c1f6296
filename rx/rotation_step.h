#pragma once
// What the receive dispatcher feeds while a one-key test runs: one step of the
// rotation test per status frame of the selected servo.

namespace vornix {

class RotationStepSink {
 public:
  virtual ~RotationStepSink() = default;
  // The one-key-test flag; read again before every frame, as a step may end the test.
  virtual bool OneKeyTestRunning() const = 0;
  virtual void Step(int position) = 0;
};

}  // namespace vornix
