/*
 * Joins a web folder and a name into an address with one slash in front and one between them,
 * stripping both parts first.
 */
#include "foundation/files/SiteAddress.h"

namespace qz {

std::u16string_view TrimAddressStart(std::u16string_view text) {
  while (!text.empty() && (text.front() <= u' ' || text.front() == u'/' || text.front() == u'\\')) {
    text.remove_prefix(1);
  }
  return text;
}

std::u16string JoinSiteAddress(std::u16string_view folder, std::u16string_view name) {
  folder = TrimAddressStart(folder);
  while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.remove_suffix(1);
  name = TrimAddressStart(name);
  std::u16string address;
  address.reserve(folder.size() + name.size() + 2);
  address.push_back(u'/');
  // "/shop/" and "/a.htm" give "/shop/a.htm"; a folder of "/" trims to nothing and gives "/a.htm".
  if (!folder.empty()) {
    address.append(folder);
    address.push_back(u'/');
  }
  address.append(name);
  return address;
}

}  // namespace qz
