/*
 * Turns the text of a bench file into a BenchConfig. ParseBenchConfig walks the lines: a section
 * header decides where the settings below it go, and SetBenchKey or SetServoKey passes each value
 * to a parser that checks its form and range. What depends on a servo's ID is filled in after the
 * last line, when the ID is final. The work is done on a local copy, so a failed parse leaves the
 * caller's config as it was and reports the line.
 */
#include "sim/bench_config.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "transport/regular_file.h"

namespace vornix::sim {
namespace {

constexpr size_t kMaxIdentityBytes = 60;  // ten segments of six bytes

// Serves the built-in bench, the starting values of a servo section, and the identity text of a
// section that gives none.
ServoConfig DefaultServo(uint8_t id) {
  ServoConfig servo;
  servo.id = servo.factoryId = id;
  servo.identity = "V1.0.2 bench servo " + std::to_string(id);
  servo.seed = id;
  servo.registers[{1, 0}] = {id};
  servo.registers[{2, 0}] = {0x00, 0x10};
  servo.registers[{3, 0}] = {0xE8, 0x03};
  return servo;
}

// Stripping \r as well lets files with Windows line ends parse. A line of blanks gives an empty
// string, which the parse loop skips.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A `#` or `;` at the start or after a blank begins a comment, so values
// may carry one behind them ("latency_us = 300  # request end to reply start")
// and a text such as "VX#3" keeps its sign.
std::string WithoutComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const bool commentSign = line[i] == '#' || line[i] == ';';
    if (commentSign && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  }
  return line;
}

// The whole text must be the number: "12x" fails, and so does 300 for a uint8_t, which from_chars
// reports as out of range. On failure `out` keeps its value.
template <typename T>
bool ParseNumber(const std::string& text, T& out, T low, T high) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

bool ParseShare(const std::string& text, double& out) {
  std::istringstream in(text);
  double value = -1;
  // Reading a number up to the end of the text sets eof, so "0.5" passes while "0.5x" stops early
  // and is refused.
  if (!(in >> value) || !in.eof() || value < 0 || value > 1) return false;
  out = value;
  return true;
}

bool ParseFlag(const std::string& text, bool& out) {
  // The comma stores the flag and then returns success, so a valid "no" below yields true with
  // `out` false.
  if (text == "yes" || text == "on" || text == "1" || text == "true") return out = true, true;
  if (text == "no" || text == "off" || text == "0" || text == "false") return out = false, true;
  return false;
}

// Reads blank-separated hex bytes of one or two digits without a prefix: "E8 03" gives two bytes,
// "0x10" fails. An empty text succeeds with no bytes. A failure can leave `out` partly filled, so
// the callers pass a local vector.
bool ParseBytes(const std::string& text, std::vector<uint8_t>& out, size_t maxCount) {
  std::istringstream in(text);
  std::string token;
  out.clear();
  while (in >> token) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value, 16);
    if (ec != std::errc() || end != token.data() + token.size() || token.size() > 2 || out.size() == maxCount)
      return false;
    out.push_back(uint8_t(value));
  }
  return true;
}

bool ParseFour(const std::string& text, std::array<uint8_t, 4>& out) {
  std::vector<uint8_t> bytes;
  if (!ParseBytes(text, bytes, 4) || bytes.size() != 4) return false;
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return true;
}

bool ParseKind(const std::string& text, ServoKind& out) {
  static const std::map<std::string, ServoKind> kinds = {
      {"plain", ServoKind::kPlain}, {"channel", ServoKind::kChannel}, {"tactile", ServoKind::kTactile}};
  auto it = kinds.find(text);
  if (it == kinds.end()) return false;
  out = it->second;
  return true;
}

// both | forward | reverse: the way of turning a fault shows in.
bool ParseTurning(const std::string& text, int& out) {
  // The numbers are what sensorDistortionDirection holds: 0 for both ways, 1 for forward, 2 for
  // reverse.
  static const std::map<std::string, int> ways = {{"both", 0}, {"forward", 1}, {"reverse", 2}};
  auto it = ways.find(text);
  if (it == ways.end()) return false;
  out = it->second;
  return true;
}

