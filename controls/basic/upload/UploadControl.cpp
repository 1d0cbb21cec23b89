/*
 * Keeps the list of files uploaded to a control, from their arrival until they are let go and,
 * where required, deleted. CUploadEventHelper drives the control: its events add the posted file
 * and run the uploaded event, and its Save and Load carry the list through a byte buffer as lines
 * of text. Posted and restored files both enter through AddReceivedFile, so a restored path passes
 * the same checks as a new one. GetUploadedFile hands out counted objects with their own copy of
 * one entry's texts, and the option bits and file type list are saved apart from the files.
 */
#include "controls/basic/upload/UploadControl.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "controls/basic/upload/UploadFacade.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/HostCalls.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefString.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr uint16_t kNone = 0xFFFF;  // -1 in the second column
constexpr uint16_t kUploadPropertyRows[][3] = {
    {12, kNone, 2}, {125, kNone, 0}, {126, kNone, 0}, {kEventKindUploaded, kNone, 5}, {158, kNone, 0},
};

// File type bits of a POSIX mode, in octal: 0100644 under the mask gives 0100000, a regular file.
constexpr uint32_t kModeTypeMask = 0170000;
constexpr uint32_t kModeRegularFile = 0100000;

constexpr std::u16string_view kLineEnd = u"\r\n";

std::u16string Wide(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }

// The lines of a CR-LF separated text (an empty text has none).
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  // The views point into the caller's text, which must outlive them. A trailing separator gives a
  // last empty line: "a", CR-LF, "b", CR-LF splits into "a", "b" and "".
  std::vector<std::u16string_view> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(kLineEnd, start);
    if (end == std::u16string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + kLineEnd.size();
  }
}

bool ValueIsText(const CValue& value) {
  const uint8_t type = value.GetTypeCode();
  return type == kTypeWideText || type == kTypeNarrowText;
}

std::u16string TextOf(const CValue& value) {
  CRefString text;
  // A failed conversion and an empty value both give an empty text, so callers cannot tell them
  // apart.
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || text.GetText() == nullptr) return {};
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

}  // namespace

// --- CUploadControl ---

CUploadControl::~CUploadControl() {
  // The engine side let the files go in its own destructor; what is left (a control
  // without engine side took none) is only dropped.
  m_tabReceivedFiles.clear();
}

uint32_t CUploadControl::GetMemoryFootprint(int32_t unused) {
  uint32_t size = CControl::GetMemoryFootprint(unused) + static_cast<uint32_t>(2 * TextOf(m_oFileTypes).size());
  for (const CReceivedFile& file : m_tabReceivedFiles) {
    // Two bytes a character with a terminator for each text: a 5-character name and a 20-character
    // path add 12 + 42 = 54 bytes to the entry itself.
    size += static_cast<uint32_t>(sizeof file + 2 * (file.sClientName.size() + 1) + 2 * (file.sTempPath.size() + 1));
  }
  return size;
}

const uint16_t* CUploadControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kUploadPropertyRows));
  stride = static_cast<int32_t>(sizeof(kUploadPropertyRows[0]));
  return kUploadPropertyRows[0];
}

std::u16string CUploadControl::AcceptablePath(std::u16string_view tempPath) {
  // The calls below take zero-terminated text, so with an embedded zero they would check a shorter
  // path than the one given.
  if (tempPath.empty() || tempPath.find(u'\0') != std::u16string_view::npos) return {};
  // The saved lines split at the last ';': a path holding one could not come back.
  if (tempPath.find(u';') != std::u16string_view::npos) return {};
  std::u16string folder;
  // Without an upload folder there is nothing to compare with, and no path is accepted.
  if (!GetUploadFolder(folder) || folder.empty()) return {};
  const std::u16string path(tempPath);
  std::string real;
  std::string realFolder;
  if (!platform::GetRealPath(path.c_str(), real) || !platform::GetRealPath(folder.c_str(), realFolder)) return {};
  // The folder itself is refused as well as anything outside it.
  if (real == realFolder || !platform::IsRealPathInside(path.c_str(), folder.c_str())) return {};
  // The resolved path is returned, not the given one, so callers store and act on the form that
  // was compared.
  return Wide(real);
}

