#pragma once
// CUploadControl: the file-upload field (UPL, type 73). The browser sends the chosen
// files to the web server; the host stores each one as a temporary file in its upload
// folder and posts its client-side name and temporary path as the two parts of the
// field "Filedata". The control keeps the files received with the current request,
// answers the properties about them, checks the accepted file types, hands the files
// to the language (CUploadedFile) and deletes the temporary files once they are no
// longer needed.
//
// A temporary path is taken only when the current request's upload machinery made it:
// its real path (symbolic links resolved) must lie inside the request's upload folder
// and the request must take the file in charge. A path that was not taken is never
// deleted, shown or handed to the language; the same holds for lines restored from the
// helper's saved data. Without the engine (GetUploadFolder answers nothing) no file is
// taken at all.
//
// The engine side (the current request) lives in engine/kinds/UploadKind.cpp, which
// also makes the registry's elements of the kind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "foundation/values/ValueHooks.h"

namespace qz {

// The saved block.
inline constexpr int32_t kUploadVersion = 15003;
inline constexpr int32_t kUploadOldestVersion = 15000;
inline constexpr int32_t kUploadNewestVersion = 15099;
// The first version that saves the file types, and the first whose texts are wide.
inline constexpr int32_t kUploadFileTypesVersion = 15001;
inline constexpr int32_t kUploadWideTextVersion = 15002;

// Option bits.
inline constexpr int32_t kUploadMultiple = 0x1;
inline constexpr int32_t kUploadSecondOption = 0x2;

// The upload event (files received) and the posted field of the files.
inline constexpr int32_t kEventKindUploaded = 127;
inline constexpr char kUploadField[] = "Filedata";

// Browser events of the helper.
inline constexpr int32_t kUploadEventFileArrived = 7;
inline constexpr int32_t kUploadEventFinished = 8;
inline constexpr int32_t kUploadEventNothing = 9;

// Property 70's refusals name the language property 28.
inline constexpr int32_t kFileTypesLanguageProperty = 28;

struct CReceivedFile {
  std::u16string sClientName;
  std::u16string sTempPath;
  int64_t nSize = 0;
};

// The control's list of the upload request's files, handed to the language with the
// upload event: emptied when the last part of an upload arrives, filled by the
// request's enumeration (one text per file, counted), and finished when the
// enumeration succeeded. It stays until the next upload ends.
struct CUploadFileList {
  std::vector<std::u16string> tabFiles;
  bool bFinished = false;
};

// The properties CUploadControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_UPLOAD_PROPERTIES(X)     \
  X(1, Value, Get, 15)              \
  X(14, Occurrence, Get, 15)        \
  X(15, Empty, Get, 15)             \
  X(63, Content, Get, 15)           \
  X(69, MultiSelection, GetSet, 15) \
  X(70, FileTypes, GetSet, 15)

class CUploadControl : public CControl {
 public:
  explicit CUploadControl(CElement* owner) : CControl(owner, 0) {}
  ~CUploadControl() override;

  int32_t GetTypeCode() const override { return kTypeUpload; }
  // A CUploadFacade.
  CElementFacade* CreateFacade() override;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  // The second form of indexed access (GetUploadedFile).
  static constexpr int32_t kIndexedAccessForm = 2;

  // Takes a received file: the client name's CR and LF are dropped; the path must be
  // one the request's upload machinery made (see above) and hold a file. False when
  // the file was not taken; nothing is kept then.
  bool AddReceivedFile(std::u16string_view clientName, std::u16string_view tempPath, CXError* error);
  // Lets every file go, deleting it when `remove` is true, or when false outside host
  // flag 4 and outside an AJAX request. The list becomes empty. Runs with false when
  // the control is detached or destroyed, with true after a pending value was applied.
  void ClearReceivedFiles(bool remove);
  // Entry `index` (from 0): which 1 the temporary path, 0 the client name. Outside the
  // list: 310160 (index + 1, name) when empty, else 310015 (index + 1, name, count).
  bool GetReceivedFileText(int64_t index, int32_t which, std::u16string& out, CXError* error) const;
  // One line per entry with a path, joined by CR LF: the path, or with names the client
  // name, ";" and the path.
  std::u16string GetReceivedFilesText(bool withNames) const;
  // Restores the lines GetReceivedFilesText (with names) wrote: the files are cleared
  // (and deleted), then each line is split at its last ";" and taken again when the
  // request still offers it. Answers the number of files taken.
  int32_t RestoreReceivedFiles(std::u16string_view text);
  const std::vector<CReceivedFile>& GetReceivedFiles() const { return m_tabReceivedFiles; }
  const CUploadFileList& GetRequestFileList() const { return m_oRequestFiles; }
  CUploadFileList& GetRequestFileList() { return m_oRequestFiles; }