bool SetBenchKey(BenchConfig& c, const std::string& key, const std::string& v) {
  if (key == "latency_us") return ParseNumber<uint32_t>(v, c.latencyUs, 0, 10000000);
  if (key == "bit_timing") return ParseFlag(v, c.bitTiming);
  if (key == "max_queued_frames") return ParseNumber<uint32_t>(v, c.maxQueuedFrames, 1, 1000000);
  return false;
}

// "register R S" keys: a register's initial bytes.
bool SetRegister(ServoConfig& s, const std::string& key, const std::string& v) {
  std::istringstream in(key);
  std::string word, reg, sub, rest;
  // "register 3 0" splits into the word, the register and the sub-index; a missing or a fourth
  // word refuses the key.
  if (!(in >> word >> reg >> sub) || (in >> rest)) return false;
  uint8_t r = 0, b = 0;
  std::vector<uint8_t> bytes;
  if (!ParseNumber<uint8_t>(reg, r, 0, 255) || !ParseNumber<uint8_t>(sub, b, 0, 31) || !ParseBytes(v, bytes, 64))
    return false;
  // A later line for the same register replaces the earlier bytes.
  s.registers[{r, b}] = bytes;
  return true;
}

// False means either an unknown key or a bad value; the caller reports both with one message.
bool SetServoKey(ServoConfig& s, const std::string& key, const std::string& v) {
  ServoFaults& f = s.faults;
  using Setter = std::function<bool()>;
  // Built anew on each call because the setters capture this call's servo and value. "version"
  // also turns on versionOverride when its four bytes parse.
  const std::map<std::string, Setter> setters = {
      {"id", [&] { return ParseNumber<uint8_t>(v, s.id, 1, 255); }},
      {"factory_id", [&] { return ParseNumber<uint8_t>(v, s.factoryId, 1, 255); }},
      {"identity",
       [&] {
         // Stored before the length is checked, which does no harm in a parse: a refusal discards
         // the whole local config.
         s.identity = v;
         return v.size() <= kMaxIdentityBytes;
       }},
      {"version", [&] { return s.versionOverride = ParseFour(v, s.version); }},
      {"id_code", [&] { return ParseFour(v, s.idCode); }},
      {"factory_code", [&] { return ParseFour(v, s.factoryCode); }},
      {"kind", [&] { return ParseKind(v, s.kind); }},
      {"stream_rate_hz", [&] { return ParseNumber<uint32_t>(v, s.streamRateHz, 1, 10000); }},
      {"chunk_limit", [&] { return ParseNumber<uint8_t>(v, s.chunkLimit, 5, 64); }},
      {"max_image_size", [&] { return ParseNumber<uint32_t>(v, s.maxImageSize, 2048, 16u << 20); }},
      {"seed", [&] { return ParseNumber<uint32_t>(v, s.seed, 0, 0xFFFFFFFFu); }},
      {"drop", [&] { return ParseShare(v, f.dropShare); }},
      {"delay", [&] { return ParseShare(v, f.delayShare); }},
      {"delay_us", [&] { return ParseNumber<uint32_t>(v, f.delayUs, 0, 10000000); }},
      {"duplicate", [&] { return ParseShare(v, f.duplicateShare); }},
      {"start_busy", [&] { return ParseNumber<int>(v, f.startBusyCount, 0, 1000); }},
      {"start_refuse", [&] { return ParseNumber<int>(v, f.startRefuseStatus, 0, 3); }},
      {"wrong_verify_crc", [&] { return ParseFlag(v, f.wrongVerifyCrc); }},
      {"hardware_refusal", [&] { return ParseFlag(v, f.hardwareRefusal); }},
      {"refuse_block_once", [&] { return ParseNumber<int>(v, f.refuseBlockOnce, -1, 65535); }},
      {"silent_after_bytes", [&] { return ParseNumber<uint32_t>(v, f.silentAfterBytes, 0, 1u << 30); }},
      {"reversed", [&] { return ParseFlag(v, f.reversed); }},
      {"sensor_distortion", [&] { return ParseNumber<uint32_t>(v, f.sensorDistortion, 0, 2047); }},
      {"sensor_distortion_direction", [&] { return ParseTurning(v, f.sensorDistortionDirection); }},
      {"lock_offset", [&] { return ParseNumber<int>(v, f.lockOffset, -2048, 2047); }},
      {"lock_offset_plus", [&] { return ParseNumber<int>(v, f.lockOffsetPlus, -2048, 2047); }},
      {"lock_offset_minus", [&] { return ParseNumber<int>(v, f.lockOffsetMinus, -2048, 2047); }},
      {"ignore_stop", [&] { return ParseFlag(v, f.ignoreStop); }},
      {"coast_ms", [&] { return ParseNumber<uint32_t>(v, f.coastMs, 0, 60000); }},
      {"no_angle_reply", [&] { return ParseFlag(v, f.noAngleReply); }},
      {"no_motion", [&] { return ParseFlag(v, f.noMotion); }},
      {"silent", [&] { return ParseFlag(v, f.silent); }},
  };
  // Register keys carry their own numbers, so they cannot be found by name in the table.
  if (key.rfind("register ", 0) == 0) return SetRegister(s, key, v);
  auto it = setters.find(key);
  return it != setters.end() && it->second();
}

}  // namespace

