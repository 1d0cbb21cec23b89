// The bridge for C# programs: plain C functions that send a command, read one field of
// the exchange block each, display a long text and stop.
#include <cstdint>

#include "bridges/core/BridgeCore.h"
#include "bridges/core/BridgeGuard.h"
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
using qz::bridge::Guarded;

// The text is data: it is never used as a format.
QZ_EXPORT int32_t APPELQZ(const char* command) {
  return Guarded(0, [&] { return Core().SendCommand("%s", command ? command : ""); });
}

QZ_EXPORT int32_t QZEntier() {
  return Guarded<int32_t>(0, [] { return Block().m_nValue; });
}
QZ_EXPORT int32_t QZIndice() {
  return Guarded<int32_t>(0, [] { return Block().m_nValue; });
}
QZ_EXPORT int32_t QZLong() {
  return Guarded<int32_t>(0, [] { return Block().m_nValue; });
}
QZ_EXPORT double QZReelD() {
  return Guarded<double>(0, [] { return Block().m_dValue; });
}
QZ_EXPORT float QZReel() {
  return Guarded<float>(0, [] { return static_cast<float>(Block().m_dValue); });
}
QZ_EXPORT const char* QZChaine() {
  return Guarded<const char*>(nullptr, [] { return Block().m_szText; });
}
QZ_EXPORT const char* QZNom() {
  return Guarded<const char*>(nullptr, [] { return Block().m_szName; });
}
QZ_EXPORT const char* QZTouche() {
  return Guarded<const char*>(nullptr, [] { return Block().m_szKey; });
}
QZ_EXPORT const char* QZTexteLong() {
  return Guarded<const char*>(nullptr, [] { return Block().m_pszLongText; });
}

QZ_EXPORT int32_t AfficheTexteLong(const char* target, const char* longText, int16_t number) {
  return Guarded(0, [&] { return Core().DisplayLongText(target, longText, number); });
}

QZ_EXPORT void QZTermine() {
  Guarded([&] { Core().TerminateBridge(); });
}
