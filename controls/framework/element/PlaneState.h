#pragma once
// CPlaneState: the plane state of page-like containers (property 118, "PLAN"): the
// current plane and the sorted list of planes shown.
#include <cstdint>
#include <vector>

namespace qz {

class CElement;
class CValue;

class CPlaneState {
 public:
  virtual ~CPlaneState() = default;
  // 1: planes usable only with option bit 0 set; 2: always usable; other: none.
  virtual int32_t GetKind() const = 0;

  // Property 118 through the plane state. Kind 1 without option bit 0 throws module
  // error 310225 naming property 118 and the element; other kinds than 1 and 2 throw
  // CXPropNomImplemente.
  void SetPlaneProperty(const CValue& value, CElement* element);
  void GetPlaneProperty(CValue& result, CElement* element);
  void OnPlaneChanged(bool flag, CElement* element);
  bool IsPlaneShown(int32_t plane) const;
  void AddCurrentPlane();

  bool HasOption(int32_t bit) const { return (m_nOptions >> bit & 1u) != 0; }
  void SetOptions(uint32_t options) { m_nOptions = options; }
  uint32_t GetOptions() const { return m_nOptions; }
  int32_t GetPlane() const { return m_nPlane; }
  const std::vector<int32_t>& GetShownPlanes() const { return m_tabPlanes; }

 protected:
  // Forgets the cached in-plane answers of the element's descendants (the control
  // level keeps those answers).
  virtual void ForgetDescendantAnswers(CElement* /*element*/) {}

 private:
  void CheckUsable(CElement* element) const;

  uint32_t m_nOptions = 0;
  int32_t m_nPlane = 0;
  std::vector<int32_t> m_tabPlanes;
};

}  // namespace qz
