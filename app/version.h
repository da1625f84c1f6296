#pragma once
// The program's version: one text for the window title, the about box, the
// package and the --version answers of the window and of vornix-cli. The
// build sets VORNIX_VERSION.

namespace vornix {

inline constexpr char kVersion[] = VORNIX_VERSION;
inline constexpr char kWindowTitle[] = "VornixPCTools_" VORNIX_VERSION "_qov";
inline constexpr char kAboutText[] = "VornixPCTools， " VORNIX_VERSION " 版";

}  // namespace vornix
