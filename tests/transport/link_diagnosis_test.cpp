// Errors that name the device and the cause: a serial port the system
// refuses, and the state of a SocketCAN interface.
#include "transport/link_diagnosis.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "transport/serial_port.h"

namespace vornix {
namespace {

// Goes through three refusals in turn: a missing path, a port already held and a port without
// permission. Each checks the errno the port kept and, separately, the text made from it.
TEST(SerialOpenFailure, NamesTheCauseAndTheRemedy) {
  QTemporaryDir dir;
  SerialPort port;
  // The temporary directory is new and empty, so the path cannot exist whatever devices the
  // machine has.
  EXPECT_FALSE(port.Open(dir.filePath("ttyUSB9").toStdString()));
  EXPECT_EQ(port.OpenError(), ENOENT);
  EXPECT_NE(SerialOpenFailureText(port.OpenError()).find("没有这个设备"), std::string::npos);

  // A pty the first opener holds is busy for the second.
  const int primary = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(primary, 0);
  ASSERT_EQ(grantpt(primary), 0);
  ASSERT_EQ(unlockpt(primary), 0);
  // ptsname returns a pointer to static storage, so the name is copied at once.
  const std::string pty = ptsname(primary);
  SerialPort holder, second;
  ASSERT_TRUE(holder.Open(pty));
  EXPECT_FALSE(second.Open(pty));
  EXPECT_EQ(second.OpenError(), EBUSY);
  EXPECT_NE(SerialOpenFailureText(EBUSY).find("另一个程序占用"), std::string::npos);
  // The holder must let go first, or the permission check below could meet EBUSY instead of
  // EACCES.
  holder.Close();

  EXPECT_NE(SerialOpenFailureText(EACCES).find("sudo usermod -aG dialout $USER"), std::string::npos);
  if (geteuid() == 0) {
    std::printf("[ SKIPPED  ] part: as root, file permissions never refuse the open\n");
  } else {
    // Mode 0 takes the permission from the owner too, so the same user that opened the port before
    // is now refused.
    ASSERT_EQ(chmod(pty.c_str(), 0), 0);
    EXPECT_FALSE(second.Open(pty));
    EXPECT_EQ(second.OpenError(), EACCES);
  }
  ::close(primary);
}

TEST(SocketCanProblem, SaysWhatIsWrongAndTheCommandThatMendsIt) {
  QTemporaryDir net;
  // Writes a small imitation of the system's network folder: one directory per interface with the
  // files type, flags and mtu.
  const auto link = [&](const char* name, const char* type, const char* flags, const char* mtu) {
    QDir().mkpath(net.filePath(name));
    for (auto [file, text] : {std::pair{"type", type}, {"flags", flags}, {"mtu", mtu}}) {
      QFile f(net.filePath(QString(name) + "/" + file));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
    }
  };
  // Bit 0 of the flags is what Linux sets for an interface that is up: 0x40081 has it, 0x80 does
  // not.
  link("can0", "280\n", "0x40081\n", "72\n");  // up, CAN FD
  link("can1", "280\n", "0x80\n", "16\n");     // down, classic
  link("can2", "280\n", "0x40081\n", "16\n");  // up, classic
  link("eth0", "1\n", "0x1003\n", "1500\n");
  // Passing the folder makes the check read these files, so the result does not depend on the
  // machine's own interfaces.
  const std::string folder = net.path().toStdString();
  const struct {
    const char* interface;
    bool fd;
    const char* says;  // null: nothing wrong
  } cases[] = {
      {"can0", true, nullptr},
      {"can2", false, nullptr},
      {"can9", false, "SocketCAN 接口 can9 不存在"},
      {"eth0", false, "eth0 不是 CAN 接口"},
      {"can1", false, "未启动：sudo ip link set can1 up type can bitrate 1000000"},
      {"can1", true, "dbitrate 5000000 fd on"},
      {"can2", true, "can2 不能收发 CAN FD 帧：sudo ip link set can2 down; sudo ip link set can2 up"},
  };
  for (const auto& c : cases) {
    // A healthy interface must give exactly an empty string; for the others a fragment is enough.
    // can2 is fine for classic frames and a problem only when FD is asked for.
    const std::string problem = SocketCanProblem(c.interface, c.fd, folder);
    if (!c.says) {
      EXPECT_EQ(problem, "") << c.interface;
    } else {
      EXPECT_NE(problem.find(c.says), std::string::npos) << c.interface << ": " << problem;
    }
  }
}

}  // namespace
}  // namespace vornix
