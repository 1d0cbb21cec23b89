#pragma once
// The parameters the page puts on the map service's script address: the credential
// ("key=" for a browser key, "client=" for a client identifier, which starts with the
// service's client prefix), then the extra parameters, each part followed by "&".
// Every name and value is percent-encoded (only A-Z a-z 0-9 - . _ ~ stay as they
// are), so that neither text can add a parameter, end the address or leave the
// script's attribute: a credential holding "&" stays one value; the extra parameters
// are cut at "&" into name=value parts, each side encoded.
#include <string>
#include <string_view>

namespace qz {

// The prefix of the map service's client identifiers (a setting; four characters).
inline constexpr std::string_view kMapClientIdPrefix = "cid-";

// One URL component, percent-encoded.
std::string PercentEncodeComponent(std::string_view utf8);

std::string BuildMapServiceParameters(std::string_view credential, std::string_view extra);

}  // namespace qz
