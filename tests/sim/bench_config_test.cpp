#include "sim/bench_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vornix::sim {
namespace {

TEST(BenchConfig, DefaultBenchIsServosOneToThreeWithDistinctTexts) {
  const BenchConfig config = DefaultBenchConfig();
  ASSERT_EQ(config.servos.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(config.servos[i].id, i + 1);
    EXPECT_EQ(config.servos[i].factoryId, i + 1);
    EXPECT_EQ(config.servos[i].identity, "V1.0.2 bench servo " + std::to_string(i + 1));
  }
  EXPECT_TRUE(config.bitTiming);
  BenchConfig loaded;
  std::string error;
  ASSERT_TRUE(LoadBenchConfig("", loaded, error));
  EXPECT_EQ(loaded.servos.size(), 3u);
}

TEST(BenchConfig, ReadsEverySetting) {
  const std::string text = R"(# a production-line rehearsal
[bench]
latency_us = 150
bit_timing = off

[servo 7]
identity = VX-J60 left knee
factory_id = 1
version = 01 00 02 03
id_code = de ad be ef
factory_code = 01 02 03 04
kind = tactile
stream_rate_hz = 500
chunk_limit = 40
register 5 2 = 0a 0b
drop = 0.25
delay = 0.5
delay_us = 3000
duplicate = 0.1
start_busy = 2
start_refuse = 3
wrong_verify_crc = yes
hardware_refusal = on
refuse_block_once = 4
reversed = true
sensor_distortion = 200
lock_offset = -30
sensor_distortion_direction = reverse
lock_offset_plus = 40
lock_offset_minus = -41
ignore_stop = yes
coast_ms = 600
no_angle_reply = on
no_motion = yes
silent = no

[servo]
id = 9
)";
  BenchConfig config;
  std::string error;
  ASSERT_TRUE(ParseBenchConfig(text, config, error)) << error;
  EXPECT_EQ(config.latencyUs, 150u);
  EXPECT_FALSE(config.bitTiming);
  ASSERT_EQ(config.servos.size(), 2u);
  const ServoConfig& s = config.servos[0];
  EXPECT_EQ(s.id, 7);
  EXPECT_EQ(s.factoryId, 1);
  EXPECT_EQ(s.identity, "VX-J60 left knee");
  EXPECT_TRUE(s.versionOverride);
  EXPECT_EQ(s.version, (std::array<uint8_t, 4>{1, 0, 2, 3}));
  EXPECT_EQ(s.idCode, (std::array<uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(s.kind, ServoKind::kTactile);
  EXPECT_EQ(s.streamRateHz, 500u);
  EXPECT_EQ(s.chunkLimit, 40);
  EXPECT_EQ(s.registers.at({5, 2}), (std::vector<uint8_t>{0x0A, 0x0B}));
  EXPECT_EQ(s.faults.dropShare, 0.25);
  EXPECT_EQ(s.faults.delayUs, 3000u);
  EXPECT_EQ(s.faults.startBusyCount, 2);
  EXPECT_EQ(s.faults.startRefuseStatus, 3);
  EXPECT_TRUE(s.faults.wrongVerifyCrc && s.faults.hardwareRefusal && s.faults.reversed);
  EXPECT_FALSE(s.faults.silent);
  EXPECT_EQ(s.faults.refuseBlockOnce, 4);
  EXPECT_EQ(s.faults.sensorDistortion, 200u);
  EXPECT_EQ(s.faults.lockOffset, -30);
  EXPECT_EQ(s.faults.sensorDistortionDirection, 2);
  EXPECT_EQ(s.faults.lockOffsetPlus, 40);
  EXPECT_EQ(s.faults.lockOffsetMinus, -41);
  EXPECT_TRUE(s.faults.ignoreStop && s.faults.noAngleReply && s.faults.noMotion);
  EXPECT_EQ(s.faults.coastMs, 600u);
  // What the second section leaves out follows from its ID.
  EXPECT_EQ(config.servos[1].id, 9);
  EXPECT_EQ(config.servos[1].factoryId, 9);
  EXPECT_EQ(config.servos[1].identity, "V1.0.2 bench servo 9");
}

// The ```ini block below "## Bench file" in the bench's README, as written there.
std::string ReadmeBenchExample() {
  std::ifstream readme(VORNIX_SIM_README);
  std::stringstream text;
  text << readme.rdbuf();
  const std::string all = text.str();
  const size_t section = all.find("## Bench file");
  const size_t open = section == std::string::npos ? section : all.find("```ini\n", section);
  const size_t close = open == std::string::npos ? open : all.find("\n```", open);
  if (close == std::string::npos) return {};
  return all.substr(open + 7, close + 1 - (open + 7));
}

TEST(BenchConfig, LoadsTheReadmeExample) {
  const std::string example = ReadmeBenchExample();
  ASSERT_FALSE(example.empty()) << "no ```ini block under \"## Bench file\" in " << VORNIX_SIM_README;
  BenchConfig config;
  std::string error;
  ASSERT_TRUE(ParseBenchConfig(example, config, error)) << error;
  EXPECT_EQ(config.latencyUs, 300u);
  EXPECT_TRUE(config.bitTiming);
  EXPECT_EQ(config.maxQueuedFrames, 4096u);
  ASSERT_EQ(config.servos.size(), 1u);
  const ServoConfig& s = config.servos[0];
  EXPECT_EQ(s.id, 7);
  EXPECT_EQ(s.factoryId, 1);
  EXPECT_EQ(s.identity, "VX-J60 left knee");
  EXPECT_EQ(s.idCode, (std::array<uint8_t, 4>{0x5A, 0x17, 0x3C, 0x96}));
  EXPECT_EQ(s.registers.at({1, 0}), (std::vector<uint8_t>{0x01, 0x02}));
  EXPECT_EQ(s.faults.dropShare, 0.1);
  EXPECT_EQ(s.faults.delayUs, 20000u);
  EXPECT_EQ(s.faults.refuseBlockOnce, 1);
  EXPECT_TRUE(s.faults.silent);
}

TEST(BenchConfig, CommentsStartAtTheLineOrAfterABlank) {
  const struct {
    const char* line;
    const char* identity;
  } cases[] = {
      {"identity = VX#3", "VX#3"},   {"identity = VX #3", "VX"},          {"identity = VX\t; left", "VX"},
      {"identity = a;b # c", "a;b"}, {"identity = # only a comment", ""},
  };
  for (const auto& c : cases) {
    BenchConfig config;
    std::string error;
    ASSERT_TRUE(ParseBenchConfig(std::string("[servo 1]  ; first\n") + c.line + "\n", config, error))
        << c.line << ": " << error;
    EXPECT_EQ(config.servos.at(0).identity, c.identity) << c.line;
  }
}

TEST(BenchConfig, OnlyARegularFileIsRead) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench-config-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string fifo = (folder / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = (folder / "bench.ini").string();
  std::ofstream(file) << "[servo 4]\n";
  BenchConfig config;
  std::string error;
  // A FIFO nobody writes would block a plain open for ever; it is refused at once.
  EXPECT_FALSE(LoadBenchConfig(fifo, config, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  EXPECT_FALSE(LoadBenchConfig(folder.string(), config, error));
  EXPECT_FALSE(LoadBenchConfig((folder / "missing").string(), config, error));
  ASSERT_TRUE(LoadBenchConfig(file, config, error)) << error;
  EXPECT_EQ(config.servos.at(0).id, 4);
  std::filesystem::remove_all(folder);
}

TEST(BenchConfig, BadLinesAreNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[servo]\nid = 0\n", "line 2"},
      {"[servo]\nsensor_distortion_direction = sideways\n", "line 2"},
      {"[servo]\nid = 256\n", "line 2"},
      {"[servo 300]\n", "line 1"},
      {"[servo]\ndrop = 1.5\n", "line 2"},
      {"[servo]\nkind = robot\n", "line 2"},
      {"[servo]\nversion = 01 02 03\n", "line 2"},
      {"[servo]\nid_code = 1 2 3 456\n", "line 2"},
      {"[servo]\nidentity = 0123456789012345678901234567890123456789012345678901234567890\n", "line 2"},
      {"[servo]\nregister 1 32 = 00\n", "line 2"},
      {"[servo]\nspeed = 3\n", "line 2"},
      {"[bench]\n\nlatency_us = fast\n", "line 3"},
      {"id = 3\n", "line 1"},
      {"[motor]\n", "line 1"},
      {"[servo\n", "line 1"},
      {"[servo]\njust text\n", "line 2"},
  };
  for (const auto& c : cases) {
    BenchConfig config;
    std::string error;
    EXPECT_FALSE(ParseBenchConfig(c.text, config, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
  }
}

}  // namespace
}  // namespace vornix::sim
