#pragma once
// The site maps as the engine meets them: the address of their page and its parameters
// for the links that post the page back and the addresses of the pages their nodes
// name. Elements of the registry's rows 45 and
// 23 are of these classes.
#include <cstdint>
#include <string>

#include "controls/rich/sitemap/SiteMapControl.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// What both kinds ask of the engine.
class CSiteMapEngineLink {
 public:
  static bool PageUrl(CElement& control, std::string& address, std::string& parameters);
  static int32_t ResolveTarget(CElement& control, const char16_t* target, const CNamedNode& node,
                               std::string& address);
};

class CSiteMapKind final : public CSiteMapControl, public ITrackedKind {
 public:
  explicit CSiteMapKind(CElement* owner) : CSiteMapControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  bool GetPageUrl(std::string& address, std::string& parameters) override {
    return CSiteMapEngineLink::PageUrl(*this, address, parameters);
  }
  int32_t ResolveTarget(const char16_t* target, const CNamedNode& node, std::string& address) override {
    return CSiteMapEngineLink::ResolveTarget(*this, target, node, address);
  }
};

class CSiteMapPathKind final : public CSiteMapPathControl, public ITrackedKind {
 public:
  explicit CSiteMapPathKind(CElement* owner) : CSiteMapPathControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  bool GetPageUrl(std::string& address, std::string& parameters) override {
    return CSiteMapEngineLink::PageUrl(*this, address, parameters);
  }
  int32_t ResolveTarget(const char16_t* target, const CNamedNode& node, std::string& address) override {
    return CSiteMapEngineLink::ResolveTarget(*this, target, node, address);
  }
};

}  // namespace qz
