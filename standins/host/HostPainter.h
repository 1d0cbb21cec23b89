#pragma once
// The stand-in painter service, handed out by the host main object (HostRuntime.cpp)
// for the named service "MainPnt".
#include "drawing/painters/PaintRecords.h"

namespace qz {
class IPaintSurface;
}

namespace qz::standin {

// A new reference of the painter service, or null while it is switched off.
void* NewPainterService();

// Paints black bars two pixels wide, two apart, over the box of a stand-in surface
// (the stand-in bar-code service's drawing); records nothing.
void PaintBars(IPaintSurface* surface, const RECT& box);

// Writes a stand-in surface to a file: a BMP of 24 or 32 bits for type 1; the stand-in
// encodes every other type as PNG. True when written.
bool SaveSurfaceFile(IPaintSurface* surface, const char* path, int32_t type, int32_t bits);

}  // namespace qz::standin
