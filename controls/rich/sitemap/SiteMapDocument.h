#pragma once
// The project's site map as the site map controls read it, and the items that
// designate its nodes.
//
// CSiteMapDocument holds the serialized site map the host delivered (the named-node
// collection's saved form: a node's name is the page it leads to, its conditions the
// page's parameters, its first and second texts its title and description) with the
// project description's stamp it was read under. It is shared: the host's per-project
// cache keeps it for every page of the project, so each language's tree is loaded once,
// under the document's lock, and the controls read it under that lock.
//
// CSiteMapItem designates a node: a copy of its name, conditions and texts (saved and
// loaded as a node saves itself; it holds no pointer into a document, which the cache
// may replace), and the link text the page's code may give a site map path's entry.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/framework/element/HostExecution.h"
#include "foundation/nodes/NamedNodeTree.h"

namespace qz {

class CElement;
class CXError;

// The cache slot of the host's per-project cache that keeps the site map.
inline constexpr int32_t kSiteMapCacheSlot = 1;
// The version an item's load is handed (the tag of the item list in a saved block).
inline constexpr int32_t kSiteMapItemsTag = 4253;

class CSiteMapDocument final : public IHostCountedObject {
 public:
  // One reference for the caller.
  CSiteMapDocument(uint64_t stamp, const uint8_t* bytes, size_t count);
  CSiteMapDocument(const CSiteMapDocument&) = delete;
  CSiteMapDocument& operator=(const CSiteMapDocument&) = delete;

  void AddRef() override { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
  void Release() override;

  uint64_t GetStamp() const { return m_nStamp; }
  // Held while a control reads the document's trees.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_lock); }
  // The tree of the language, loaded from the serialized form on first use (an
  // unreadable form gives an empty tree; truncated counts raise 310011 and leave no
  // tree). Call with the lock held.
  CNamedNodeTree& Tree(int32_t language);

 private:
  ~CSiteMapDocument() = default;

  std::atomic<int32_t> m_nRefs{1};
  const uint64_t m_nStamp;
  const std::vector<uint8_t> m_bytes;
  std::mutex m_lock;
  std::map<int32_t, std::unique_ptr<CNamedNodeTree>> m_trees;
};

// The document's reference holder.
class CSiteMapDocumentRef {
 public:
  CSiteMapDocumentRef() = default;
  // Takes over the reference given.
  explicit CSiteMapDocumentRef(CSiteMapDocument* document) : m_p(document) {}
  CSiteMapDocumentRef(const CSiteMapDocumentRef&) = delete;
  CSiteMapDocumentRef& operator=(const CSiteMapDocumentRef&) = delete;
  CSiteMapDocumentRef(CSiteMapDocumentRef&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  CSiteMapDocumentRef& operator=(CSiteMapDocumentRef&& other) noexcept {
    if (this != &other) {
      Reset();
      m_p = other.m_p;
      other.m_p = nullptr;
    }
    return *this;
  }
  ~CSiteMapDocumentRef() { Reset(); }
  void Reset() {
    if (m_p) m_p->Release();
    m_p = nullptr;
  }
  CSiteMapDocument* Get() const { return m_p; }
  CSiteMapDocument* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  CSiteMapDocument* m_p = nullptr;
};

// The site map of the element's project: the one in the host's cache while the
// project description's stamp is the one it was read under, otherwise the host's
// serialized site map read again and cached. Null without a host object or a site map
// service; null with the host's error in `error` when the host cannot deliver it.
CSiteMapDocumentRef GetSiteMapDocument(CElement& element, CXError& error);

class CSiteMapItem final : public CNamedNode {
 public:
  CSiteMapItem() = default;
  // Designates the node (its texts asked in the language).
  CSiteMapItem(CNamedNode& node, int32_t language);

  const char16_t* Title() const { return FirstText(0); }
  const char16_t* Description() const { return SecondText(0); }
  const std::u16string& Link() const { return m_sLink; }
  void SetLink(std::u16string_view link) { m_sLink.assign(link); }
  // Whether it was put there by the last output preparation (a path's chain).
  bool IsFromChain() const { return m_bFromChain; }
  void SetFromChain(bool on) { m_bFromChain = on; }

 private:
  std::u16string m_sLink;
  bool m_bFromChain = false;
};

}  // namespace qz
