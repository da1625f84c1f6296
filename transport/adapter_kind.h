#pragma once
// The adapter families, as the texts of the adapter box lists them.

#include <array>
#include <string_view>

namespace vornix::adapter_kind {

inline constexpr std::string_view kPcan = "PCAN";
inline constexpr std::string_view kRs485 = "485";
inline constexpr std::string_view kCanII = "CAN-II";
inline constexpr std::string_view kUsbCanFd = "USB-CANFD";
inline constexpr std::string_view kEcat = "ECAT";
inline constexpr std::string_view kGcanIIC = "GCAN-II-C";
inline constexpr std::string_view kLanMa = "蓝马";

// In the order of the adapter box's list.
inline constexpr std::array<std::string_view, 7> kAll = {kPcan, kRs485, kCanII, kUsbCanFd, kEcat, kGcanIIC, kLanMa};
inline constexpr std::string_view kInitial = kCanII;

}  // namespace vornix::adapter_kind
