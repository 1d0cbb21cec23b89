#pragma once
// CSocialNetworkControl: the social-network link (SOC), a button that shares or follows
// a page on a social network. It keeps the network kind, how the address to share is
// obtained (its source and mode), the address text (its value), an image and three
// option bits, and composes the final address with BuildSocialLink, which the
// manager's proxy and a table's social-link cells use too.
#include <cstdint>
#include <string>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"

namespace qz {

inline constexpr int32_t kSocialVersion = 18001;
inline constexpr int32_t kSocialOldestVersion = 18000;
inline constexpr int32_t kSocialNewestVersion = 18099;
inline constexpr int32_t kSocialImageVersion = 18001;

inline constexpr int32_t kSocialKindCount = 9;
inline constexpr int32_t kSocialColumnCount = 9;
// Option bits.
inline constexpr int32_t kSocialOption0 = 0x1;
inline constexpr int32_t kSocialOption1 = 0x2;
inline constexpr int32_t kSocialPlaceholders = 0x4;
// Address sources.
inline constexpr int32_t kSocialSourceCurrentPage = 1;
inline constexpr int32_t kSocialSourcePageLink = 2;
inline constexpr int32_t kSocialSourceText = 3;

// The two networks that have a web host of their own (placeholders compiled in).
inline constexpr const char* kSocialNetworkHost = "social.example";
inline constexpr const char* kMicroBlogHost = "microblog.example";

// The network capability table: columns 0 to 5 are bit sets, 6 to 8 values.
inline constexpr int32_t kSocialCapabilities[kSocialKindCount][kSocialColumnCount] = {
    {15, 15, 15, 8, 15, 8, 2, 2, 2}, {15, 0, 0, 8, 0, 8, 0, 0, 0}, {15, 0, 15, 0, 0, 8, 0, 0, 2},
    {0, 0, 15, 0, 0, 8, 0, 1, 2},    {0, 0, 15, 8, 0, 8, 1, 1, 2}, {0, 0, 15, 8, 0, 0, 1, 1, 2},
    {0, 0, 15, 8, 0, 0, 1, 1, 2},    {0, 0, 0, 8, 0, 8, 1, 1, 5},  {0, 0, 0, 0, 0, 8, 1, 1, 5},
};
// A cell of the table; 0 outside it.
int32_t SocialCapability(int32_t kind, int32_t column);

// What BuildSocialLink needs of the page and the request.
struct CSocialLinkContext {
  bool bHostFlag4 = false;
  int32_t nPageMode = 0;
  // The current page's address (source 1) and the page's own address and parameters
  // (source 2), in UTF-8.
  std::string sCurrentPageAddress;
  std::string sPageUrl;
  // The scheme and host of the current request for a scheme mode (1 to 3): "http://h".
  std::string sRequestBase;
};

struct CSocialLinkRequest {
  int32_t nKind = 0;
  int32_t nMode = 0;
  int32_t nSource = kSocialSourcePageLink;
  std::u16string sText;
  bool bPlaceholders = false;
};

// The composed address (UTF-8).
std::string BuildSocialLink(const CSocialLinkRequest& link, const CSocialLinkContext& context);

#define QZ_SOCIAL_PROPERTIES(X)    \
  X(1, Value, GetSet, 0)           \
  X(18, Visible, Set, 0)           \
  X(21, DisplayedValue, Get, 0)    \
  X(34, Image, GetSet, 0)

class CSocialNetworkControl : public CControl {
 public:
  explicit CSocialNetworkControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypeSocialNetwork; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;

  QZ_KIND_ACCESSORS(QZ_SOCIAL_PROPERTIES)

  int32_t ApplyPendingValue(int32_t flags) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // The control's own address composed over its page and the current request.
  std::string BuildLink(const std::u16string& text);

  int32_t m_nKind = 0;
  int32_t m_nMode = 0;
  int32_t m_nSource = kSocialSourcePageLink;
  int32_t m_nOptions = kSocialOption0;
  const std::u16string& GetText() const { return m_sText; }
  const std::u16string& GetImage() const { return m_sImage; }

 protected:
  // The page's and request's part of the link; none at this level.
  virtual CSocialLinkContext GetLinkContext();

 private:
  bool ImageAllowed() const;

  std::u16string m_sText;
  std::u16string m_sImage;
};

}  // namespace qz
