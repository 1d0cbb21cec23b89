// Stand-in of the host's bar-code service "CodeBarre" and the control surface of the
// drawing services (the bar-code service and the XML manager). The bar-code service
// records every call as one text line. It encodes the value as the symbol of the
// parameters' kind word with libzint, refusing a value the symbol cannot carry, and
// draws that symbol with its human-readable text (where the symbology has one), in the
// parameters' colours, centred in the rectangle last set, at the largest whole number
// of pixels per module that fits, and never under the two pixels a scanner needs: its
// natural size is the symbol at two pixels per module. A test may force the answer of
// any operation; a forced encoding encodes nothing.
#include <zint.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drawing/painters/BarCodeService.h"
#include "drawing/painters/PaintedControls.h"
#include "drawing/painters/PaintService.h"
#include "foundation/values/Value.h"
#include "platform/Export.h"
#include "standins/host/HostDrawingServicesStub.h"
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

// The answer a test forced for the operation: true with it in `answer`.
bool Forced(const char* operation, int32_t& answer) {
  const intptr_t forced = BarCode().answers.Get(operation, INTPTR_MIN);
  if (forced == INTPTR_MIN) return false;
  answer = static_cast<int32_t>(forced);
  return true;
}

// The bar-code types of the kind word and the symbologies that draw them.
struct CSymbologyRow {
  int32_t nKind;
  int nSymbology;
};
constexpr int32_t kKindEan13 = 1;
constexpr int32_t kKindEan8 = 2;
constexpr CSymbologyRow kSymbologies[] = {
    {kKindEan13, BARCODE_EANX},  // up to 12 digits, or 13 with a check digit that must be right
    {kKindEan8, BARCODE_EANX},   // 7 digits, or 8 with a check digit that must be right
    {3, BARCODE_UPCA},           // UPC-A
    {4, BARCODE_UPCE},           // UPC-E
    {5, BARCODE_CODE39},         // Code 39
    {6, BARCODE_CODE128},        // Code 128
    {7, BARCODE_C25INTER},       // interleaved 2 of 5
    {8, BARCODE_CODABAR},        // Codabar
    {9, BARCODE_CODE93},         // Code 93
    {10, BARCODE_QRCODE},        // QR Code
    {11, BARCODE_DATAMATRIX},    // Data Matrix
    {12, BARCODE_PDF417},        // PDF417
    {13, BARCODE_AZTEC},         // Aztec
};

int SymbologyOfKind(int32_t kind) {
  for (const CSymbologyRow& row : kSymbologies) {
    if (row.nKind == kind) return row.nSymbology;
  }
  return 0;
}

std::u16string Wide(const char* ascii) {
  std::u16string out;
  for (; ascii && *ascii; ++ascii) out.push_back(static_cast<unsigned char>(*ascii));
  return out;
}

// The text to encode: the value when it is a text, else the parameters' text (the
// control keeps its value there as a text).
std::string TextToEncode(IBarCodeParameters* parameters, const CValue* value) {
  if (value && value->GetTypeCode() == kTypeWideText) {
    const char16_t* text = nullptr;
    std::memcpy(&text, value->m_oData.m_abyPayload, sizeof text);
    return Utf8(text);
  }
  return parameters ? Utf8(parameters->GetCodeText()) : std::string();
}

struct CSymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using CSymbolPtr = std::unique_ptr<zint_symbol, CSymbolDeleter>;

// Pixels per module: the least a scanner reads a screen's picture at (one pixel is not
// enough), and the most one needs however large the box.
constexpr int32_t kLeastModule = 2;
constexpr int32_t kLargestModule = 32;
// The least height of a linear symbol's bars, in modules (the natural size's).
constexpr int32_t kLeastBarModules = 10;