bool CUploadControl::AddReceivedFile(std::u16string_view clientName, std::u16string_view tempPath, CXError* error) {
  const std::u16string path = AcceptablePath(tempPath);
  if (path.empty()) return false;
  platform::FileStatus status;
  if (!platform::StatPath(path.c_str(), status) || (status.mode & kModeTypeMask) != kModeRegularFile) return false;
  // Taken in charge only after the checks, so a refused file needs no release, and before it is
  // listed, so ClearReceivedFiles can pair each entry with LetFileGo.
  if (!TakeFileInCharge(path, error)) return false;
  CReceivedFile file;
  // CR-LF separates the saved lines and a zero ends the saved text, so these characters would
  // break the list when it is read back. A ';' may stay, as RestoreReceivedFiles splits at the
  // last one.
  for (const char16_t c : clientName) {
    if (c != u'\r' && c != u'\n' && c != u'\0') file.sClientName += c;
  }
  file.sTempPath = path;
  file.nSize = static_cast<int64_t>(status.size);
  m_tabReceivedFiles.push_back(std::move(file));
  return true;
}

void CUploadControl::ClearReceivedFiles(bool remove) {
  // A caller passing false still has the files deleted when neither host flag 4 nor an Ajax
  // request is present; otherwise they are let go but stay on disk.
  const bool deleteFiles = remove || (!HasHostFlag4() && !IsAjaxRequestNow());
  std::vector<CReceivedFile> files;
  // The list is emptied before the first file is let go, so the control does not list files that
  // are already gone.
  files.swap(m_tabReceivedFiles);
  for (const CReceivedFile& file : files) {
    LetFileGo(file.sTempPath);
    // Only files the request took are listed; a failed deletion leaves the file.
    if (deleteFiles) (void)platform::DeleteFile(file.sTempPath.c_str());
  }
}

bool CUploadControl::GetReceivedFileText(int64_t index, int32_t which, std::u16string& out, CXError* error) const {
  out.clear();
  const auto count = static_cast<int32_t>(m_tabReceivedFiles.size());
  // The index counts from 0 but the error reports it from 1: index 3 in a list of 3 is reported as
  // 4. The 64-bit type keeps that addition from overflowing for any 32-bit index.
  if (index < 0 || index >= count) {
    if (error) {
      const int64_t number = index + 1;
      if (count == 0) {
        error->SetError(errors::kErrNoUploadedFiles, number, GetName());
      } else {
        error->SetError(errors::kErrIndexOutOfRange, number, GetName(), count);
      }
    }
    return false;
  }
  const CReceivedFile& file = m_tabReceivedFiles[static_cast<size_t>(index)];
  // Only 1 selects the path; any other number gives the client's name.
  out = which == 1 ? file.sTempPath : file.sClientName;
  return true;
}

std::u16string CUploadControl::GetReceivedFilesText(bool withNames) const {
  std::u16string text;
  for (const CReceivedFile& file : m_tabReceivedFiles) {
    if (file.sTempPath.empty()) continue;
    // The separator goes before each entry but the first, so no empty line ends the text. With
    // names, an entry reads "a.txt;/tmp/x1"; without them, just "/tmp/x1".
    if (!text.empty()) text += kLineEnd;
    if (withNames) {
      text += file.sClientName;
      text += u';';
    }
    text += file.sTempPath;
  }
  return text;
}

