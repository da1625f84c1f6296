#pragma once
// A serial port for the "485" link: exclusive, raw 8N1 at any rate the
// converter supports, reads that return at once with what has arrived, and
// writes bounded by 2 ms per byte plus 3 ms.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace vornix {

// A name that is not a path ("ttyUSB0") is opened under /dev/.
std::string SerialPortPath(const std::string& name);

class SerialPort {
 public:
  SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort() { Close(); }

  // Opens an existing device for reading and writing, not shared.
  bool Open(const std::string& name);
  // Keeps the other line settings as read; false when the port refuses them.
  bool Configure(uint32_t baud);
  // Drops what is waiting in both directions.
  void Purge();
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Why the last Open failed (an errno value).
  int OpenError() const { return openError_; }

  // Whatever has arrived, up to `capacity` bytes; 0 when nothing or on failure.
  size_t Read(uint8_t* out, size_t capacity);
  // The errno of a read that found the device gone (EIO, ENODEV, ...); 0 while it works.
  int LostError() const { return lostError_; }
  int Descriptor() const { return fd_; }
  // Bytes written before the write time-out; a shorter count means not sent.
  // Safe from several threads: one call's bytes go out together, never
  // mixed with another's, also when the output queue is full and a write
  // takes only part of them.
  size_t Write(const uint8_t* bytes, size_t count);

 private:
  std::mutex writing_;
  int fd_ = -1;
  int openError_ = 0;
  int lostError_ = 0;
};

// Sets a rate outside the standard table (termios2); false when refused.
bool SetCustomBaud(int fd, uint32_t baud);

}  // namespace vornix