// The symbol of the text laid out by the library in a picture of `module` pixels per
// module (at two and more, a linear symbol's human-readable text is under its bars), with
// its quiet zones or none, a linear symbol's bars `barModules` high (a matrix symbol
// keeps its own height). Null when the text does not fit the symbology, with the
// library's reason.
CSymbolPtr LaySymbol(int symbology, const std::string& text, int32_t module, bool quietZones, int32_t barModules,
                     std::u16string& reason) {
  CSymbolPtr symbol(ZBarcode_Create());
  if (!symbol) {
    reason = u"Out of memory";
    return nullptr;
  }
  symbol->symbology = symbology;
  symbol->input_mode = UNICODE_MODE;
  symbol->output_options |= quietZones ? BARCODE_QUIET_ZONES : BARCODE_NO_QUIET_ZONES;
  symbol->height = static_cast<float>(barModules);
  symbol->scale = 0.5f * static_cast<float>(module);  // the library's scale 1 is two pixels a module
  const int encoded =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (encoded >= ZINT_ERROR || ZBarcode_Buffer(symbol.get(), 0) >= ZINT_ERROR) {
    reason = Wide(symbol->errtxt);
    return nullptr;
  }
  return symbol;
}

// A solid fill of the surface in a 0x00BBGGRR colour.
void Fill(IPaintSurface* surface, uint32_t colour, int32_t x, int32_t y, int32_t width, int32_t height) {
  CBrushSpec brush(colour);
  surface->FillRect(&brush, 0, x, y, width, height);
}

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
    m_symbol.reset();
    int32_t answer = 0;
    if (Forced("Encode", answer)) {
      m_message = TestMessage();
      return answer;
    }
    const int32_t kind = parameters ? parameters->GetKind() : 0;
    int symbology = SymbologyOfKind(kind);
    if (!symbology) {
      m_message = u"The bar-code type " + Wide(std::to_string(kind).c_str()) + u" is not one this service draws";
      return 1;
    }
    std::string text = TextToEncode(parameters, value);
    if (kind == kKindEan13 && text.size() < 12) {
      text.insert(0, 12 - text.size(), '0');  // a shorter article number is an EAN-13 all the same
    } else if (kind == kKindEan8) {
      if (text.size() > 8) {
        m_message = u"An EAN-8 holds 7 digits and its check digit";
        return 1;
      }
      if (text.size() == 8) symbology = BARCODE_EANX_CHK;  // the check digit given is checked
    }
    // The natural size: the symbol at the least module a scanner reads, its quiet zones
    // left to the box's margin.
    CSymbolPtr symbol = LaySymbol(symbology, text, kLeastModule, false, kLeastBarModules, m_message);
    if (!symbol) return 1;
    m_naturalWidth = symbol->bitmap_width;
    m_naturalHeight = symbol->bitmap_height;
    m_symbol = std::move(symbol);
    m_symbology = symbology;
    m_text = std::move(text);
    m_message.clear();
    return 0;
  }
  int32_t Check(IBarCodeParameters* parameters) override {
    BarLog("Check %s", parameters ? "parameters" : "null");
    if (parameters) {
      m_barColour = parameters->GetBarColour();
      m_backgroundColour = parameters->GetBackgroundColour();
    }
    int32_t answer = 0;
    if (Forced("Check", answer)) return answer;
    return m_symbol ? 1 : 0;  // an encoded symbol has a natural size to respect
  }
  const char16_t* GetMessageText() override {
    BarLog("GetMessageText");
    return m_message.c_str();
  }
  int32_t GetNaturalSize(int32_t* width, int32_t* height) override {
    BarLog("GetNaturalSize");
    int32_t answer = 0;
    if (Forced("GetNaturalSize", answer)) {
      if (width) *width = static_cast<int32_t>(BarCode().answers.Get("NaturalWidth", 0));
      if (height) *height = static_cast<int32_t>(BarCode().answers.Get("NaturalHeight", 0));
      return answer;
    }
    if (!m_symbol) return 1;
    if (width) *width = m_naturalWidth;
    if (height) *height = m_naturalHeight;
    return 0;
  }
  int32_t SetRectangle(const RECT* box) override {
    BarLog("SetRectangle %d,%d,%d,%d", box ? box->left : 0, box ? box->top : 0, box ? box->right : 0,
           box ? box->bottom : 0);
    if (box) m_box = *box;
    int32_t answer = 0;
    return Forced("SetRectangle", answer) ? answer : 0;
  }
  int32_t Draw(IPaintSurface* surface, int32_t zero) override {
    BarLog("Draw %s %d", surface ? "surface" : "null", zero);
    int32_t answer = 0;
    if (Forced("Draw", answer)) return answer;
    if (!surface || !m_symbol) return 1;
    return DrawSymbol(surface) ? 0 : 1;
  }
  int32_t SetOptionA(int32_t value) override {
    BarLog("SetOptionA %d", value);
    int32_t answer = 0;
    return Forced("SetOptionA", answer) ? answer : 0;
  }
  int32_t SetOptionB(int32_t value) override {
    BarLog("SetOptionB %d", value);
    int32_t answer = 0;
    return Forced("SetOptionB", answer) ? answer : 0;
  }

 private:
  ~StubBarCodeService() = default;

  static std::u16string TestMessage() {
    BarCodeState& s = BarCode();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.message;
  }

  // The symbol laid out for the box: at the largest module (up to kLargestModule) at
  // which it fits with its quiet zones, or without them (the box's margin stands for
  // them) where they would take it under the least module; a linear symbol's bars as
  // high as the box leaves them, a module short of its edges. Null when it cannot be
  // laid out again.
  CSymbolPtr LayForBox(int32_t boxWidth, int32_t boxHeight) {
    const bool matrix = ZBarcode_Cap(m_symbology, ZINT_CAP_FIXED_RATIO) != 0;
    std::u16string reason;
    int32_t module = 0;
    int32_t barModules = kLeastBarModules;
    bool quietZones = true;
    for (const bool quiet : {true, false}) {
      // Sizes in modules, from the symbol at the least module (they grow in proportion).
      const CSymbolPtr probe = LaySymbol(m_symbology, m_text, kLeastModule, quiet, kLeastBarModules, reason);
      if (!probe) return nullptr;
      const int32_t width = std::max(1, probe->bitmap_width / kLeastModule);
      const int32_t height = std::max(1, probe->bitmap_height / kLeastModule);
      const int32_t below = matrix ? 0 : height - kLeastBarModules;  // the text under the bars
      const int32_t fits = std::min(boxWidth / width, boxHeight / (matrix ? height : below + kLeastBarModules));
      module = std::clamp(fits, 1, kLargestModule);
      barModules = std::max(kLeastBarModules, boxHeight / module - below - 2);
      quietZones = quiet;
      if (module >= kLeastModule) break;
    }
    return LaySymbol(m_symbology, m_text, module, quietZones, barModules, reason);
  }

  // The box filled with the background, then the symbol's dark pixels in the bar
  // colour: runs of a row, rows that repeat the one above joined into one rectangle.
  bool DrawSymbol(IPaintSurface* surface) {
    const int32_t boxWidth = m_box.right - m_box.left;
    const int32_t boxHeight = m_box.bottom - m_box.top;
    if (boxWidth <= 0 || boxHeight <= 0 || !m_symbol) return false;
    const CSymbolPtr symbol = LayForBox(boxWidth, boxHeight);
    if (!symbol) return false;
    const int32_t width = symbol->bitmap_width;
    const int32_t height = symbol->bitmap_height;
    const unsigned char* bitmap = symbol->bitmap;
    const int32_t left = m_box.left + (boxWidth - width) / 2;
    const int32_t top = m_box.top + (boxHeight - height) / 2;
    Fill(surface, m_backgroundColour, m_box.left, m_box.top, boxWidth, boxHeight);
    std::vector<std::pair<int32_t, int32_t>> runs, above;
    int32_t firstRow = 0;
    auto flush = [&](int32_t endRow) {
      for (const auto& [x, end] : above)
        Fill(surface, m_barColour, left + x, top + firstRow, end - x, endRow - firstRow);
    };
    for (int32_t y = 0; y < height; ++y) {
      runs.clear();
      const unsigned char* row = bitmap + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
      for (int32_t x = 0; x < width;) {
        if (row[3 * x] >= 128) {
          ++x;
          continue;
        }
        const int32_t start = x;
        while (x < width && row[3 * x] < 128) ++x;
        runs.emplace_back(start, x);
      }
      if (y == 0 || runs != above) {
        if (y > 0) flush(y);
        above.swap(runs);
        firstRow = y;
      }
    }
    flush(height);
    return true;
  }

  std::u16string m_message;
  RECT m_box{0, 0, 0, 0};
  // The encoded symbol (its natural size), with what it was made from.
  CSymbolPtr m_symbol;
  int m_symbology = 0;
  std::string m_text;
  int32_t m_naturalWidth = 0;
  int32_t m_naturalHeight = 0;
  uint32_t m_barColour = 0;
  uint32_t m_backgroundColour = 0xFFFFFF;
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
