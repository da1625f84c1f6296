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
// The one-servo runs deliver on time: the bench's own lateness in waking the
// tool's reader (this machine's timer and wake-up latency, not the tool's)
// is held off the bus clock, so bus time shows the tool's own reaction; the
// wall-clock figure, lateness included, is printed beside it. For every data
// frame: how late the bench woke the reader, how long the tool then took to
// take the acknowledgement and to send the next frame.
// Then every servo of 1, 4, 12 and 30 upgraded at once (`upgrade --all
// --parallel`), both protocols, from the first frame to the last servo's
// verification, against the bus-time floor (every frame of every servo on
// the wire, the servos' answers included, plus one servo's own waits) and
// against the same servos one after the other (N single transfers).
// Then the same with 8 healthy servos beside 3 failing ones (silent, busy at
// every start, silent from its first data), against the 8 alone: when the last
// healthy servo was verified. Then RS-485 at 115200 Bd (the bench on a
// pseudo-terminal, its wire at that rate): 1, 4 and 12 servos x 16 KiB,
// standard frames, one after the other and at once.
// Then the command line's `upgrade --all` over three servos (standard frames),
// each servo's time to its result line against the same floor plus the
// specified pauses, and how long the tool took after each acknowledgement fell
// due to send the next data frame (p50, p99).
//
//   upgrade_bench [--single]    (--single: the one-servo figures only)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ops/upgrade_run.h"
#include "servo/commands.h"
#include "servo/frames.h"
#include "servo/register_id.h"
#include "session/upgrade_batch_sequence.h"
#include "sim/bench_channel.h"
#include "sim/bus_timing.h"
#include "sim/standalone/serial_bench_loop.h"
#include "sim/standalone/serial_link.h"
#include "transport/adapter_kind.h"
#include "transport/cancel_token.h"
#include "transport/connection.h"
#include "upgrade/image_crc.h"

namespace {

using namespace vornix;
using Clock = std::chrono::steady_clock;

constexpr int kServo = 3;
constexpr size_t kImageSize = 256 * 1024;
constexpr uint32_t kLatencyUs = 300;
constexpr int kPayload = 60;

// An image file of this run's own: another run beside it removes its own when it ends.
std::string ImagePath(const char* name) {
  return "/tmp/vornix-upgrade-bench-" + std::to_string(getpid()) + "-" + name + ".bin";
}

// Servos kServo, kServo + 1, ... with the bus-time model on, delivering on
// time when asked; the first ones with the faults given.
sim::BenchConfig BenchServos(int servos, bool onTimeDelivery = false,
                             const std::vector<sim::ServoFaults>& faults = {}) {
  sim::BenchConfig config = sim::DefaultBenchConfig();
  config.latencyUs = kLatencyUs;
  config.bitTiming = true;
  config.onTimeDelivery = onTimeDelivery;
  config.servos.resize(size_t(servos));
  for (int i = 0; i < servos; ++i) {
    config.servos[size_t(i)].id = config.servos[size_t(i)].factoryId = kServo + i;
    config.servos[size_t(i)].maxImageSize = 1u << 20;
    if (size_t(i) < faults.size()) config.servos[size_t(i)].faults = faults[size_t(i)];
  }
  return config;
}

// One bench for every channel the transport opens; keeps the link it was opened with.
class BenchProvider : public CanChannelProvider {
 public:
  explicit BenchProvider(int servos = 1, bool onTimeDelivery = false, const std::vector<sim::ServoFaults>& faults = {})
      : channel_(std::make_shared<sim::BenchChannel>(BenchServos(servos, onTimeDelivery, faults))) {}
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
      const Stamp now = provider.Now();
      if (!provider.firstSent_) provider.firstSent_ = now;
      if (IsVerification(frame)) {
        if (!provider.verifySent_) provider.verifySent_ = now;
        provider.lastVerifySent_ = now.wall;
      }
      if (IsData(frame)) provider.dataSent_.push_back(now.wall);
      return provider.channel_->Send(frame, fd);
    }
    bool Receive(CanFrame& frame, bool& fd) override {
      if (!provider.channel_->Receive(frame, fd)) return false;
      if (frame.length == 4 && frame.data[0] == opcode::kUpgradeData) {
        provider.ackFd_ = fd;
        provider.acksTaken_.push_back({provider.lastWakeUp_, Clock::now()});
      }
      return true;
    }
    WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override {
      const int64_t heldBefore = provider.Bus().HeldBackUs();
      const WaitOutcome outcome = provider.channel_->WaitForReceive(wake, timeout, cause);
      provider.lastWakeUp_ = {Clock::now(), provider.Bus().HeldBackUs() - heldBefore};
      return outcome;
    }
    BenchProvider& provider;
  };

 public:
  static bool IsData(const CanFrame& frame) {
    return frame.format == kStandardFormat && frame.length > 0 && frame.data[0] == opcode::kUpgradeData;
  }
  static bool IsVerification(const CanFrame& frame) {
    if (frame.format == kStandardFormat) return frame.length > 0 && frame.data[0] == opcode::kUpgradeVerify;
    const RegisterId id = RegisterId::FromValue(frame.Identifier());
    return id.reg == kFdUpgradeControlRegister && id.sub == 3;
  }

 private:
  std::shared_ptr<sim::BenchChannel> channel_;
  CanChannelConfig opened_;

 public:
  const sim::SimulatedBus& Bus() const { return channel_->Bus(); }
  // A moment on the wall clock and on the bus clock.
  struct Stamp {
    Clock::time_point wall;
    int64_t busUs;
  };
  Stamp Now() const { return {Clock::now(), Bus().NowUs()}; }
  // The reader's last return from its wait, and how late the bench was with it.
  struct WakeUp {
    Clock::time_point at;
    int64_t benchLateUs = 0;
  };
  struct AckTaken {
    WakeUp wakeUp;
    Clock::time_point taken;
  };
  // Written by the transfer and receive threads; read once the run has ended.
  std::optional<Stamp> firstSent_, verifySent_;
  std::optional<Clock::time_point> lastVerifySent_;
  bool ackFd_ = false;  // the form the bench acknowledged data frames in
  WakeUp lastWakeUp_;
  std::vector<AckTaken> acksTaken_;
  std::vector<Clock::time_point> dataSent_;
};

