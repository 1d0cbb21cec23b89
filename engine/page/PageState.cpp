// The saved page state: header, element blocks and the page block.
#include "controls/framework/element/SerialOptions.h"
#include "engine/page/Page.h"

namespace qz {

// Not built yet: the page saves and loads its element blocks only.
void CPage::SaveState(CSerialStream& stream, const CSerialOptions& options) { CVisualElement::SaveState(stream, options); }

void CPage::LoadState(CSerialStream& stream, const CSerialOptions& options) { CVisualElement::LoadState(stream, options); }

void CPage::SaveToBuffer(CByteBuffer& /*output*/) {}

void CPage::LoadFromBuffer(const uint8_t* /*data*/, size_t /*size*/, bool /*skipChildren*/, void* /*context*/) {}

void CPage::CopyStateTo(CPage& /*other*/) {}

}  // namespace qz
