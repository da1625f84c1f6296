// libFuzzer target for the RS-485 frame stream, as the tool and the bench
// each assemble it. Properties:
// - frames taken from the input, encoded by either side (byte for byte the
//   same) and cut into chunks of any size, come out of both decoders equal
//   and in order;
// - any byte stream gives the same frames whether it arrives a byte at a time
//   or in chunks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/serial_frame_codec.h"
#include "tests/fuzz/fuzz_check.h"
#include "transport/serial_frame.h"

namespace {

using vornix::CanFrame;

// The frames each decoder gives for `stream` cut into the given chunk sizes;
// both are emptied after every chunk, as the tool's reader and the bench do.
struct Decoded {
  std::vector<CanFrame> tool, bench;
};

Decoded Decode(const std::vector<uint8_t>& stream, const uint8_t* sizes, size_t sizeCount) {
  Decoded out;
  vornix::SerialFrameQueue queue;
  vornix::SerialFrameDecoder tool(queue);
  vornix::sim::SerialFrameDecoder bench;
  for (size_t at = 0, i = 0; at < stream.size(); ++i) {
    const size_t chunk = sizeCount == 0 ? 1 : std::min<size_t>(1 + sizes[i % sizeCount], stream.size() - at);
    tool.Feed(stream.data() + at, chunk);
    bench.Feed(stream.data() + at, chunk);
    at += chunk;
    vornix::SerialFrameQueue::Entry entry;
    while (queue.Take(entry)) {
      CanFrame frame;
      vornix::SerialEntryToFrame(entry, frame);
      out.tool.push_back(frame);
    }
    for (CanFrame frame; bench.Take(frame);) out.bench.push_back(frame);
  }
  return out;
}

bool SameFrame(const CanFrame& a, const CanFrame& b) {
  return a.id[0] == b.id[0] && a.id[1] == b.id[1] && a.length == b.length &&
         std::equal(a.data.begin(), a.data.begin() + a.length, b.data.begin());
}

bool SameFrames(const std::vector<CanFrame>& a, const std::vector<CanFrame>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameFrame(a[i], b[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  // Frames: length (0..63, what the tool's receiver takes), two identifier bytes, data.
  std::vector<CanFrame> frames;
  std::vector<uint8_t> stream;
  for (size_t at = 0; at + 3 <= size;) {
    CanFrame frame;
    frame.length = uint8_t(input[at] % vornix::kMaxFrameData);
    frame.id = {input[at + 1], input[at + 2], 0, 0};
    at += 3;
    for (int i = 0; i < frame.length; ++i) frame.data[i] = at < size ? input[at++] : uint8_t(i);
    std::array<uint8_t, vornix::kSerialFrameSendBuffer> built{};
    const size_t length = vornix::BuildSerialFrame(frame, built);
    const std::vector<uint8_t> encoded = vornix::sim::EncodeSerialFrame(frame);
    FUZZ_CHECK(encoded.size() == length && std::equal(encoded.begin(), encoded.end(), built.begin()));
    stream.insert(stream.end(), encoded.begin(), encoded.end());
    frames.push_back(frame);
  }
  // Chunks of 1..128 bytes: at most 25 frames, fewer than either queue holds.
  std::vector<uint8_t> sizes(input, input + size);
  for (uint8_t& s : sizes) s %= 128;
  const Decoded framed = Decode(stream, sizes.data(), sizes.size());
  FUZZ_CHECK(SameFrames(framed.tool, frames));
  FUZZ_CHECK(SameFrames(framed.bench, frames));

  const std::vector<uint8_t> raw(input, input + size);
  const Decoded byByte = Decode(raw, nullptr, 0);
  const Decoded chunked = Decode(raw, sizes.data(), sizes.size());
  FUZZ_CHECK(SameFrames(byByte.tool, chunked.tool));
  FUZZ_CHECK(SameFrames(byByte.bench, chunked.bench));
  return 0;
}