struct Timing {
  double transferMs = 0;     // start to verification, wall clock
  double busTransferMs = 0;  // the same in bus time
  double totalMs = 0;        // start to finished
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
  if (provider.firstSent_ && provider.verifySent_) {
    timing.transferMs =
        std::chrono::duration<double, std::milli>(provider.verifySent_->wall - provider.firstSent_->wall).count();
    timing.busTransferMs = double(provider.verifySent_->busUs - provider.firstSent_->busUs) / 1000.0;
  }
  timing.success = outcome->success;
  return timing;
}

// The command line's `upgrade --all`: the session's batch over
// `servos` servos, standard frames; how long each servo took, from the batch's
// start or the previous servo's result line to its own.
struct ResultTimes : OpEvents {
  explicit ResultTimes(const BenchProvider& bench) : provider(bench) {}
  const BenchProvider& provider;
  std::vector<BenchProvider::Stamp> at;
  int failures = 0;
  void ResultLine(std::string_view, bool success) override {
    at.push_back(provider.Now());
    if (!success) ++failures;
  }
};

// The session's batch over the servos kServo, kServo + 1, ... on `bus`, one
// after the other, or all at once when `atOnce` gives the link's rates.
BatchState RunSessionBatch(FrameBus& bus, int servos, TransferProtocol protocol, const std::string& imagePath,
                           OpEvents& events, const sim::LinkConfig* atOnce = nullptr,
                           const CancelToken* cancel = nullptr) {
  std::vector<int> ids;
  for (int i = 0; i < servos; ++i) ids.push_back(kServo + i);
  UpgradeRun run(bus);
  FixedUpgradeRequest request({imagePath, protocol, kImageCrcPolynomial});
  OpClock clock;
  ServoSession session(bus, clock);
  UpgradeBatchSequence batch(session, run, request, events);
  std::optional<AllAtOnce> parallel;
  if (atOnce) parallel.emplace(AllAtOnce{bus, *atOnce, clock});
  return RunUpgradeBatch(batch, ids, 0, clock, cancel, parallel ? &*parallel : nullptr);
}

