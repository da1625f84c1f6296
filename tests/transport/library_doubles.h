/*
 * Stands in for five CAN adapter libraries, so transport code can be run without hardware. A test
 * first sets the result members and fills the receive queues, then runs the code under test
 * against the double, and finally compares the call log and the copied records. Calls that open,
 * configure or close append text to one list, which keeps their order; data frames are kept as
 * record copies instead. Receive queues are drained from the front, one record a call. Nothing
 * here locks, so a test reads the results once no other thread is using the double.
 */
#pragma once
// Library doubles: scripted results, recorded calls (name and arguments as text)
// and the records they were handed.

#include <deque>
#include <string>
#include <vector>

#include "transport/control_can.h"
#include "transport/control_can_fd.h"
#include "transport/ecan_vci.h"
#include "transport/lm_usb.h"
#include "transport/pcan_basic.h"

namespace vornix::doubles {

struct CallLog {
  std::vector<std::string> calls;
  void Add(std::string call) { calls.push_back(std::move(call)); }
};

// The comma goes in only once text is non-empty, so Args({1,0,250}) gives "(1,0,250)" and an empty
// list gives "()". Values are printed in decimal, so an expected string for 0x51 must say 81.
inline std::string Args(std::initializer_list<uint64_t> values) {
  std::string text;
  for (uint64_t v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return "(" + text + ")";
}

struct Pcan : pcan::PcanBasic, CallLog {
  // One initResult answers both the classic and the FD initialization; writeResult likewise
  // answers both kinds of write.
  uint32_t initResult = 0, writeResult = 0;
  std::string fdTiming;
  std::vector<pcan::ClassicMessage> written;
  std::vector<pcan::FdMessage> writtenFd;
  std::deque<pcan::ClassicMessage> toRead;
  std::deque<pcan::FdMessage> toReadFd;
  uint32_t InitializeClassic(uint16_t c, uint16_t b, uint8_t h, uint32_t i, uint16_t n) override {
    Add("InitializeClassic" + Args({c, b, h, i, n}));
    return initResult;
  }
  uint32_t InitializeFd(uint16_t c, const char* timing) override {
    Add("InitializeFd" + Args({c}));
    // The text is copied, so a test can read it after the caller's buffer is gone. The assignment
    // needs a non-null, terminated string.
    fdTiming = timing;
    return initResult;
  }
  // The comma operator logs first and then yields the fixed 0, so this call cannot be scripted to
  // fail.
  uint32_t AfterInitialize(uint16_t c) override { return Add("AfterInitialize" + Args({c})), 0; }
  uint32_t Uninitialize(uint16_t c) override { return Add("Uninitialize" + Args({c})), 0; }
  // The record is copied before the result is given, so a write scripted to fail still shows up in
  // written. Writes leave no entry in calls.
  uint32_t Write(uint16_t, pcan::ClassicMessage* m) override { return written.push_back(*m), writeResult; }
  uint32_t WriteFd(uint16_t, pcan::FdMessage* m) override { return writtenFd.push_back(*m), writeResult; }
  uint32_t Read(uint16_t, pcan::ClassicMessage* m, pcan::TimeStamp*) override {
    // An empty queue answers 0x20 and leaves *m as it was; a scripted frame answers 0. The time
    // stamp is not filled in either way.
    if (toRead.empty()) return 0x20;
    *m = toRead.front();
    toRead.pop_front();
    return 0;
  }
  uint32_t ReadFd(uint16_t, pcan::FdMessage* m, uint64_t*) override {
    if (toReadFd.empty()) return 0x20;
    *m = toReadFd.front();
    toReadFd.pop_front();
    return 0;
  }
};

// ControlCAN and ECanVci share their shape.
struct Vci : CallLog {
  // These default to 1, unlike the PCAN results above, which default to 0.
  uint32_t openResult = 1, initResult = 1, closeResult = 1;
  int32_t transmitResult = 1;
  // Each initialization overwrites this, so it holds the configuration of the latest channel set
  // up; calls tells how many there were.
  controlcan::VCI_INIT_CONFIG init{};
  std::vector<controlcan::VCI_CAN_OBJ> transmitted;
  std::deque<std::pair<int32_t, controlcan::VCI_CAN_OBJ>> toReceive;  // result, record
  // Hands out the next scripted pair. With nothing queued it returns 0 and does not touch the
  // record; otherwise the record is copied whatever the result is, so a pair such as {-1, {}}
  // scripts a failing receive.
  int32_t Take(controlcan::VCI_CAN_OBJ* record) {
    if (toReceive.empty()) return 0;
    auto [result, r] = toReceive.front();
    toReceive.pop_front();
    *record = r;
    return result;
  }
};

struct ControlCan : controlcan::ControlCan, Vci {
  uint32_t VCI_OpenDevice(uint32_t t, uint32_t i, uint32_t r) override {
    return Add("VCI_OpenDevice" + Args({t, i, r})), openResult;
  }
  uint32_t VCI_CloseDevice(uint32_t t, uint32_t i) override {
    return Add("VCI_CloseDevice" + Args({t, i})), closeResult;
  }
  uint32_t VCI_InitCAN(uint32_t t, uint32_t i, uint32_t c, controlcan::VCI_INIT_CONFIG* config) override {
    // Copied before initResult is returned, so the configuration can be checked even when the call
    // is scripted to fail. The pointer must not be null.
    init = *config;
    return Add("VCI_InitCAN" + Args({t, i, c})), initResult;
  }
  uint32_t VCI_ResetCAN(uint32_t t, uint32_t i, uint32_t c) override {
    return Add("VCI_ResetCAN" + Args({t, i, c})), 1;
  }
  uint32_t VCI_ClearBuffer(uint32_t t, uint32_t i, uint32_t c) override {
    return Add("VCI_ClearBuffer" + Args({t, i, c})), 1;
  }
  uint32_t VCI_StartCAN(uint32_t t, uint32_t i, uint32_t c) override {
    return Add("VCI_StartCAN" + Args({t, i, c})), 1;
  }
  int32_t VCI_Transmit(uint32_t, uint32_t, uint32_t, controlcan::VCI_CAN_OBJ* f, uint32_t n) override {
    // The count n goes into the log, while only the first record is copied. A single-frame send
    // therefore shows as "VCI_Transmit(1)" plus one entry in transmitted.
    Add("VCI_Transmit" + Args({n}));
    return transmitted.push_back(*f), transmitResult;
  }
  int32_t VCI_Receive(uint32_t, uint32_t, uint32_t, controlcan::VCI_CAN_OBJ* f, uint32_t, int32_t) override {
    return Take(f);
  }
};

// Logs the names without the VCI_ prefix, so expected call lists cannot be shared with ControlCan
// unchanged.
struct ECan : ecan::ECanVci, Vci {
  uint32_t OpenDevice(uint32_t t, uint32_t i, uint32_t r) override {
    return Add("OpenDevice" + Args({t, i, r})), openResult;
  }
  uint32_t CloseDevice(uint32_t t, uint32_t i) override { return Add("CloseDevice" + Args({t, i})), closeResult; }
  uint32_t InitCAN(uint32_t t, uint32_t i, uint32_t c, controlcan::VCI_INIT_CONFIG* config) override {
    init = *config;
    return Add("InitCAN" + Args({t, i, c})), initResult;
  }
  uint32_t ResetCAN(uint32_t t, uint32_t i, uint32_t c) override { return Add("ResetCAN" + Args({t, i, c})), 1; }
  uint32_t ClearBuffer(uint32_t t, uint32_t i, uint32_t c) override { return Add("ClearBuffer" + Args({t, i, c})), 1; }
  uint32_t StartCAN(uint32_t t, uint32_t i, uint32_t c) override { return Add("StartCAN" + Args({t, i, c})), 1; }
  int32_t Transmit(uint32_t, uint32_t, uint32_t, controlcan::VCI_CAN_OBJ* f, uint32_t n) override {
    Add("Transmit" + Args({n}));
    return transmitted.push_back(*f), transmitResult;
  }
  int32_t Receive(uint32_t, uint32_t, uint32_t, controlcan::VCI_CAN_OBJ* f, uint32_t, int32_t) override {
    return Take(f);
  }
};

// Plays both the library and its property interface, so SetValue entries land in the same calls
// list as the device calls and their relative order can be checked.
struct CanFd : canfd::ControlCanFd, canfd::PropertyInterface, CallLog {
  bool giveDevice = true, giveProperty = true, giveChannel = true;
  std::vector<int> propertyResults = {1, 1};  // per SetValue call, in order
  uint32_t filterResult = 1, startResult = 1, transmitResult = 1;
  std::vector<canfd::ClassicTransmitRecord> sent;
  std::vector<canfd::FdTransmitRecord> sentFd;
  std::deque<canfd::ClassicReceiveRecord> toReceive;
  std::deque<canfd::FdReceiveRecord> toReceiveFd;
  // Only the addresses of these matter: they serve as the non-null device and channel handles, and
  // stay valid as long as the double does.
  int device = 0, channel = 0;

  canfd::DeviceHandle OpenDevice(uint32_t t, uint32_t i, uint32_t r) override {
    Add("OpenDevice" + Args({t, i, r}));
    return giveDevice ? &device : nullptr;
  }
  uint32_t CloseDevice(canfd::DeviceHandle) override { return Add("CloseDevice"), 1; }
  canfd::PropertyInterface* GetProperty(canfd::DeviceHandle) override {
    Add("GetProperty");
    return giveProperty ? this : nullptr;
  }
  uint32_t ReleaseProperty(canfd::PropertyInterface*) override { return Add("ReleaseProperty"), 1; }
  int SetValue(const char* path, const char* value) override {
    // Counts the SetValue entries logged so far, which must happen before Add or every index would
    // be one too high. With propertyResults {1, 0} the first call gets index 0 and returns 1, the
    // second returns 0, and later ones fall past the end and return 1.
    const size_t index = std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.rfind("SetValue", 0) == 0; });
    Add(std::string("SetValue(") + path + "," + value + ")");
    return index < propertyResults.size() ? propertyResults[index] : 1;
  }
  canfd::ChannelHandle InitCan(canfd::DeviceHandle, uint32_t c, const canfd::ChannelRecord* record) override {
    // Only the channel number and words 0 and 2 of the record are logged; a test that cares about
    // other words must extend this entry.
    Add("InitCan" + Args({c, record->words[0], record->words[2]}));
    return giveChannel ? &channel : nullptr;
  }
  // filterResult answers all five filter calls, so a scripted failure already appears at the first
  // one made.
  uint32_t ClearFilter(canfd::ChannelHandle) override { return Add("ClearFilter"), filterResult; }
  uint32_t SetFilterMode(canfd::ChannelHandle, uint32_t m) override {
    return Add("SetFilterMode" + Args({m})), filterResult;
  }
  uint32_t SetFilterStart(canfd::ChannelHandle, uint32_t id) override {
    return Add("SetFilterStart" + Args({id})), filterResult;
  }
  uint32_t SetFilterEnd(canfd::ChannelHandle, uint32_t id) override {
    return Add("SetFilterEnd" + Args({id})), filterResult;
  }
  uint32_t AckFilter(canfd::ChannelHandle) override { return Add("AckFilter"), filterResult; }
  uint32_t StartCan(canfd::ChannelHandle) override { return Add("StartCan"), startResult; }
  uint32_t Transmit(canfd::ChannelHandle, canfd::ClassicTransmitRecord* r, uint32_t) override {
    return sent.push_back(*r), transmitResult;
  }
  uint32_t TransmitFd(canfd::ChannelHandle, canfd::FdTransmitRecord* r, uint32_t) override {
    return sentFd.push_back(*r), transmitResult;
  }
  uint32_t Receive(canfd::ChannelHandle, canfd::ClassicReceiveRecord* r, uint32_t, int32_t) override {
    // Returns the number of records delivered, 0 or 1, however many the caller has room for.
    if (toReceive.empty()) return 0;
    *r = toReceive.front();
    toReceive.pop_front();
    return 1;
  }
  uint32_t ReceiveFd(canfd::ChannelHandle, canfd::FdReceiveRecord* r, uint32_t, int32_t) override {
    if (toReceiveFd.empty()) return 0;
    *r = toReceiveFd.front();
    toReceiveFd.pop_front();
    return 1;
  }
};

