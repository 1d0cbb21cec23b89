#pragma once
// Which style record each kind of control makes: the catalogue's style-record column,
// over the drawing layer's table of record classes.
#include <cstdint>

#include "drawing/styles/StyleRecord.h"

namespace qz {

// The record class of a control type code; kNone for codes that make none and for
// codes outside the catalogue.
EStyleRecordClass StyleRecordClassOf(int32_t typeCode);

// A new record of the class the type code makes (the caller owns it), made with the
// owner's code-page source; null for kinds that own no record.
CStyleRecord* CreateStyleRecord(int32_t typeCode, ICodePageSource* owner);

}  // namespace qz
