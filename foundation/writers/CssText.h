#pragma once
// Texts written into style sheets and style attributes.
#include <string>
#include <string_view>

namespace qz {

// Appends the text as the content of a CSS string (the caller writes the quotes):
// every character that could end the string, the declaration or the style element (the
// quotes, the backslash, parentheses, line breaks and other control characters, "<")
// as a hexadecimal escape followed by a space, which the tokenizer takes as the
// escape's end; NUL, which a style sheet cannot hold, as U+FFFD, as the tokenizer reads
// it. Every other character is kept.
void AppendCssStringText(std::u16string& out, std::u16string_view text);

// Whether a CSS value can be written as it stands inside a declaration: its quotes
// and parentheses pair up; it holds no backslash, "<" or control character anywhere,
// and outside its strings nothing that ends a declaration or a rule (";", "{", "}"),
// starts a comment ("/*") or marks a declaration important ("!").
bool IsWholeCssValue(std::u16string_view value);

}  // namespace qz