// Each servo's time, on the wall clock and in bus time; empty unless every servo was upgraded.
struct PerServo {
  std::vector<double> wallMs, busMs;
};

PerServo RunBatch(int servos, BenchProvider& provider, const std::string& imagePath) {
  BenchLink link(provider);
  if (!link.Connected()) return {};
  ResultTimes events(provider);
  const BenchProvider::Stamp start = provider.Now();
  RunSessionBatch(link.Bus(), servos, TransferProtocol::CommandFrames, imagePath, events);
  PerServo perServo;
  if (events.failures > 0 || int(events.at.size()) != servos) return perServo;
  for (size_t i = 0; i < events.at.size(); ++i) {
    const BenchProvider::Stamp& from = i ? events.at[i - 1] : start;
    perServo.wallMs.push_back(std::chrono::duration<double, std::milli>(events.at[i].wall - from.wall).count());
    perServo.busMs.push_back(double(events.at[i].busUs - from.busUs) / 1000.0);
  }
  return perServo;
}

struct Spread {
  double p50 = 0, p99 = 0, mean = 0;
};

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  return {values[values.size() / 2], values[values.size() * 99 / 100], sum / double(values.size())};
}

// Where each data frame's time beyond its floor goes, acknowledgement by
// acknowledgement: how late the bench woke the tool's reader for it, how long
// the tool then took to take it and to hand the next data frame to the
// adapter, and the whole reaction in bus time (from the acknowledgement due
// to the next frame on the wire, the bench's lateness held off).
struct FrameCosts {
  Spread benchLate, toTaken, toSent, busReaction;
};

FrameCosts DataFrameCosts(const BenchProvider& provider) {
  std::vector<double> late, taken, sent;
  const size_t acks = std::min(provider.acksTaken_.size() + 1, provider.dataSent_.size());
  for (size_t k = 1; k < acks; ++k) {
    const BenchProvider::AckTaken& ack = provider.acksTaken_[k - 1];
    late.push_back(double(ack.wakeUp.benchLateUs));
    taken.push_back(std::chrono::duration<double, std::micro>(ack.taken - ack.wakeUp.at).count());
    sent.push_back(std::chrono::duration<double, std::micro>(provider.dataSent_[k] - ack.taken).count());
  }
  const sim::LinkConfig link = provider.Link();
  const CanFrame ack = CommandFrame(kServo, {opcode::kUpgradeData, 0, 0, 0});
  const int64_t ackUs = sim::FrameDurationUs(ack, provider.ackFd_, link);
  std::vector<double> reaction;
  const std::vector<sim::SimulatedBus::ReceivedFrame> history = provider.Bus().History();
  const sim::SimulatedBus::ReceivedFrame* previous = nullptr;
  for (const auto& frame : history) {
    if (frame.frame.data[0] != opcode::kUpgradeData) continue;
    if (previous != nullptr) {
      const int64_t sentAt = frame.atUs - sim::FrameDurationUs(frame.frame, frame.fd, link);
      reaction.push_back(double(sentAt - (previous->atUs + kLatencyUs + ackUs)));
    }
    previous = &frame;
  }
  return {SpreadOf(late), SpreadOf(taken), SpreadOf(sent), SpreadOf(reaction)};
}

void PrintSpread(const char* what, const Spread& spread) {
  std::printf("  %-64s p50 %6.1f us, p99 %6.1f us, mean %6.1f us\n", what, spread.p50, spread.p99, spread.mean);
}

double CommandFloorMs(const sim::LinkConfig& link, const UpgradeImage& image, bool ackFd) {
  const CanFrame data = UpgradeData(kServo, 0, std::span<const uint8_t>(image.bytes.data(), kPayload));
  const CanFrame ack = CommandFrame(kServo, {opcode::kUpgradeData, 0, 0, 0});
  const int frames = int((image.size + kPayload - 1) / kPayload);
  const int64_t perFrameUs =
      sim::FrameDurationUs(data, true, link) + kLatencyUs + sim::FrameDurationUs(ack, ackFd, link);
  return 4.0 + frames * perFrameUs / 1000.0;
}