int32_t CUploadControl::RestoreReceivedFiles(std::u16string_view text) {
  ClearReceivedFiles(true);
  int32_t taken = 0;
  for (const std::u16string_view line : SplitLines(text)) {
    // The last ';' divides name from path, because the name may hold more of them:
    // "a;b.txt;/tmp/x1" gives "a;b.txt" and "/tmp/x1". A line without one is skipped.
    const size_t split = line.rfind(u';');
    if (split == std::u16string_view::npos) continue;
    CXError error;
    // A refused line is passed over and its error dropped; the returned count covers only the
    // files taken.
    if (AddReceivedFile(line.substr(0, split), line.substr(split + 1), &error)) ++taken;
  }
  return taken;
}

bool CUploadControl::IsFileTypeList(std::u16string_view text) {
  for (const std::u16string_view line : SplitLines(text)) {
    const size_t tab = line.find(u'\t');
    // Each line needs a tab, something after it and a '*' in that part. "Images", tab, "*.png"
    // passes, while "Images" and a bare tab fails. An empty text has no lines and passes; a
    // trailing CR-LF leaves an empty line and fails.
    if (tab == std::u16string_view::npos || tab + 1 >= line.size()) return false;
    if (line.find(u'*', tab + 1) == std::u16string_view::npos) return false;
  }
  return true;
}

CElementFacade* CUploadControl::CreateFacade() {
  auto* facade = new CUploadFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CUploadControl::SetMultiple(bool on) {
  m_nUploadOptions = on ? (m_nUploadOptions | kUploadMultiple) : (m_nUploadOptions & ~kUploadMultiple);
}

void CUploadControl::SetUploadOption(bool on) {
  m_nUploadOptions = on ? (m_nUploadOptions | kUploadSecondOption) : (m_nUploadOptions & ~kUploadSecondOption);
}

void CUploadControl::GetProperty1(CValue& result) {
  RequireRefOk(result.SetText(GetReceivedFilesText(false).c_str()));
  // A page that is not Unicode reads the paths as 8-bit text.
  ConvertTextValueToAnsi(*this, result);
}

void CUploadControl::GetProperty14(CValue& result) {
  (void)result.SetInt(static_cast<int32_t>(m_tabReceivedFiles.size()));
}

void CUploadControl::GetProperty15(CValue& result) { (void)result.SetBoolean(m_tabReceivedFiles.empty() ? 1 : 0); }

void CUploadControl::SetProperty69(const CValue& value) {
  // The present setting is handed over as the fallback for the conversion.
  SetMultiple(value.GetAsBoolean(IsMultiple() ? 1 : 0) != 0);
  // Registers at once if an event helper already exists; otherwise its OnPrepareOutput does so
  // later. RegisterOnce keeps the two routes from registering twice.
  if (HasHostFlag4() || !IsMultiple()) return;
  if (CControlEventHelperBase* helper = GetEventHelper()) {
    if (auto* upload = dynamic_cast<CUploadEventHelper*>(helper)) upload->RegisterOnce();
  }
}

void CUploadControl::GetProperty69(CValue& result) { (void)result.SetBoolean(IsMultiple() ? 1 : 0); }

void CUploadControl::SetProperty70(const CValue& value) {
  if (!ValueIsText(value)) ThrowModuleError(errors::kErrSlideshowNoImage, kFileTypesLanguageProperty);
  const std::u16string text = TextOf(value);
  if (!IsFileTypeList(text)) ThrowModuleError(errors::kErrSlideshowBadValue, kFileTypesLanguageProperty);
  // The member changes only after both checks and the conversion, so a refused value leaves the
  // old list in place. Narrow input is stored as wide text.
  CValue accepted;
  RequireRefOk(accepted.SetText(text.c_str()));
  m_oFileTypes = accepted;
  NotifyPropertyChange(70);
}

void CUploadControl::GetProperty70(CValue& result) { result = m_oFileTypes; }

int32_t CUploadControl::ApplyPendingValue(int32_t flags) {
  const int32_t answer = CControl::ApplyPendingValue(flags);
  // A non-zero answer from the base class discards the received files and deletes them from disk.
  if (answer != 0) ClearReceivedFiles(true);
  return answer;
}

void CUploadControl::Detach(void* record) {
  // Passing false leaves the deletion to the host flag and Ajax test in ClearReceivedFiles.
  ClearReceivedFiles(false);
  CControl::Detach(record);
}

CControlEventHelperBase* CUploadControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CUploadEventHelper(*this) : nullptr;
}

void CUploadControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  // The received files are not part of this state; they travel through CUploadEventHelper::Save.
  // LoadState must repeat this test and the order of the fields.
  if (CSerialOptions::CopyForLevel(options, kTypeUpload).nLevelType != -1) return;
  CStateBlockWriter block(stream, kUploadVersion);
  stream.WriteDword(m_nUploadOptions);
  m_oFileTypes.Save(stream);
  block.End();
}

void CUploadControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeUpload).nLevelType != -1) return;
  CStateBlockReader block(stream, kUploadOldestVersion, kUploadNewestVersion);
  int32_t optionsWord = stream.ReadDwordValue();
  // The second option's bit is dropped from states older than the current version, so they load
  // with it off whatever the word holds.
  if (block.Version() < kUploadVersion) optionsWord &= ~kUploadSecondOption;
  CValue types;
  // States from before the file types leave the value empty, which replaces any list the control
  // had.
  if (block.Version() >= kUploadFileTypesVersion) {
    types.Load(stream);
    // Older states keep narrow texts: they become wide through code page 1252.
    if (block.Version() < kUploadWideTextVersion && types.GetTypeCode() == kTypeNarrowText) {
      CValue wide;
      RequireRefOk(wide.SetText(TextOf(types).c_str()));
      types = wide;
    }
  }
  block.End();
  // Both members are set after the block has ended, so a failure while reading it leaves their
  // previous values.
  m_nUploadOptions = optionsWord;
  m_oFileTypes = types;
}

// --- CUploadEventHelper ---

CUploadEventHelper::CUploadEventHelper(CUploadControl& upload) : CControlEventHelper(&upload), m_upload(upload) {}

void CUploadEventHelper::RegisterOnce() {
  // The prepared mark is set only after a successful registration, so a call that throws can be
  // repeated.
  if (HasHostFlag4() || m_bPrepared || !m_bAjax) return;
  CXError error;
  if (!m_upload.RegisterWithRequest(&error)) throw _CXErrorModule31(error);
  m_bPrepared = 1;
}

void CUploadEventHelper::OnPrepareOutput() {
  if (!m_upload.IsMultiple()) return;
  RegisterOnce();
}

int32_t CUploadEventHelper::CheckEvent(int32_t event, int32_t /*mode*/, CXError* error) {
  switch (event) {
    case kUploadEventFileArrived:
    case kUploadEventFinished:
    // The caller's mode is ignored: these three events are checked with kCheckState0Only, and any
    // other is refused here.
    case kUploadEventNothing: return CControlEventHelper::CheckEvent(event, kCheckState0Only, error);
    default:
      if (error) error->SetError(errors::kErrEventRefused, event, m_upload.GetName());
      return kEventRefused;
  }
}

bool CUploadEventHelper::ReceivePostedFile(CXError* error) {
  std::u16string name;
  std::u16string path;
  // With no posted file the refusal returns without touching the error object, so a caller cannot
  // rely on it being filled.
  if (!m_upload.ReadPostedFile(name, path)) return false;
  return m_upload.AddReceivedFile(name, path, error);
}