BenchConfig DefaultBenchConfig() {
  BenchConfig config;
  for (uint8_t id : {1, 2, 3}) config.servos.push_back(DefaultServo(id));
  return config;
}

bool ParseBenchConfig(const std::string& text, BenchConfig& config, std::string& error) {
  BenchConfig parsed;
  enum class Section { kNone, kBench, kServo } section = Section::kNone;
  std::vector<std::set<std::string>> given;  // keys each servo section set
  std::istringstream in(text);
  std::string raw;
  for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
    const std::string line = Trim(WithoutComment(raw));
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A lone "[" fails here too, so the line has at least two characters when the brackets are
      // cut off below.
      if (line.back() != ']') return fail("section without ]");
      const std::string name = Trim(line.substr(1, line.size() - 2));
      if (name == "bench") {
        section = Section::kBench;
      } else if (name == "servo" || name.rfind("servo ", 0) == 0) {
        section = Section::kServo;
        // The section's position gives a provisional ID, so a second section that names none
        // becomes servo 2.
        parsed.servos.push_back(DefaultServo(uint8_t(parsed.servos.size() + 1)));
        // Unlike the servos of the built-in bench, one from a file has only the registers its
        // section lists.
        parsed.servos.back().registers.clear();
        given.emplace_back();
        // "[servo 7]" is handled as the setting id = 7, with the same range of 1 to 255.
        if (name != "servo" && !SetServoKey(parsed.servos.back(), "id", Trim(name.substr(6))))
          return fail("bad servo ID in [" + name + "]");
      } else {
        return fail("unknown section [" + name + "]");
      }
      continue;
    }
    // The first = splits the line, so a value such as an identity text may contain more of them.
    const auto eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    // A setting above the first section header belongs nowhere and is refused.
    const bool ok = section == Section::kBench   ? SetBenchKey(parsed, key, value)
                    : section == Section::kServo ? SetServoKey(parsed.servos.back(), key, value)
                                                 : false;
    if (!ok) return fail("bad or unknown setting \"" + key + "\"");
    if (section == Section::kServo) given.back().insert(key);
  }
  // What a servo section leaves out follows from its ID.
  for (size_t i = 0; i < parsed.servos.size(); ++i) {
    // For a first section "[servo]" with "id = 9", DefaultServo(1) had set factory ID, seed and
    // identity for servo 1. Here each one the section did not give is set again from 9, wherever
    // the id line stood. Keys in `given` keep the file's value.
    ServoConfig& s = parsed.servos[i];
    if (!given[i].count("factory_id")) s.factoryId = s.id;
    if (!given[i].count("identity")) s.identity = DefaultServo(s.id).identity;
    if (!given[i].count("seed")) s.seed = s.id;
  }
  // A file with only a [bench] section keeps its bench settings and gets the three built-in
  // servos.
  if (parsed.servos.empty()) parsed.servos = DefaultBenchConfig().servos;
  config = parsed;
  return true;
}

bool LoadBenchConfig(const std::string& path, BenchConfig& config, std::string& error) {
  if (path.empty()) {
    config = DefaultBenchConfig();
    return true;
  }
  std::string text;
  int cause = 0;
  // `cause` receives the error number that strerror puts into words.
  if (!ReadRegularFile(path, text, cause)) {
    error = "cannot read " + path + ": " + std::strerror(cause);
    return false;
  }
  if (!ParseBenchConfig(text, config, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace vornix::sim
