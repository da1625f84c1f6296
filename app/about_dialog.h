/*
 * Declares a dialog that owns its control table and lends it out by reference, valid while the
 * dialog lives.
 */
#pragma once
// The about box (dialog 100).

#include <QDialog>
#include <memory>

namespace vornix {

class ControlTable;

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  ~CAboutDlg() override;
  ControlTable& Controls() { return *controls_; }

 private:
  std::unique_ptr<ControlTable> controls_;
};

}  // namespace vornix
