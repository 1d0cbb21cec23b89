/*
 * Builds the link of a social network control from its kind, mode, source, options and text, and
 * keeps, saves and loads its settings. BuildSocialLink works from its two arguments alone;
 * BuildLink fills them from the control's fields, and reading property 21 hands out the result.
 * Property 34, the image, is refused unless host flag 4 or the placeholder option is set.
 */
#include "controls/rich/social/SocialNetworkControl.h"

#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/social/SocialNetworkFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr int32_t kRestrictedVisibilityKind = 2;
constexpr uint32_t kSocialTextCodePage = 1252;

bool HostFlag4() { return (Module().nHostFlags & kHostFlag4) != 0; }

bool IsHttpUrl(std::u16string_view text) {
  const auto starts = [text](std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char16_t c = text[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts(u"http://") || starts(u"https://");
}

}  // namespace

int32_t SocialCapability(int32_t kind, int32_t column) {
  // Kind and column index the table directly, so both are checked first; a pair outside it, such
  // as kind -1, answers 0.
  if (kind < 0 || kind >= kSocialKindCount || column < 0 || column >= kSocialColumnCount) return 0;
  return kSocialCapabilities[kind][column];
}

std::string BuildSocialLink(const CSocialLinkRequest& link, const CSocialLinkContext& context) {
  // A source that cannot be served stays 0: a page link with page mode 0, an empty text, or a
  // source value not listed here.
  int32_t source = 0;
  if (link.nSource == kSocialSourceCurrentPage) {
    source = kSocialSourceCurrentPage;
  } else if (link.nSource == kSocialSourcePageLink && context.nPageMode != 0) {
    source = kSocialSourcePageLink;
  } else if (link.nSource == kSocialSourceText && !link.sText.empty()) {
    source = kSocialSourceText;
  }
  // Scheme 0 returns the path as it is, 2 puts https in front of the host, and 3 stands for http
  // or the request base.
  int32_t scheme = 3;
  bool slash = true;
  std::string host;
  std::string path;
  switch (source) {
    case 0:
      if (link.bPlaceholders && context.bHostFlag4) {
        path = "URLD()";
        scheme = 0;
        slash = false;
      }
      break;
    case kSocialSourceCurrentPage:
      if (context.nPageMode <= 0) path = context.sCurrentPageAddress;
      break;
    case kSocialSourcePageLink:
      scheme = 0;
      slash = false;
      // For other kinds without placeholders the path stays empty, and as scheme is 0 the whole
      // link is then empty.
      if ((link.nKind >= 4 && link.nKind <= 6) || link.bPlaceholders) {
        path = context.bHostFlag4 ? "URL()" : context.sPageUrl;
      }
      break;
    default: {
      path = platform::Utf16ToUtf8(link.sText);
      if (IsHttpUrl(link.sText)) {
        scheme = 0;
        slash = false;
      } else if (link.nMode == 3) {
        if (link.nKind == 0 || link.nKind == 1) {
          scheme = 2;
          host = link.nKind == 0 ? kSocialNetworkHost : kMicroBlogHost;
        } else if (link.nKind == 4 || link.nKind == 7) {
          scheme = 0;
          slash = false;
        }
      } else if (link.nMode == 5) {
        scheme = 0;
        slash = false;
      }
      break;
    }
  }
  if (scheme == 0) return path;
  std::string out;
  if (context.bHostFlag4) {
    out = scheme == 2 ? "https://" : "http://";
    out += host;
  } else {
    // Outside host flag 4, when no host was chosen, the request base stands for scheme and host
    // together.
    out = host.empty() ? context.sRequestBase : (scheme == 2 ? "https://" : "http://") + host;
  }
  // One slash separates host and path: "abc" gets it, "/abc" is kept, and an empty path ends the
  // link with "/".
  if (slash && (path.empty() || path[0] != '/')) out += '/';
  return out + path;
}

CSocialNetworkControl::CSocialNetworkControl(CElement* owner) : CControl(owner, 0) {}

CElementFacade* CSocialNetworkControl::CreateFacade() {
  auto* facade = new CSocialNetworkFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Setter and getter of property 34 both ask this; SaveState and LoadState do not, so a stored
// image is kept even while the property is refused.
bool CSocialNetworkControl::ImageAllowed() const { return HostFlag4() || (m_nOptions & kSocialPlaceholders) != 0; }

CSocialLinkContext CSocialNetworkControl::GetLinkContext() {
  CSocialLinkContext context;
  context.bHostFlag4 = HostFlag4();
  return context;
}

std::string CSocialNetworkControl::BuildLink(const std::u16string& text) {
  CSocialLinkRequest link;
  link.nKind = m_nKind;
  link.nMode = m_nMode;
  link.nSource = m_nSource;
  link.sText = text;
  link.bPlaceholders = (m_nOptions & kSocialPlaceholders) != 0;
  return BuildSocialLink(link, GetLinkContext());
}

void CSocialNetworkControl::SetProperty1(const CValue& value) {
  // The value is converted into a local first, so an exception there leaves the old text in place.
  COwnedString text;
  GetValueText(*this, value, text);
  m_sText = text.GetText();
}

void CSocialNetworkControl::GetProperty1(CValue& result) { RequireRefOk(result.SetText(m_sText.c_str())); }

void CSocialNetworkControl::SetProperty18(const CValue& value) {
  // The check stands before the base setter, so an exception from it leaves the visibility as it
  // was.
  if (m_nKind == kRestrictedVisibilityKind) CheckPropertyAllowed(this, kPropVisible, errors::kErrPropertyNotChangeable);
  CControl::SetProperty18(value);
}

// The link is rebuilt at each read, so a change of text, kind, mode, source or options shows at
// once.
void CSocialNetworkControl::GetProperty21(CValue& result) {
  const std::string link = BuildLink(m_sText);
  if (result.SetBufferFromText(link.c_str()) == 100) throw std::bad_alloc();
}

void CSocialNetworkControl::SetProperty34(const CValue& value) {
  if (!ImageAllowed()) throw CXPropNomImplemente();
  COwnedString text;
  GetValueText(*this, value, text);
  m_sImage = text.GetText();
}

void CSocialNetworkControl::GetProperty34(CValue& result) {
  if (!ImageAllowed()) throw CXPropNomImplemente();
  RequireRefOk(result.SetText(m_sImage.c_str()));
  ConvertTextValueToAnsiCP(*this, result);
}

int32_t CSocialNetworkControl::ApplyPendingValue(int32_t flags) {
  if (!CControl::ApplyPendingValue(flags)) return 0;
  std::u16string reduced;
  // The image is replaced only when the call answers true; otherwise the stored path stays.
  if (ReduceResourcePathString(*this, m_sImage, false, reduced)) m_sImage = reduced;
  return 1;
}

void CSocialNetworkControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeSocialNetwork)) return;
  // The order of the fields and the tagged form of the image must match what LoadState reads. The
  // text, m_sText, is not part of this block.
  CRichBlockWriter block(stream, kSocialVersion);
  stream.WriteFields(m_nKind, m_nMode, m_nSource, m_nOptions);
  stream.WriteTaggedUtf8(m_sImage.c_str(), true);
  block.End();
}

void CSocialNetworkControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeSocialNetwork)) return;
  CRichBlockReader block(stream, kSocialOldestVersion, kSocialNewestVersion);
  const int32_t kind = stream.ReadDwordValue();
  const int32_t mode = stream.ReadDwordValue();
  const int32_t source = stream.ReadDwordValue();
  const int32_t optionWord = stream.ReadDwordValue();
  // Starts from the current image, because blocks older than kSocialImageVersion are read without
  // one and then leave it unchanged.
  std::u16string image = m_sImage;
  if (block.Version() >= kSocialImageVersion &&
      !stream.ReadText(image, kTextModeTaggedOrZero, kSocialTextCodePage)) {
    ThrowModuleError(errors::kErrStreamOverrun);
  }
  block.End();
  // The members are set only after the whole block has been read and closed, so a read that throws
  // leaves this level's fields as they were; the base level has been loaded by then.
  m_nKind = kind;
  m_nMode = mode;
  m_nSource = source;
  m_nOptions = optionWord;
  m_sImage = std::move(image);
}

QZ_KIND_PROPERTY_TABLE(SocialNetwork, QZ_SOCIAL_PROPERTIES)

}  // namespace qz
