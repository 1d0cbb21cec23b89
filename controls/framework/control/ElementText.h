#pragma once
// The code page of an element's texts and the conversions of its text values between
// wide (UTF-16) and 8-bit text.
//
// Code page 1252 is the default everywhere; 65001 stands for UTF-8. A locale object
// whose character set is neither 0 nor 127 gives its own code page (the Windows
// character set's); a page may also force a specific code page.
#include <cstdint>
#include <string_view>

namespace qz {

class CElement;
class CHostObjectHolder;
class COwnedString;
class CRefString;
class CValue;
class IHostExecution;
class IHostLocale;

// The code page of a locale object's character set: 1252 without a locale, for the
// default sets (0, 127) and for a set without a known code page.
uint32_t LocaleCodePage(IHostLocale* locale);

// The code page the host's locale for the page gives (asked of `host` for the page
// whose context holds `pageHost`): 1252 unless `forcing` is set or the locale's
// character set is neither 0 nor 127; then the character set's code page, and the
// answer is true (a specific code page applies).
[[nodiscard]] bool GetCodePageFor(IHostExecution* host, IHostExecution* pageHost, bool forcing, uint32_t& codePage);

// The code page of a control's texts: its page's (the page's own code-page word, or
// its locale's when the word is -1) when it has a page, else its own locale's, else
// the nearest enclosing control's; 1252 when none applies.
uint32_t GetControlCodePage(CElement* control);

// The language number of the element's locale object (0 without one).
int32_t GetCurrentLanguage(CElement& element);

// Whether the element's texts are wide: host mode 4, a holder whose host works in
// wide text, or the element's own Unicode option. `holder` null: the element's.
bool IsUnicodeText(CElement& element, CHostObjectHolder* holder);

// Empties the value as a wide text (type 16) for a Unicode element, else as an 8-bit
// text (type 19).
void ResetTextValue(CElement& element, CValue& value);
// The same from the holder's 8-bit flag alone.
void ResetTextValueFromContext(CHostObjectHolder& holder, CValue& value);

// The value's text, with the conversion flag 64 when the element's host works in
// 8-bit text; `codePage` converts an 8-bit text. Answers the conversion's result.
[[nodiscard]] int32_t ValueToText(CElement& element, const CValue& value, uint32_t codePage, CRefString& out);

// Copies the value into `target`: with `makeWide`, an empty source gives an empty
// wide text; a wide text (type 16), or any value other than a text when `makeWide`
// is clear, is copied as it is; any other text is converted to wide text first.
void CopyValueAsText(const CValue& source, bool makeWide, CValue& target);

// Unless the element is Unicode, a wide text value (types 16, 20, 24, 25, 81, 110)
// becomes its 8-bit twin (16 to 19, 24 to 128, 25 to 129, 81 to 17, 110 to 18; 20,
// the empty wide text, to an empty 19) in the element's code page. Other kinds stay.
void ConvertTextValueToAnsi(CElement& element, CValue& value);
// The same in the system code page (1252).
void ConvertTextValueToAnsiCP(CElement& element, CValue& value);
// The same in an explicit code page, only when the element's host works in 8-bit
// text.
void ConvertTextValueToAnsiIn(CElement& element, CValue& value, uint32_t codePage);

// An 8-bit text value (types 17, 18, 19, 128, 129) becomes its wide twin, its bytes
// read in the code page; other kinds stay. A code page the system cannot convert
// leaves the value to the value conversions (code page 1252).
void WidenTextValueIn(CValue& value, uint32_t codePage);

// Markup a control composed in UTF-8 handed out as a wide text, so that the answer's
// writer encodes each character once in the answer's charset (bytes handed out as an
// 8-bit text would be read in the code page and encoded a second time). Throws
// std::bad_alloc when the text cannot be made.
void SetUtf8Text(CValue& value, std::string_view utf8);

// The value's text as a wide text: a wide text as it is, any other value converted
// with the element's code page (flag 64 for an 8-bit host).
void GetValueText(CElement& element, const CValue& value, COwnedString& out);

// Copies the value into `target`; a text that is not wide is also converted once to
// wide text with the code page (the converted text is not kept). Answers the
// conversion's result (0 when nothing was converted).
[[nodiscard]] int32_t CopyValueCheckText(const CValue& value, uint32_t codePage, CValue& target);

}  // namespace qz
