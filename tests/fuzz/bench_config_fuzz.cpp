// libFuzzer target for the bench file. The input is the file's text.
// Properties: a loaded bench keeps every value in its documented range; the
// same text with CR LF line ends and a trailing comment on every line loads
// to the same bench, or fails on the same line with the same words.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "sim/bench_config.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace vornix::sim;

std::string Commented(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) out += line + " # a comment ; with signs\r\n";
  return out;
}

void CheckRanges(const BenchConfig& c) {
  FUZZ_CHECK(c.latencyUs <= 10000000 && c.maxQueuedFrames >= 1 && c.maxQueuedFrames <= 1000000);
  FUZZ_CHECK(!c.servos.empty());
  for (const ServoConfig& s : c.servos) {
    FUZZ_CHECK(s.id >= 1 && s.factoryId >= 1);
    FUZZ_CHECK(s.identity.size() <= 60);
    FUZZ_CHECK(s.chunkLimit >= 5 && s.chunkLimit <= 64);
    FUZZ_CHECK(s.streamRateHz >= 1 && s.streamRateHz <= 10000);
    FUZZ_CHECK(s.maxImageSize >= 2048 && s.maxImageSize <= (16u << 20));
    for (double share : {s.faults.dropShare, s.faults.delayShare, s.faults.duplicateShare})
      FUZZ_CHECK(share >= 0 && share <= 1);
    FUZZ_CHECK(s.faults.startRefuseStatus >= 0 && s.faults.startRefuseStatus <= 3);
    for (const auto& [where, bytes] : s.registers) FUZZ_CHECK(where.second <= 31 && bytes.size() <= 64);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  const std::string text(reinterpret_cast<const char*>(input), size);
  BenchConfig plain, commented;
  std::string plainError, commentedError;
  const bool ok = ParseBenchConfig(text, plain, plainError);
  FUZZ_CHECK(ParseBenchConfig(Commented(text), commented, commentedError) == ok);
  if (!ok) {
    FUZZ_CHECK(plainError == commentedError);
    return 0;
  }
  CheckRanges(plain);
  FUZZ_CHECK(plain == commented);
  return 0;
}
