// The addresses of page targets: what the page engine writes when a page links to
// another page, by the kind of page the target names.
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/HostInterfaces.h"
#include "engine/host/HostServices.h"
#include "engine/host/Languages.h"
#include "engine/PageEngine.h"
#include "engine/host/PageOpening.h"
#include "engine/routes/UrlRoutes.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/NarrowTextEncoder.h"
#include "foundation/strings/PercentEncoding.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextCompare.h"

namespace qz {
namespace {

constexpr int32_t kTargetKindNoAddress = 1;
constexpr int32_t kTargetKindFirstAddress = 2;
constexpr uint32_t kRouteFileFormat = 0xD0003;
// Case and accents ignored, as route names are compared.
constexpr uint32_t kCompareWithoutCase = 3;

std::u16string_view TextOf(const CRefString& text) {
  return text.GetText() ? std::u16string_view(text.GetText()) : std::u16string_view();
}

void SetUrlText(CRefString& out, const std::u16string& text) {
  if (out.Assign(text.c_str(), static_cast<int32_t>(text.size())) != 0) throw std::bad_alloc();
}

IWebRequest* UrlCachedRequest() {
  CPageEngine* engine = GetPageEngine();
  return engine ? engine->GetRequestHolder()->GetCachedRequest() : nullptr;
}

// Escaped bytes are ASCII: each becomes one character.
void AppendAscii(std::u16string& out, const CRefBuffer& bytes) {
  const char* text = bytes.GetText();
  for (int32_t i = 0; i < bytes.GetLength(); ++i) out += static_cast<char16_t>(static_cast<uint8_t>(text[i]));
}

// A text as one URL component: its narrow bytes, every byte but the unreserved ones
// as %XX.
void AppendComponent(std::u16string& out, std::u16string_view text, CNarrowTextEncoder& encoder) {
  if (text.empty()) return;
  const std::u16string copy(text);
  CRefBuffer narrow;
  int32_t length = 0;
  encoder.Convert(copy.c_str(), -1, narrow, length);
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const char* bytes = narrow.GetText();
  for (int32_t i = 0; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
    if (unreserved) {
      out += static_cast<char16_t>(byte);
    } else {
      out += u'%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
}

// "name=value" pairs of the parameters not left out and not taken by a route, "&"
// between them; an unnamed parameter is named by its position, counted from 1.
std::u16string ParameterText(const CPageTarget& target, const std::vector<bool>& taken, CNarrowTextEncoder& encoder) {
  std::u16string text;
  const std::vector<CTargetParameter>& parameters = target.GetParameters();
  for (size_t i = 0; i < parameters.size(); ++i) {
    const CTargetParameter& parameter = parameters[i];
    if (parameter.bLeftOut || taken[i]) continue;
    if (!text.empty()) text += u'&';
    const std::u16string_view name = TextOf(parameter.sName);
    if (name.empty()) {
      const std::string position = std::to_string(i + 1);
      text.append(position.begin(), position.end());
    } else {
      AppendComponent(text, name, encoder);
    }
    text += u'=';
    AppendComponent(text, TextOf(parameter.sValue), encoder);
  }
  return text;
}

// The address the request gives for the target (position 47).
bool AddressFromRequest(CPageTarget& target, IWebRequest* request, uint32_t escaping, std::u16string& url) {
  if (request == nullptr) return false;
  CRefString address;
  COutText out(address);
  request->GetPageAddress(static_cast<CUrlParts*>(&target), 0, static_cast<int32_t>(escaping), &out);
  url = TextOf(address);
  return true;
}

// The route's pattern read as the address it describes.
class CRouteAddressReader {
 public:
  CRouteAddressReader(const CUrlRoute& route, const CPageTarget& target, std::vector<bool>& taken,
                      CNarrowTextEncoder& encoder)
      : m_route(route), m_target(target), m_taken(taken), m_encoder(encoder), m_pattern(TextOf(route.m_sPattern)) {}

  // False when the pattern holds more than literal characters and groups, or a required
  // group has no value.
  bool Read(std::u16string& url) {
    size_t end = m_pattern.size();
    size_t at = 0;
    if (at < end && m_pattern[at] == u'^') ++at;
    if (end > at && m_pattern[end - 1] == u'$' && (end < 2 || m_pattern[end - 2] != u'\\')) --end;
    while (at < end) {
      const char16_t c = m_pattern[at];
      if (c == u'\\') {
        if (at + 1 >= end || !IsEscapedLiteral(m_pattern[at + 1])) return false;
        url += m_pattern[at + 1];
        at += 2;
      } else if (c == u'(') {
        const int32_t group = m_nGroups++;
        const size_t close = GroupEnd(at, end);
        if (close == std::u16string_view::npos) return false;
        at = close + 1;
        const bool optional = at < end && (m_pattern[at] == u'?' || m_pattern[at] == u'*');
        if (optional) ++at;
        if (!AppendGroupValue(group, optional, url)) return false;
      } else if (IsLiteral(c)) {
        url += c;
        ++at;
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  static bool IsLiteral(char16_t c) {
    return std::u16string_view(u".[]()*+?{}|^$\\").find(c) == std::u16string_view::npos;
  }
  static bool IsEscapedLiteral(char16_t c) {
    return !((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'));
  }

  // The position of the ")" that closes the group opened at `open`; nested groups
  // take their numbers as they open.
  size_t GroupEnd(size_t open, size_t end) {
    int32_t depth = 0;
    bool inList = false;
    for (size_t i = open; i < end; ++i) {
      const char16_t c = m_pattern[i];
      if (c == u'\\') {
        ++i;
      } else if (inList) {
        if (c == u']') inList = false;
      } else if (c == u'[') {
        inList = true;
        if (i + 1 < end && m_pattern[i + 1] == u'^') ++i;
        if (i + 1 < end && m_pattern[i + 1] == u']') ++i;
      } else if (c == u'(') {
        if (i != open) ++m_nGroups;
        ++depth;
      } else if (c == u')' && --depth == 0) {
        return i;
      }
    }
    return std::u16string_view::npos;
  }

  // The parameter a segment names: by name (the segment's parameter name, compared
  // without case), else for a numbered segment the unnamed parameter at its position.
  int32_t FindParameter(const CRouteSegment& segment) const {
    const CRefString name = segment.GetParameterName();
    const std::vector<CTargetParameter>& parameters = m_target.GetParameters();
    for (size_t i = 0; i < parameters.size(); ++i) {
      if (m_taken[i] || parameters[i].bLeftOut || parameters[i].sName.GetLength() == 0) continue;
      if (CompareTexts(parameters[i].sName.GetText(), name.GetText(), kCompareWithoutCase) == 0)
        return static_cast<int32_t>(i);
    }
    const int32_t number = segment.GetParameterNumber();
    if (number >= 0 && size_t(number) < parameters.size() && !m_taken[number] && !parameters[number].bLeftOut &&
        parameters[number].sName.GetLength() == 0) {
      return number;
    }
    return -1;
  }

  bool AppendGroupValue(int32_t group, bool optional, std::u16string& url) {
    const CRouteSegment* segment = group < m_route.m_segments.Count() ? m_route.m_segments[group] : nullptr;
    if (segment != nullptr && segment->GetKind() == kSegmentOptionList) {
      // An option list is written with the first line of its first option.
      const std::u16string_view text(segment->GetOptionText(0) ? segment->GetOptionText(0) : u"");
      AppendComponent(url, text.substr(0, text.find(u"\r\n")), m_encoder);
      return true;
    }
    const int32_t index = segment != nullptr ? FindParameter(*segment) : -1;
    if (index < 0 || m_target.GetParameters()[index].sValue.GetLength() == 0) {
      if (index >= 0) m_taken[index] = true;
      return optional;
    }
    m_taken[index] = true;
    AppendComponent(url, TextOf(m_target.GetParameters()[index].sValue), m_encoder);
    return true;
  }

  const CUrlRoute& m_route;
  const CPageTarget& m_target;
  std::vector<bool>& m_taken;
  CNarrowTextEncoder& m_encoder;
  std::u16string_view m_pattern;
  int32_t m_nGroups = 0;
};

class CRouteBytes final : public IOutBytes {
 public:
  void SetBytes(const void* bytes, size_t count) override {
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_bytes.assign(first, first + (bytes ? count : 0));
  }
  std::vector<uint8_t> m_bytes;
};

// The address built from the route of the target's page name; false when there is none.
bool AddressFromRoute(CPageTarget& target, IWebRequest* request, std::vector<bool>& taken, CNarrowTextEncoder& encoder,
                      std::u16string& url) {
  if (request == nullptr) return false;
  CRouteBytes file;
  CXError error;
  if (request->ReadRouteFile(static_cast<CUrlParts*>(&target), kRouteFileFormat, &file, &error) == 0 ||
      file.m_bytes.empty() || file.m_bytes.size() > UINT32_MAX) {
    return false;
  }
  CSerialStream stream;
  stream.Write(file.m_bytes.data(), static_cast<uint32_t>(file.m_bytes.size()));
  stream.Rewind();
  CUrlRoute route;
  const CRefString* page = target.GetSecondPairA();
  if (page == nullptr || page->GetLength() == 0 || !FindRoute(stream, page->GetText(), route)) return false;
  std::vector<bool> routeTaken(taken);
  std::u16string address;
  if (!CRouteAddressReader(route, target, routeTaken, encoder).Read(address)) return false;
  taken = std::move(routeTaken);
  url = std::move(address);
  return true;
}

// The target's URL and parameters; false when the build failed (nothing is then added
// to the URL, which an absolute URL still gives).
bool BuildTargetAddress(CPageTarget& target, IWebRequest* request, CNarrowTextEncoder& encoder, std::u16string& url,
                        std::u16string& parameters) {
  const uint32_t escaping = CUrlEscapeOptions(nullptr).GetWord();
  std::vector<bool> taken(target.GetParameters().size(), false);
  const int32_t kind = target.GetTargetKind();
  bool built = false;
  if (kind == kPageKindAbsoluteUrl) {
    CRefBuffer escaped;
    UrlEncodeText(escaped, target.GetText()->GetText(), encoder, escaping);
    AppendAscii(url, escaped);
  } else if (kind >= kPageKindServerPage) {
    built =
        AddressFromRoute(target, request, taken, encoder, url) || AddressFromRequest(target, request, escaping, url);
  } else if (kind >= kTargetKindFirstAddress) {
    built = AddressFromRequest(target, request, escaping, url);
  }
  if (kind != kTargetKindNoAddress) parameters = ParameterText(target, taken, encoder);
  return built;
}

}  // namespace

void BuildPageUrl(CPageTarget& target, int32_t schemeMode, CRefString& url) {
  IWebRequest* request = UrlCachedRequest();
  if (request == nullptr) {
    url.Empty();
    return;
  }
  IHostProject* project = target.GetProject();
  request->BeginCall(project ? project->GetLanguageContext() : nullptr);
  try {
    CNarrowTextEncoder encoder(request->IsUtf8Answer() != 0);
    std::u16string address;
    std::u16string parameters;
    if (BuildTargetAddress(target, request, encoder, address, parameters) && !parameters.empty()) {
      address += address.find(u'?') == std::u16string::npos ? u'?' : u'&';
      address += parameters;
    }
    ComposeUrl(schemeMode, nullptr, false, address.c_str(), url);
  } catch (...) {
    request->EndCall();
    throw;
  }
  request->EndCall();
}

int32_t BuildTargetUrl(CPageTarget& target, CRefString& url) {
  IWebRequest* request = UrlCachedRequest();
  CNarrowTextEncoder encoder(request != nullptr && request->IsUtf8Answer() != 0);
  std::u16string address;
  std::u16string parameters;
  if (BuildTargetAddress(target, request, encoder, address, parameters)) {
    CRefString joined;
    COutText out(joined);
    request->JoinUrl(address.c_str(), parameters.c_str(), &out);
    url = joined;
  } else {
    SetUrlText(url, address);
  }
  if (url.GetLength() == 0) {
    url.Empty();
    return 0;
  }
  return 1;
}

}  // namespace qz