int32_t CUploadEventHelper::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  switch (event) {
    case kUploadEventFileArrived: return ReceivePostedFile(error) ? kEventGoOn : kEventRefused;
    case kUploadEventFinished: {
      // The result is kept for the end: even if this last file is refused, the event still runs
      // for the files already listed.
      const bool received = ReceivePostedFile(error);
      CXError listError;
      CUploadFileList& list = m_upload.GetRequestFileList();
      list.tabFiles.clear();
      // Stays false until the listing succeeds, so the finished mark is not set on a partial list.
      list.bFinished = false;
      bool handed = m_upload.ListRequestFiles(list.tabFiles, &listError);
      if (handed) {
        list.bFinished = true;
        CValue count;
        (void)count.SetInt(static_cast<int32_t>(list.tabFiles.size()));
        try {
          (void)RunEventWithArguments(&m_upload, kEventKindUploaded, false, &count, 1, &listError);
        } catch (const CXError& thrown) {
          // Caught here so that the clearing below still runs; the error is kept for the answer.
          listError = thrown;
          handed = false;
        }
      }
      // The files go even when the language could not take them.
      m_upload.ClearReceivedFiles(true);
      // The listing or event error is reported only when the file itself was received. If it was
      // not, the answer is a refusal with whatever ReceivePostedFile left in the error object.
      if (received && !handed) {
        if (error) *error = listError;
        return kEventRefused;
      }
      return received ? kEventGoOn : kEventRefused;
    }
    case kUploadEventNothing: return kEventGoOn;
    default: return CControlEventHelper::ProcessEvent(event, data, error);
  }
}

int32_t CUploadEventHelper::Save(CByteBuffer& buffer) {
  const std::u16string text = m_upload.GetReceivedFilesText(true);
  // The terminator is stored too: a 3-character text takes 8 bytes, and an empty list takes 2.
  buffer.Assign(text.c_str(), static_cast<int32_t>((text.size() + 1) * sizeof(char16_t)));
  return 1;
}

int32_t CUploadEventHelper::Load(const CByteBuffer& bytes) {
  const int32_t size = bytes.GetSize();
  std::u16string text;
  if (size > 0) {
    // The division drops an odd last byte, so 7 bytes give 3 characters and the copy stays within
    // the buffer.
    text.resize(static_cast<size_t>(size) / sizeof(char16_t));
    std::memcpy(text.data(), bytes.GetData(), text.size() * sizeof(char16_t));
  }
  // Up to the terminator, when there is one.
  const size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  (void)m_upload.RestoreReceivedFiles(text);
  return 1;
}

// --- CUploadedFile ---

CUploadedFile::CUploadedFile(const CUploadControl* control, int32_t index) {
  if (control == nullptr) return;
  CXError ignored;
  // A failed lookup leaves both texts empty and discards the error, so callers that need the
  // reason check the index first, as GetUploadedFile does.
  if (!control->GetReceivedFileText(index, 1, m_sTempPath, &ignored)) return;
  (void)control->GetReceivedFileText(index, 0, m_sClientName, &ignored);
}

void CUploadedFile::Release() {
  // The last release deletes the object, so it must have been created with new.
  if (--m_nRefCount == 0) delete this;
}

CUploadedFile* GetUploadedFile(const CUploadControl& control, int32_t index, CXError* error) {
  const auto count = static_cast<int32_t>(control.GetReceivedFiles().size());
  // The index counts from 1 here and is lowered by one for the list: with 3 files, 1 to 3 are
  // accepted and 3 reads entry 2, while 0 and 4 are refused.
  if (index < 1 || index > count) {
    if (error) error->SetError(errors::kErrRowColumnMissing, index, control.GetName(), count);
    return nullptr;
  }
  return new CUploadedFile(&control, index - 1);
}

bool GetUploadedFileValue(const CUploadControl& control, int32_t index, CValue& out, CXError* error) {
  CUploadedFile* file = GetUploadedFile(control, index, error);
  if (file == nullptr) return false;
  // The value takes its own reference; the maker's goes however the setting ends.
  const int32_t answer = out.SetObjectRef(file);
  file->Release();
  RequireRefOk(answer);
  return true;
}

void CUploadControl::GetProperty63(CValue& result) { GetProperty1(result); }

QZ_KIND_PROPERTY_TABLE(Upload, QZ_UPLOAD_PROPERTIES)

}  // namespace qz
