// A ControlCAN library that opens, initialises and starts like a working
// adapter but refuses the frames it is asked to transmit, and never receives
// one: what the command line must report as a failure. For the tests that
// look at what reached the adapter, VORNIX_TEST_TAKE_FRAMES makes it take that
// many frames before it refuses, and VORNIX_TEST_FRAMES_FILE names a file it
// writes each frame it took to, one line each: identifier (hex), "x" for an
// extended frame, and the data bytes (hex). With VORNIX_TEST_HOLD_AFTER=N and
// VORNIX_TEST_RELEASE_FILE, the transmit of the Nth frame taken returns only
// once the release file exists: the test does what it must while that frame
// is on its way (presses Ctrl+C), then lets the program go on. With
// VORNIX_TEST_FRAME_DELAY_MS every frame taken takes that long to transmit,
// as on a slow link.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "transport/control_can.h"

using vornix::controlcan::VCI_CAN_OBJ;
using vornix::controlcan::VCI_INIT_CONFIG;

#define EXPORTED extern "C" __attribute__((visibility("default")))

namespace {

long FramesToTake() {
  const char* text = std::getenv("VORNIX_TEST_TAKE_FRAMES");
  return text ? std::strtol(text, nullptr, 10) : 0;
}

void Record(const VCI_CAN_OBJ& frame) {
  const char* path = std::getenv("VORNIX_TEST_FRAMES_FILE");
  if (!path) return;
  std::FILE* file = std::fopen(path, "a");
  if (!file) return;
  std::fprintf(file, "%X%s", unsigned(frame.ID), frame.ExternFlag ? " x" : "");
  for (int i = 0; i < frame.DataLen && i < 8; ++i) std::fprintf(file, " %02x", frame.Data[i]);
  std::fprintf(file, "\n");
  std::fclose(file);
}

// A test double's wait: the file is looked for every millisecond.
void HoldUntilReleased(long taken) {
  const char* after = std::getenv("VORNIX_TEST_HOLD_AFTER");
  const char* release = std::getenv("VORNIX_TEST_RELEASE_FILE");
  if (!after || !release || std::strtol(after, nullptr, 10) != taken) return;
  for (int ms = 0; ms < 120'000 && access(release, F_OK) != 0; ++ms) usleep(1000);
}

}  // namespace

EXPORTED uint32_t VCI_OpenDevice(uint32_t, uint32_t, uint32_t) { return 1; }
EXPORTED uint32_t VCI_CloseDevice(uint32_t, uint32_t) { return 1; }
EXPORTED uint32_t VCI_InitCAN(uint32_t, uint32_t, uint32_t, VCI_INIT_CONFIG*) { return 1; }
EXPORTED uint32_t VCI_ResetCAN(uint32_t, uint32_t, uint32_t) { return 1; }
EXPORTED uint32_t VCI_ClearBuffer(uint32_t, uint32_t, uint32_t) { return 1; }
EXPORTED uint32_t VCI_StartCAN(uint32_t, uint32_t, uint32_t) { return 1; }
EXPORTED int32_t VCI_Transmit(uint32_t, uint32_t, uint32_t, VCI_CAN_OBJ* frames, uint32_t count) {
  static long taken = 0;  // one sender at a time in these tests
  if (count != 1 || taken >= FramesToTake()) return -1;
  ++taken;
  Record(frames[0]);
  if (const char* delay = std::getenv("VORNIX_TEST_FRAME_DELAY_MS")) usleep(useconds_t(std::atoi(delay)) * 1000);
  HoldUntilReleased(taken);
  return 1;
}
EXPORTED int32_t VCI_Receive(uint32_t, uint32_t, uint32_t, VCI_CAN_OBJ*, uint32_t, int32_t) { return 0; }
