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
// Then the command line's `upgrade --all` over three servos (standard frames),
// each servo's time to its result line against the same floor plus the
// specified pauses, and how long the tool took after each acknowledgement fell
// due to send the next data frame (p50, p99).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ops/upgrade_run.h"
#include "session/upgrade_batch_sequence.h"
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
  // Servos kServo, kServo + 1, ...
  explicit BenchProvider(int servos = 1) {
    sim::BenchConfig config = sim::DefaultBenchConfig();
    config.latencyUs = kLatencyUs;
    config.bitTiming = true;
    config.servos.resize(size_t(servos));
    for (int i = 0; i < servos; ++i) {
      config.servos[size_t(i)].id = config.servos[size_t(i)].factoryId = kServo + i;
      config.servos[size_t(i)].maxImageSize = 1u << 20;
    }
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
  const sim::SimulatedBus& Bus() const { return channel_->Bus(); }
  // Written by the transfer and receive threads; read once the run has ended.
  std::optional<Clock::time_point> firstSent_, verifySent_;
  bool ackFd_ = false;  // the form the bench acknowledged data frames in
};

struct Timing {
  double transferMs = 0;  // start to verification
  double totalMs = 0;     // start to finished
  bool success = false;
};

// The transport connected to the bench over PCAN in CAN FD mode at 1 / 5 Mbit/s.
class BenchLink {
 public:
  explicit BenchLink(BenchProvider& provider) {
    AdapterRoutes routes;
    routes["PCAN"].channel = "bench";
    connection_ = std::make_unique<Connection>(bus_, OpenAdapterLibraries(routes, provider));
    connection_->Options().canFd = true;
    ConnectRequest request;
    request.baud = 5000000;
    connected_ = connection_->Connect("PCAN", request).code == kConnectOk;
    if (!connected_) std::fprintf(stderr, "could not connect to the bench\n");
  }
  ~BenchLink() { connection_->Release("PCAN"); }
  bool Connected() const { return connected_; }
  FrameBus& Bus() { return bus_; }

 private:
  FrameBus bus_;
  std::unique_ptr<Connection> connection_;
  bool connected_ = false;
};

Timing RunOnce(TransferProtocol protocol, BenchProvider& provider, const std::string& imagePath) {
  BenchLink link(provider);
  if (!link.Connected()) return {};
  UpgradeRun run(link.Bus());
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
  return timing;
}

// The command line's `upgrade --all`: the session's batch over
// `servos` servos, standard frames; how long each servo took, from the batch's
// start or the previous servo's result line to its own.
struct ResultTimes : OpEvents {
  std::vector<Clock::time_point> at;
  int failures = 0;
  void ResultLine(std::string_view, bool success) override {
    at.push_back(Clock::now());
    if (!success) ++failures;
  }
};

std::vector<double> RunBatch(int servos, BenchProvider& provider, const std::string& imagePath) {
  BenchLink link(provider);
  if (!link.Connected()) return {};
  std::vector<int> ids;
  for (int i = 0; i < servos; ++i) ids.push_back(kServo + i);
  UpgradeRun run(link.Bus());
  FixedUpgradeRequest request({imagePath, TransferProtocol::CommandFrames, kImageCrcPolynomial});
  ResultTimes events;
  OpClock clock;
  ServoSession session(link.Bus(), clock);
  UpgradeBatchSequence batch(session, run, request, events);
  const auto start = Clock::now();
  RunUpgradeBatch(batch, ids, 0, clock, nullptr);
  std::vector<double> perServoMs;
  for (size_t i = 0; i < events.at.size(); ++i)
    perServoMs.push_back(
        std::chrono::duration<double, std::milli>(events.at[i] - (i ? events.at[i - 1] : start)).count());
  if (events.failures > 0 || int(perServoMs.size()) != servos) perServoMs.clear();
  return perServoMs;
}

// How long the tool took, after each acknowledgement fell due on the bench,
// to put the next data frame on the wire: the time a frame costs beyond its floor.
struct Reaction {
  double p50Us = 0, p99Us = 0;
};

Reaction DataFrameReaction(const BenchProvider& provider) {
  const sim::LinkConfig link = provider.Link();
  const CanFrame ack = CommandFrame(kServo, {opcode::kUpgradeData, 0, 0, 0});
  const int64_t ackUs = sim::FrameDurationUs(ack, provider.ackFd_, link);
  std::vector<double> gaps;
  const std::vector<sim::SimulatedBus::ReceivedFrame> history = provider.Bus().History();
  const sim::SimulatedBus::ReceivedFrame* previous = nullptr;
  for (const auto& sent : history) {
    if (sent.frame.data[0] != opcode::kUpgradeData) continue;
    if (previous != nullptr) {
      const int64_t sentAt = sent.atUs - sim::FrameDurationUs(sent.frame, sent.fd, link);
      gaps.push_back(double(sentAt - (previous->atUs + kLatencyUs + ackUs)));
    }
    previous = &sent;
  }
  if (gaps.empty()) return {};
  std::sort(gaps.begin(), gaps.end());
  return {gaps[gaps.size() / 2], gaps[gaps.size() * 99 / 100]};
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
      second.ackFd_ ? "CAN FD" : "classic", commands.transferMs / commandFloor, commands.totalMs,
      commands.success ? "upgraded" : "NOT upgraded");
  constexpr int kBatchServos = 3;
  constexpr double kBatchPausesMs = 20;  // the batch's 10 ms tick and the verification's 10 ms look at the ring
  BenchProvider batchBench(kBatchServos);
  const std::vector<double> perServo = RunBatch(kBatchServos, batchBench, path);
  if (perServo.empty()) {
    std::printf("upgrade --all, standard frames, %d servos: NOT all upgraded\n", kBatchServos);
  } else {
    const double best = *std::min_element(perServo.begin(), perServo.end());
    std::printf(
        "upgrade --all, standard frames, %d servos: per servo %.1f / %.1f / %.1f ms to its result line; best %.1f ms "
        "= %.3f x (floor %.1f ms + at most %.0f ms of specified pauses: the batch's 10 ms tick and the "
        "verification's 10 ms look at the ring)\n",
        kBatchServos, perServo[0], perServo[1], perServo[2], best, best / (commandFloor + kBatchPausesMs), commandFloor,
        kBatchPausesMs);
  }
  const Reaction reaction = DataFrameReaction(second);
  std::printf("standard frames: from an acknowledgement due to the next data frame sent, p50 %.1f us, p99 %.1f us\n",
              reaction.p50Us, reaction.p99Us);
  std::remove(path.c_str());
  return blocks.success && commands.success && !perServo.empty() ? 0 : 1;
}
