// Stand-in of the host's token structure (the main model's "Jeton"): a counted object
// holding a value text and three captions, made by a test and handed to the edit
// control's token functions as the language would.
#include <atomic>
#include <string>

#include "foundation/host/HostTokenValue.h"
#include "platform/Export.h"

namespace qz::standin {
namespace {

class StubTokenValue final : public IHostTokenValue {
 public:
  StubTokenValue(const char16_t* value, const char16_t* caption, const char16_t* html, const char16_t* tooltip)
      : m_value(value ? value : u""), m_caption(caption ? caption : u""), m_html(html ? html : u""),
        m_tooltip(tooltip ? tooltip : u"") {}
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    if (m_refs.fetch_sub(1) == 1) delete this;
  }
  const char16_t* GetValueText() override { return m_value.c_str(); }
  const char16_t* GetCaption() override { return m_caption.c_str(); }
  const char16_t* GetHtmlCaption() override { return m_html.c_str(); }
  const char16_t* GetTooltip() override { return m_tooltip.c_str(); }

 private:
  std::u16string m_value, m_caption, m_html, m_tooltip;
  std::atomic<int32_t> m_refs{1};
};

}  // namespace
}  // namespace qz::standin

// A token of the language (one reference for the caller; IHostTokenValue).
QZ_EXPORT void* HostToken_New(const char16_t* value, const char16_t* caption, const char16_t* html,
                              const char16_t* tooltip) {
  return static_cast<qz::IHostTokenValue*>(new qz::standin::StubTokenValue(value, caption, html, tooltip));
}
