// Firmware upgrade of a 256 KiB image on the simulated bench (bus-time model
// on) through the tool's transport (PCAN in CAN FD mode at 1 / 5 Mbit/s),
// against the protocol floor of each transfer:
// - register frames: the 4 ms after the start, then 128 blocks x 33 ms
//   (header and 32 data frames, each followed by a 1 ms wait);
// - standard frames: the 4 ms after the start, then for every data frame its
//   time on the wire, the bench's reply latency and the acknowledgement's time
//   on the wire (the next frame waits for that acknowledgement), priced in
//   the form the bench sent it (it answers a CAN FD request in CAN FD).
// Both run through the operations layer's upgrade, from the image file, and
// are measured on the channel, from the first frame sent to the first
// verification frame; the whole run to its outcome is printed beside them.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "ops/upgrade_run.h"
#include "servo/commands.h"
#include "servo/frames.h"
#include "servo/register_id.h"
#include "sim/bench_channel.h"
#include "sim/bus_timing.h"
#include "transport/connection.h"
#include "upgrade/image_crc.h"

namespace {

using namespace vornix;
using Clock = std::chrono::steady_clock;

constexpr int kServo = 3;
constexpr size_t kImageSize = 256 * 1024;
constexpr uint32_t kLatencyUs = 300;
constexpr int kPayload = 60;

// One bench for every channel the transport opens; keeps the link it was opened with.
class BenchProvider : public CanChannelProvider {
 public:
  BenchProvider() {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    config.latencyUs = kLatencyUs;
    config.bitTiming = true;
    config.servos.resize(1);
    config.servos[0].id = config.servos[0].factoryId = kServo;
    config.servos[0].maxImageSize = 1u << 20;
    channel_ = std::make_shared<sim::BenchChannel>(config);
  }
  std::unique_ptr<CanChannel> Create(const std::string&, const std::string&) override {
    return std::make_unique<Handle>(*this);
  }
  sim::LinkConfig Link() const {
    sim::LinkConfig link;
    link.kind = opened_.fd ? sim::LinkKind::kCanFd : sim::LinkKind::kClassicCan;
    link.nominalBitrate = opened_.nominalBitrate;
    link.dataBitrate = opened_.fd ? opened_.dataBitrate : 0;
    return link;
  }

 private:
  struct Handle : CanChannel {
    explicit Handle(BenchProvider& p) : provider(p) {}
    bool Open(const CanChannelConfig& config) override {
      provider.opened_ = config;
      return provider.channel_->Open(config);
    }
    void Close() override { provider.channel_->Close(); }
    bool Send(const CanFrame& frame, bool fd) override {
      const auto now = Clock::now();
      if (!provider.firstSent_) provider.firstSent_ = now;
      if (!provider.verifySent_ && IsVerification(frame)) provider.verifySent_ = now;
      return provider.channel_->Send(frame, fd);
    }
    bool Receive(CanFrame& frame, bool& fd) override {
      if (!provider.channel_->Receive(frame, fd)) return false;
      if (frame.length == 4 && frame.data[0] == opcode::kUpgradeData) provider.ackFd_ = fd;
      return true;
    }
    WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override {
      return provider.channel_->WaitForReceive(wake, timeout, cause);
    }
    BenchProvider& provider;
  };
  static bool IsVerification(const CanFrame& frame) {
    if (frame.format == kStandardFormat) return frame.length > 0 && frame.data[0] == opcode::kUpgradeVerify;
    const RegisterId id = RegisterId::FromValue(frame.Identifier());
    return id.reg == kFdUpgradeControlRegister && id.sub == 3;
  }

  std::shared_ptr<sim::BenchChannel> channel_;
  CanChannelConfig opened_;