// The lines of a batch: the failures and messages are told on stderr, and the batch may be
// cancelled after a number of successes, so failing servos' limits are not
// waited out.
struct BatchLines : OpEvents {
  explicit BatchLines(int cancelAfterSuccesses = 0) : cancelAfter(cancelAfterSuccesses) {}
  void Message(std::string_view text) override { std::fprintf(stderr, "  %.*s\n", int(text.size()), text.data()); }
  void ResultLine(std::string_view line, bool success) override {
    if (!success) std::fprintf(stderr, "  %.*s\n", int(line.size()), line.data());
    if (success && ++successes == cancelAfter) cancel.Cancel();
    if (!success) ++failures;
  }
  const int cancelAfter;
  int successes = 0, failures = 0;
  CancelToken cancel;
};

// Every one of `servos` servos at once: milliseconds from the first frame to
// the last servo's verification frame; 0 unless every servo was upgraded.
double RunParallel(int servos, TransferProtocol protocol, BenchProvider& provider, const std::string& imagePath) {
  BenchLink link(provider);
  if (!link.Connected()) return 0;
  BatchLines events;
  const sim::LinkConfig rates = provider.Link();
  if (RunSessionBatch(link.Bus(), servos, protocol, imagePath, events, &rates) != BatchState::Done ||
      events.failures > 0)
    return 0;
  if (!provider.firstSent_ || !provider.lastVerifySent_) return 0;
  return std::chrono::duration<double, std::milli>(*provider.lastVerifySent_ - provider.firstSent_->wall).count();
}

// The wire time of one servo's whole transfer up to its verification: every
// frame the tool sends and every answer, in the form the bench uses on this
// link (CAN FD, as a servo answers a CAN FD request).
double WireMsPerServo(TransferProtocol protocol, const sim::LinkConfig& link, const UpgradeImage& image) {
  const bool fd = link.kind == sim::LinkKind::kCanFd;
  if (protocol == TransferProtocol::CommandFrames) {
    const CanFrame data = UpgradeData(kServo, 0, std::span<const uint8_t>(image.bytes.data(), kPayload));
    const CanFrame ack = CommandFrame(kServo, {opcode::kUpgradeData, 0, 0, 0});
    const int frames = int((image.size + kPayload - 1) / kPayload);
    return frames * double(sim::FrameDurationUs(data, fd, link) + sim::FrameDurationUs(ack, fd, link)) / 1000.0;
  }
  const int blocks = int(image.size / kUpgradeBlockSize);
  const CanFrame header = FdUpgradeBlockHeader(kServo, 0, 0);
  const CanFrame data = FdUpgradeBlockData(
      kServo, std::span<const uint8_t, kFdUpgradeDataLength>(image.bytes.data(), kFdUpgradeDataLength));
  const CanFrame answer = CanFrame::Make(RegisterId::Make(kServo, true, 0xF2, 2).Value(), kExtendedFormat, {0});
  return blocks *
         double(sim::FrameDurationUs(header, fd, link) + 32 * sim::FrameDurationUs(data, fd, link) +
                sim::FrameDurationUs(answer, fd, link)) /
         1000.0;
}

void ReportParallel(TransferProtocol protocol, double singleMs, double oneServoWaitsMs, const std::string& path,
                    const UpgradeImage& image) {
  const char* name = protocol == TransferProtocol::RegisterFrames ? "register frames" : "standard frames";
  for (int servos : {1, 4, 12, 30}) {
    BenchProvider provider(servos);
    const double ms = RunParallel(servos, protocol, provider, path);
    if (ms == 0) {
      std::printf("parallel, %s, %d servos: NOT all upgraded\n", name, servos);
      continue;
    }
    const double floor = servos * WireMsPerServo(protocol, provider.Link(), image) + oneServoWaitsMs;
    std::printf(
        "parallel, %s, %2d servos x 256 KiB: %.1f ms to the last verification; floor %.1f ms (wire %.1f ms + one "
        "servo's waits %.1f ms), ratio %.3f (goal <= 1.2), %.3f x the wire alone; one after the other %.1f ms "
        "(%d x %.1f), %.2f x faster\n",
        name, servos, ms, floor, floor - oneServoWaitsMs, oneServoWaitsMs, ms / floor, ms / (floor - oneServoWaitsMs),
        servos * singleMs, servos, singleMs, servos * singleMs / ms);
  }
}

