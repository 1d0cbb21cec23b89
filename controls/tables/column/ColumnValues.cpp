// Saved values of a column's memory rows (ColumnValues.h); the content of file and memo
// references, a named file read only under a root of the page.
#include "controls/tables/column/ColumnValues.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/basic/image/ImageRendering.h"
#include "controls/framework/binding/HostDataContext.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/visit/ImageValueVisitor.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValuePersistence.h"
#include "platform/FileSystem.h"

namespace qz {

namespace {

// The fewest bytes a saved value takes (the older unframed form of an empty value).
constexpr uint64_t kSmallestSavedValue = 2;
// Bit 0 of a file reference's content flags: the reference holds its content.
constexpr uint32_t kFileRefHoldsContent = 0x1;
// The initialisation event of an element.

// The cells of one column of a table's memory rows.
class CColumnCellsOfTable final : public IColumnCells {
 public:
  CColumnCellsOfTable(CTableControl& table, int32_t column) : m_table(table), m_nColumn(column) {}
  CValue* CellOf(int64_t row) override {
    CTableCell* cell = m_table.GetCellPtr(m_nColumn, row);
    return cell ? &cell->oValue : nullptr;
  }

 private:
  CTableControl& m_table;
  int32_t m_nColumn;
};

}  // namespace

void SaveColumnValues(CTableControl& table, int32_t column, CValue& out) {
  CSerialStream stream;
  stream.WriteVersionHeader(kColumnValuesVersion, kColumnValuesVersion);
  const int64_t rows = table.GetEntryCount();
  const uint32_t outer = stream.BeginBlock();
  stream.WriteQword(rows);
  const uint32_t inner = stream.BeginBlock();
  CColumnCellsOfTable cells(table, column);
  if (CTableColumn* owner = table.GetTableColumn(column)) {
    static_cast<void>(owner->WriteColumnValues(stream, cells, rows));
  } else {
    CValue empty;
    for (int64_t row = 0; row < rows; ++row) empty.Save(stream);
  }
  stream.EndBlock(inner);
  stream.EndBlock(outer);
  if (!stream.IsCoded()) stream.Encode();
  CRefBuffer bytes;
  RequireRefOk(bytes.AppendBytes(stream.GetData(), static_cast<int32_t>(stream.GetLength())));
  RequireRefOk(out.SetBinary(bytes));
}

bool RestoreColumnValues(CTableControl& table, int32_t column, const CValue& saved) {
  CValue copy(saved);
  CSerialStream stream;
  if (LoadStreamFromBinaryValue(copy, stream) == 0) return false;
  uint32_t version = 0;
  if (stream.ReadVersionHeader(kColumnValuesVersion, kColumnValuesVersion, &version) != 0) return false;
  CStateBlockReader outer(stream, LengthOnlyBlock{int32_t(version)});
  const int64_t count = stream.ReadQwordValue();
  CStateBlockReader inner(stream, LengthOnlyBlock{int32_t(version)});
  if (count < 0 || uint64_t(count) > inner.Remaining() / kSmallestSavedValue) {
    ThrowModuleError(errors::kErrStreamOverrun, count, uint64_t(inner.Remaining()));
  }
  const int64_t rows = std::min(count, table.GetEntryCount());
  for (int64_t row = 0; row < rows; ++row) {
    CValue value;
    value.Load(stream);
    if (CTableCell* cell = table.GetCellPtr(column, row)) cell->oValue = value;
  }
  inner.End();
  outer.End();
  return true;
}

// ---- The column's side --------------------------------------------------------------

bool CTableColumn::WriteColumnValues(CSerialStream& stream, IColumnCells& cells, int64_t count) {
  bool every = true;
  CValue empty;
  for (int64_t row = 0; row < count; ++row) {
    if (CValue* cell = cells.CellOf(row)) {
      cell->Save(stream);
    } else {
      empty.Save(stream);
      every = false;
    }
  }
  return every;
}

bool CTableColumn::ReadColumnValues(CSerialStream& stream, IColumnCells& cells, int64_t count) {
  CValue empty;
  ResetToEmptyValue(empty);
  bool reading = true;
  for (int64_t row = 0; row < count; ++row) {
    CValue* cell = cells.CellOf(row);
    if (reading) {
      try {
        if (stream.Remaining() == 0) ThrowModuleError(errors::kErrStreamOverrun, 1, 0);
        if (cell) {
          cell->Load(stream);
        } else {
          CValue skipped;
          skipped.Load(stream);
        }
        continue;
      } catch (const CXError&) {
        reading = false;
      }
    }
    if (cell) *cell = empty;
  }
  SelectCurrentInCombo();
  return reading;
}

void CTableColumn::SelectCurrentInCombo() {
  auto* combo = dynamic_cast<CComboBoxControl*>(m_pCellControl);
  CTableControl* table = GetTable();
  const int32_t column = GetColumnIndex();
  if (!combo || !table || column < 0) return;
  CListControl* list = combo->GetList();
  const int64_t current = table->GetCurrentRow();
  const CValue* value = current >= 0 ? table->GetCellValuePtr(column, current) : nullptr;
  if (list && value) {
    const int64_t row = list->ValueToRow(*value);
    if (row >= 0) combo->SelectComboRow(row);
  }
}

void CTableColumn::ReadBoundValue(IHostRecordContext* context, const char16_t* file, CValue& value) {
  ResetToEmptyValue(value);
  if (!context || !IsBound()) return;
  const std::u16string item = GetBoundItemName();
  if (item.empty()) return;
  struct CAccessor {
    IHostDataItem* pItem;
    ~CAccessor() {
      if (pItem) pItem->Release();
    }
  } accessor{context->ItemAccessor(file, item.c_str())};
  if (!accessor.pItem) return;
  if (!accessor.pItem->Read(value, 1, 0)) {
    ResetToEmptyValue(value);
    return;
  }
  if (value.GetTypeCode() == kTypeFileRef && !value.IsNull()) static_cast<void>(LoadBinaryContent(value));
}

namespace column_files {

// The folders under which a file named by data may be opened: the site directory (the
// projects' folders lie below it), the site's physical root and the request's upload
// folder, as the page knows them.
std::vector<std::u16string> FileRootsOf(CElement& element) {
  std::vector<std::u16string> roots;
  IPageSite* page = element.GetPage();
  if (!page) return roots;
  std::u16string webFolder, languageFolder, siteDirectory, virtualRoot, physicalRoot, upload;
  if (page->GetResourceFolders(webFolder, languageFolder, siteDirectory) && !siteDirectory.empty()) {
    roots.push_back(siteDirectory);
  }
  if (page->GetSiteRoots(virtualRoot, physicalRoot) && !physicalRoot.empty()) roots.push_back(physicalRoot);
  if (page->GetUploadFolder(upload) && !upload.empty()) roots.push_back(upload);
  return roots;
}

bool IsAbsoluteName(std::u16string_view name) {
  return name.front() == u'/' || name.front() == u'\\' || (name.size() > 1 && name[1] == u':');
}

// The whole open file into `out`; false when it cannot be read whole or does not fit
// a buffer.
bool ReadWholeFile(platform::FileHandle file, CRefBuffer& out) {
  uint64_t size = 0;
  if (!platform::GetFileSize(file, &size) || size > uint64_t(INT32_MAX) - 64) return false;
  CRefBuffer bytes;
  if (size > 0 && bytes.SetSize(static_cast<int32_t>(size)) != 0) return false;
  uint64_t done = 0;
  while (done < size) {
    uint32_t read = 0;
    if (!platform::ReadFile(file, bytes.GetBuffer() + done, static_cast<uint32_t>(size - done), &read) || read == 0) {
      return false;
    }
    done += read;
  }
  out = bytes;
  return true;
}

// Opens the named file under one of the roots: a relative name below each root in
// turn, an absolute one as it is. The file that opened must really lie inside a root,
// whatever links or ".." the name went through (the open handle is checked, so a link
// changed after the check changes nothing). `refused` tells that a file opened but lay
// outside every root.
bool ReadFileUnderRoots(const std::vector<std::u16string>& roots, std::u16string_view name, CRefBuffer& out,
                        bool& refused) {
  refused = false;
  if (name.empty() || roots.empty() || name.find(u'\0') != std::u16string_view::npos) return false;
  std::vector<std::u16string> candidates;
  if (IsAbsoluteName(name)) {
    candidates.emplace_back(name);
  } else {
    for (const std::u16string& root : roots) candidates.push_back(root + u"\\" + std::u16string(name));
  }
  for (const std::u16string& path : candidates) {
    const platform::FileHandle file = platform::CreateFile(
        path.c_str(), platform::kGenericRead, platform::kShareRead | platform::kShareWrite, platform::kOpenExisting, 0);
    if (file == platform::kInvalidFileHandle) continue;
    bool inside = false;
    for (const std::u16string& root : roots) inside = inside || platform::IsOpenFileInside(file, root.c_str());
    const bool read = inside && ReadWholeFile(file, out);
    platform::CloseHandle(file);
    if (read) return true;
    if (!inside) refused = true;
  }
  return false;
}

}  // namespace column_files

bool CTableColumn::ReadNamedFile(const char16_t* name, CRefBuffer& out) {
  if (!name || !*name) return false;
  const std::vector<std::u16string> roots = column_files::FileRootsOf(*this);
  bool refused = false;
  if (column_files::ReadFileUnderRoots(roots, name, out, refused)) return true;
  if (refused) {
    const char16_t* column = GetName();
    RaiseControlError(this, true, errors::kErrPathOutsideFolder, column ? column : u"", name, roots.front().c_str());
  }
  return false;
}

bool CTableColumn::LoadBinaryContent(CValue& value) { return LoadBinaryContentAt(value, -1, -1); }

bool CTableColumn::LoadBinaryContentAt(CValue& value, int32_t wantedWidth, int32_t wantedHeight) {
  CCountedHostObject* object = nullptr;
  IImageFileReference* reference = nullptr;
  if (value.GetTypeCode() == kTypeFileRef && !value.IsNull() && value.GetFileRef(object) == kValueDone) {
    reference = dynamic_cast<IImageFileReference*>(object);
  }
  CRefBuffer content;
  bool found = false;
  if (reference) {
    reference->RunLoadHook();
    if (reference->GetContentFlags() & kFileRefHoldsContent) {
      content = reference->GetContent();
      found = true;
    } else if (reference->HasContentProvider()) {
      CValue provided;
      if (reference->RequestProviderContent(provided) && provided.GetTypeCode() == kTypeBinary &&
          provided.GetBinary(content) == kValueDone) {
        found = content.GetLength() > 0;
      }
    } else {
      // A reference that only names a file: the file, when it lies under a root of the
      // page.
      found = ReadNamedFile(reference->GetFileName(), content);
    }
  }
  if (!found) content = CRefBuffer();
  // An image wanted at a size is reduced here, through the host's painter service,
  // whatever gave the content.
  if (found && wantedWidth > 0 && wantedHeight > 0) {
    static_cast<void>(ReduceImageContent(content, wantedWidth, wantedHeight));
  }
  value.Clear();
  RequireRefOk(value.SetBinary(content));
  return found;
}

int32_t CTableColumn::RunInitEvent(CXError* /*error*/) {
  CTableControl* table = GetTable();
  return table ? table->RunInitEventOf(this) : 0;
}

}  // namespace qz
