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

}  // namespace qz::standin
