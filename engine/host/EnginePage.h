#pragma once
// What the page-engine manager asks of an open page; the page control answers it.
#include <cstdint>
#include <memory>

namespace qz {

class CElement;
class CPageEngineSide;
class IHostProject;

// What the manager asks of an open page (the page control answers it).
class IEnginePage {
 public:
  // The page as an element; its reference count is the page's.
  virtual CElement* GetPageElement() = 0;
  // State flag bit 0: the page is open.
  virtual bool IsActive() = 0;
  virtual bool IsClosing() = 0;
  // Flag 0x20: the page leaves the list once it is no longer active.
  virtual bool IsMarkedForRemoval() = 0;
  // The project the page was opened in (null for none).
  virtual IHostProject* GetContextProject() = 0;
  virtual void Close(void* context, int32_t flags) = 0;
  // Told before the manager lets the page go.
  virtual void LeaveManager() = 0;
  // The manager takes the page in: from now on the page's controls reach that
  // manager (its link and browser services) through the side it hands.
  virtual void JoinManager(const std::shared_ptr<CPageEngineSide>& side) = 0;
  // The page mode (1 mini page; 2 to 5 take language codes from the page).
  virtual int32_t GetPageMode() = 0;
  // The page's current language number (1 to 65).
  virtual int32_t GetLanguageNumber() = 0;
  // Forgets cached references to an element that left the tree.
  virtual void ForgetElement(CElement* element) = 0;

 protected:
  ~IEnginePage() = default;
};

}  // namespace qz
