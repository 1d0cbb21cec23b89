#pragma once
// The style record classes: one table of the classes, their names and makers. Which
// class each kind of control makes is a column of the kind catalogue (controls).
#include <span>

#include "drawing/styles/StyleRecord.h"

namespace qz {

struct CStyleRecordClassDef {
  EStyleRecordClass recordClass;
  const char* name;  // the class's name
  CStyleRecord* (*create)(ICodePageSource* owner);
};

// Every row, in the order of EStyleRecordClass (kNone first: the kinds that own no
// record).
std::span<const CStyleRecordClassDef> StyleRecordClasses();

const char* StyleRecordClassName(EStyleRecordClass recordClass);

// A new record of the class (the caller owns it), made with the owner's code-page
// source; null for kNone.
CStyleRecord* CreateStyleRecordOfClass(EStyleRecordClass recordClass, ICodePageSource* owner);

}  // namespace qz
