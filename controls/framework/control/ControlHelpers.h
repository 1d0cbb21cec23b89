#pragma once
// The helpers a visual element owns, as the control base sees them: the server-side
// painter (made by the kind's CreatePainter), the browser-event helper (made by
// CreateEventHelper), and the style record (made by CreateStyleSet from the drawing
// layer's table of record classes). The painter root is the drawing layer's
// (drawing/painters/Painter.h); the kinds and the event layer derive the real classes
// from these bases; the style records derive from IElementStyleRecord.
#include <cstdint>

#include "controls/framework/browser/EventHelper.h"
#include "drawing/painters/Painter.h"
#include "drawing/styles/ElementStyleRecord.h"

namespace qz {

class CSerialStream;
class CVisualElement;

}  // namespace qz
