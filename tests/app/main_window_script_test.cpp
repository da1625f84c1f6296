// Command scripts from the main window on the bench: the buttons of the
// "文件与日志" group, the counter label, Stop and close during a run, and a
// saved log that replays to the frames it records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <unistd.h>

#include "app/label_state.h"
#include "app/main_window_ids.h"
#include "dialogs/file_chooser.h"
#include "dialogs/log_view.h"
#include "ops/script_replay.h"
#include "servo/commands.h"
#include "tests/support/bench_window.h"
#include "tests/support/child_process.h"
#include "tests/support/loop_watch.h"
#include "tests/support/shared_bench.h"

namespace vornix {
namespace {

using namespace main_ids;
using Received = sim::SimulatedBus::ReceivedFrame;

constexpr int kScriptPath = 1075, kChoose = 1076, kRun = 1077, kPause = 1078, kLoop = 1081, kFamily = 1082,
              kSimulation = 1083, kInterval = 1079;

struct SavingChooser : FileChooser {
  std::optional<QString> ChooseFileToOpen(QWidget*, const QString& suffix, const QStringList& filters) override {
    asked << suffix << filters;
    return open;
  }
  std::optional<QString> ChooseFileToSave(QWidget*, const QString&, const QStringList& filters,
                                          QString& chosen) override {
    saveFilters = filters;
    chosen = filters.value(saveChoice);
    return save;
  }
  std::optional<QString> open, save;
  QStringList asked, saveFilters;
  int saveChoice = 0;
};

struct ScriptWindow : testing::Test {
  ScriptWindow() : shared("[bench]\n") {
    bench.provider = &shared;
    bench.files = &chooser;
    bench.Connect();
    bench.Controls().As<QComboBox>(kServoId)->setEditText("2");
    bench.Controls().SetText(kInterval, "1");
    EXPECT_TRUE(bench.window->ReadFields());  // as a selection in the box does
    shared.Bus().ClearHistory();
  }
  QString Write(const char* name, const QByteArray& text) {
    QFile f(bench.folder.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  }
  void Click(int id) { bench.Controls().As<QAbstractButton>(id)->click(); }
  QString Text(int id) { return bench.Controls().Text(id); }
  bool WaitForIdle(int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (Text(kRun) != "执行" && t.elapsed() < ms) QTest::qWait(2);
    return Text(kRun) == "执行";
  }
  std::vector<Received> Frames() {
    std::vector<Received> frames;
    for (const Received& r : shared.Bus().History())
      if (!(r.frame.Identifier() == 0 && r.frame.data[0] == opcode::kSimulationMode) &&
          r.frame.data[0] != opcode::kAnglePrint)
        frames.push_back(r);
    return frames;
  }

  SharedBench shared;
  SavingChooser chooser;
  BenchWindow bench;
};

TEST_F(ScriptWindow, TextScriptGoesToTheSelectedServoAndTheRunStopsAtTheEnd) {
  chooser.open = Write("cmd.txt", "a6 00\nb1\n");
  Click(kChoose);
  EXPECT_EQ(chooser.asked, (QStringList{"txt", "cmd Files (*.txt)", "cmd Files (*.trc)", "All Files (*)"}));
  EXPECT_EQ(Text(kScriptPath), *chooser.open);
  Click(kRun);
  EXPECT_EQ(Text(kRun), "停止") << bench.messages.texts.join('|').toStdString();
  EXPECT_EQ(Text(kFamily), "单ID");
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(Text(kStatusLabel), "停止执行文件！");
  EXPECT_EQ(Text(kScriptCounter), "共2行将执行3行，发送2帧，0行无法解析") << "the counter, then the run's summary";
  EXPECT_EQ(Text(kAnglePrintButton), "开始角度打印") << "Stop switches angle printing off";
  const std::vector<Received> frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  for (const Received& r : frames) EXPECT_EQ(r.frame.Identifier(), 2u);
}

TEST_F(ScriptWindow, RefusedStartsSendNothing) {
  bench.Controls().As<QComboBox>(kServoId)->setEditText("0");
  bench.Controls().SetText(kScriptPath, Write("run.trc", "1 1.0 DT 0005 Rx 1 a6\n"));
  Click(kRun);
  bench.Controls().As<QComboBox>(kServoId)->setEditText("2");
  bench.Controls().SetText(kScriptPath, Write("empty.txt", ""));
  Click(kRun);
  bench.Controls().SetText(kInterval, "0");  // out of 1..1000: the read of the fields fails
  bench.Controls().SetText(kScriptPath, Write("cmd.txt", "b1\n"));
  Click(kRun);
  EXPECT_EQ(bench.messages.texts.value(0), "设备号错误！") << "even for a trace";
  EXPECT_EQ(Text(kScriptCounter), "执行文文件为空！！");
  bench.Controls().SetText(kInterval, "1");
  bench.Controls().SetText(kScriptPath, Write("v21.trc", "      1         1.000 DT 1      0002 Tx -  1  01\n"));
  Click(kRun);  // a 2.1 trace without its header: no line gives a frame
  EXPECT_EQ(bench.messages.texts.last(), "文件中没有可发送的帧（1行无法解析）！");
  EXPECT_EQ(Text(kScriptCounter), "文件中没有可发送的帧（1行无法解析）！");
  EXPECT_EQ(Text(kRun), "执行");
  QTest::qWait(20);
  EXPECT_TRUE(Frames().empty());
}

TEST_F(ScriptWindow, ButtonsSwitchTheirFlagsAndSimulationModeSendsAtOnce) {
  Click(kPause);
  Click(kLoop);
  EXPECT_EQ(Text(kPause), "继续");
  EXPECT_EQ(Text(kLoop), "单次");
  EXPECT_TRUE(bench.window->Script().paused.load());
  EXPECT_TRUE(bench.window->Script().looping.load());
  Click(kFamily);
  EXPECT_EQ(Text(kFamily), "多ID");
  Click(kSimulation);
  EXPECT_EQ(Text(kSimulation), "全仿真");
  Click(kSimulation);
  EXPECT_EQ(Text(kSimulation), "仅下发仿真");
  const std::vector<Received> all = shared.Bus().History();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].frame.data[1], 0x00) << "EF 00: full mode";
  EXPECT_EQ(all[1].frame.data[1], 0x01) << "EF 01: send-only mode";
}

TEST_F(ScriptWindow, StopDuringALongWaitAndCloseDuringARun) {
  bench.Controls().SetText(kScriptPath, Write("slow.txt", "00 02:b1:99999999\nb1\n"));
  Click(kRun);
  QElapsedTimer t;
  t.start();
  while (Frames().empty() && t.elapsed() < 60000) QTest::qWait(2);
  Click(kRun);
  EXPECT_EQ(Text(kRun), "执行");
  bench.window->Replay().Join();
  EXPECT_EQ(Frames().size(), 1u) << "nothing after Stop";
  // The worker's end, queued to the window.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Text(kScriptCounter).endsWith("，发送1帧，0行无法解析"); }, 60000))
      << "a stopped run's summary too: " << Text(kScriptCounter).toStdString();
  Click(kRun);  // a new run at once, then the window closes under it
  EXPECT_EQ(Text(kRun), "停止");
  t.restart();
  bench.window->close();
  bench.window.reset();
  EXPECT_LT(t.elapsed(), 30000) << "the worker is stopped and joined on close, not after its 27-hour wait";
}

// "全部停止" cancels a run in its long wait: the window shows the run stopped
// at once, the worker sends nothing more, and the window never waited for it.
TEST_F(ScriptWindow, StopAllCancelsARunningScript) {
  bench.Controls().SetText(kScriptPath, Write("slow.txt", "00 02:b1:99999999\nb1\n"));
  Click(kRun);
  LoopWatch watch;
  ASSERT_TRUE(watch.Until([&] { return !Frames().empty(); }, 60000));
  EXPECT_TRUE(bench.window->Replay().WorkerAlive());
  bench.window->StopAllServos();
  EXPECT_EQ(Text(kRun), "执行");
  EXPECT_EQ(Text(kStatusLabel), "停止执行文件！");
  EXPECT_FALSE(bench.window->Script().running.load());
  ASSERT_TRUE(watch.Until([&] { return !bench.window->Replay().WorkerAlive(); }, 60000));
  EXPECT_EQ(Frames().size(), 1u) << "the script's second line never goes out";
  EXPECT_TRUE(QTest::qWaitFor([&] { return Text(kScriptCounter).endsWith("，发送1帧，0行无法解析"); }, 60000))
      << Text(kScriptCounter).toStdString();
  Click(kRun);
  EXPECT_EQ(Text(kRun), "停止") << "a new run starts after the cancelled one";
  Click(kRun);
}

// A line the classic link cannot carry whole is not sent, and the status
// label says why (the counter's summary counts it among the frames not sent).
TEST_F(ScriptWindow, FrameTheLinkCannotCarryIsToldInTheStatusLabel) {
  bench.Controls().SetText(kScriptPath, Write("long.txt", "00 02:01 02 03 04 05 06 07 08 09\nb1\n"));
  Click(kRun);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(Text(kStatusLabel), "当前接口每帧最多8字节，9字节的帧未发送！");
  EXPECT_TRUE(Text(kScriptCounter).contains("1帧未发送")) << Text(kScriptCounter).toStdString();
  ASSERT_EQ(Frames().size(), 1u);
  EXPECT_EQ(Frames()[0].frame.data[0], 0xB1);
}

TEST_F(ScriptWindow, SavedLogReplaysToTheSameFrames) {
  bench.Controls().SetText(kScriptPath, Write("cmd.txt", "a6 00\n00 03:b1 01\n00 14 01 83:01 02\n"));
  Click(kRun);
  ASSERT_TRUE(WaitForIdle());
  // The log timer moves the lines into the view.
  const auto viewHas = [&](std::string_view text) {
    const LogLines& lines = bench.Controls().As<LogView>(kLogView)->Lines();
    for (size_t i = 0; i < lines.LineCount(); ++i)
      if (lines.Line(i).find(text) != std::string_view::npos) return true;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewHas("<S> 00 14:01 02"); }, 60000));
  const std::vector<Received> first = Frames();
  ASSERT_EQ(first.size(), 3u);
  chooser.save = bench.folder.filePath("saved.txt");
  // The log view's context menu holds the action, with Ctrl+S.
  const QList<QAction*> actions = bench.Controls().Widget(kLogView)->actions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->text(), "保存日志");
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QKeySequence::Save));
  actions[0]->trigger();
  EXPECT_EQ(chooser.saveFilters.size(), 4);
  shared.Bus().ClearHistory();
  bench.Controls().SetText(kScriptPath, *chooser.save);
  Click(kRun);
  ASSERT_TRUE(WaitForIdle());
  const std::vector<Received> again = Frames();
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].frame.Identifier(), first[i].frame.Identifier()) << i;
    EXPECT_EQ(again[i].frame.format, first[i].frame.format) << i;
    EXPECT_EQ(again[i].frame.length, first[i].frame.length) << i;
    EXPECT_EQ(again[i].frame.data, first[i].frame.data) << i;
  }
  // A FIFO chosen as the log file is refused at once: opening it to write would wait for a reader for ever.
  const QString fifo = bench.folder.filePath("log-fifo.txt");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  chooser.save = fifo;
  bench.messages.texts.clear();
  actions[0]->trigger();
  EXPECT_EQ(bench.messages.texts, QStringList{"日志无法保存：" + fifo});
}

