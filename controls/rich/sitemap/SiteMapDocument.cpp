/*
 * Finds the project's site map for an element and turns it into one named-node tree per language.
 * GetSiteMapDocument asks the host for its cached document and keeps it while the stamps agree;
 * otherwise it copies out the serialized bytes, wraps them in a new document and caches that. Tree
 * then loads those bytes on demand, so one document serves several languages from the same copy.
 */
#include "controls/rich/sitemap/SiteMapDocument.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

class CBytesOut final : public IHostBufferOut {
 public:
  void SetBytes(const void* bytes, size_t count) override {
    const auto* first = static_cast<const uint8_t*>(bytes);
    if (first) m_bytes.assign(first, first + count);
  }
  std::vector<uint8_t> m_bytes;
};

IHostSiteMapService* SiteMapService(CElement& element) {
  CHostObjectHolder* holder = element.GetContextHolder();
  IHostExecution* host = holder ? holder->GetObject() : nullptr;
  return host ? static_cast<IHostSiteMapService*>(host->GetHostService(kHostServiceSiteMap)) : nullptr;
}

}  // namespace

CSiteMapDocument::CSiteMapDocument(uint64_t stamp, const uint8_t* bytes, size_t count)
    : m_nStamp(stamp), m_bytes(bytes, bytes + count) {}

void CSiteMapDocument::Release() {
  if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// The entry is added only after Load returns, so an exception leaves the map as it was and a later
// call tries again, while a form that merely fails to load stays cached as an empty tree.
CNamedNodeTree& CSiteMapDocument::Tree(int32_t language) {
  auto found = m_trees.find(language);
  if (found != m_trees.end()) return *found->second;
  auto tree = std::make_unique<CNamedNodeTree>();
  if (!m_bytes.empty()) {
    tree->SavedData().Write(m_bytes.data(), uint32_t(m_bytes.size()));
    (void)tree->Load(language);  // an unreadable site map is an empty one
  }
  return *m_trees.emplace(language, std::move(tree)).first->second;
}

CSiteMapDocumentRef GetSiteMapDocument(CElement& element, CXError& error) {
  IHostSiteMapService* service = SiteMapService(element);
  if (!service) return {};
  // Read before the content: if the description changes between the two calls, the document
  // carries the older stamp and the next request reads it again.
  const uint64_t stamp = service->GetDescriptionStamp();
  if (IHostCountedObject* cached = service->GetCached(kSiteMapCacheSlot)) {
    auto* document = dynamic_cast<CSiteMapDocument*>(cached);
    if (document && document->GetStamp() == stamp) return CSiteMapDocumentRef(document);
    // The reference that came with the cached object goes either to the returned holder or back
    // here.
    cached->Release();
  }
  service->EmptyCached(kSiteMapCacheSlot);
  CBytesOut out;
  CBytesOut message;
  int32_t errorId = 0;
  if (!service->GetSerializedSiteMap(&out, &errorId, &message)) {
    const std::string text(message.m_bytes.begin(), message.m_bytes.end());
    error.SetErrorWithText(errorId != 0 ? errorId : errors::kErrStreamOverrun, platform::Utf8ToUtf16(text).c_str());
    return {};
  }
  CSiteMapDocumentRef document(new CSiteMapDocument(stamp, out.m_bytes.data(), out.m_bytes.size()));
  service->SetCached(kSiteMapCacheSlot, document.Get());
  return document;
}

CSiteMapItem::CSiteMapItem(CNamedNode& node, int32_t language) { CopyFrom(node, language); }

}  // namespace qz
