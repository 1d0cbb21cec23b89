// Binding texts as the page designer writes them (UTF-16 from the input bytes):
// parsing either succeeds with non-empty names on every parsed level or fails with
// 310075 and leaves level 0 empty; renaming a parsed path keeps it parseable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/framework/binding/BindingPath.h"
#include "controls/framework/binding/DataBinding.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"

extern "C" int QzFuzz_binding_text(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  qz::CBindingPath path;
  qz::CXError error;
  const bool ok = path.SetText(text.c_str(), &error);
  if (ok) {
    if (!text.empty() && (path.Level(0).m_sSource.IsEmpty() || path.Level(0).m_sItem.IsEmpty())) std::abort();
    if (!path.Level(1).m_sSource.IsEmpty() && (path.Level(1).m_sKey.IsEmpty() || path.Level(1).m_sItem.IsEmpty())) {
      std::abort();
    }
    if (!text.empty()) {
      path.RenameSource(u"RENAMED");
      qz::CBindingPath again;
      if (!again.SetText(path.GetText(), nullptr)) std::abort();
      if (!again.Level(0).m_sSource.Equals(u"RENAMED")) std::abort();
    }
  } else if (error.GetId() != qz::errors::kErrBindingSyntax || !path.Level(0).m_sSource.IsEmpty()) {
    std::abort();
  }
  qz::CDataBinding binding;
  binding.m_sBinding.Set(text.c_str());
  (void)binding.IsBoundToVariable(u"v", true);
  (void)binding.IsBoundToVariable(u":v.w", false);
  return 0;
}
