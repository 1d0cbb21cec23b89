#pragma once
// The tree-view functions (TreeViewFunctions.cpp): add, insert, modify, copy, move,
// delete, expand, collapse, count, enumerate, sort, export, select and search the
// nodes of a tree view. Every form of each function is one stub whose work reads the
// form's argument kinds from the function table: an image given as a number or as
// the host's image value, a path given as a text or as 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "functions/BuiltStub.h"
#include "functions/table/Catalogue.h"

namespace qz {

// The host's image value (argument kind 0x1E): the image's text and, when the value
// carries a multilingual part, the second language's text (null when none); a value
// that holds an image handle instead (which has no text here) has its handle word set.
// Whatever else the host keeps in it (an image in memory) the host reads itself.
struct CHostImageValue {
  const char16_t* pszText;
  const char16_t* pszOtherLanguage;
  int32_t nImageHandle;
};

namespace tree_view_functions {

// The work of form `form` of function `function`.
int32_t Run(uint32_t function, uint32_t form, const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

template <uint32_t Function, uint32_t Form>
int32_t Work(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  return Run(Function, Form, call, arguments, resultWord);
}

template <uint32_t Function, size_t... Index>
constexpr std::array<CBuiltStub, sizeof...(Index)> FormsOf(std::index_sequence<Index...>) {
  return {{{Function, uint32_t(Index + 1), &Work<Function, uint32_t(Index + 1)>}...}};
}

// Every form of the function.
template <uint32_t Function>
constexpr auto AllForms() {
  return FormsOf<Function>(std::make_index_sequence<catalogue::OverloadCountOf(Function)>());
}

template <typename... Tables>
constexpr auto JoinForms(const Tables&... tables) {
  std::array<CBuiltStub, (std::tuple_size_v<Tables> + ...)> joined{};
  size_t at = 0;
  ((std::copy(tables.begin(), tables.end(), joined.begin() + static_cast<std::ptrdiff_t>(at)), at += tables.size()),
   ...);
  return joined;
}

}  // namespace tree_view_functions

inline constexpr auto kTreeViewStubs = tree_view_functions::JoinForms(
    tree_view_functions::AllForms<141>(), tree_view_functions::AllForms<142>(), tree_view_functions::AllForms<143>(),
    tree_view_functions::AllForms<144>(), tree_view_functions::AllForms<145>(), tree_view_functions::AllForms<146>(),
    tree_view_functions::AllForms<147>(), tree_view_functions::AllForms<148>(), tree_view_functions::AllForms<149>(),
    tree_view_functions::AllForms<150>(), tree_view_functions::AllForms<151>(), tree_view_functions::AllForms<152>(),
    tree_view_functions::AllForms<153>(), tree_view_functions::AllForms<154>(), tree_view_functions::AllForms<155>(),
    tree_view_functions::AllForms<156>(), tree_view_functions::AllForms<157>(), tree_view_functions::AllForms<158>(),
    tree_view_functions::AllForms<159>(), tree_view_functions::AllForms<160>(), tree_view_functions::AllForms<161>(),
    tree_view_functions::AllForms<175>());

}  // namespace qz
