/*
 * Runs the events of a composite's own code and saves and loads the state of the composite and of
 * the template built on it. Each class handles its base's level first and then its own versioned
 * block, and loading follows the same order as saving. A block is written or read only where the
 * level type of the copied options is -1. The byte buffer calls rely on this to carry a template's
 * composite level without its flag word.
 */
#include "controls/rich/composite/CompositeControl.h"

#include <string>

#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/composite/CompositeFacade.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"

namespace qz {

namespace composite {

// With flags 0x1 only event 0 passes; with 0x5 event 50 runs too. The answer 0 also stands for a
// missing page or host, so it does not tell whether any code ran.
int32_t RunEvent(CElement& element, int32_t event, const CValue* argument, CValue* result, CXError* error) {
  IPageSite* page = element.GetPage();
  if (!page) return 0;
  constexpr uint32_t kRunsEvents = 0x1;
  constexpr uint32_t kRunsAllEvents = 0x4;
  const uint32_t flags = page->GetFlagsWord();
  if (!(flags & kRunsEvents) || (!(flags & kRunsAllEvents) && event != kEventDeclaration)) return 0;
  IHostExecution* host = element.GetHostObject();
  if (!host) return 0;
  // The argument is pushed only after the checks have passed, so a stopped event leaves nothing
  // behind on the host.
  if (argument) {
    host->PushArgument(*argument);
    host->CloseArguments();
  }
  return RunElementEventCode(event, &element, host, error, result);
}

void StoreValue(CValue& stored, const CValue& value) {
  // The conversion fills a local value first: if it throws, `stored` keeps its old content, and
  // both parameters may be the same object.
  CValue copy;
  CopyValueAsText(value, false, copy);
  stored = copy;
}

CValue EmptyText() {
  CValue value;
  static_cast<void>(value.SetText(u""));
  return value;
}

}  // namespace composite

namespace {

// Rows {event, parent event or -1, kind} of the composite's events.
constexpr uint16_t kNone = 0xFFFF;
constexpr uint16_t kCompositeEvents[14][3] = {
    {0, kNone, 2},   {12, kNone, 2},  {51, kNone, 2}, {50, kNone, 2}, {31, kNone, 0},
    {234, kNone, 2}, {259, kNone, 5}, {260, kNone, 0}, {30, kNone, 1}, {37, kNone, 1},
    {39, kNone, 1},  {38, kNone, 1},  {268, kNone, 1}, {269, kNone, 1}};

// The composite's level size for the designer's state of a template.
constexpr int32_t kTemplateBufferGrowth = 65536;

// A failed read is thrown as an overrun, so the caller gets either the whole text or nothing.
std::u16string ReadLevelText(CSerialStream& stream) {
  std::u16string text;
  if (!stream.ReadText(text, stream.GetDefaultTextMode(), 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  return text;
}

}  // namespace

// The table goes out as a flat pointer; `stride` is in bytes, 6 for three 16-bit columns, and
// `count` must follow the number of rows.
const uint16_t* CCompositeControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = 14;
  stride = sizeof(kCompositeEvents[0]);
  return kCompositeEvents[0];
}

void CCompositeControl::SetProperty96(const CValue& /*value*/) { PropertyNotImplemented(); }
void CCompositeControl::GetProperty96(CValue& /*result*/) { PropertyNotImplemented(); }

void CCompositeControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeComposite);
  CCellControl::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  // The composite has no fields to add, so the block is opened with its version and closed at
  // once.
  CRichBlockWriter block(stream, kCompositeVersion);
  block.End();
}

void CCompositeControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeComposite);
  CCellControl::LoadState(stream, level);
  if (level.nLevelType != -1 || !TakeLevelMarker(stream, level, kCompositeMarker)) return;
  CRichBlockReader block(stream, kCompositeOldestVersion, kCompositeNewestVersion);
  // The oldest block still held the cell's two texts.
  if (block.Version() == kCompositeOldestVersion) {
    // Both texts are read and the block is closed before a member changes, so a throw on the way
    // leaves the cell's texts alone.
    std::u16string text1 = ReadLevelText(stream);
    std::u16string text2 = ReadLevelText(stream);
    block.End();
    m_sText1 = std::move(text1);
    m_sText2 = std::move(text2);
    return;
  }
  block.End();
}

CElementFacade* CControlTemplate::CreateFacade() {
  auto* facade = new CControlTemplateFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CControlTemplate::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, GetTypeCode());
  CCompositeControl::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockWriter block(stream, kTemplateVersion);
  stream.WriteDword(static_cast<int32_t>(m_nTemplateFlags));
  block.End();
}

void CControlTemplate::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  // The type code comes from the flag word held before the load; the word read below decides the
  // kind only afterwards.
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, GetTypeCode());
  CCompositeControl::LoadState(stream, level);
  if (level.nLevelType != -1 || !TakeLevelMarker(stream, level, kTemplateMarker)) return;
  CRichBlockReader block(stream, kTemplateOldestVersion, kTemplateNewestVersion);
  const auto flags = static_cast<uint32_t>(stream.ReadDwordValue());
  block.End();
  // The whole word is replaced, so a load can turn a kind 43 template into kind 42 or back.
  m_nTemplateFlags = flags;
}

void CControlTemplate::SaveCompositeToBuffer(CByteBuffer& buffer) {
  CSerialStream stream(0, kTemplateBufferGrowth);
  // The options name the composite's type, so the template's own block is left out.
  SaveState(stream, CSerialOptions{0, kTypeComposite, kTypeComposite});
  buffer.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
}

void CControlTemplate::LoadCompositeFromBuffer(const CByteBuffer& buffer) {
  LoadFromBufferAs(buffer, kTypeComposite, nullptr);
}

}  // namespace qz
