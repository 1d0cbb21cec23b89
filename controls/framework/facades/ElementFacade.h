#pragma once
// CElementFacade: the property facade handed to the host. It is owned by its element
// (made on first use, destroyed with it); the host's references are references on the
// element, taken by GetFacade and given back through the facade's Release.
//
// Every operation is a host-callable entry: nothing thrown inside crosses it.
#include <cstdint>

#include "controls/framework/visit/ImageValueVisitor.h"

namespace qz {

class CElement;
class CValue;
class CXError;

class CElementFacade : public IImageObjectSource {
 public:
  explicit CElementFacade(CElement& element) : m_element(element) {}
  CElementFacade(const CElementFacade&) = delete;
  CElementFacade& operator=(const CElementFacade&) = delete;
  virtual ~CElementFacade() = default;

  virtual void AddRef();
  virtual int32_t Release();
  // Property P by number: 1, or 0 with the reason in the error object.
  virtual int32_t SetProperty(int32_t property, const CValue& value, CXError* error);
  virtual int32_t GetProperty(int32_t property, CValue& result, CXError* error);

  // The element's image object for an image walk: none at this level (image kinds
  // answer theirs).
  IHostCountedObject* GetImageObject(CImageValueVisitor& /*visitor*/) override { return nullptr; }

  CElement& GetElement() const { return m_element; }

 private:
  CElement& m_element;
};

}  // namespace qz
