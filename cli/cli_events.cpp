/*
 * Keeps what an operation reports in three lists for the final result and shows part of it on
 * stderr while the operation runs. shown_ holds the percentage of the bar now on screen, or -1
 * when there is none. Whatever prints a whole line calls EndProgress first, so that its text does
 * not land on the bar's line.
 */
#include "cli/cli_events.h"

#include <unistd.h>

#include <cstdio>

namespace vornix::cli {
namespace {

constexpr int kBarWidth = 40;

std::string WithoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

CliEvents::CliEvents(FrameBus& bus, bool echoToStderr) : bus_(bus), echo_(echoToStderr), bar_(isatty(STDERR_FILENO)) {}

CliEvents::~CliEvents() { EndProgress(); }

void CliEvents::Say(std::string_view text) {
  if (!echo_) return;
  EndProgress();
  std::fprintf(stderr, "%s\n", WithoutLineEnd(text).c_str());
}

void CliEvents::Message(std::string_view text) {
  messages.push_back(WithoutLineEnd(text));
  Say(text);
}

// The outcome is part of the command's result, not a remark beside it.
void CliEvents::Status(std::string_view text) { statuses.push_back(WithoutLineEnd(text)); }

void CliEvents::ResultLine(std::string_view line, bool) {
  lines.push_back(std::string(line));
  EndProgress();
}

void CliEvents::Progress(int percent) {
  bus_.Log().TakeAll();  // nobody reads the frame log here
  if (!bar_ || percent == shown_) return;
  shown_ = percent;
  // Expects percent within 0 to 100, so that both widths stay non-negative: 37 gives 37 * 40 / 100
  // = 14 marks and 26 blanks.
  const int filled = percent * kBarWidth / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(size_t(filled), '#').c_str(),
               std::string(size_t(kBarWidth - filled), ' ').c_str(), percent);
  std::fflush(stderr);
}

void CliEvents::ServoProgress(int servo, int percent) {
  // A servo not seen before starts at -1, so its first report is told even at 0%. After that 10 to
  // 19 count as one tenth, and only a change of tenth prints a line.
  const auto told = servoTenths_.try_emplace(servo, -1).first;
  if (percent / 10 == told->second) return;
  told->second = percent / 10;
  if (!echo_ && !bar_) return;
  EndProgress();
  std::fprintf(stderr, "ID:%02d %3d%%\n", servo, percent);
}

void CliEvents::EndProgress() {
  if (shown_ < 0) return;
  std::fprintf(stderr, "\n");
  shown_ = -1;
}

}  // namespace vornix::cli
