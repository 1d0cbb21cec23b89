#pragma once
// What an element needs of its page. The page control implements it; an element
// reaches it through GetPage.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qz {

class CControl;
class CElement;
class CHostObjectHolder;
class IPageAliases;
class CElementFacade;
class CValue;
class CXError;
class IBrowserServices;
class IPageEngineLink;
class IRequestHolder;
class CRefBuffer;
class IPageAnswerPart;
class IHostJsonValue;
class IHostSourceResolver;

// A property change recorded for the browser: the property and five further words
// (-1 when unused).
struct CPropertyChange {
  int32_t nProperty;
  int32_t anWords[5];
};

class IPageSite {
 public:
  // The page's flags word (bit 0: warnings stay warnings; bit 3; bit 12: an object was
  // attached to an element).
  virtual uint32_t GetFlagsWord() = 0;
  virtual void SetFlagsBits(uint32_t bits) = 0;
  // The tracking state of the current request (1 or 2: property changes are recorded).
  virtual int32_t GetRunMode() = 0;
  // Records a change of the element for the browser.
  virtual void RecordPropertyChange(CElement* element, const CPropertyChange& change) = 0;
  // The product generation of the page's description.
  virtual int32_t GetCreatorVersion() = 0;
  // The format number of the page's description (none known: the newest).
  virtual uint32_t GetPageFormat() { return UINT32_MAX; }
  // The page's own context holder.
  virtual CHostObjectHolder* GetPageHolder() = 0;
  // The page as an element.
  virtual CElement* GetPageElement() = 0;
  // What the page's controls reach of the page-engine manager the page belongs to:
  // its browser services and its link. Null while the page belongs to no manager (or
  // its manager has gone): the controls then take the neutral answers.
  virtual IBrowserServices* GetBrowserServices() { return nullptr; }
  virtual IPageEngineLink* GetPageEngineLink() { return nullptr; }
  // The manager's request holder (the state tokens' digests); null as above.
  virtual IRequestHolder* GetRequestHolder() { return nullptr; }

  // What the control base asks of its page; a page that keeps none of these answers
  // the defaults.
  // The page's control list: a control enters it when it comes under the page and
  // leaves it when it moves away.
  virtual void AddControl(CControl* /*control*/) {}
  virtual void RemoveControl(CControl* /*control*/) {}
  // The horizontal offset the page adds to the x of its direct children (when its
  // option 4 is set and its layout word is 1); false when it adds none.
  virtual bool GetChildOffsetX(int32_t& /*offset*/) { return false; }
  // The page's second option word.
  virtual uint32_t GetOptions2() { return 0; }
  // The page's side of aliases (alias mode, counter, alias index and map); null for a
  // page that registers none.
  virtual IPageAliases* GetAliases() { return nullptr; }
  // The page's code-page word: -1 when the page's texts follow its locale object.
  virtual int32_t GetCodePageWord() { return -1; }
  // The flag the page derives from its flags word that makes a specific code page
  // apply whatever its locale's character set.
  virtual bool ForcesCodePage() { return false; }
  // The page's site roots (GetSiteRoots): false when the page maps no site paths.
  virtual bool GetSiteRoots(std::u16string& /*virtualRoot*/, std::u16string& /*physicalRoot*/) { return false; }
  // The folder of the current request's uploaded files; false when the request has
  // none. With the site directory and the site's physical root, it is a root under
  // which a file named by data may be opened.
  virtual bool GetUploadFolder(std::u16string& /*folder*/) { return false; }
  // What reducing resource paths needs (the page-engine manager's side and the
  // page's): the project's web folder name, the page's language folder and the
  // site directory; false when the page knows none.
  virtual bool GetResourceFolders(std::u16string& /*webFolder*/, std::u16string& /*languageFolder*/,
                                  std::u16string& /*siteDirectory*/) {
    return false;
  }
  // The page's code buffer, and the code block of an element's event in it (offset
  // and length in the buffer), looked up under `scope` (the enclosing internal page,
  // null for the page itself) with lookup mode 0, or 2 for clones: false when none.
  virtual const uint8_t* GetCodeBuffer(size_t& size) {
    size = 0;
    return nullptr;
  }
  virtual bool FindEventCodeBlock(CElement* /*element*/, CElement* /*scope*/, int32_t /*event*/,
                                  int32_t /*lookupMode*/, uint32_t& /*offset*/, uint32_t& /*length*/) {
    return false;
  }

