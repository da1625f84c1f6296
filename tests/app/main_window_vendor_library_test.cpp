// The by-name adapter kinds over a vendor's own library, loaded with dlopen:
// a stand-in library that echoes each sent frame back.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "tests/support/recording_message_sink.h"
#include "transport/frame_bus.h"
#include "transport/shared_library.h"

namespace vornix {
namespace {

using namespace main_ids;

// Reads the library's own call log as text. RTLD_NOLOAD yields a handle only if the process has
// already loaded the library, so this helper can't load it itself and hide that the window never
// did. The text is copied into a std::string before dlclose drops the reference taken here.
std::string VendorCalls() {
  void* handle = dlopen(FAKE_VENDOR_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return "<not loaded>";
  auto calls = reinterpret_cast<const char* (*)()>(dlsym(handle, "FakeVendorCalls"));
  std::string text = calls ? calls() : "<no FakeVendorCalls>";
  dlclose(handle);
  return text;
}

bool WaitForUnread(FrameBus& bus) { return bus.Receive().WaitForUnread(std::chrono::seconds(60)); }

// One window and one bus serve all the kinds in turn, so each pass must end released before the
// next connects.
TEST(VendorLibrary, EachByNameKindConnectsSendsAndReceivesThroughIt) {
  QTemporaryDir folder;
  QFile adapters(folder.filePath("Adapters.ini"));
  ASSERT_TRUE(adapters.open(QIODevice::WriteOnly));
  const QByteArray library = FAKE_VENDOR_LIBRARY;
  // All three sections name the same library, so the calls of every kind land in one log.
  adapters.write("[CAN-II]\nlibrary=" + library + "\n[GCAN-II-C]\nlibrary=" + library + "\n[蓝马]\nlibrary=" + library +
                 "\n");
  // Closing flushes the buffered text to disk before the window is given the folder.
  adapters.close();
  FrameBus bus;
  RecordingMessageSink messages;
  CVornixPCToolsDlg window(MainWindowContext{bus, messages, folder.path()});
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();

  struct Case {
    const char* kind;
    // Null skips the check of the text for that kind.
    const char* connected;  // the info text of a successful connect
    const char* openCall;
  } cases[] = {
      {"CAN-II", "连接成功！\r\n", "open 4 0;init mask 4292870144 filter 2 timing 20;"},
      {"GCAN-II-C", "连接成功！\r\n", "open 4 0;init mask 4292870144 filter 0 timing 20;"},
      {"蓝马", nullptr, "Init_can 0 3 1000 2 0;"},
  };
  for (const Case& c : cases) {
    // The log keeps growing across kinds, so its length here marks where this kind's calls begin.
    // The library must already be loaded: otherwise the 12 characters of "<not loaded>" would be
    // measured instead.
    const size_t before = VendorCalls().size();
    window.Controls().SetText(kAdapterKind, QString::fromUtf8(c.kind));
    window.OnConnect();
    ASSERT_EQ(bus.Connected.load(), 1u) << c.kind << ": " << window.Members().infoText.toStdString();
    if (c.connected) {
      EXPECT_EQ(window.Members().infoText, QString::fromUtf8(c.connected)) << c.kind;
    }
    bus.SendFrame(CanFrame::Make(0x0007, kStandardFormat, {0xF0}));
    ASSERT_TRUE(WaitForUnread(bus)) << c.kind << ": the echo never came back";
    FrameRecord echoed;
    ASSERT_TRUE(bus.Receive().TakeOldest(echoed));
    EXPECT_EQ(echoed.id[0], 7) << c.kind;
    EXPECT_EQ(echoed.length, 1) << c.kind;
    EXPECT_EQ(echoed.data[0], 0xF0) << c.kind;
    window.OnRelease();
    EXPECT_EQ(bus.Connected.load(), 0u) << c.kind;
    // Taken after the release, so that the slice also holds the closing call.
    const std::string calls = VendorCalls().substr(before);
    // rfind with position 0 tries only the start of the text, which makes this a prefix test:
    // opening must come first.
    EXPECT_EQ(calls.rfind(c.openCall, 0), 0u) << c.kind << ": " << calls;
    // The std::string makes this compare characters; two const char pointers would compare
    // addresses.
    EXPECT_NE(calls.find(c.kind == std::string("蓝马") ? "Can_send 7 len 1;" : "transmit 7 len 1;"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find(c.kind == std::string("蓝马") ? "Quit_can;" : "close;"), std::string::npos) << calls;
  }
}

// A library named in Adapters.ini decides what code runs in the program: one
// that others may write (or that is no regular file) is not loaded.
TEST(SharedLibrary, LoadsOnlyARegularFileOthersMayNotWrite) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("vendor.so");
  // A copy, so that the mode changes below leave the built library alone.
  ASSERT_TRUE(QFile::copy(FAKE_VENDOR_LIBRARY, copy));
  std::string error;
  ASSERT_EQ(chmod(QFile::encodeName(copy).constData(), 0777), 0);
  {
    SharedLibrary library;
    EXPECT_FALSE(library.Open(copy.toStdString(), error));
    EXPECT_NE(error.find("vendor.so"), std::string::npos) << error;
  }
  const QString fifo = dir.filePath("fifo.so");
  // Mode 0600 gives others no write access, so only the file type can cause the refusal. A plain
  // blocking open for reading would wait here for a writer.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  {
    SharedLibrary library;
    EXPECT_FALSE(library.Open(fifo.toStdString(), error)) << "refused, not held in the open";
  }
  // The same file as in the first refusal, now without write access for group and others: the mode
  // alone makes the difference.
  ASSERT_EQ(chmod(QFile::encodeName(copy).constData(), 0755), 0);
  SharedLibrary library;
  EXPECT_TRUE(library.Open(copy.toStdString(), error)) << error;
  const char* (*calls)() = nullptr;
  EXPECT_TRUE(library.Find("FakeVendorCalls", calls, error)) << error;
}

}  // namespace
}  // namespace vornix
