#include "functions/ComponentDescriptor.h"

#include <array>
#include <utility>

#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/host/PageComponent.h"

namespace qz {
namespace {

// The three-text lists of codes 4 and 27: empty wide texts.
const char16_t* const gFirstTextList[kTextListCount] = {u"", u"", u""};
const char16_t* const gSecondTextList[kTextListCount] = {u"", u"", u""};

// Constant rows: identifiers 363 to 850 in order, the word 0x81 and the tag of module
// 31. Names, flags and values of the constants come with the functions that use them.
constexpr std::array<CConstantRow, kConstantCount> MakeConstantTable() {
  std::array<CConstantRow, kConstantCount> rows{};
  for (uint32_t i = 0; i < kConstantCount; ++i) {
    rows[i].nIdentifier = kFirstConstantIdentifier + i;
    rows[i].nWord81 = 0x81;
    rows[i].wTag = static_cast<uint16_t>(kModuleNumber);
  }
  return rows;
}
constexpr std::array<CConstantRow, kConstantCount> gstConstantTable = MakeConstantTable();

// One row per internal control type code (a row per code of the kind catalogue); all
// rows are empty until the control types declare their entries.
static_assert(kControlTypeListCount == uint32_t(kControlTypeCount), "a control-type list row per catalogue code");
constexpr std::array<CControlTypeListRow, kControlTypeListCount> gstControlTypeListRows{};

template <std::size_t... I>
constexpr std::array<const CControlTypeListRow*, sizeof...(I)> PointTo(
    const std::array<CControlTypeListRow, sizeof...(I)>& rows, std::index_sequence<I...>) {
  return {&rows[I]...};
}
constexpr std::array<const CControlTypeListRow*, kControlTypeListCount> gstControlTypeLists =
    PointTo(gstControlTypeListRows, std::make_index_sequence<kControlTypeListCount>{});

// The types the module names: its own two declared types (module 031) and types of
// other host modules it uses.
const char* const gszTypeNames[kTypeNameCount] = {
    "+:070:0:MODEL:RendezVous",
    "+:070:11:MODEL:Marqueur",
    "+:010:13:COM:géoPosition",
    "+:031:1:PAGE:serveurAppliTâchePlanifiée",
    "+:070:39:MODEL:Jeton",
    "+:070:2:MODEL:PlanningRessources",
    "+:070:40:MODEL:CollectionJeton",
    "+:031:0:PAGE:FichierUploadé",
};

// The packed description block, handed out unchanged; only the host interprets it.
const uint8_t gabyDescriptionBlock[kDescriptionBlockSize] = {};

CComponentDescriptor* g_descriptorChainHead = nullptr;

}  // namespace

CComponentDescriptor gstComponentDescriptor = {
    sizeof(CComponentDescriptor),
    nullptr,
    gSecondTextList,
    gFirstTextList,
    gstFunctionTable,
    gstConstantTable.data(),
    nullptr,
    gstPropertyTable,
    gstCapabilityMatrix.aby,
    gstControlTypeLists.data(),
    gszTypeNames,
    gstDeclaredTypes,
    gabyDescriptionBlock,
    0,
    &CreatePageComponent,
    kModuleNumber,
    2,
    1,
    0,
    kFunctionCount,
    kConstantCount,
    0,
    kPropertyCount,
    kCapabilityTypeCount,
    kControlTypeListCount,
    kTypeNameCount,
    kDeclaredTypeCount,
    kDescriptionBlockSize,
    0,
    16,
};

namespace {
// Load-time step: the module's descriptor takes the chain head as its next descriptor
// and becomes the head.
struct DescriptorChainLink {
  DescriptorChainLink() {
    gstComponentDescriptor.pNext = g_descriptorChainHead;
    g_descriptorChainHead = &gstComponentDescriptor;
  }
} g_descriptorChainLink;
}  // namespace

CComponentDescriptor* GetDescriptorChainHead() { return g_descriptorChainHead; }

intptr_t QueryComponentDescriptor(unsigned int code, int index) {
  const CComponentDescriptor& d = gstComponentDescriptor;
  auto word = [](uint32_t value) { return static_cast<intptr_t>(value); };
  auto address = [](const void* pointer) { return reinterpret_cast<intptr_t>(pointer); };
  // Answers by code; codes 4 and 27 pick an element of a text list (below).
  static const std::array<intptr_t, 34> answers = {
      word(d.nValue116),                 // 0
      word(d.nModuleNumber),             // 1
      word(d.nValue68),                  // 2
      word(d.nValue72),                  // 3
      0,                                 // 4: first text list element
      address(d.pCapabilityMatrix),      // 5
      word(d.nCapabilityTypeCount),      // 6
      0, 0, 0, 0, 0, 0,                  // 7 to 12
      address(d.pConstants),             // 13
      word(d.nConstantCount),            // 14
      address(d.pTable15),               // 15
      word(d.nCount84),                  // 16
      address(d.ppDeclaredTypes),        // 17
      word(d.nDeclaredTypeCount),        // 18
      address(d.ppTypeNames),            // 19
      word(d.nTypeNameCount),            // 20
      address(d.pFunctions),             // 21
      word(d.nFunctionCount),            // 22
      address(d.pProperties),            // 23
      word(d.nPropertyCount),            // 24
      address(d.ppControlTypeLists),     // 25
      word(d.nControlTypeListCount),     // 26
      0,                                 // 27: second text list element
      address(d.pDescriptionBlock),      // 28
      word(d.nDescriptionSize),          // 29
      0, 0,                              // 30, 31
      word(d.nValue64),                  // 32
      address(&gstComponentDescriptor),  // 33
  };
  if (code == 4 || code == 27) {
    if (index < 0 || index >= static_cast<int>(kTextListCount)) return 0;
    const char16_t* const* list = code == 4 ? d.ppFirstTexts : d.ppSecondTexts;
    return address(list[index]);
  }
  return code < answers.size() ? answers[code] : 0;
}

}  // namespace qz