  // Control groups: the members of a group are the page's elements whose group list
  // names it, in the page's element order, computed anew at every call. A page that
  // keeps no groups has no members.
  virtual int32_t GetGroupMemberCount(const char16_t* /*group*/) { return 0; }
  // Member i (borrowed), or null past the end.
  virtual CElement* GetGroupMember(const char16_t* /*group*/, int32_t /*i*/) { return nullptr; }
  // Sets the property on every member through its tolerant setter: a member that
  // lacks the property is passed over.
  virtual void SetGroupProperty(const char16_t* /*group*/, int32_t /*property*/, const CValue& /*value*/) {}
  // The first member that answers fills the value: true; false (value untouched) when
  // none answers.
  virtual bool GetGroupProperty(const char16_t* /*group*/, int32_t /*property*/, CValue& /*value*/) {
    return false;
  }
  virtual void SetGroupVisible(const char16_t* /*group*/, bool /*visible*/) {}
  virtual int32_t ApplyGroupBindingText(const char16_t* /*group*/, const char16_t* /*text*/, CXError* /*error*/) {
    return 0;
  }
  // What a browser procedure call asks of its page (CControl::AnswerBrowserProcedureCall).
  // The page forgets its access list and starts tracking the request in a state.
  virtual void ClearAccessList() {}
  virtual void SetRunMode(int32_t /*state*/) {}
  // Ends the request tracking started for the call, without an answer.
  virtual void EndRequestTracking() {}
  // The hook of the page's AJAX answer writer: writes the AJAX answer around the body
  // into `answer` (UTF-8 XML) and answers true; false when the page writes none, and
  // the body is then sent as it is. A CXError it throws goes to the answer object.
  virtual bool WriteRequestAnswer(const uint8_t* /*body*/, int32_t /*length*/, CRefBuffer& /*answer*/) {
    return false;
  }
  // The page's synchronisation list: JSON objects that asked to be synchronised with
  // the browser; the page takes its own reference on what it keeps.
  virtual void AddToSynchronisation(IHostJsonValue* /*value*/) {}
  // The page's answer part for the answer descriptor; null when it keeps none.
  virtual IPageAnswerPart* GetAnswerPart() { return nullptr; }
  // The page's language context around an event its controls run themselves (band and
  // row display events): entered (nested entries count) and left in pairs. False when
  // the page has no context to enter; nothing is to be left then.
  virtual bool EnterEventContext() { return false; }
  virtual void LeaveEventContext() {}
  // A table's sort item was written (its property 23: the item, '-' in front for a
  // descending sort): the page keeps it as its own parameter value when its AJAX request
  // concerns that table. A page that keeps no parameter has nothing to keep.
  virtual void NoteTableSortItem(CElement* /*table*/, const CValue& /*value*/) {}
  // The name resolver of data sources of the page's context (the project's analysis):
  // binding texts name sources as the page designer wrote them. Null when the page
  // has none.
  virtual IHostSourceResolver* GetSourceResolver() { return nullptr; }
  // The page's background colour set from a colour value, read as the colour
  // properties read one: -3 selects `defaultColour`, -2 the default-colour selector;
  // a `defaultColour` of 0xFBADC0DE (unset) leaves -3 as it is. The change is
  // notified as the page's property 11. A page that keeps no colour of its own
  // ignores it.
  virtual void SetBackColourProperty(const CValue& /*value*/, uint32_t /*defaultColour*/) {}

 protected:
  ~IPageSite() = default;
};

}  // namespace qz
