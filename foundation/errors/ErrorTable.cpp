#include "foundation/errors/ErrorTable.h"

#include <cstddef>

#include "foundation/errors/MessageTexts.h"

namespace qz {

namespace {

#define QZ_ERROR_ROW(name, id, message, code, severity) CXErrorDef{id, message, code, severity},
constexpr CXErrorDef kErrorRows[] = {QZ_ERROR_LIST(QZ_ERROR_ROW)};

// Ascending ids give one row, and one name, per error id; the code is the id or 0.
constexpr bool RowsAreWellFormed() {
  for (int32_t i = 0; i < kErrorDefCount; ++i) {
    const CXErrorDef& row = kErrorRows[i];
    if (i > 0 && kErrorRows[i - 1].nId >= row.nId) return false;
    if (row.nCode != 0 && row.nCode != row.nId) return false;
  }
  return true;
}
static_assert(sizeof(kErrorRows) / sizeof(kErrorRows[0]) == static_cast<size_t>(kErrorDefCount));
static_assert(RowsAreWellFormed(), "QZ_ERROR_LIST: ids must ascend (one name per id), codes be 0 or the id");
static_assert(kErrorRows[0].nId == 310001 && kErrorRows[kErrorDefCount - 1].nId == 310718);

}  // namespace

// {error id, message number, code, severity}, four 32-bit words per row.
const CXErrorDef gstErrorDef[kErrorDefCount] = {QZ_ERROR_LIST(QZ_ERROR_ROW)};
#undef QZ_ERROR_ROW

const CErrorSource gModuleErrorSource = {
    gstErrorDef, kErrorDefCount, kErrorModuleNumber, u"qz240page.dll", u"24.0.89.0", &LookupMessage,
};

const CXErrorDef* FindErrorDef(const CErrorSource& source, int32_t id) {
  if (source.pRows == nullptr) return nullptr;
  for (int32_t i = 0; i < source.nRowCount; ++i) {
    if (source.pRows[i].nId == id) return &source.pRows[i];
  }
  return nullptr;
}

}  // namespace qz
