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

namespace site_map_detail {

inline void WriteRecord(CSerialStream& stream, const SiteMapPage& page) {
  const uint32_t record = stream.BeginBlock();
  CNamedNode node;
  node.SetName(page.name.c_str());
  node.SetFirstText(page.title.c_str());
  node.SetSecondText(page.description.c_str());
  for (const auto& [parameter, value] : page.conditions) {
    node.AddCondition(new CNodeCondition(0, 0, parameter.c_str(), value.c_str()));
  }
  (void)node.Save(stream, 0);
  stream.WriteDword(int32_t(page.children.size()));
  stream.EndBlock(record);
  for (const SiteMapPage& child : page.children) WriteRecord(stream, child);
}

}  // namespace site_map_detail

inline std::vector<uint8_t> SiteMapBytes(const std::vector<SiteMapPage>& roots) {
  CSerialStream stream(0, 4096);
  stream.WriteDword(CNamedNodeTree::kFirstNewFormVersion);
  const uint32_t rootBlock = stream.BeginBlock();
  stream.WriteDword(int32_t(roots.size()));
  for (const SiteMapPage& root : roots) site_map_detail::WriteRecord(stream, root);
  stream.EndBlock(rootBlock);
  const uint32_t looseBlock = stream.BeginBlock();
  stream.WriteDword(0);
  stream.EndBlock(looseBlock);
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

}  // namespace qz::standin
