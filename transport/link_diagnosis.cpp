#include "transport/link_diagnosis.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "transport/socketcan_channel.h"

namespace vornix {
namespace {

constexpr int kLinkTypeCan = 280;  // ARPHRD_CAN
constexpr int kCanFdMtu = 72;
constexpr unsigned long kInterfaceUp = 0x1;

bool ReadNumber(const std::string& path, unsigned long& value, int base = 10) {
  std::ifstream file(path);
  std::string text;
  if (!(file >> text)) return false;
  try {
    value = std::stoul(text, nullptr, base);
  } catch (...) {
    return false;
  }
  return true;
}

std::string UpCommand(const std::string& interface, bool fd) {
  return "sudo ip link set " + interface + " up type can bitrate 1000000" + (fd ? " dbitrate 5000000 fd on" : "");
}

}  // namespace

std::string SerialOpenFailureText(int error) {
  std::string text = std::strerror(error);
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return text + "\r\n没有这个设备：请检查转换器是否插好，并在 COM 框中选择系统列出的串口。";
    case EACCES:
    case EPERM:
      return text + "\r\n没有使用串口的权限：请把用户加入 dialout 组（sudo usermod -aG dialout $USER），重新登录后再试。";
    case EBUSY:
    case EWOULDBLOCK:
      return text + "\r\n串口被另一个程序占用：请先关闭那个程序。";
    case ENOTTY:
      return text + "\r\n这不是一个串口设备。";
    default:
      return text;
  }
}

std::string SocketCanProblem(const std::string& interface, bool fdWanted, const std::string& netClassFolder) {
  const std::string base = netClassFolder + "/" + interface + "/";
  unsigned long type = 0, flags = 0, mtu = 0;
  if (!ReadNumber(base + "type", type))
    return "SocketCAN 接口 " + interface + " 不存在：请插上适配器、加载它的驱动，用 ip link show 查看系统的接口。";
  if (type != kLinkTypeCan) return interface + " 不是 CAN 接口：请在适配器设置中选择一个 CAN 接口。";
  if (ReadNumber(base + "flags", flags, 16) && !(flags & kInterfaceUp))
    return "SocketCAN 接口 " + interface + " 未启动：" + UpCommand(interface, fdWanted);
  if (fdWanted && ReadNumber(base + "mtu", mtu) && mtu != kCanFdMtu)
    return "SocketCAN 接口 " + interface + " 不能收发 CAN FD 帧：sudo ip link set " + interface + " down; " +
           UpCommand(interface, true);
  return {};
}

std::string SocketCanConnectCause(const AdapterLibraries& libraries, std::string_view kind, bool fdWanted) {
  const std::string interface = libraries.SocketCanInterface(kind);
  if (interface.empty()) return {};
  if (!SocketCanAvailable()) return "这台电脑的内核没有 SocketCAN：sudo modprobe can_raw";
  return SocketCanProblem(interface, fdWanted);
}

}  // namespace vornix
