// Stand-in of the host's bar-code service "CodeBarre" and the control surface of the
// drawing services (the bar-code service and the XML manager). The bar-code service
// records every call as one text line and answers what the test set; its drawing
// paints black bars over the rectangle last set.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "drawing/painters/BarCodeService.h"
#include "platform/Export.h"
#include "standins/host/HostDrawingServicesStub.h"
#include "standins/host/HostPainter.h"
#include "standins/host/HostRecord.h"
#include "standins/host/NamedAnswers.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

struct BarCodeState {
  std::mutex lock;
  std::vector<std::string> log;
  std::u16string message;
  CNamedAnswers answers;
  std::atomic<bool> available{true};
  std::atomic<bool> xmlAvailable{true};
  std::atomic<size_t> live{0};
};

BarCodeState& BarCode() {
  static auto* state = new BarCodeState();  // outlives every module that calls in
  return *state;
}

void BarLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void BarLog(const char* format, ...) {
  if (!IsRecordingHostCalls()) return;  // a host that records nothing keeps no log either
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  BarCodeState& s = BarCode();
  std::lock_guard<std::mutex> guard(s.lock);
  s.log.emplace_back(line);
}

int32_t BarCodeAnswer(const char* operation) { return static_cast<int32_t>(BarCode().answers.Get(operation, 0)); }

class StubBarCodeService final : public IHostBarCodeService {
 public:
  StubBarCodeService() { ++BarCode().live; }
  void Release() override {
    BarLog("Release");
    --BarCode().live;
    delete this;
  }
  int32_t Encode(IBarCodeParameters* parameters, const CValue* value, intptr_t contextWord) override {
    BarLog("Encode %s %s %ld", parameters ? "parameters" : "null", value ? "value" : "null",
           static_cast<long>(contextWord));
    return BarCodeAnswer("Encode");
  }
  int32_t Check(IBarCodeParameters* parameters) override {
    BarLog("Check %s", parameters ? "parameters" : "null");
    return BarCodeAnswer("Check");
  }
  const char16_t* GetMessageText() override {
    BarLog("GetMessageText");
    BarCodeState& s = BarCode();
    std::lock_guard<std::mutex> guard(s.lock);
    m_message = s.message;
    return m_message.c_str();
  }
  int32_t GetNaturalSize(int32_t* width, int32_t* height) override {
    BarLog("GetNaturalSize");
    if (width) *width = static_cast<int32_t>(BarCode().answers.Get("NaturalWidth", 0));
    if (height) *height = static_cast<int32_t>(BarCode().answers.Get("NaturalHeight", 0));
    return BarCodeAnswer("GetNaturalSize");
  }
  int32_t SetRectangle(const RECT* box) override {
    BarLog("SetRectangle %d,%d,%d,%d", box ? box->left : 0, box ? box->top : 0, box ? box->right : 0,
           box ? box->bottom : 0);
    if (box) m_box = *box;
    return BarCodeAnswer("SetRectangle");
  }
  int32_t Draw(IPaintSurface* surface, int32_t zero) override {
    BarLog("Draw %s %d", surface ? "surface" : "null", zero);
    const int32_t answer = BarCodeAnswer("Draw");
    if (answer == 0) PaintBars(surface, m_box);
    return answer;
  }
  int32_t SetOptionA(int32_t value) override {
    BarLog("SetOptionA %d", value);
    return BarCodeAnswer("SetOptionA");
  }
  int32_t SetOptionB(int32_t value) override {
    BarLog("SetOptionB %d", value);
    return BarCodeAnswer("SetOptionB");
  }

 private:
  ~StubBarCodeService() = default;
  std::u16string m_message;
  RECT m_box{0, 0, 0, 0};
};

}  // namespace

void* NewBarCodeService() {
  if (!BarCode().available.load()) return nullptr;
  BarLog("GetService");
  return static_cast<IHostBarCodeService*>(new StubBarCodeService());
}

bool XmlManagerAvailable() { return BarCode().xmlAvailable.load(); }

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT void HostDrawing_Reset() {
  BarCodeState& s = BarCode();
  s.available = true;
  s.xmlAvailable = true;
  s.answers.Clear();
  std::lock_guard<std::mutex> guard(s.lock);
  s.log.clear();
  s.message.clear();
}

QZ_EXPORT void HostDrawing_SetBarCodeAvailable(int on) { BarCode().available = on != 0; }
QZ_EXPORT void HostDrawing_SetXmlManagerAvailable(int on) { BarCode().xmlAvailable = on != 0; }
QZ_EXPORT void HostDrawing_SetBarCodeAnswer(const char* operation, int32_t answer) {
  BarCode().answers.Set(operation, answer);
}

QZ_EXPORT void HostDrawing_SetBarCodeMessage(const char* ascii) {
  BarCodeState& s = BarCode();
  std::lock_guard<std::mutex> guard(s.lock);
  s.message.clear();
  for (; ascii && *ascii; ++ascii) s.message.push_back(static_cast<unsigned char>(*ascii));
}

QZ_EXPORT size_t HostDrawing_GetBarCodeLogCount() {
  BarCodeState& s = BarCode();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.log.size();
}

QZ_EXPORT int HostDrawing_GetBarCodeLogLine(size_t index, char* out, size_t capacity) {
  BarCodeState& s = BarCode();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!out || capacity == 0 || index >= s.log.size()) return 0;
  std::snprintf(out, capacity, "%s", s.log[index].c_str());
  return 1;
}

QZ_EXPORT size_t HostDrawing_GetLiveObjects() { return BarCode().live.load() + LiveXmlObjects(); }
