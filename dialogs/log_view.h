#pragma once
// The log view: a read-only view of many log lines that lays out only the
// visible ones. Whole lines are selected with the mouse (Ctrl+A for all) and
// copied with Ctrl+C.

#include <QAbstractScrollArea>
#include <QTimer>
#include <string_view>

#include "rx/log_lines.h"

namespace vornix {

class LogView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit LogView(QWidget* parent = nullptr);

  // Inserts at the end; the scroll position stays where it was.
  void AppendText(std::string_view text);
  void Clear();
  void ScrollToBottom();
  bool IsAtBottom() const;

  size_t LineCount() const { return lines_.LineCount(); }
  const LogLines& Lines() const { return lines_; }
  QString SelectedText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateScrollBars();
  int VisibleRows() const;
  int LineHeight() const;
  size_t LineAt(int y) const;

  LogLines lines_;
  QTimer releaseTimer_;  // gives a clear's memory back, a step per turn of the event loop
  size_t anchor_ = 0, cursor_ = 0;  // selected lines, both ends included
  bool hasSelection_ = false;
};

}  // namespace vornix
