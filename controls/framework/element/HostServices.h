#pragma once
// Further services of the host that the execution object hands out by kind
// (IHostExecution::GetHostService): the text service (dynamic and multilingual
// texts), the XML service, the image service and the project's loader. Each is a host
// object with named operations in slot order; texts cross as UTF-16 or as bytes, so
// that no module type crosses the boundary.
#include <cstdint>

namespace qz {

class CElementFacade;
class IHostBufferOut;
class IHostCountedObject;
class IHostExecution;
class IHostLocale;

enum HostServiceKind : int32_t {
  kHostServiceText = 1,
  kHostServiceXml = 2,
  kHostServiceImages = 3,
  kHostServiceLoader = 4,
  kHostServiceJson = 5,
  // The variables of the execution object's code context (IHostVariableContext,
  // engine/host/HostJsonContent.h).
  kHostServiceVariables = 6,
  kHostServiceLocale = 7,
  // The language variables shown as rows (IHostContentContext,
  // controls/lists/RowSourceHost.h).
  kHostServiceContent = 8,
  // The per-user setting store of the code context (IHostSettingStore).
  kHostServiceSettings = 9,
  // The project's site map and the code context's per-project cache
  // (IHostSiteMapService).
  kHostServiceSiteMap = 10,
  // The message and dialog boxes' built-in page calls (IHostDialogService,
  // engine/dialogs/DialogHost.h).
  kHostServiceDialogs = 11,
};

// The per-user setting store: texts kept under keys with a lifetime (whose meaning is
// the host's; the dashboard writes 30, and 0x80000000 with an empty text to forget).
class IHostSettingStore {
 public:
  // Slot 0: the text kept under the key, wide and as 8 bits, both valid until the
  // next call; 1 when the key holds a text, else 0 with both empty.
  virtual int32_t Read(const char16_t* key, const char16_t** text, const char** narrow) = 0;
  // Slot 1: keeps the text under the key for the lifetime (the four words are 0);
  // 1 when kept.
  virtual int32_t Write(const char16_t* key, const char16_t* text, int32_t lifetime, int32_t zero1, int32_t zero2,
                        int32_t zero3, int32_t zero4) = 0;

 protected:
  ~IHostSettingStore() = default;
};

// The project's site map as the host delivers it, with the project description's
// version stamp and a per-project cache where the module keeps the site map it read.
class IHostSiteMapService {
 public:
  // Slot 0: the object kept in cache slot n, with a reference for the caller; null
  // when the slot is empty.
  virtual IHostCountedObject* GetCached(int32_t slot) = 0;
  // Slot 1: keeps the object in slot n (the cache takes its own reference), releasing
  // what the slot held.
  virtual void SetCached(int32_t slot, IHostCountedObject* object) = 0;
  // Slot 2: empties slot n, releasing what it held.
  virtual void EmptyCached(int32_t slot) = 0;
  // Slot 3: the version stamp of the project description.
  virtual uint64_t GetDescriptionStamp() = 0;
  // Slot 4: the serialized site map of the project into `out`: 1, or 0 with the
  // host's error number in *errorId and its message (UTF-8) in `message`.
  virtual int32_t GetSerializedSiteMap(IHostBufferOut* out, int32_t* errorId, IHostBufferOut* message) = 0;

 protected:
  ~IHostSiteMapService() = default;
};

// Dynamic captions ("[%" ... "%]" parts evaluated each time) and the host's text
// function (its evaluation of dynamic or multilingual text).
class IHostTextService {
 public:
  // Slot 0: registers a text (UTF-8) as the dynamic text of the element; 1 when the
  // host accepts it.
  virtual int32_t RegisterDynamicText(CElementFacade* element, const char* utf8) = 0;
  // Slot 1: the text evaluated for the element, valid until the next call; null on
  // failure, with the host's message in `message` (valid as long).
  virtual const char16_t* EvaluateText(CElementFacade* element, const char16_t* text, const char16_t** message) = 0;

 protected:
  ~IHostTextService() = default;
};

// The host's XML documents.
class IHostXmlService {
 public:
  // Slot 0: parses a text as an XML document (UTF-8 options when `utf8`); on success
  // answers 1 with the document's 8-bit form in *out (valid until the next call).
  virtual int32_t ParseDocument(const char16_t* text, int32_t utf8, const char** out, int32_t* outLength) = 0;

 protected:
  ~IHostXmlService() = default;
};

// A loader of project files (the host's project loader, or a resource context's).
class IHostImageLoader {
 public:
  // Slot 0: the loader's name for traces.
  virtual const char16_t* GetName() = 0;

 protected:
  ~IHostImageLoader() = default;
};

// An image object of the painting service.
class IHostImage {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: loads a file through the loader; 1 when loaded.
  virtual int32_t LoadFromLoader(IHostImageLoader* loader, const char16_t* path, int32_t option, int32_t zero) = 0;
  virtual int32_t GetFirstDimension() = 0;   // slot 3
  virtual int32_t GetSecondDimension() = 0;  // slot 4

 protected:
  ~IHostImage() = default;
};

class IHostImageService {
 public:
  // Slot 0: a new image object (one reference), or null.
  virtual IHostImage* CreateImage() = 0;

 protected:
  ~IHostImageService() = default;
};

// The host's JSON writer handed in a query answer (synchronised values of the
// browser). Names and texts cross as UTF-8.
class IHostJsonWriter {
 public:
  virtual void Key(const char* name) = 0;        // slot 0: the next member's name
  virtual void StartObject() = 0;                // slot 1
  virtual void EndObject() = 0;                  // slot 2
  virtual void String(const char* text) = 0;     // slot 3: a quoted string
  virtual void RawValue(const char* json) = 0;   // slot 4: a value written as it stands
  virtual void Boolean(int32_t value) = 0;       // slot 5

 protected:
  ~IHostJsonWriter() = default;
};

// The JSON object of a variable.
class IHostJsonValue {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: its JSON text (UTF-8, valid until the release); null when it has none.
  virtual const char* GetJsonText() = 0;
  // Slot 3: non-zero when the object asks to be synchronised with the browser.
  virtual int32_t WantsSynchronisation() = 0;

 protected:
  ~IHostJsonValue() = default;
};

// The host's variables as the JSON queries read them.
class IHostJsonService {
 public:
  // Slot 0: the value of a variable as text for the element (UTF-8 in *text, valid
  // until the next call); answers 0 when it cannot be turned into text, 1 for a
  // number or other plain value, 2 for a text kind (written as a quoted string).
  virtual int32_t GetVariableText(CElementFacade* element, const char16_t* name, const char** text) = 0;
  // Slot 1: the JSON object of a variable (one reference), null when there is none.
  virtual IHostJsonValue* GetVariableJson(CElementFacade* element, const char16_t* name) = 0;

 protected:
  ~IHostJsonService() = default;
};

// The host's locale objects (IHostLocale, the regional conventions and character set
// of an element's texts), made by the execution object.
class IHostLocaleService {
 public:
  // Slot 0: the locale object of the page whose context holds `pageHost` (null: the
  // host's default), with one reference; null when the host gives none.
  virtual IHostLocale* GetPageLocale(IHostExecution* pageHost) = 0;
  // Slot 1: a new locale object for the element with that identifier (one
  // reference); null when the host gives none.
  virtual IHostLocale* MakeElementLocale(uint64_t elementId) = 0;

 protected:
  ~IHostLocaleService() = default;
};

}  // namespace qz
