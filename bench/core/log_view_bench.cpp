// Log view flush: time to insert 1,000 lines at the end, scroll to the bottom
// and repaint when the view already holds 0, 1,000,000 and 2,000,000 lines,
// and the memory the view holds. Runs offscreen. After each clear the event
// loop runs until the view has given back what the clear set aside, as it
// does in the window, so the memory figure holds only the lines kept.

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/log_view.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLinesPerFlush = 1000;
constexpr int kFlushes = 20;

std::string Batch(int lines, int& counter) {
  std::string text;
  char line[96];
  for (int i = 0; i < lines; ++i, ++counter) {
    const int n = std::snprintf(line, sizeof line, "%.3f <R> 00 05:ee 00 %02x 0f 80 ff f7 ff \r\n", counter * 0.111,
                                counter & 0xFF);
    text.append(line, size_t(n));
  }
  return text;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// Turns of the event loop until the view's memory has stopped shrinking.
void ClearAndGiveBack(vornix::LogView& view) {
  view.Clear();
  QElapsedTimer waited;
  waited.start();
  size_t held = view.Lines().MemoryBytes();
  for (int unchanged = 0; unchanged < 50 && waited.elapsed() < 5000;) {
    QCoreApplication::processEvents();
    const size_t now = view.Lines().MemoryBytes();
    unchanged = now == held ? unchanged + 1 : 0;
    held = now;
  }
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int counter = 0;
  const std::string flushText = Batch(kLinesPerFlush, counter);

  vornix::LogView view;
  view.resize(800, 600);
  view.show();
  std::printf("log view flush: %d lines inserted, scrolled to the bottom and repainted (%d flushes)\n", kLinesPerFlush,
              kFlushes);
  for (size_t fill : {size_t(0), size_t(1'000'000), size_t(2'000'000)}) {
    ClearAndGiveBack(view);
    while (view.LineCount() - 1 < fill)
      view.AppendText(Batch(int(std::min<size_t>(100'000, fill - (view.LineCount() - 1))), counter));
    std::vector<double> times;
    for (int i = 0; i < kFlushes; ++i) {
      const auto start = Clock::now();
      view.AppendText(flushText);
      view.ScrollToBottom();
      view.viewport()->repaint();
      times.push_back(Ms(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("  holding %7zu lines: median %.3f ms, worst %.3f ms\n", fill, times[kFlushes / 2], times.back());
  }
  {
    // Filtered by identifier and direction: a new filter reads the 2,000,000
    // lines back a slice per turn of the event loop, then each flush reads its own.
    const auto start = Clock::now();
    view.SetFilter({0x005, vornix::LogDirection::Received});
    double worstTurn = Ms(Clock::now() - start);
    int turns = 1;
    while (view.RowCount() < view.LineCount() - 1) {
      const auto turn = Clock::now();
      QCoreApplication::processEvents();
      worstTurn = std::max(worstTurn, Ms(Clock::now() - turn));
      ++turns;
    }
    std::printf("  filter over %zu lines: %.0f ms in %d turns of the event loop, the longest %.3f ms\n",
                view.LineCount() - 1, Ms(Clock::now() - start), turns, worstTurn);
    std::vector<double> times;
    for (int i = 0; i < kFlushes; ++i) {
      const auto flush = Clock::now();
      view.AppendText(flushText);
      view.ScrollToBottom();
      view.viewport()->repaint();
      times.push_back(Ms(Clock::now() - flush));
    }
    std::sort(times.begin(), times.end());
    std::printf("  filtered, holding %zu lines: median %.3f ms, worst %.3f ms\n", view.LineCount() - 1,
                times[kFlushes / 2], times.back());
    view.SetFilter({});
  }
  ClearAndGiveBack(view);
  const long emptied = ResidentKiB();
  while (view.LineCount() - 1 < 2'000'000) view.AppendText(Batch(100'000, counter));
  std::printf(
      "  memory at %zu lines: %.1f MB held by the view (%.1f bytes/line), resident growth from the emptied view %.1f "
      "MB\n",
      view.LineCount() - 1, view.Lines().MemoryBytes() / 1e6, double(view.Lines().MemoryBytes()) / 2e6,
      (ResidentKiB() - emptied) / 1024.0);
  ClearAndGiveBack(view);

  // The stock widget for comparison, at a tenth of the fill (it holds far more per line).
  const long stockBefore = ResidentKiB();
  {
    QPlainTextEdit stock;
    stock.setReadOnly(true);
    stock.setLineWrapMode(QPlainTextEdit::NoWrap);
    stock.resize(800, 600);
    stock.show();
    for (int i = 0; i < 200; ++i) {
      stock.moveCursor(QTextCursor::End);
      stock.insertPlainText(QString::fromStdString(Batch(kLinesPerFlush, counter)));
    }
    const auto start = Clock::now();
    stock.moveCursor(QTextCursor::End);
    stock.insertPlainText(QString::fromStdString(flushText));
    stock.verticalScrollBar()->setValue(stock.verticalScrollBar()->maximum());
    stock.viewport()->repaint();
    std::printf("  QPlainTextEdit at 200000 lines: flush %.3f ms, %.0f bytes/line resident\n", Ms(Clock::now() - start),
                (ResidentKiB() - stockBefore) * 1024.0 / 200'000);
  }
  return 0;
}
