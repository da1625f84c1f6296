// A stand-in for a vendor's Linux adapter library, loaded with dlopen by the
// tests: it exports the ControlCAN, ECanVci and LM_USB functions by name,
// echoes every transmitted frame back on the next receive, and records the
// calls for the test to read.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "transport/control_can.h"

using vornix::controlcan::VCI_CAN_OBJ;
using vornix::controlcan::VCI_INIT_CONFIG;

namespace {

// The tool sends from its window thread and polls from its receive thread.
std::mutex guard;
std::string calls;
VCI_CAN_OBJ echo{};
bool echoPending = false;
uint8_t lmId[4], lmData[64], lmFormat, lmLength;
bool lmPending = false;

void Note(const std::string& call) {
  std::lock_guard lock(guard);
  calls += call + ";";
}

uint32_t Open(uint32_t type, uint32_t index, uint32_t) {
  Note("open " + std::to_string(type) + " " + std::to_string(index));
  return 1;
}
uint32_t Close(uint32_t, uint32_t) {
  Note("close");
  return 1;
}
uint32_t Init(uint32_t, uint32_t, uint32_t, VCI_INIT_CONFIG* config) {
  Note("init mask " + std::to_string(config->AccMask) + " filter " + std::to_string(config->Filter) + " timing " +
       std::to_string(config->Timing1));
  return 1;
}
uint32_t Step(uint32_t, uint32_t, uint32_t) { return 1; }
int32_t EchoTransmit(uint32_t, uint32_t, uint32_t, VCI_CAN_OBJ* frames, uint32_t count) {
  Note("transmit " + std::to_string(frames->ID) + " len " + std::to_string(frames->DataLen));
  std::lock_guard lock(guard);
  echo = *frames;
  echoPending = count == 1;
  return 1;
}
int32_t EchoReceive(uint32_t, uint32_t, uint32_t, VCI_CAN_OBJ* frames, uint32_t, int32_t) {
  std::lock_guard lock(guard);
  if (!echoPending) return 0;
  *frames = echo;
  echoPending = false;
  return 1;
}

}  // namespace

extern "C" {
// A copy of the calls so far, valid until the next call of this function.
__attribute__((visibility("default"))) const char* FakeVendorCalls() {
  static std::string copy;
  std::lock_guard lock(guard);
  copy = calls;
  return copy.c_str();
}

__attribute__((visibility("default"))) uint32_t VCI_OpenDevice(uint32_t t, uint32_t i, uint32_t r) {
  return Open(t, i, r);
}
__attribute__((visibility("default"))) uint32_t VCI_CloseDevice(uint32_t t, uint32_t i) { return Close(t, i); }
__attribute__((visibility("default"))) uint32_t VCI_InitCAN(uint32_t t, uint32_t i, uint32_t c, VCI_INIT_CONFIG* k) {
  return Init(t, i, c, k);
}
__attribute__((visibility("default"))) uint32_t VCI_ResetCAN(uint32_t t, uint32_t i, uint32_t c) {
  return Step(t, i, c);
}
__attribute__((visibility("default"))) uint32_t VCI_ClearBuffer(uint32_t t, uint32_t i, uint32_t c) {
  return Step(t, i, c);
}
__attribute__((visibility("default"))) uint32_t VCI_StartCAN(uint32_t t, uint32_t i, uint32_t c) {
  return Step(t, i, c);
}
__attribute__((visibility("default"))) int32_t VCI_Transmit(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* f,
                                                            uint32_t n) {
  return EchoTransmit(t, i, c, f, n);
}
__attribute__((visibility("default"))) int32_t VCI_Receive(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* f,
                                                           uint32_t n, int32_t w) {
  return EchoReceive(t, i, c, f, n, w);
}

__attribute__((visibility("default"))) uint32_t OpenDevice(uint32_t t, uint32_t i, uint32_t r) { return Open(t, i, r); }
__attribute__((visibility("default"))) uint32_t CloseDevice(uint32_t t, uint32_t i) { return Close(t, i); }
__attribute__((visibility("default"))) uint32_t InitCAN(uint32_t t, uint32_t i, uint32_t c, VCI_INIT_CONFIG* k) {
  return Init(t, i, c, k);
}
__attribute__((visibility("default"))) uint32_t ResetCAN(uint32_t t, uint32_t i, uint32_t c) { return Step(t, i, c); }
__attribute__((visibility("default"))) uint32_t ClearBuffer(uint32_t t, uint32_t i, uint32_t c) {
  return Step(t, i, c);
}
__attribute__((visibility("default"))) uint32_t StartCAN(uint32_t t, uint32_t i, uint32_t c) { return Step(t, i, c); }
__attribute__((visibility("default"))) int32_t Transmit(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* f,
                                                        uint32_t n) {
  return EchoTransmit(t, i, c, f, n);
}
__attribute__((visibility("default"))) int32_t Receive(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* f, uint32_t n,
                                                       int32_t w) {
  return EchoReceive(t, i, c, f, n, w);
}

__attribute__((visibility("default"))) int Init_can(int a, int b, int c, int d, int e, uint32_t*, uint32_t*) {
  Note("Init_can " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) +
       " " + std::to_string(e));
  return 0;
}
__attribute__((visibility("default"))) int Can_send(uint8_t* id, uint8_t* data, uint8_t format, uint8_t length) {
  Note("Can_send " + std::to_string(id[0]) + " len " + std::to_string(length));
  std::lock_guard lock(guard);
  std::memcpy(lmId, id, 4);
  std::memcpy(lmData, data, length);
  lmFormat = format;
  lmLength = length;
  lmPending = true;
  return 0;
}
__attribute__((visibility("default"))) int Can_receive(uint8_t* id, uint8_t* data, uint8_t* format, uint8_t* length) {
  std::lock_guard lock(guard);
  if (!lmPending) return 0;
  std::memcpy(id, lmId, 4);
  std::memcpy(data, lmData, lmLength);
  *format = lmFormat;
  *length = lmLength;
  lmPending = false;
  return 1;
}
__attribute__((visibility("default"))) int Quit_can() {
  Note("Quit_can");
  return 0;
}
}
