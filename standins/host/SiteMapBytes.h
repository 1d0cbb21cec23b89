#pragma once
// The serialized site map a host delivers (the named-node collection's saved form), made
// from a plain description of its pages: for tests, seeds and the demonstration host.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/nodes/NamedNodeTree.h"
#include "foundation/serial/SerialStream.h"

namespace qz::standin {

struct SiteMapPage {
  std::u16string name;  // the page it leads to
  std::u16string title;
  std::u16string description;
  // Request parameters and the values the page is shown for.
  std::vector<std::pair<std::u16string, std::u16string>> conditions;
  std::vector<SiteMapPage> children;
};

// One page of a site map written depth first: the page (its children not read) and
// the number of its children, whose records follow it.
struct SiteMapRecord {
  const SiteMapPage* page;
  int32_t childCount;
};

namespace site_map_detail {

inline void WriteRecord(CSerialStream& stream, const SiteMapPage& page, int32_t childCount) {
  const uint32_t record = stream.BeginBlock();
  CNamedNode node;
  node.SetName(page.name.c_str());
  node.SetFirstText(page.title.c_str());
  node.SetSecondText(page.description.c_str());
  for (const auto& [parameter, value] : page.conditions) {
    node.AddCondition(new CNodeCondition(0, 0, parameter.c_str(), value.c_str()));
  }
  (void)node.Save(stream, 0);
  stream.WriteDword(childCount);
  stream.EndBlock(record);
}

}  // namespace site_map_detail

// The bytes of a site map of `roots` top-level pages whose records, depth first, are
// given (a site map deeper than a description of nested pages could be).
inline std::vector<uint8_t> SiteMapBytesOfRecords(int32_t roots, const std::vector<SiteMapRecord>& records) {
  CSerialStream stream(0, 4096);
  stream.WriteDword(CNamedNodeTree::kFirstNewFormVersion);
  const uint32_t rootBlock = stream.BeginBlock();
  stream.WriteDword(roots);
  for (const SiteMapRecord& record : records) site_map_detail::WriteRecord(stream, *record.page, record.childCount);
  stream.EndBlock(rootBlock);
  const uint32_t looseBlock = stream.BeginBlock();
  stream.WriteDword(0);
  stream.EndBlock(looseBlock);
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

inline std::vector<uint8_t> SiteMapBytes(const std::vector<SiteMapPage>& roots) {
  std::vector<SiteMapRecord> records;
  std::vector<const SiteMapPage*> pending;
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.push_back(&*root);
  while (!pending.empty()) {
    const SiteMapPage* page = pending.back();
    pending.pop_back();
    records.push_back({page, int32_t(page->children.size())});
    for (auto child = page->children.rbegin(); child != page->children.rend(); ++child) pending.push_back(&*child);
  }
  return SiteMapBytesOfRecords(int32_t(roots.size()), records);
}

}  // namespace qz::standin