// A candump log chosen with a bare name was written as .txt, which python-can
// refuses, and its stamps counted from the tool's start instead of the epoch.
TEST_F(ScriptWindow, CandumpLogGetsItsSuffixAndEpochStampsThatPythonCanAndLog2ascRead) {
  bench.Controls().SetText(kScriptPath, Write("cmd.txt", "a6 00\n00 03:b1 01\n00 14 01 83:01 02\n"));
  Click(kRun);
  ASSERT_TRUE(WaitForIdle());
  const auto viewHas = [&](std::string_view text) {
    const LogLines& lines = bench.Controls().As<LogView>(kLogView)->Lines();
    for (size_t i = 0; i < lines.LineCount(); ++i)
      if (lines.Line(i).find(text) != std::string_view::npos) return true;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewHas("<S> 00 14:01 02"); }, 60000));
  const std::vector<Received> sent = Frames();
  ASSERT_EQ(sent.size(), 3u);
  // The 操作 menu holds the same action as the log view.
  QAction* save = nullptr;
  for (QMenu* menu : bench.window->findChildren<QMenu*>())
    if (menu->title() == "操作(&O)")
      for (QAction* action : menu->actions())
        if (action->text() == "保存日志") save = action;
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
  chooser.saveChoice = 2;  // "candump 日志，发送的帧 (*.log)"
  chooser.save = bench.folder.filePath("trace.txt");  // the dialog's default suffix on a bare name
  save->trigger();
  const QString log = bench.folder.filePath("trace.log");
  ASSERT_TRUE(QFile::exists(log));
  EXPECT_FALSE(QFile::exists(*chooser.save));

  const char* python = "/usr/bin/python3";
  const std::string reader =
      "import sys, time\n"
      "try:\n"
      "    import can\n"
      "except ImportError:\n"
      "    print('no python-can'); sys.exit(3)\n"
      "for m in can.LogReader(sys.argv[1]):\n"
      "    print('%x %d %s %d' % (m.arbitration_id, m.is_extended_id, m.data.hex(), abs(time.time() - m.timestamp) < 3600))\n";
  if (access(python, X_OK) != 0) GTEST_SKIP() << "no " << python << " (Debian packages python3, python3-can)";
  ChildProcess child(python, {"-c", reader, log.toStdString()});
  ASSERT_TRUE(child.Started());
  const std::string out = child.ReadAll(60000);
  const int status = child.Wait(10000);
  if (status == 3) GTEST_SKIP() << "python-can is not installed (Debian package python3-can)";
  ASSERT_EQ(status, 0) << out;
  std::string expected;
  for (const Received& r : sent) {
    char line[160];
    std::string hex;
    for (int i = 0; i < r.frame.length; ++i) hex += QString::asprintf("%02x", r.frame.data[size_t(i)]).toStdString();
    std::snprintf(line, sizeof line, "%x %d %s 1\n", r.frame.Identifier(), r.frame.format == kExtendedFormat ? 1 : 0,
                  hex.c_str());
    expected += line;
  }
  // The script's frames, then the angle print's stop that ends the run.
  EXPECT_EQ(out.rfind(expected, 0), 0u) << "identifier, extended, data, stamp within an hour of now:\n" << out;

  // can-utils' log2asc reads the same file: each sent frame becomes an ASC
  // line "<stamp> 1 <ID>[x] Rx d <length> <bytes>".
  const char* log2asc = "/usr/bin/log2asc";
  if (access(log2asc, X_OK) != 0) GTEST_SKIP() << "no " << log2asc << " (Debian package can-utils)";
  ChildProcess converter(log2asc, {"-I", log.toStdString(), "can0"});
  ASSERT_TRUE(converter.Started());
  const std::string asc = converter.ReadAll(60000);
  ASSERT_EQ(converter.Wait(10000), 0) << asc;
  std::vector<std::string> frameLines;
  for (const QString& line : QString::fromStdString(asc).split('\n')) {
    const QStringList fields = line.simplified().split(' ');
    if (fields.size() >= 6 && fields[1] == "1" && fields[3] == "Rx") frameLines.push_back(fields.mid(2).join(' ').toStdString());
  }
  ASSERT_GE(frameLines.size(), sent.size()) << asc;
  for (size_t i = 0; i < sent.size(); ++i) {
    const auto& f = sent[i].frame;
    QString want = QString::asprintf("%X%s Rx d %d", unsigned(f.Identifier()), f.format == kExtendedFormat ? "x" : "",
                                     int(f.length));
    for (int b = 0; b < f.length; ++b) want += QString::asprintf(" %02X", f.data[size_t(b)]);
    EXPECT_EQ(frameLines[i], want.toStdString()) << asc;
  }
}

}  // namespace
}  // namespace vornix
