// The bridge for Java programs: the native methods of the Java class Orvane. Texts
// cross between Java's UTF-16 strings and the code-page 1252 bytes that qz240le speaks
// through the code-page table: no byte above 0x7F is ever handed to the JVM as
// modified UTF-8, and characters outside the code page are sent as '?'.
#if __has_include(<jni.h>)
#include <jni.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bridges/core/BridgeCore.h"
#include "bridges/core/BridgeGuard.h"
#include "platform/CodePage1252.h"
#include "platform/Export.h"

namespace qz::bridge {
namespace {

CBridgeCore& Core() {
  static CBridgeCore core;
  return core;
}

const ExchangeBlock& Block() { return Core().Block(); }

// The code-page 1252 bytes of a Java string; false when the JVM could not give its
// characters (an exception is then pending). A null reference gives an empty text.
bool ToAnsi(JNIEnv* env, jstring text, std::string& out) {
  out.clear();
  if (!text) return true;
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (!chars) return false;
  static_assert(sizeof(jchar) == sizeof(char16_t));
  out = platform::Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length)));
  env->ReleaseStringChars(text, chars);
  return true;
}

// A Java string of code-page 1252 bytes (at most `limit` of them, up to a NUL).
jstring FromAnsi(JNIEnv* env, const char* text, size_t limit) {
  if (!text) return nullptr;
  const size_t length = strnlen(text, limit);
  std::u16string wide = platform::Cp1252ToUtf16(std::string_view(text, length));
  static_assert(sizeof(jchar) == sizeof(char16_t));
  return env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
}

}  // namespace
}  // namespace qz::bridge

using qz::bridge::Block;
using qz::bridge::Core;
using qz::bridge::Guarded;

// The command is data: it is never used as a format.
QZ_EXPORT void Java_Orvane_APPELQZ(JNIEnv* env, jobject, jstring command) {
  Guarded([&] {
    std::string text;
    if (!qz::bridge::ToAnsi(env, command, text)) return;
    Core().SendCommand("%s", text.c_str());
  });
}

QZ_EXPORT jint Java_Orvane_QZEntier(JNIEnv*, jobject) {
  return Guarded<jint>(0, [] { return Block().m_nValue; });
}
QZ_EXPORT jint Java_Orvane_QZIndice(JNIEnv*, jobject) {
  return Guarded<jint>(0, [] { return Block().m_nValue; });
}
QZ_EXPORT jlong Java_Orvane_QZLong(JNIEnv*, jobject) {
  return Guarded<jlong>(0, [] { return static_cast<jlong>(Block().m_nValue); });
}
QZ_EXPORT jdouble Java_Orvane_QZReelD(JNIEnv*, jobject) {
  return Guarded<jdouble>(0, [] { return Block().m_dValue; });
}
QZ_EXPORT jfloat Java_Orvane_QZReel(JNIEnv*, jobject) {
  return Guarded<jfloat>(0, [] { return static_cast<jfloat>(Block().m_dValue); });
}

QZ_EXPORT jstring Java_Orvane_QZChaine(JNIEnv* env, jobject) {
  return Guarded<jstring>(nullptr,
                          [&] { return qz::bridge::FromAnsi(env, Block().m_szText, QZ_EXCHANGE_TEXT_SIZE - 1); });
}

QZ_EXPORT jstring Java_Orvane_QZNom(JNIEnv* env, jobject) {
  return Guarded<jstring>(nullptr,
                          [&] { return qz::bridge::FromAnsi(env, Block().m_szName, QZ_EXCHANGE_NAME_SIZE - 1); });
}

QZ_EXPORT jstring Java_Orvane_QZTouche(JNIEnv* env, jobject) {
  return Guarded<jstring>(nullptr,
                          [&] { return qz::bridge::FromAnsi(env, Block().m_szKey, QZ_EXCHANGE_KEY_SIZE - 1); });
}

// A null long text gives a null reference.
QZ_EXPORT jstring Java_Orvane_QZTexteLong(JNIEnv* env, jobject) {
  return Guarded<jstring>(nullptr, [&] { return qz::bridge::FromAnsi(env, Block().m_pszLongText, SIZE_MAX); });
}

// Both texts stay alive until qz240le has finished the "_ATL," command. The block's
// long-text pointer is then cleared when it still points at the bridge's copy, which
// ends here: QZTexteLong answers null rather than read freed memory.
QZ_EXPORT void Java_Orvane_AfficheTexteLong(JNIEnv* env, jobject, jstring target, jstring longText, jint number) {
  Guarded([&] {
    std::string targetText;
    std::string longAnsi;
    if (!qz::bridge::ToAnsi(env, target, targetText) || !qz::bridge::ToAnsi(env, longText, longAnsi)) return;
    qz::bridge::ExchangeBlock& block = Core().Block();
    Core().DisplayLongText(targetText.c_str(), longAnsi.c_str(), static_cast<int16_t>(number));
    if (block.m_pszLongText == longAnsi.c_str()) block.m_pszLongText = nullptr;
  });
}

QZ_EXPORT void Java_Orvane_QZTermine(JNIEnv*, jobject) {
  Guarded([&] { Core().TerminateBridge(); });
}
#endif  // __has_include(<jni.h>)
