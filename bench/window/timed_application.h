#pragma once
// A QApplication that times every event it delivers on the window's thread
// and keeps the longest since it was last asked: when the event loop stalls,
// this says whether one handler ran that long (and which), or whether the
// thread was simply not running. While a watch runs, a helper thread looks
// at a delivery that has lasted over 10 ms and notes where the window's
// thread is in the kernel (system call and kernel stack): a lock, a sleep,
// a send, a page fault.

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace vornix {

class TimedApplication : public QApplication {
 public:
  struct Delivery {
    double ms = 0;
    QString receiver;  // class, object name where it has one, and the parent's class
    int eventType = 0;
    QString blockedIn;  // where the watch found the thread, when it looked
  };

  TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  ~TimedApplication() override { StopWatch(); }

  bool notify(QObject* receiver, QEvent* event) override {
    // Only the outermost delivery on the window's thread counts.
    if (depth_ > 0 || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    ++depth_;
    const int64_t start = NowNs();
    // What names the receiver is taken before delivery, which may delete it, and
    // made into text only for the longest: the tool's own cost is measured meanwhile.
    const int type = event->type();
    const char* className = receiver->metaObject()->className();
    const QString objectName = receiver->objectName();
    const QObject* parent = receiver->parent();
    const char* parentClass = parent ? parent->metaObject()->className() : nullptr;
    deliveryStartNs_.store(start);
    const bool handled = QApplication::notify(receiver, event);
    deliveryStartNs_.store(0);
    const double ms = (NowNs() - start) / 1e6;
    --depth_;
    std::lock_guard lock(seenGuard_);
    if (ms > longest_.ms) {
      QString name = QString::fromLatin1(className);
      if (!objectName.isEmpty()) name += QStringLiteral(" \"%1\"").arg(objectName);
      if (parentClass) name += QStringLiteral(" in ") + QString::fromLatin1(parentClass);
      longest_ = {ms, name, type, seenInKernel_};
    }
    seenInKernel_.clear();
    return handled;
  }

  // The longest delivery since the last call, and forgets it.
  Delivery TakeLongest() {
    std::lock_guard lock(seenGuard_);
    return std::exchange(longest_, Delivery{});
  }

  // Looks every 5 ms at the delivery under way (its own cost shows in the
  // process's other threads, so it runs only while stalls are measured).
  void StartWatch() {
    if (watch_.joinable()) return;
    watching_.store(true);
    watch_ = std::thread([this] {
      while (watching_.load()) {
        timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);  // this helper polls by design: it is the benchmark's, not the tool's
        const int64_t start = deliveryStartNs_.load();
        if (start == 0 || NowNs() - start < 10'000'000) continue;
        const QString where = WhereInKernel();
        std::lock_guard lock(seenGuard_);
        if (seenInKernel_.isEmpty()) seenInKernel_ = where;
      }
    });
  }
  void StopWatch() {
    watching_.store(false);
    if (watch_.joinable()) watch_.join();
  }

  static TimedApplication* Instance() { return dynamic_cast<TimedApplication*>(QCoreApplication::instance()); }

 private:
  static int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
  }
  // The window's thread's system call number and the top of its kernel stack.
  static QString WhereInKernel() {
    const QString task = QStringLiteral("/proc/self/task/%1/").arg(getpid());
    QFile syscall(task + QStringLiteral("syscall")), stack(task + QStringLiteral("stack"));
    QString where = QStringLiteral("system call ");
    if (syscall.open(QIODevice::ReadOnly)) where += QString::fromLatin1(syscall.readAll()).section(' ', 0, 0);
    if (stack.open(QIODevice::ReadOnly)) {
      const QStringList frames = QString::fromLatin1(stack.readAll()).split('\n', Qt::SkipEmptyParts);
      for (int i = 0; i < frames.size() && i < 4; ++i) where += QStringLiteral(" < ") + frames[i].section(' ', 1, 1);
    }
    return where.trimmed();
  }

  int depth_ = 0;
  std::atomic<int64_t> deliveryStartNs_{0};
  std::atomic<bool> watching_{false};
  std::thread watch_;
  std::mutex seenGuard_;
  QString seenInKernel_;
  Delivery longest_;
};

}  // namespace vornix
