#pragma once
// Connecting and releasing the adapter of a kind: runs the kind's sequence,
// sets Connected, runs the one ReceiveThread and hands the kind's packing to
// the send path; the release stops the thread before the close step.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "transport/adapter_libraries.h"
#include "transport/frame_bus.h"
#include "transport/kind_link.h"
#include "transport/receive_thread.h"

namespace vornix {

// The info box text of a connection result code.
const char* ConnectResultText(uint8_t code);
// The info box text of an attempt: the code's text, except that a refusal
// while nothing was connected says the connect failed, and a failure names its
// cause on the next line (a second attempt beside a standing connection keeps
// the code's text alone: it is true then).
std::string ConnectOutcomeText(uint8_t code, bool wasConnected, const std::string& cause);
inline constexpr char kReleasedText[] = "成功释放接口！\r\n";
inline constexpr char kReleaseFailedText[] = "释放接口失败！\r\n";

class Connection {
 public:
  Connection(FrameBus& bus, AdapterLibraries libraries);
  ~Connection();

  struct Outcome {
    uint8_t code = kConnectFailed;
    bool threadFailed = false;  // connected, but the ReceiveThread could not be created
    bool wasConnected = false;  // the attempt was made while a connection stood
    std::string cause;          // why a failed sequence failed, in words
  };
  // Runs the sequence of `kind`. A repeated attempt while connected pauses the
  // receive thread around the sequence, so only one thread ever runs.
  Outcome Connect(std::string_view kind, ConnectRequest request);
  // Clears Connected, waits for the thread to leave its loop, then runs the
  // close step of `kind`; true when the kind counts it as a success.
  bool Release(std::string_view kind);

  LinkOptions& Options() { return options_; }
  const AdapterLibraries& Libraries() const { return libraries_; }
  KindLink* Link(std::string_view kind);

 private:
  void StartReceiving(KindLink& link, Outcome& outcome);

  FrameBus& bus_;
  AdapterLibraries libraries_;
  LinkOptions options_;
  std::map<std::string, std::shared_ptr<KindLink>, std::less<>> links_;
  std::shared_ptr<KindLink> current_;
  ReceiveThread thread_;
};

}  // namespace vornix