// Bus time (microseconds) at which the bench took its first frame, and each
// servo's first verification frame.
struct Verifications {
  int64_t firstUs = 0;
  std::map<int, int64_t> atUs;
};

Verifications VerificationsIn(const std::vector<sim::SimulatedBus::ReceivedFrame>& history) {
  Verifications seen;
  if (!history.empty()) seen.firstUs = history.front().atUs;
  for (const auto& sent : history) {
    if (!BenchProvider::IsVerification(sent.frame)) continue;
    const bool command = sent.frame.format == kStandardFormat;
    const int servo = command ? sent.frame.id[0] : RegisterId::FromValue(sent.frame.Identifier()).servo;
    seen.atUs.emplace(servo, sent.atUs);
  }
  return seen;
}

// Milliseconds from the first frame to the last verification of the servos
// from `first` on; 0 when one of them was not verified.
double LastVerificationMs(const Verifications& seen, int first, int servos) {
  int64_t last = seen.firstUs;
  for (int servo = first; servo < first + servos; ++servo) {
    const auto verified = seen.atUs.find(servo);
    if (verified == seen.atUs.end()) return 0;
    last = std::max(last, verified->second);
  }
  return double(last - seen.firstUs) / 1000.0;
}

// `healthy` servos upgraded at once after the `failing` ones in the list:
// milliseconds of bus time to the last healthy servo's verification; 0 unless
// every healthy servo was upgraded.
double HealthyVerifiedMs(const std::vector<sim::ServoFaults>& failing, int healthy, TransferProtocol protocol,
                         const std::string& imagePath) {
  const int servos = int(failing.size()) + healthy;
  BenchProvider provider(servos, false, failing);
  BenchLink link(provider);
  if (!link.Connected()) return 0;
  BatchLines events(healthy);
  const sim::LinkConfig rates = provider.Link();
  RunSessionBatch(link.Bus(), servos, protocol, imagePath, events, &rates, &events.cancel);
  if (events.successes != healthy) return 0;
  return LastVerificationMs(VerificationsIn(provider.Bus().History()), kServo + int(failing.size()), healthy);
}

void ReportBesideFailures(TransferProtocol protocol, const std::string& path) {
  const char* name = protocol == TransferProtocol::RegisterFrames ? "register frames" : "standard frames";
  constexpr int kHealthy = 8;
  sim::ServoFaults silent, busy, stalled;
  silent.silent = true;
  busy.startBusyCount = 1000;
  stalled.silentAfterBytes = 1;
  const double alone = HealthyVerifiedMs({}, kHealthy, protocol, path);
  const double beside = HealthyVerifiedMs({silent, busy, stalled}, kHealthy, protocol, path);
  if (alone == 0 || beside == 0) {
    std::printf("beside failing servos, %s: NOT all healthy servos upgraded\n", name);
    return;
  }
  std::printf(
      "beside failing servos, %s: %d healthy servos x 256 KiB at once, the last verified after %.1f ms alone, "
      "%.1f ms beside a silent servo, one busy at every start and one silent from its first data (%.3f x)\n",
      name, kHealthy, alone, beside, beside / alone);
}

constexpr unsigned kSerialBaud = 115200;
constexpr size_t kSerialImageSize = 16 * 1024;

// The transport needs no CAN channel on "485".
struct NoChannels : CanChannelProvider {
  std::unique_ptr<CanChannel> Create(const std::string&, const std::string&) override { return nullptr; }
};

