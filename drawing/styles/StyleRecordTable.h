#pragma once
// Which style record each kind of control makes: one table of the record classes,
// each with the control type codes that make it, from which the lookup by type code
// is generated.
#include <cstdint>
#include <span>

#include "drawing/styles/StyleRecord.h"

namespace qz {

struct CStyleRecordClassDef {
  EStyleRecordClass recordClass;
  const char* name;  // the class's name
  CStyleRecord* (*create)(ICodePageSource* owner);
  std::span<const int32_t> typeCodes;  // the control type codes that make it
};

// Every row, in the order of EStyleRecordClass (kNone first: the kinds that own no
// record).
std::span<const CStyleRecordClassDef> StyleRecordClasses();

// The record class of a control type code; kNone for codes that make none and for
// codes outside 0..133.
EStyleRecordClass StyleRecordClassOf(int32_t typeCode);
const char* StyleRecordClassName(EStyleRecordClass recordClass);

// A new record of the class the type code makes (the caller owns it), made with the
// owner's code-page source; null for kinds that own no record.
CStyleRecord* CreateStyleRecord(int32_t typeCode, ICodePageSource* owner);
CStyleRecord* CreateStyleRecordOfClass(EStyleRecordClass recordClass, ICodePageSource* owner);

}  // namespace qz