  // Whether a text is a list of accepted file types: empty, or every CR-LF line holds a
  // TAB that is not its last character, followed later by a '*'.
  static bool IsFileTypeList(std::u16string_view text);

  int32_t GetUploadOptions() const { return m_nUploadOptions; }
  bool IsMultiple() const { return (m_nUploadOptions & kUploadMultiple) != 0; }
  void SetMultiple(bool on);
  bool GetUploadOption() const { return (m_nUploadOptions & kUploadSecondOption) != 0; }
  void SetUploadOption(bool on);

  QZ_KIND_ACCESSORS(QZ_UPLOAD_PROPERTIES)

  int32_t ApplyPendingValue(int32_t flags) override;
  void Detach(void* record) override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;

  // Block 15003: the options and the file types.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // --- What the current request answers (the engine side); no engine: nothing ---
  // The request's upload folder; false when there is none.
  virtual bool GetUploadFolder(std::u16string& /*out*/) { return false; }
  // The request takes the file (its real path) in charge.
  virtual bool TakeFileInCharge(const std::u16string& /*path*/, CXError* /*error*/) { return false; }
  // The request gives the file up again.
  virtual void LetFileGo(const std::u16string& /*path*/) {}
  virtual bool IsAjaxRequestNow() { return false; }
  // The two parts of the posted "Filedata" field; false when the request has none.
  virtual bool ReadPostedFile(std::u16string& /*clientName*/, std::u16string& /*path*/) { return false; }
  // The files of the upload request, through the request's enumeration: false when it
  // failed (the error says why).
  virtual bool ListRequestFiles(std::vector<std::u16string>& /*out*/, CXError* /*error*/) { return true; }
  // Registers the control's facade with the current request (kind 1); false with the
  // error when the request refuses.
  virtual bool RegisterWithRequest(CXError* /*error*/) { return true; }

 private:
  // The real path of a file the request made, or empty.
  std::u16string AcceptablePath(std::u16string_view tempPath);

  int32_t m_nUploadOptions = kUploadMultiple | kUploadSecondOption;
  CValue m_oFileTypes;
  std::vector<CReceivedFile> m_tabReceivedFiles;
  CUploadFileList m_oRequestFiles;
};

// The helper: events 7, 8 and 9, the registration with AJAX requests, and the received
// files kept between requests (Save, Load).
class CUploadEventHelper final : public CControlEventHelper {
 public:
  explicit CUploadEventHelper(CUploadControl& upload);

  void OnPrepareOutput() override;
  int32_t CheckEvent(int32_t event, int32_t mode, CXError* error) override;
  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override;
  // The list text with names, its characters and terminator (UTF-16).
  int32_t Save(CByteBuffer& buffer) override;
  // The files of the text that the request still offers.
  int32_t Load(const CByteBuffer& bytes) override;
  // Property 69 set: registers for several files once (outside host flag 4).
  void RegisterOnce();

 private:
  // The posted file of the request into the control; true when it was taken.
  bool ReceivePostedFile(CXError* error);

  CUploadControl& m_upload;
};

// The language's uploaded-file object (the declared type "FichierUploadé"): the client
// name and the temporary path of one received file, kept from when it was made. A
// language value holds it as an object reference (kind 143), which counts it; one
// reference for the maker.
class CUploadedFile final : public IValueObject {
 public:
  // Entry `index` (from 0) of the control; without a control (or entry) it is empty.
  CUploadedFile(const CUploadControl* control, int32_t index);
  CUploadedFile(const CUploadedFile&) = delete;
  CUploadedFile& operator=(const CUploadedFile&) = delete;

  void AddRef() override { ++m_nRefCount; }
  // The last reference deletes the object.
  void Release() override;
  int32_t GetRefCount() const { return m_nRefCount; }
  const std::u16string& GetClientName() const { return m_sClientName; }
  const std::u16string& GetTempPath() const { return m_sTempPath; }
  // The language writes both texts through the declared type's property rows.
  void SetClientName(const char16_t* text) { m_sClientName = text ? text : u""; }
  void SetTempPath(const char16_t* text) { m_sTempPath = text ? text : u""; }

 private:
  ~CUploadedFile() = default;
  int32_t m_nRefCount = 1;
  std::u16string m_sClientName;
  std::u16string m_sTempPath;
};

// Element by index (from 1): a new uploaded-file object, or null after 310038 (index,
// name, count).
CUploadedFile* GetUploadedFile(const CUploadControl& control, int32_t index, CXError* error);
// The same object as a language value (kind 143, the value holding the only
// reference); false after 310038, the value then left as it was.
bool GetUploadedFileValue(const CUploadControl& control, int32_t index, CValue& out, CXError* error);

}  // namespace qz
