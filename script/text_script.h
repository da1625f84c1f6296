#pragma once
// Text scripts: lines of the tool's own log ("<S>"/"<R>") or hand-written
// command lines ("identifier:data:delay", fewer fields mean less).

#include <cstdint>
#include <string_view>

#include "script/script_line.h"

namespace vornix {

inline constexpr int kMaxTextScriptData = 64;

// Reads one line (terminator already removed). `servoId`'s low 8 bits are the
// low byte of the default identifier, whose high byte is 0.
ScriptLine ParseTextLine(std::string_view line, int servoId);

// The data-field rule: a two-digit hex byte at every third character.
uint8_t ReadDataField(std::string_view field, uint8_t* out, int capacity);

}  // namespace vornix
