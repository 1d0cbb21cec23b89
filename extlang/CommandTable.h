#pragma once
// The vocabulary of the command interpreter: the 75 commands a foreign program may
// send, each with a French and an English keyword, and the handlers that turn a
// command and its comma-separated arguments into language statements, calls of
// language functions by number, or element writes on the virtual machine.
//
// Texts that are data (quoted arguments, the long text of "_ATL,", event code
// element names) are escaped as language string literals, or pushed as values; texts
// that name elements or are expressions stay as the caller wrote them, since running
// the caller's statements is what the interpreter is for.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "extlang/CommandInterpreter.h"

namespace qz::le {

struct CommandEntry;

// Everything a handler receives.
struct CommandCall {
  CommandInterpreterState& state;
  ExchangeBlock& block;
  std::string_view command;  // the whole command text
  const std::string& arguments;
  CommandOutcome& outcome;
  const CommandEntry& entry;
};

using CommandHandler = void (*)(CommandCall& call);

struct CommandEntry {
  const char* m_pszFrench;
  const char* m_pszEnglish;
  CommandHandler m_pfnHandler;
  const char* m_pszLanguageName;  // null when none
  int32_t m_nKind;                // 0 to 6, read by CallByName
  // Calls of a language function by number: its number (-1: none), its variant, and
  // for CallByName what is pushed ("A" the argument text, "F" the next field trimmed,
  // "1" the integer 1).
  int32_t m_nFunction;
  int32_t m_nVariant;
  const char* m_pszPushes;
};

inline constexpr size_t kCommandCount = 75;
std::span<const CommandEntry> CommandTable();

// Tries the table in order, French keyword then English keyword; the first match wins.
// A text that spells a keyword in full is matched to it first.
const CommandEntry* FindLegacyCommand(std::string_view text, std::string& argument);

// Argument operations.
std::string TrimText(std::string_view text);
bool IsAllDigits(std::string_view text);
// The text as a language string literal: in double quotes, a quote inside doubled.
std::string QuoteLiteral(std::string_view text);
std::string FormatArgument(std::string_view text, bool commaPrefix, bool quote, bool unlessNumeric);
std::string ArgumentField(std::string_view arguments, size_t n, bool commaPrefix, bool quote, bool unlessNumeric);
std::string FieldAndRest(std::string_view arguments);
// Field n between commas (empty when there are fewer commas).
std::string Field(std::string_view arguments, size_t n);
// "LIST,3" -> "LIST[3]": every comma becomes "[" and one "]" follows.
std::string Bracket(std::string_view text);
// Removes a "/..." option from the end; true when it was "/CR".
bool StripCrOption(std::string& text);
int32_t ToInteger(std::string_view text);
bool TextEquals(std::string_view a, std::string_view b);

}  // namespace qz::le
