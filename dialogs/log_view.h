#pragma once
// The log view: a read-only view of many log lines that lays out only the
// visible ones. Whole lines are selected with the mouse (Ctrl+A for all) and
// copied with Ctrl+C. Ctrl+F opens a bar under the lines that searches them
// and filters them by identifier and direction; the filter checks each line
// once, the new ones as they come and the old ones a slice per turn of the
// event loop, so neither a flush nor a new filter holds the window.

#include <QAbstractScrollArea>
#include <QTimer>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rx/log_line_filter.h"
#include "rx/log_lines.h"

class QComboBox;
class QLabel;
class QLineEdit;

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

  // Shows only the lines that match; an inactive filter shows all.
  void SetFilter(const LogLineFilter& filter);
  // Rows shown: every line, or while filtered the matching lines found so far.
  size_t RowCount() const;
  std::string_view RowText(size_t row) const;
  // Selects the next row after the selected one (or from it, `fromSelected`;
  // from the top when none is selected,
  // round to the top at the end) that holds `text`; false when none does.
  // Searches a slice per turn of the event loop: the answer comes with
  // FoundRow once Searching is false.
  void FindNext(const std::string& text, bool fromSelected = false);
  bool Searching() const { return searchLeft_ > 0; }
  std::optional<size_t> FoundRow() const { return found_; }
  // Ctrl+F: the find and filter bar.
  void ShowFindBar();
  QWidget* FindBar() const { return findBar_; }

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
  size_t RowAt(int y) const;
  bool Filtered() const { return filter_.Active(); }
  // Checks up to `budget` more finished lines against the filter; true when all are checked.
  bool ScanSome(size_t budget);
  void SearchSome();
  void SelectRow(size_t row);
  void BuildFindBar();
  void PlaceFindBar();
  void HideFindBar();
  void ApplyBarFilter();

  LogLines lines_;
  QTimer releaseTimer_;             // gives a clear's memory back, a step per turn of the event loop
  size_t anchor_ = 0, cursor_ = 0;  // selected rows, both ends included
  bool hasSelection_ = false;

  LogLineFilter filter_;
  std::vector<uint32_t> shown_;  // while filtered: the line of each row
  size_t scanned_ = 0;           // finished lines checked against the filter
  QTimer scanTimer_;

  std::string searchText_;
  size_t searchRow_ = 0, searchLeft_ = 0;  // the next row to look at, and how many rows are left
  std::optional<size_t> found_;
  QTimer searchTimer_;

  QWidget* findBar_ = nullptr;
  QLineEdit* findText_ = nullptr;
  QLineEdit* findIdentifier_ = nullptr;
  QComboBox* findDirection_ = nullptr;
  QLabel* findState_ = nullptr;
};

}  // namespace vornix
