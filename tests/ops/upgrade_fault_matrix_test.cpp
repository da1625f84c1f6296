// One servo's upgrade run of the operations layer, from the image file over
// the tool's own transport (PCAN link layer, receive thread, ring) to the
// simulated bench, under every fault the bench can show. Whatever happens,
// success is claimed only when the servo holds exactly the image and
// acknowledged its CRC.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "ops/upgrade_run.h"
#include "tests/support/shared_bench.h"
#include "transport/connection.h"
#include "upgrade/image_crc.h"

namespace vornix {
namespace {

constexpr int kServo = 4;
// Shortens the specified pauses and limits (2 s, 10 s, 30 s) twentyfold, and
// tenfold for register frames: their blocks' frames are paced in real time
// (a millisecond each, longer on a loaded machine), and the 30 s for all the
// blocks must leave room for them.
int ClockSpeedUp(TransferProtocol protocol) { return protocol == TransferProtocol::RegisterFrames ? 10 : 20; }

UpgradeImage TestImage(size_t size) {
  UpgradeImage image;
  image.bytes.resize(size);
  for (size_t i = 0; i < size; ++i) image.bytes[i] = uint8_t(i * 13 + 7);
  image.size = size;
  image.crc = ImageCrc32(image.bytes.data(), size);
  return image;
}

struct Outcome {
  bool success = false;
  std::string text;
  std::vector<uint8_t> received;
};

std::string WriteImageFile(const QTemporaryDir& dir, const UpgradeImage& image) {
  const QString path = dir.filePath("fw.bin");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(image.bytes.data()), qint64(image.bytes.size()));
  return path.toStdString();
}

Outcome RunOnBench(const std::string& faults, TransferProtocol protocol, bool releaseMidway,
                   const UpgradeImage& image) {
  SharedBench bench("[bench]\nlatency_us = 300\n[servo " + std::to_string(kServo) + "]\nseed = 3\n" + faults);
  FrameBus bus;
  AdapterRoutes routes;
  routes["PCAN"].channel = "bench";
  Connection connection(bus, OpenAdapterLibraries(routes, bench));
  connection.Options().canFd = true;
  EXPECT_EQ(connection.Connect("PCAN", ConnectRequest{}).code, kConnectOk);
  QTemporaryDir dir;
  UpgradeRequest request;
  request.firmwarePath = WriteImageFile(dir, image);
  request.protocol = protocol;
  UpgradeRun run(bus);
  run.Transfer().SetClock(OpClock(ClockSpeedUp(protocol)));
  OpEvents events;
  EXPECT_TRUE(run.Start(kServo, request, events));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  const auto releaseAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(15);
  std::optional<UpgradeOutcome> outcome;
  while (!(outcome = run.Poll()) && std::chrono::steady_clock::now() < until) {
    if (releaseMidway && std::chrono::steady_clock::now() > releaseAt) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (releaseMidway) {
    run.Stop();  // as the window does before the adapter goes
    outcome = run.Poll();
  }
  connection.Release("PCAN");
  EXPECT_TRUE(outcome);
  Outcome o;
  o.success = outcome && outcome->success;
  o.text = outcome ? outcome->text : "";
  o.received = bench.ReceivedImage(kServo, protocol == TransferProtocol::RegisterFrames);
  return o;
}

struct FaultCase {
  const char* name;
  std::string faults;
  bool release;
  // The text each protocol must end with; null where the fault's dice decide.
  const char* command;
  const char* registerFrames;
};

const FaultCase kFaultCases[] = {
    {"no fault", "", false, "升级成功！", "升级成功！"},
    {"drop", "drop = 0.02\n", false, nullptr, nullptr},
    {"duplicate", "duplicate = 0.3\n", false, "升级成功！", "升级成功！"},
    {"delay", "delay = 0.3\ndelay_us = 5000\n", false, "升级成功！", "升级成功！"},
    {"busy", "start_busy = 2\n", false, "升级成功！", "升级成功！"},
    {"refused start", "start_refuse = 2\n", false, "升级成功！", "设备无响应！"},
    {"refused block", "refuse_block_once = 1\n", false, "升级成功！", "升级成功！"},
    {"wrong CRC", "wrong_verify_crc = yes\n", false, "CRC校验错！", "CRC校验错！"},
    {"hardware refusal", "hardware_refusal = yes\n", false, "固件硬件版本不正确！", "CRC校验错！"},
    {"silence", "silent = yes\n", false, "设备无响应！", "设备无响应！"},
    // Silent from the last data frame on: the data phase stands at 99 % when
    // it times out, yet no verification ever ran.
    {"silent in the last frame", "silent_after_bytes = 6100\n", false, "设备无响应！", "升级成功！"},
    {"release", "", true, nullptr, nullptr},
};

void RunFaultMatrix(TransferProtocol protocol) {
  const UpgradeImage image = TestImage(6144);
  const bool blocks = protocol == TransferProtocol::RegisterFrames;
  for (const FaultCase& c : kFaultCases) {
    const Outcome o = RunOnBench(c.faults, protocol, c.release, image);
    if (const char* expected = blocks ? c.registerFrames : c.command) {
      EXPECT_EQ(o.text, expected) << c.name;
    }
    if (o.success) {
      EXPECT_EQ(o.received, image.bytes) << c.name << ": success with another image";
    }
    if (c.release) {
      EXPECT_FALSE(o.success) << c.name;
    }
    EXPECT_EQ(o.success, o.text == "升级成功！") << c.name;
  }
}

TEST(UpgradeFaultMatrix, CommandFramesNeverClaimAFalseSuccess) { RunFaultMatrix(TransferProtocol::CommandFrames); }

TEST(UpgradeFaultMatrix, RegisterFramesNeverClaimAFalseSuccess) { RunFaultMatrix(TransferProtocol::RegisterFrames); }

}  // namespace
}  // namespace vornix