struct LmUsb : lmusb::LmUsb, CallLog {
  int initResult = 0, sendResult = 0, quitResult = 0;
  struct Sent {
    uint8_t id[4];
    std::vector<uint8_t> data;
    uint8_t format, length;
  };
  std::vector<Sent> sent;
  int Init_can(int a, int b, int c, int d, int e, uint32_t* o1, uint32_t* o2) override {
    // Braces refuse an int to uint64_t conversion that could narrow, hence the casts; a negative
    // argument is logged as its wrapped value, -1 as 18446744073709551615. Both pointers are read
    // and not written, so the caller must have set them.
    Add("Init_can" + Args({uint64_t(a), uint64_t(b), uint64_t(c), uint64_t(d), uint64_t(e), *o1, *o2}));
    return initResult;
  }
  int Can_send(uint8_t* id, uint8_t* data, uint8_t format, uint8_t length) override {
    // Reads four identifier bytes whatever the format is, and exactly length data bytes; a length
    // of 0 stores an empty vector.
    sent.push_back({{id[0], id[1], id[2], id[3]}, std::vector<uint8_t>(data, data + length), format, length});
    return sendResult;
  }
  // Reports nothing received and leaves the outputs untouched; there is no queue to script here.
  int Can_receive(uint8_t*, uint8_t*, uint8_t*, uint8_t*) override { return 0; }
  int Quit_can() override { return Add("Quit_can"), quitResult; }
};

}  // namespace vornix::doubles
