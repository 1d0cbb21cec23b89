// Saved element trees read from arbitrary bytes: the first byte picks the load
// options (children passed over, property sets after the block), the rest is loaded
// into a root container whose saved child lists make their children by type code.
// A tree that loads is saved again; that form must load and save to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/CodecSettings.h"
#include "foundation/serial/SerialStream.h"

namespace {

using namespace qz;

// A captioned kind that writes its type code in front of its state, as the control
// kinds do, so that it can stand in saved child lists.
class CFuzzKind final : public CCaptionedElement {
 public:
  CFuzzKind(CElement* owner, int32_t type) : CCaptionedElement(owner, 0), m_type(type) {}
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override {
    stream.WriteDword(m_type);
    CCaptionedElement::SaveState(stream, options);
  }

 private:
  int32_t m_type;
};

class CFuzzRoot final : public CContainerElement {
 public:
  CFuzzRoot() : CContainerElement(nullptr) {}
  int32_t GetTypeCode() const override { return 1; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

CElement* MakeFuzzKind(int32_t type, CContainerElement* owner) {
  return type == 3 || type == 7 ? new CFuzzKind(owner, type) : nullptr;
}

void SaveTree(CElement& root, CSerialStream& out, const CSerialOptions& options) {
  out.Reset();
  root.SaveState(out, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (CCodecSettings::SetMaxPlainSize(1u << 20), SetSavedChildFactory(&MakeFuzzKind), true);
  (void)ready;
  if (size < 1 || size > 0x100000) return 0;
  CSerialOptions loadOptions;
  CSerialOptions saveOptions;
  if (data[0] & 1) loadOptions.nBits |= 1u << CSerialOptions::kLoadSkipChildren;
  if (data[0] & 2) {
    loadOptions.nBits |= 1u << CSerialOptions::kLoadPropertySets;
    saveOptions.nBits |= 1u << CSerialOptions::kSavePropertySets;
  }
  CFuzzRoot* root = new CFuzzRoot();
  bool loaded = false;
  try {
    CSerialStream stream;
    stream.Write(data + 1, static_cast<uint32_t>(size - 1));
    stream.Rewind();
    root->LoadState(stream, loadOptions);
    loaded = true;
  } catch (const CXError&) {
  } catch (const std::bad_alloc&) {
  }
  if (loaded) {
    // What loaded saves, and that form loads and saves again to the same bytes.
    CSerialStream first;
    SaveTree(*root, first, saveOptions);
    CFuzzRoot* again = new CFuzzRoot();
    try {
      first.Rewind();
      again->LoadState(first, loadOptions);
    } catch (...) {
      std::abort();
    }
    CSerialStream second;
    SaveTree(*again, second, saveOptions);
    const bool childrenKept = !(data[0] & 1);
    if (childrenKept && (first.GetLength() != second.GetLength() ||
                         std::memcmp(first.GetData(), second.GetData(), first.GetLength()) != 0)) {
      std::abort();
    }
    again->Release();
  }
  root->Release();
  return 0;
}
