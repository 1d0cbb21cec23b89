#pragma once
// An address of the site from its web folder and a name below it: "/" + folder + "/" +
// name, each part without the separators (and spaces or control characters) that
// would meet at a join, so that an empty folder never makes "//" (another host for the
// browser): the empty folder joins as "/" + name.
#include <string>
#include <string_view>

namespace qz {

// The text without spaces, control characters, "/" and "\" in front.
std::u16string_view TrimAddressStart(std::u16string_view text);

std::u16string JoinSiteAddress(std::u16string_view folder, std::u16string_view name);

}  // namespace qz
