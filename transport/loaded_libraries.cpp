// The by-name libraries loaded from a vendor's shared object: each call goes
// to the function of the same name, with the arguments and records as declared.
#include "transport/adapter_libraries.h"
#include "transport/shared_library.h"

namespace vornix {
namespace {

using controlcan::VCI_CAN_OBJ;
using controlcan::VCI_INIT_CONFIG;

// The shared signatures of ControlCAN and ECanVci.
struct VciFunctions {
  using Device3 = uint32_t (*)(uint32_t, uint32_t, uint32_t);
  using Device2 = uint32_t (*)(uint32_t, uint32_t);
  using Init = uint32_t (*)(uint32_t, uint32_t, uint32_t, VCI_INIT_CONFIG*);
  using Send = int32_t (*)(uint32_t, uint32_t, uint32_t, VCI_CAN_OBJ*, uint32_t);
  using Take = int32_t (*)(uint32_t, uint32_t, uint32_t, VCI_CAN_OBJ*, uint32_t, int32_t);
  Device3 open, reset, clear, start;
  Device2 close;
  Init init;
  Send transmit;
  Take receive;

  // `names`: open, close, init, reset, clear, start, transmit, receive.
  bool Find(SharedLibrary& library, const char* const names[8], std::string& error) {
    return library.Find(names[0], open, error) && library.Find(names[1], close, error) &&
           library.Find(names[2], init, error) && library.Find(names[3], reset, error) &&
           library.Find(names[4], clear, error) && library.Find(names[5], start, error) &&
           library.Find(names[6], transmit, error) && library.Find(names[7], receive, error);
  }
};

class LoadedControlCan : public controlcan::ControlCan {
 public:
  bool Load(const std::string& path, std::string& error) {
    static const char* const names[8] = {"VCI_OpenDevice",  "VCI_CloseDevice", "VCI_InitCAN",  "VCI_ResetCAN",
                                         "VCI_ClearBuffer", "VCI_StartCAN",    "VCI_Transmit", "VCI_Receive"};
    return library_.Open(path, error) && f_.Find(library_, names, error);
  }
  uint32_t VCI_OpenDevice(uint32_t t, uint32_t i, uint32_t r) override { return f_.open(t, i, r); }
  uint32_t VCI_CloseDevice(uint32_t t, uint32_t i) override { return f_.close(t, i); }
  uint32_t VCI_InitCAN(uint32_t t, uint32_t i, uint32_t c, VCI_INIT_CONFIG* config) override {
    return f_.init(t, i, c, config);
  }
  uint32_t VCI_ResetCAN(uint32_t t, uint32_t i, uint32_t c) override { return f_.reset(t, i, c); }
  uint32_t VCI_ClearBuffer(uint32_t t, uint32_t i, uint32_t c) override { return f_.clear(t, i, c); }
  uint32_t VCI_StartCAN(uint32_t t, uint32_t i, uint32_t c) override { return f_.start(t, i, c); }
  int32_t VCI_Transmit(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* frames, uint32_t n) override {
    return f_.transmit(t, i, c, frames, n);
  }
  int32_t VCI_Receive(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* frames, uint32_t n, int32_t w) override {
    return f_.receive(t, i, c, frames, n, w);
  }

 private:
  SharedLibrary library_;
  VciFunctions f_{};
};

class LoadedECanVci : public ecan::ECanVci {
 public:
  bool Load(const std::string& path, std::string& error) {
    static const char* const names[8] = {"OpenDevice",  "CloseDevice", "InitCAN",  "ResetCAN",
                                         "ClearBuffer", "StartCAN",    "Transmit", "Receive"};
    return library_.Open(path, error) && f_.Find(library_, names, error);
  }
  uint32_t OpenDevice(uint32_t t, uint32_t i, uint32_t r) override { return f_.open(t, i, r); }
  uint32_t CloseDevice(uint32_t t, uint32_t i) override { return f_.close(t, i); }
  uint32_t InitCAN(uint32_t t, uint32_t i, uint32_t c, VCI_INIT_CONFIG* config) override {
    return f_.init(t, i, c, config);
  }
  uint32_t ResetCAN(uint32_t t, uint32_t i, uint32_t c) override { return f_.reset(t, i, c); }
  uint32_t ClearBuffer(uint32_t t, uint32_t i, uint32_t c) override { return f_.clear(t, i, c); }
  uint32_t StartCAN(uint32_t t, uint32_t i, uint32_t c) override { return f_.start(t, i, c); }
  int32_t Transmit(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* frames, uint32_t n) override {
    return f_.transmit(t, i, c, frames, n);
  }
  int32_t Receive(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* frames, uint32_t n, int32_t w) override {
    return f_.receive(t, i, c, frames, n, w);
  }

 private:
  SharedLibrary library_;
  VciFunctions f_{};
};

class LoadedLmUsb : public lmusb::LmUsb {
 public:
  bool Load(const std::string& path, std::string& error) {
    return library_.Open(path, error) && library_.Find("Init_can", init_, error) &&
           library_.Find("Can_send", send_, error) && library_.Find("Can_receive", receive_, error) &&
           library_.Find("Quit_can", quit_, error);
  }
  int Init_can(int a, int b, int c, int d, int e, uint32_t* o1, uint32_t* o2) override {
    return init_(a, b, c, d, e, o1, o2);
  }
  int Can_send(uint8_t* id, uint8_t* data, uint8_t format, uint8_t length) override {
    return send_(id, data, format, length);
  }
  int Can_receive(uint8_t* id, uint8_t* data, uint8_t* format, uint8_t* length) override {
    return receive_(id, data, format, length);
  }
  int Quit_can() override { return quit_(); }

 private:
  SharedLibrary library_;
  int (*init_)(int, int, int, int, int, uint32_t*, uint32_t*) = nullptr;
  int (*send_)(uint8_t*, uint8_t*, uint8_t, uint8_t) = nullptr;
  int (*receive_)(uint8_t*, uint8_t*, uint8_t*, uint8_t*) = nullptr;
  int (*quit_)() = nullptr;
};

template <typename Loaded, typename Interface>
std::unique_ptr<Interface> LoadAs(const std::string& path, std::string& error) {
  auto library = std::make_unique<Loaded>();
  if (!library->Load(path, error)) return nullptr;
  return library;
}

}  // namespace

std::unique_ptr<controlcan::ControlCan> LoadControlCan(const std::string& path, std::string& error) {
  return LoadAs<LoadedControlCan, controlcan::ControlCan>(path, error);
}
std::unique_ptr<ecan::ECanVci> LoadECanVci(const std::string& path, std::string& error) {
  return LoadAs<LoadedECanVci, ecan::ECanVci>(path, error);
}
std::unique_ptr<lmusb::LmUsb> LoadLmUsb(const std::string& path, std::string& error) {
  return LoadAs<LoadedLmUsb, lmusb::LmUsb>(path, error);
}

}  // namespace vornix
