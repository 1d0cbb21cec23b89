#pragma once
// Control surface of the stand-in drawing services inside libqzhostrt.so: the bar-code
// service "CodeBarre" (the host main object's service kind 1, number 40) and the XML
// manager "GestionnaireXML" (its named object 10, 4, 10, 1, module 31).
//
// Exported C functions (looked up by these names):
//   void   HostDrawing_Reset(void);                       log and answers cleared, both served
//   void   HostDrawing_SetBarCodeAvailable(int on);
//   void   HostDrawing_SetXmlManagerAvailable(int on);
//   void   HostDrawing_SetBarCodeAnswer(const char* op, int32_t answer);
//          op: Encode, Check, GetNaturalSize, SetRectangle, Draw, SetOptionA, SetOptionB
//          (forced: the operation answers it without its own work), NaturalWidth,
//          NaturalHeight (the size a forced GetNaturalSize gives)
//   void   HostDrawing_SetBarCodeMessage(const char* ascii);   the message of a forced
//                                                              Encode
//   size_t HostDrawing_GetBarCodeLogCount(void);
//   int    HostDrawing_GetBarCodeLogLine(size_t i, char* out, size_t capacity);
//   size_t HostDrawing_GetLiveObjects(void);   bar-code services, XML managers, documents
//                                              and nodes alive
//
// Bar-code log lines: GetService | Encode parameters|null value|null <context word> |
//   Check parameters|null | GetMessageText | GetNaturalSize | SetRectangle l,t,r,b |
//   Draw surface|null 0 | SetOptionA n | SetOptionB n | Release
// Encode draws nothing yet: it makes the symbol of the kind word (1 EAN-13, 2 EAN-8,
// 3 UPC-A, 4 UPC-E, 5 Code 39, 6 Code 128, 7 interleaved 2 of 5, 8 Codabar, 9 Code 93,
// 10 QR Code, 11 Data Matrix, 12 PDF417, 13 Aztec) with libzint, answering 1 with the
// library's message when it cannot; Draw paints it centred in the rectangle last set.
// A forced answer (SetBarCodeAnswer) replaces the operation's own work.
#include <stddef.h>
#include <stdint.h>

typedef void (*HostDrawingResetFn)(void);
typedef void (*HostDrawingSetIntFn)(int);
typedef void (*HostDrawingSetAnswerFn)(const char*, int32_t);
typedef void (*HostDrawingSetTextFn)(const char*);
typedef size_t (*HostDrawingCountFn)(void);
typedef int (*HostDrawingLineFn)(size_t, char*, size_t);

#ifdef __cplusplus
#include <string>
#include <vector>

#include "platform/Module.h"
#include "standins/host/StubBinder.h"

namespace qz::standin {

// Inside the stand-in: the services' makers and counters.
void* NewBarCodeService();
bool XmlManagerAvailable();
size_t LiveXmlObjects();

class HostDrawingClient : private CStubBinder {
 public:
  explicit HostDrawingClient(const std::string& libraryDirectory)
      : CStubBinder(platform::LoadModule(libraryDirectory + "/libqzhostrt.so")) {
    if (!m_module) return;
    Bind(m_reset, "HostDrawing_Reset");
    Bind(m_setBarCodeAvailable, "HostDrawing_SetBarCodeAvailable");
    Bind(m_setXmlAvailable, "HostDrawing_SetXmlManagerAvailable");
    Bind(m_setAnswer, "HostDrawing_SetBarCodeAnswer");
    Bind(m_setMessage, "HostDrawing_SetBarCodeMessage");
    Bind(m_logCount, "HostDrawing_GetBarCodeLogCount");
    Bind(m_logLine, "HostDrawing_GetBarCodeLogLine");
    Bind(m_live, "HostDrawing_GetLiveObjects");
  }
  ~HostDrawingClient() { platform::FreeModule(m_module); }
  HostDrawingClient(const HostDrawingClient&) = delete;
  HostDrawingClient& operator=(const HostDrawingClient&) = delete;

  bool IsLoaded() const { return m_module && m_bound; }
  void Reset() const { m_reset(); }
  void SetBarCodeAvailable(bool on) const { m_setBarCodeAvailable(on ? 1 : 0); }
  void SetXmlManagerAvailable(bool on) const { m_setXmlAvailable(on ? 1 : 0); }
  void SetBarCodeAnswer(const char* operation, int32_t answer) const { m_setAnswer(operation, answer); }
  void SetBarCodeMessage(const char* text) const { m_setMessage(text); }
  size_t LiveObjects() const { return m_live(); }
  std::vector<std::string> BarCodeLog() const {
    std::vector<std::string> lines(m_logCount());
    for (size_t i = 0; i < lines.size(); ++i) {
      char line[256];
      if (m_logLine(i, line, sizeof line)) lines[i] = line;
    }
    return lines;
  }

 private:
  HostDrawingResetFn m_reset = nullptr;
  HostDrawingSetIntFn m_setBarCodeAvailable = nullptr;
  HostDrawingSetIntFn m_setXmlAvailable = nullptr;
  HostDrawingSetAnswerFn m_setAnswer = nullptr;
  HostDrawingSetTextFn m_setMessage = nullptr;
  HostDrawingCountFn m_logCount = nullptr;
  HostDrawingLineFn m_logLine = nullptr;
  HostDrawingCountFn m_live = nullptr;
};

}  // namespace qz::standin
#endif
