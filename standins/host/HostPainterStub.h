#pragma once
// Control surface of the stand-in painter service inside libqzhostrt.so. The painter
// records every call it receives as one text line (brushes, pens, texts, clips, state
// operations, surfaces and font objects made and released) and draws into real pixel
// surfaces with cairo, so that a drawing can be written as a PNG file and looked at.
// Tests compare the call log, not pixels.
//
// Exported C functions (looked up by these names):
//   void   HostPainter_Reset(void);                    clear the log, service on
//   void   HostPainter_SetAvailable(int on);           whether "MainPnt" is served
//   size_t HostPainter_GetLogCount(void);
//   int    HostPainter_GetLogLine(size_t i, char* out, size_t capacity);  1, or 0 past the end
//   int    HostPainter_WritePng(void* surface, const char* path);   1 when written
//   size_t HostPainter_GetLiveObjects(void);           services, surfaces, fonts and images alive
//   size_t HostPainter_GetOverlaps(void);              calls that entered a surface while another
//                                                      call on it ran (since the last reset)
//
// Log lines (colours as 0xBBGGRR words in hexadecimal, rectangles as x,y,w,h for
// FillRect/ClipRect and left,top,right,bottom for texts):
//   CreateSurface 64x32 a b | CreateSurfaceFromDc <dc> mode | CreateImage <surface> mode
//   FillRect brush(kind,colour,alpha) 0 x,y,w,h
//   Polygon brush(...)|brush(none) pen(kind,width,colour) n: x,y x,y ...
//   Polyline pen(...) n: x,y ...
//   DrawText font(face,height,weight) options(h,multi,wrap,colour) "text" l,t,r,b [clip l,t,r,b]
//   MeasureText ... | CreateFontObject | FontSetLogFont face height | FontGetFaceName face
//   FontGetTextMetrics family | SaveState | ClipRect x,y,w,h mode | RestoreState
//   PushState | PopState | ReleaseSurface | ReleaseFont | ReleaseImage | ReleaseService
//   DrawImage image(WxH) style(kind,columns,rows,frame counter) l,t,r,b [clip l,t,r,b]
//   DrawSurface l,t,r,b -> l,t,r,b          (source rectangle, then destination)
// An image made from a surface holds a copy of its pixels; DrawImage and DrawSurface
// draw them.
// Faces installed on the stand-in: Arial, Verdana, Tahoma (sans-serif), Times New
// Roman, Georgia (serif), Courier New (fixed); any other face selects Times New Roman.
#include <stddef.h>

typedef void (*HostPainterResetFn)(void);
typedef void (*HostPainterSetAvailableFn)(int);
typedef size_t (*HostPainterGetLogCountFn)(void);
typedef int (*HostPainterGetLogLineFn)(size_t, char*, size_t);
typedef int (*HostPainterWritePngFn)(void*, const char*);
typedef size_t (*HostPainterGetLiveObjectsFn)(void);
typedef size_t (*HostPainterGetOverlapsFn)(void);

#ifdef __cplusplus
#include <string>
#include <vector>

#include "platform/Module.h"
#include "standins/host/StubBinder.h"

namespace qz::standin {

class HostPainterClient : private CStubBinder {
 public:
  explicit HostPainterClient(const std::string& libraryDirectory)
      : CStubBinder(platform::LoadModule(libraryDirectory + "/libqzhostrt.so")) {
    if (!m_module) return;
    Bind(m_reset, "HostPainter_Reset");
    Bind(m_setAvailable, "HostPainter_SetAvailable");
    Bind(m_getLogCount, "HostPainter_GetLogCount");
    Bind(m_getLogLine, "HostPainter_GetLogLine");
    Bind(m_writePng, "HostPainter_WritePng");
    Bind(m_getLiveObjects, "HostPainter_GetLiveObjects");
    Bind(m_getOverlaps, "HostPainter_GetOverlaps");
  }
  ~HostPainterClient() { platform::FreeModule(m_module); }
  HostPainterClient(const HostPainterClient&) = delete;
  HostPainterClient& operator=(const HostPainterClient&) = delete;

  bool IsLoaded() const { return m_module && m_bound; }
  void Reset() const { m_reset(); }
  void SetAvailable(bool on) const { m_setAvailable(on ? 1 : 0); }
  bool WritePng(void* surface, const std::string& path) const { return m_writePng(surface, path.c_str()) != 0; }
  size_t LiveObjects() const { return m_getLiveObjects(); }
  size_t Overlaps() const { return m_getOverlaps(); }
  std::vector<std::string> Log() const {
    std::vector<std::string> lines(m_getLogCount());
    for (size_t i = 0; i < lines.size(); ++i) {
      char line[512];
      if (m_getLogLine(i, line, sizeof line)) lines[i] = line;
    }
    return lines;
  }

 private:
  HostPainterResetFn m_reset = nullptr;
  HostPainterSetAvailableFn m_setAvailable = nullptr;
  HostPainterGetLogCountFn m_getLogCount = nullptr;
  HostPainterGetLogLineFn m_getLogLine = nullptr;
  HostPainterWritePngFn m_writePng = nullptr;
  HostPainterGetLiveObjectsFn m_getLiveObjects = nullptr;
  HostPainterGetOverlapsFn m_getOverlaps = nullptr;
};

}  // namespace qz::standin
#endif