 public:
  // Written by the transfer and receive threads; read once the run has ended.
  std::optional<Clock::time_point> firstSent_, verifySent_;
  bool ackFd_ = false;  // the form the bench acknowledged data frames in
};

struct Timing {
  double transferMs = 0;  // start to verification
  double totalMs = 0;     // start to finished
  bool success = false;
};

Timing RunOnce(TransferProtocol protocol, BenchProvider& provider, const std::string& imagePath) {
  FrameBus bus;
  AdapterRoutes routes;
  routes["PCAN"].channel = "bench";
  Connection connection(bus, OpenAdapterLibraries(routes, provider));
  connection.Options().canFd = true;
  ConnectRequest request;
  request.baud = 5000000;
  if (connection.Connect("PCAN", request).code != kConnectOk) {
    std::fprintf(stderr, "could not connect to the bench\n");
    return {};
  }
  UpgradeRun run(bus);
  OpEvents events;
  Timing timing;
  const auto start = Clock::now();
  if (!run.Start(kServo, {imagePath, protocol, kImageCrcPolynomial}, events)) {
    std::fprintf(stderr, "the upgrade did not start: %s\n", run.LastPreparation().failure.c_str());
    return {};
  }
  std::optional<UpgradeOutcome> outcome;
  while (!(outcome = run.Poll())) std::this_thread::sleep_for(std::chrono::microseconds(200));
  timing.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (provider.firstSent_ && provider.verifySent_)
    timing.transferMs = std::chrono::duration<double, std::milli>(*provider.verifySent_ - *provider.firstSent_).count();
  timing.success = outcome->success;
  connection.Release("PCAN");
  return timing;
}

double CommandFloorMs(const sim::LinkConfig& link, const UpgradeImage& image, bool ackFd) {
  const CanFrame data = UpgradeData(kServo, 0, std::span<const uint8_t>(image.bytes.data(), kPayload));
  const CanFrame ack = CommandFrame(kServo, {opcode::kUpgradeData, 0, 0, 0});
  const int frames = int((image.size + kPayload - 1) / kPayload);
  const int64_t perFrameUs =
      sim::FrameDurationUs(data, true, link) + kLatencyUs + sim::FrameDurationUs(ack, ackFd, link);
  return 4.0 + frames * perFrameUs / 1000.0;
}

}  // namespace

int main() {
  UpgradeImage image;
  image.bytes.resize(kImageSize);
  for (size_t i = 0; i < kImageSize; ++i) image.bytes[i] = uint8_t(i * 7 + i / 509);
  image.size = kImageSize;
  image.crc = ImageCrc32(image.bytes.data(), image.size);
  const std::string path = "/tmp/vornix-upgrade-bench.bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()), kImageSize);

  BenchProvider provider;
  const Timing blocks = RunOnce(TransferProtocol::RegisterFrames, provider, path);
  const double blockFloor = 4.0 + 128 * 33.0;
  std::printf(
      "register frames, 256 KiB: %.1f ms to verification (floor %.1f ms: 4 ms + 128 x 33 ms), ratio %.3f "
      "(goal <= 1.05); %.1f ms with the closing steps; %s\n",
      blocks.transferMs, blockFloor, blocks.transferMs / blockFloor, blocks.totalMs,
      blocks.success ? "upgraded" : "NOT upgraded");

  BenchProvider second;
  const Timing commands = RunOnce(TransferProtocol::CommandFrames, second, path);
  const double commandFloor = CommandFloorMs(second.Link(), image, second.ackFd_);
  std::printf(
      "standard frames, 256 KiB: %.1f ms to verification (floor %.1f ms: 4 ms + %d x (frame + %u us latency + "
      "%s acknowledgement)), ratio %.3f (goal <= 1.05); %.1f ms to its outcome; %s\n",
      commands.transferMs, commandFloor, int((kImageSize + kPayload - 1) / kPayload), kLatencyUs,
      second.ackFd_ ? "CAN FD" : "classic", commands.transferMs / commandFloor, commands.totalMs, commands.success ? "upgraded" : "NOT upgraded");
  std::remove(path.c_str());
  return blocks.success && commands.success ? 0 : 1;
}
