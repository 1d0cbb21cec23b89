#pragma once
// The binding descriptor every bound element embeds: a variable binding (":name",
// handed to the host runtime, which binds it and moves the value) or an item binding
// (a CBindingPath read from and written to the data context).
#include <cstdint>

#include "controls/framework/binding/BindingPath.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

class CElement;
class CItemLink;
class CVariableResolver;
class CXError;
class IElementObject;
class IHostBindingAccessor;
class IHostExecution;

// The object handed to the host when it binds; the host calls back through it.
class QZ_HOST_CALLED CItemLink {
 public:
  explicit CItemLink(CVariableResolver& holder) : m_holder(holder) {}
  CItemLink(const CItemLink&) = delete;
  CItemLink& operator=(const CItemLink&) = delete;
  virtual ~CItemLink() = default;

  virtual void AddRef() noexcept;
  virtual void Release() noexcept;
  // The owner element's interface, with a reference added (null when none).
  virtual IElementObject* GetOwner() noexcept;
  virtual int32_t Answer1() noexcept { return 1; }
  virtual void Nothing4() noexcept {}
  virtual void Nothing5() noexcept {}

  // Created by the host runtime on first use; null without runtime.
  IHostBindingAccessor* GetAccessor();
  IHostBindingAccessor* PeekAccessor() const { return m_pAccessor; }
  [[nodiscard]] bool BindItem(IHostExecution* context, const char16_t* source, const char16_t* item, CXError* error);
  [[nodiscard]] bool BindVariable(const char16_t* name, CXError* error);
  void Unbind();
  [[nodiscard]] bool LoadIntoElement(IHostExecution* context, IElementObject* element, CXError* error);
  [[nodiscard]] bool StoreFromElement(IHostExecution* context, IElementObject* element, CXError* error);
  [[nodiscard]] bool LoadOccurrence(int32_t i, IElementObject* occurrence, CXError* error);
  [[nodiscard]] bool StoreOccurrence(int32_t i, IElementObject* occurrence, CXError* error);
  void RewriteBindingText(COwnedString& out, const char16_t* text, const char16_t* oldSource,
                          const char16_t* newSource);

  void SetOwner(IElementObject* owner) { m_pOwner = owner; }
  intptr_t GetBoundHandle() const { return m_hBound; }

 private:
  CVariableResolver& m_holder;
  IHostBindingAccessor* m_pAccessor = nullptr;
  intptr_t m_hBound = 0;
  IElementObject* m_pOwner = nullptr;
};

// Reference-counted holder of the link: the host may keep the link beyond the
// binding, so the holder lives until the last reference goes.
class CVariableResolver {
 public:
  CVariableResolver() : m_oLink(*this) {}
  CVariableResolver(const CVariableResolver&) = delete;
  CVariableResolver& operator=(const CVariableResolver&) = delete;
  virtual ~CVariableResolver();

  void AddRef() { ++m_nRefCount; }
  void Release() {
    if (--m_nRefCount == 0) delete this;
  }
  CItemLink& Link() { return m_oLink; }

 private:
  int32_t m_nRefCount = 1;
  CItemLink m_oLink;
};

class CDataBinding {
 public:
  CDataBinding() = default;
  CDataBinding(const CDataBinding&) = delete;
  CDataBinding& operator=(const CDataBinding&) = delete;
  virtual ~CDataBinding();

  static bool IsVariableBinding(const char16_t* text) { return text && text[0] == u':'; }

  // The binding text in effect.
  virtual const char16_t* GetBindingText() const { return m_sBinding.GetText(); }
  [[nodiscard]] bool ParsePath();
  [[nodiscard]] bool ResolveVariable(CElement* element, CXError* error);
  [[nodiscard]] bool LoadElement(CElement* element, IHostDataContext* context, CXError* error);
  [[nodiscard]] bool StoreElement(CElement* element, CXError* error);
  [[nodiscard]] bool LoadOccurrences(CElement* element, int32_t count, CXError* error);
  [[nodiscard]] bool StoreOccurrences(CElement* element, int32_t count, CXError* error);
  bool IsBoundToVariable(const char16_t* name, bool exactAllowed) const;
  bool IsBoundToSource(const char16_t* source) const;
  int32_t GetItemValueType(IHostDataContext* context, IHostSourceResolver* resolver);
  bool IsValid(IHostDataContext* context, IHostSourceResolver* resolver);
  const char16_t* GetResolvedSource(IHostSourceResolver* resolver);

  // The text as it stands, parsed (an item binding, with the error object) or bound
  // (a variable binding).
  virtual void SetBindingText(CElement* element, const char16_t* text, CXError* error);
  // "new=old" renames the source old to new when the binding uses it; any other text
  // becomes the binding text. Answers 1.
  [[nodiscard]] int32_t ApplyBindingText(CElement* element, const char16_t* text, CXError* error);

  CBindingPath& Path() { return m_oPath; }
  CItemLink& Link();
  bool HasResolver() const { return m_pResolver != nullptr; }
  // Lets the host link go (the resolver unbinds when its last reference goes).
  void ResetResolver();

  COwnedString m_sBinding;

 protected:
  // Rewrites the binding text for a renamed source (the path and, for variable
  // bindings, the host's rewrite).
  void RenameSource(const char16_t* oldSource, const char16_t* newSource);

  CBindingPath m_oPath;
  CVariableResolver* m_pResolver = nullptr;
};

// The binding of a control: with the host flag 4 the designed text is kept beside the
// text in effect and stands in for an empty one.
class CControlBinding : public CDataBinding {
 public:
  const char16_t* GetBindingText() const override;
  void SetBindingText(CElement* element, const char16_t* text, CXError* error) override;
  void Prepare();
  [[nodiscard]] bool Resolve(CElement* element, CXError* error);

  COwnedString m_sBindingSaved;
};

}  // namespace qz
