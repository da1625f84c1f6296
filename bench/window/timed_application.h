#pragma once
// A QApplication that times every event it delivers on the window's thread
// and keeps the longest since it was last asked: when the event loop stalls,
// this says whether one handler ran that long (and which), or whether the
// thread was simply not running.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <utility>

namespace vornix {

class TimedApplication : public QApplication {
 public:
  struct Delivery {
    double ms = 0;
    QString receiver;  // class, and object name where it has one
    int eventType = 0;
  };

  TimedApplication(int& argc, char** argv) : QApplication(argc, argv) { clock_.start(); }

  bool notify(QObject* receiver, QEvent* event) override {
    // Only the outermost delivery on the window's thread counts.
    if (depth_ > 0 || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    ++depth_;
    const qint64 start = clock_.nsecsElapsed();
    const int type = event->type();  // the event may be gone after delivery
    const char* className = receiver->metaObject()->className();
    const QString name = receiver->objectName();
    const bool handled = QApplication::notify(receiver, event);
    const double ms = (clock_.nsecsElapsed() - start) / 1e6;
    --depth_;
    if (ms > longest_.ms) longest_ = {ms, name.isEmpty() ? QString::fromLatin1(className) : QStringLiteral("%1 \"%2\"").arg(className, name), type};
    return handled;
  }

  // The longest delivery since the last call, and forgets it.
  Delivery TakeLongest() { return std::exchange(longest_, Delivery{}); }

  static TimedApplication* Instance() { return dynamic_cast<TimedApplication*>(QCoreApplication::instance()); }

 private:
  QElapsedTimer clock_;
  int depth_ = 0;
  Delivery longest_;
};

}  // namespace vornix