// The bench serving SerialFrames on a pseudo-terminal, its wire at
// kSerialBaud, and the tool connected to it over "485" at that rate.
class SerialBenchLink {
 public:
  explicit SerialBenchLink(int servos) : bench_(BenchServos(servos)) {
    link_.kind = sim::LinkKind::kSerial;
    link_.nominalBitrate = kSerialBaud;
    bench_.Open(link_);
    std::string error;
    if (!sim::OpenPseudoTerminal(pty_, error)) {
      std::fprintf(stderr, "no pseudo-terminal: %s\n", error.c_str());
      return;
    }
    server_ = std::thread([this] { sim::ServeSerial(pty_.fd, bench_, stop_); });
    connection_ = std::make_unique<Connection>(bus_, OpenAdapterLibraries({}, noChannels_));
    ConnectRequest request;
    request.baud = int(kSerialBaud);
    request.serialPort = pty_.path;
    connected_ = connection_->Connect(std::string(adapter_kind::kRs485), request).code == kConnectOk;
    if (!connected_) std::fprintf(stderr, "could not connect to the bench over 485\n");
  }
  ~SerialBenchLink() {
    if (connection_) connection_->Release(std::string(adapter_kind::kRs485));
    stop_ = true;
    if (server_.joinable()) server_.join();
    sim::CloseSerialLink(pty_);
  }
  bool Connected() const { return connected_; }
  FrameBus& Bus() { return bus_; }
  const sim::LinkConfig& Link() const { return link_; }
  const sim::SimulatedBus& Bench() const { return bench_; }

 private:
  sim::SimulatedBus bench_;
  sim::LinkConfig link_;
  sim::SerialLink pty_;
  std::atomic<bool> stop_{false};
  std::thread server_;
  NoChannels noChannels_;
  FrameBus bus_;
  std::unique_ptr<Connection> connection_;
  bool connected_ = false;
};

// `servos` servos over RS-485, standard frames, one after the other or at
// once: milliseconds of bus time from the first frame to the last
// verification; 0 unless every servo was upgraded.
double RunSerial(int servos, bool atOnce, const std::string& imagePath) {
  SerialBenchLink link(servos);
  if (!link.Connected()) return 0;
  BatchLines events;
  if (RunSessionBatch(link.Bus(), servos, TransferProtocol::CommandFrames, imagePath, events,
                      atOnce ? &link.Link() : nullptr) != BatchState::Done ||
      events.failures > 0)
    return 0;
  return LastVerificationMs(VerificationsIn(link.Bench().History()), kServo, servos);
}

