#include "engine/kinds/EditKind.h"

#include "controls/framework/element/HostQuery.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/page/Page.h"

namespace qz {

int32_t PageDescriptionFormatOf(CElement& element) {
  IPageSite* site = element.GetPage();
  auto* page = site ? dynamic_cast<CPage*>(site->GetPageElement()) : nullptr;
  return page ? static_cast<int32_t>(page->GetFormat()) : kEditMaskDoublingFormat;
}

int32_t CEditKind::GetPageDescriptionFormat() { return PageDescriptionFormatOf(*this); }

namespace {

class CKindQuery final : public IValueQuery {
 public:
  explicit CKindQuery(int32_t kind) : m_kind(kind) {}
  int32_t GetKind() override { return m_kind; }
  const char16_t* GetArgument() override { return nullptr; }

 private:
  int32_t m_kind;
};

}  // namespace

int32_t CEditKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  if (kind != kQueryTokenState && kind != kQueryAssistedRows && kind != kQueryAssistedSettings) {
    return CEditControl::QueryInfo(query, answer);
  }
  CKindQuery asked(kind);
  CHostValueAnswer written;
  // A failed allocation reaches the answer's writer, which then writes no answer,
  // rather than a part left out.
  if (!GetClientState().WriteValue(asked, written)) {
    answer.SetNoAnswer();
    return 0;
  }
  answer.oResult.Assign(written.oValue);
  return 1;
}

// Row 2 of the kind catalogue: a new edit control, then its creation step.
int32_t CreateEdit(CElement** out, CElement* parent) {
  *out = nullptr;
  auto* edit = new CEditKind(parent);
  // A failed creation step (out of memory included) releases the new control.
  int32_t made = 0;
  try {
    made = edit->AfterCreate();
  } catch (...) {
    edit->Release();
    throw;
  }
  if (!made) {
    edit->Release();
    return 0;
  }
  *out = edit;
  return 1;
}

}  // namespace qz
