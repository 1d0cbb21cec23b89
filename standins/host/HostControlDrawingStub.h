#pragma once
// Control surface of the stand-in of the host's drawing services for the image family,
// inside libqzhostrt.so: as the host composes a page's image, it reaches a control
// through its drawing interface (the interface query of kind 1) and its image-source
// interface, asks for their drawings and writes them as PNG files (through the
// stand-in painter, cairo), releasing every reference it took.
//
// Exported C functions (looked up by these names):
//   int HostControlDrawing_WriteDrawing(void* drawing, int32_t flags, const char* path);
//       the drawing interface's drawing for the request flags, written: 1, or 0 when
//       the control gives none
//   int HostControlDrawing_WriteSource(void* drawing, const char* path);
//       the drawing of its image-source interface (which must answer kind 10): 1 or 0
//   int HostControlDrawing_WriteNewImageSize(void* drawing, int32_t kind, int32_t* width,
//       int32_t* height);   an image drawn anew (flag 0x200) and its size: 1 or 0
#include <stdint.h>

typedef int (*HostControlDrawingWriteFn)(void*, int32_t, const char*);
typedef int (*HostControlDrawingSourceFn)(void*, const char*);
typedef int (*HostControlDrawingSizeFn)(void*, int32_t, int32_t*, int32_t*);

#ifdef __cplusplus
#include <string>

#include "platform/Module.h"
#include "standins/host/StubBinder.h"

namespace qz::standin {

class HostControlDrawingClient : private CStubBinder {
 public:
  explicit HostControlDrawingClient(const std::string& libraryDirectory)
      : CStubBinder(platform::LoadModule(libraryDirectory + "/libqzhostrt.so")) {
    if (!m_module) return;
    Bind(m_write, "HostControlDrawing_WriteDrawing");
    Bind(m_source, "HostControlDrawing_WriteSource");
    Bind(m_size, "HostControlDrawing_WriteNewImageSize");
  }
  ~HostControlDrawingClient() { platform::FreeModule(m_module); }
  HostControlDrawingClient(const HostControlDrawingClient&) = delete;
  HostControlDrawingClient& operator=(const HostControlDrawingClient&) = delete;

  bool IsLoaded() const { return m_module && m_bound; }
  bool WriteDrawing(void* drawing, int32_t flags, const std::string& path) const {
    return m_write(drawing, flags, path.c_str()) != 0;
  }
  bool WriteSource(void* drawing, const std::string& path) const { return m_source(drawing, path.c_str()) != 0; }
  bool NewImageSize(void* drawing, int32_t kind, int32_t& width, int32_t& height) const {
    return m_size(drawing, kind, &width, &height) != 0;
  }

 private:
  HostControlDrawingWriteFn m_write = nullptr;
  HostControlDrawingSourceFn m_source = nullptr;
  HostControlDrawingSizeFn m_size = nullptr;
};

}  // namespace qz::standin
#endif