void ReportSerial(const UpgradeImage& whole) {
  UpgradeImage image;
  image.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + kSerialImageSize);
  image.size = kSerialImageSize;
  image.crc = ImageCrc32(image.bytes.data(), image.size);
  const std::string path = ImagePath("16k");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()), kSerialImageSize);
  sim::LinkConfig serial;
  serial.kind = sim::LinkKind::kSerial;
  serial.nominalBitrate = kSerialBaud;
  const int frames = int((kSerialImageSize + kPayload - 1) / kPayload);
  const double waitsMs = 4.0 + frames * kLatencyUs / 1000.0;
  for (int servos : {1, 4, 12}) {
    const double oneByOne = RunSerial(servos, false, path);
    const double atOnce = RunSerial(servos, true, path);
    if (oneByOne == 0 || atOnce == 0) {
      std::printf("485, %d servos: NOT all upgraded\n", servos);
      continue;
    }
    const double wire = servos * WireMsPerServo(TransferProtocol::CommandFrames, serial, image);
    std::printf(
        "485 at %u Bd, standard frames, %2d servos x 16 KiB: one after the other %.1f ms, at once %.1f ms (%.3f x "
        "faster); floor %.1f ms (wire %.1f ms + one servo's waits %.1f ms), at once %.3f x the floor\n",
        kSerialBaud, servos, oneByOne, atOnce, oneByOne / atOnce, wire + waitsMs, wire, waitsMs,
        atOnce / (wire + waitsMs));
  }
  std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const bool singleOnly = argc > 1 && std::strcmp(argv[1], "--single") == 0;
  UpgradeImage image;
  image.bytes.resize(kImageSize);
  for (size_t i = 0; i < kImageSize; ++i) image.bytes[i] = uint8_t(i * 7 + i / 509);
  image.size = kImageSize;
  image.crc = ImageCrc32(image.bytes.data(), image.size);
  const std::string path = ImagePath("256k");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()), kImageSize);

  std::printf("one servo, the bench delivering on time (its own late wake-ups of the reader held off bus time):\n");
  BenchProvider provider(1, true);
  const Timing blocks = RunOnce(TransferProtocol::RegisterFrames, provider, path);
  const double blockFloor = 4.0 + 128 * 33.0;
  std::printf(
      "register frames, 256 KiB: %.1f ms of bus time to verification (floor %.1f ms: 4 ms + 128 x 33 ms), ratio "
      "%.3f (goal <= 1.05); on the wall clock %.1f ms, ratio %.3f; %.1f ms with the closing steps; %s\n",
      blocks.busTransferMs, blockFloor, blocks.busTransferMs / blockFloor, blocks.transferMs,
      blocks.transferMs / blockFloor, blocks.totalMs, blocks.success ? "upgraded" : "NOT upgraded");

  BenchProvider second(1, true);
  const Timing commands = RunOnce(TransferProtocol::CommandFrames, second, path);
  const double commandFloor = CommandFloorMs(second.Link(), image, second.ackFd_);
  std::printf(
      "standard frames, 256 KiB: %.1f ms of bus time to verification (floor %.1f ms: 4 ms + %d x (frame + %u us "
      "latency + %s acknowledgement)), ratio %.3f (goal <= 1.05); on the wall clock %.1f ms, ratio %.3f; %.1f ms "
      "to its outcome; %s\n",
      commands.busTransferMs, commandFloor, int((kImageSize + kPayload - 1) / kPayload), kLatencyUs,
      second.ackFd_ ? "CAN FD" : "classic", commands.busTransferMs / commandFloor, commands.transferMs,
      commands.transferMs / commandFloor, commands.totalMs, commands.success ? "upgraded" : "NOT upgraded");
  const FrameCosts costs = DataFrameCosts(second);
  std::printf("standard frames, each data frame beyond its floor:\n");
  PrintSpread("the bench late waking the tool's reader for its acknowledgement", costs.benchLate);
  PrintSpread("the tool, from that wake-up to the acknowledgement taken", costs.toTaken);
  PrintSpread("the tool, from there to the next data frame handed on", costs.toSent);
  PrintSpread("bus time from the acknowledgement due to the next frame sent", costs.busReaction);

  constexpr int kBatchServos = 3;
  constexpr double kBatchPausesMs = 20;  // the batch's 10 ms tick and the verification's 10 ms look at the ring
  BenchProvider batchBench(kBatchServos, true);
  const PerServo perServo = RunBatch(kBatchServos, batchBench, path);
  if (perServo.busMs.empty()) {
    std::printf("upgrade --all, standard frames, %d servos: NOT all upgraded\n", kBatchServos);
  } else {
    const double bestBus = *std::min_element(perServo.busMs.begin(), perServo.busMs.end());
    const double bestWall = *std::min_element(perServo.wallMs.begin(), perServo.wallMs.end());
    const double budget = commandFloor + kBatchPausesMs;
    std::printf(
        "upgrade --all, standard frames, %d servos: per servo %.1f / %.1f / %.1f ms of bus time to its result line; "
        "best %.1f ms = %.3f x (floor %.1f ms + at most %.0f ms of specified pauses: the batch's 10 ms tick and the "
        "verification's 10 ms look at the ring); on the wall clock best %.1f ms = %.3f x\n",
        kBatchServos, perServo.busMs[0], perServo.busMs[1], perServo.busMs[2], bestBus, bestBus / budget, commandFloor,
        kBatchPausesMs, bestWall, bestWall / budget);
  }
  const bool upgraded = blocks.success && commands.success && !perServo.busMs.empty();
  if (singleOnly) {
    std::remove(path.c_str());
    return upgraded ? 0 : 1;
  }
  // One servo's own waits: the 4 ms after its start; the 1 ms after each
  // register frame, or each standard frame's wait for the reply latency.
  const double commandWaitsMs = 4.0 + int((kImageSize + kPayload - 1) / kPayload) * kLatencyUs / 1000.0;
  ReportParallel(TransferProtocol::RegisterFrames, blocks.transferMs, blockFloor, path, image);
  ReportParallel(TransferProtocol::CommandFrames, commands.transferMs, commandWaitsMs, path, image);
  ReportBesideFailures(TransferProtocol::RegisterFrames, path);
  ReportBesideFailures(TransferProtocol::CommandFrames, path);
  ReportSerial(image);
  std::remove(path.c_str());
  return upgraded ? 0 : 1;
}
