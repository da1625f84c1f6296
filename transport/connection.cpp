#include "transport/connection.h"

#include "transport/adapter_kind.h"
#include "transport/control_can_link.h"
#include "transport/ecan_link.h"
#include "transport/lm_usb_link.h"
#include "transport/pcan_link.h"
#include "transport/rs485_link.h"
#include "transport/usb_canfd_link.h"

namespace vornix {

const char* ConnectResultText(uint8_t code) {
  switch (code) {
    case kConnectOk:
      return "连接成功！\r\n";
    case kConnectRefused:
      return "设备已连接，不能重复连接！\r\n";
    case kConnectNoInterface:
      return "未检测到接口！\r\n";
    case kConnectUnusable:
      return "设备不可用！\r\n";
    default:
      return "函数执行错误！！\r\n";
  }
}

std::string ConnectOutcomeText(uint8_t code, bool wasConnected, const std::string& cause) {
  if (code == kConnectOk) return ConnectResultText(code);
  // "设备已连接" is true only of a second attempt beside a standing connection.
  if (code == kConnectRefused)
    return wasConnected ? ConnectResultText(code)
                        : "连接失败：" + (cause.empty() ? std::string("设备或端口拒绝打开") : cause) + "\r\n";
  return ConnectResultText(code) + (cause.empty() ? std::string() : cause + "\r\n");
}

Connection::Connection(FrameBus& bus, AdapterLibraries libraries) : bus_(bus), libraries_(std::move(libraries)) {
  using namespace adapter_kind;
  const auto& connected = bus_.Connected;
  if (libraries_.pcan) links_.emplace(kPcan, std::make_shared<PcanLink>(*libraries_.pcan, connected, options_));
  if (libraries_.controlCan)
    links_.emplace(kCanII, std::make_shared<ControlCanLink>(*libraries_.controlCan, connected, options_));
  if (libraries_.canFd)
    links_.emplace(kUsbCanFd, std::make_shared<UsbCanFdLink>(*libraries_.canFd, connected, options_));
  if (libraries_.ecan) links_.emplace(kGcanIIC, std::make_shared<ECanLink>(*libraries_.ecan, connected, options_));
  if (libraries_.lmUsb) links_.emplace(kLanMa, std::make_shared<LmUsbLink>(*libraries_.lmUsb, connected, options_));
  links_.emplace(kRs485, std::make_shared<Rs485Link>(connected, options_));
}

Connection::~Connection() {
  bus_.Connected = 0;
  thread_.Join();
  bus_.SetAdapter(nullptr);
}

KindLink* Connection::Link(std::string_view kind) {
  const auto it = links_.find(kind);
  return it != links_.end() ? it->second.get() : nullptr;
}

Connection::Outcome Connection::Connect(std::string_view kind, ConnectRequest request) {
  Outcome outcome;
  request.alreadyConnected = bus_.Connected.load() != 0;
  outcome.wasConnected = request.alreadyConnected;
  // What the sequence shows the user is also why it failed.
  const auto show = request.showMessage;
  request.showMessage = [&outcome, show](const std::string& text) {
    outcome.cause += (outcome.cause.empty() ? "" : "\r\n") + text;
    if (show) show(text);
  };
  if (request.alreadyConnected) {
    bus_.Connected = 0;
    thread_.Join();
  }
  const auto it = links_.find(kind);
  if (it != links_.end()) {
    outcome.code = it->second->Open(request);
    if (outcome.code != kConnectOk && outcome.cause.empty()) outcome.cause = it->second->ConnectCause();
  } else if (const auto missing = libraries_.missing.find(kind); missing != libraries_.missing.end()) {
    // The library or one of its functions is missing: nothing is called.
    request.showMessage("适配器库不可用：" + missing->second);
  } else {
    outcome.cause = "“" + std::string(kind) + "”没有连接步骤：请在适配器框中选择一种适配器。";
  }
  if (outcome.code == kConnectOk) {
    current_ = it->second;
    bus_.SetAdapter(current_);
  }
  if (outcome.code == kConnectOk || request.alreadyConnected) StartReceiving(*current_, outcome);
  return outcome;
}

void Connection::StartReceiving(KindLink& link, Outcome& outcome) {
  bus_.Connected = 1;
  outcome.threadFailed = !thread_.Start(bus_, link);
}

bool Connection::Release(std::string_view kind) {
  const bool wasConnected = bus_.Connected.exchange(0) != 0;
  thread_.Join();
  KindLink* link = Link(kind);
  return link != nullptr && link->Close(wasConnected);
}

}  // namespace vornix
