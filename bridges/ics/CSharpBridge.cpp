// The bridge for C# programs: plain C functions that send a command, read one field of
// the exchange block each, display a long text and stop.
#include <cstdint>

#include "bridges/core/BridgeCore.h"
#include "platform/Export.h"

namespace qz::bridge {
namespace {

CBridgeCore& Core() {
  static CBridgeCore core;
  return core;
}

const ExchangeBlock& Block() { return Core().Block(); }

}  // namespace
}  // namespace qz::bridge

using qz::bridge::Block;
using qz::bridge::Core;

// The text is data: it is never used as a format.
QZ_EXPORT int32_t APPELQZ(const char* command) {
  try {
    return Core().SendCommand("%s", command ? command : "");
  } catch (...) {
    return 0;
  }
}

QZ_EXPORT int32_t QZEntier() { return Block().m_nValue; }
QZ_EXPORT int32_t QZIndice() { return Block().m_nValue; }
QZ_EXPORT int32_t QZLong() { return Block().m_nValue; }
QZ_EXPORT double QZReelD() { return Block().m_dValue; }
QZ_EXPORT float QZReel() { return static_cast<float>(Block().m_dValue); }
QZ_EXPORT const char* QZChaine() { return Block().m_szText; }
QZ_EXPORT const char* QZNom() { return Block().m_szName; }
QZ_EXPORT const char* QZTouche() { return Block().m_szKey; }
QZ_EXPORT const char* QZTexteLong() { return Block().m_pszLongText; }

QZ_EXPORT int32_t AfficheTexteLong(const char* target, const char* longText, int16_t number) {
  try {
    return Core().DisplayLongText(target, longText, number);
  } catch (...) {
    return 0;
  }
}

QZ_EXPORT void QZTermine() {
  try {
    Core().TerminateBridge();
  } catch (...) {
  }
}
