// The tree view's nodes, each against a peer in one run (PairTiming.h):
//
// - Html: a tree of 32 x 32 x 32 nodes (up to the node limit, 32,767), every other
//   parent expanded, written as HTML: the tree's writer (pieces in reserved room,
//   joined once) against the same HTML built with absl::StrAppend into one string
//   reserved at the size of the last rendering. Both escape the texts the same way and
//   write the same bytes (checked once). "pieces" is the number of pieces the tree's
//   output took: 1 means one allocation, which the join takes as it is.
// - Index: 100,000 operations on three-level paths: 25,000 additions (a fresh tree of
//   10 x 50 x 50 nodes) and 75,000 lookups (three per path, in other cases), against
//   absl::flat_hash_map keyed by (parent, text case-folded by ICU), which finds and
//   adds each level the same way.
#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <absl/container/flat_hash_map.h>
#include <absl/strings/str_cat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "controls/rich/treeview/TreeHtml.h"
#include "controls/rich/treeview/TreeNodes.h"
#include "foundation/text/Base64.h"
#include "platform/TextCodec.h"

namespace tree_view_nodes_bench {

using namespace qz;

std::u16string Name(const char* prefix, int i) {
  const std::string text = prefix + std::to_string(i);
  return {text.begin(), text.end()};
}

std::unique_ptr<CTreeNodes> BuildHtmlTree() {
  auto tree = std::make_unique<CTreeNodes>();
  for (int a = 0; a < 32; ++a) {
    for (int b = 0; b < 32; ++b) {
      for (int c = 0; c < 32; ++c) {
        const std::u16string path = Name("Dossier ", a) + u"\t" + Name("Classeur ", b) + u"\t" + Name("Fiche ", c);
        (void)tree->AddNodeByPath(path, kTreeDefaultImage, kTreeDefaultImage, u"", kTreeInsertLast, Name("Bulle ", c));
      }
    }
  }
  bool expand = true;
  struct CWalk {
    static void Set(CTreeViewNode& node, bool& expand) {
      for (CTreeViewNode* child : node.Children()) {
        if (child->HasChildren()) {
          child->SetExpanded(expand);
          expand = !expand;
          Set(*child, expand);
        }
      }
    }
  };
  CWalk::Set(tree->Root(), expand);
  return tree;
}

CTreeRenderContext Context() {
  CTreeRenderContext context;
  context.sAlias = "ARBRE1";
  context.sWebFolderName = u"Site";
  context.sWebFolderUrl = u"Site";
  context.SetImages();
  context.sBrowserClickCode = "clQZUtil.pfGetTraitement('ARBRE1',0)";
  context.sTarget = "_self";
  context.sStyleClass = "ARBRE1";
  context.sAlignment = " align=\"center\"";
  context.SetClickHref();
  return context;
}

// ---- The peer: the same HTML through absl::StrAppend ----------------------------------

void AppendEscaped(std::string& out, std::string_view text, int mode) {
  // mode 0 text, 1 attribute, 2 JavaScript in an attribute.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* escape = nullptr;
    switch (c) {
      case '&': escape = "&amp;"; break;
      case '<': escape = mode == 2 ? "\\x3C" : "&lt;"; break;
      case '>': escape = "&gt;"; break;
      case '"': escape = mode == 2 ? "\\&quot;" : "&quot;"; break;
      case '\'': escape = mode == 2 ? "\\'" : "&#39;"; break;
      case '\\': escape = mode == 2 ? "\\\\" : nullptr; break;
      case '\t': escape = mode == 2 ? "\\t" : nullptr; break;
      default: break;
    }
    if (!escape) continue;
    absl::StrAppend(&out, absl::string_view(text.data() + run, i - run), escape);
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

struct CPeer {
  const CTreeRenderContext& c;
  std::string& out;
  std::string plain, hidden, encoded, text, tooltip;  // kept from node to node

  void Children(const CTreeViewNode& parent, int level) {
    for (const CTreeViewNode* child : parent.Children()) Node(*child, level);
  }
  void Node(const CTreeViewNode& node, int level) {
    const size_t plainMark = plain.size();
    const size_t hiddenMark = hidden.size();
    if (level > 1) {
      plain += '\t';
      hidden += '\t';
    }
    text.clear();
    platform::AppendUtf16ToUtf8(node.Text(), text);
    tooltip.clear();
    platform::AppendUtf16ToUtf8(node.m_sTooltip, tooltip);
    plain += text;
    hidden += text;
    encoded.resize(Base64EncodedLength(hidden.size()));
    encoded.resize(Base64EncodeTo(hidden.data(), hidden.size(), encoded.data()));
    const bool children = node.HasChildren();
    const bool expanded = children && node.IsExpanded();
    const std::string& url = expanded ? c.sDefaultExpanded : c.sDefaultCollapsed;
    // Numbers formatted by the peer's own converters, straight into the output.
    const absl::Hex id(node.Id());
    const int width = level * 10;
    absl::StrAppend(&out, "<table style=\"width:100%;height:16px\"><tr><td style=\"width:", width,
                    "px\"><img alt=\"\" style=\"width:", width, "px;height:10px\" src=\"", c.sSpacer,
                    "\"></td>\n<td style=\"width:16px\"", c.sAlignment, "><img alt=\"\" id=\"PLS_T", id,
                    "\" width=\"9\" height=\"10\" src=\"",
                    !children ? c.sSpacer : expanded ? c.sMinusImage : c.sPlusImage, "\"");
    if (children) {
      absl::StrAppend(&out, " onclick=\"ChgState_", c.sAlias, "('", encoded, "');NdExp('T", id, "','",
                      c.sDefaultExpanded, "','", c.sDefaultCollapsed, "');\"");
    }
    absl::StrAppend(&out, ">&nbsp;</td>\n<td style=\"width:16px\"", c.sAlignment,
                    "><img alt=\"\" width=\"16\" height=\"16\" id=\"IMG_T", id, "\" src=\"", url,
                    "\"></td>\n<td>&nbsp;<a class=\"s-", c.sStyleClass, "\" style=\"\" href=\"");
    AppendEscaped(out, c.sClickHref, 1);
    absl::StrAppend(&out, "\" target=\"", c.sTarget, "\" onclick=\"_PAGE_.", c.sAlias, "_AS.value='", encoded,
                    "';_PAGE_.", c.sAlias, "_ASN.value='");
    AppendEscaped(out, plain, 2);
    absl::StrAppend(&out, "';\"");
    if (children) absl::StrAppend(&out, " ondblclick=\"Obj('PLS_T", id, "').onclick()\"");
    absl::StrAppend(&out, " title=\"");
    AppendEscaped(out, tooltip, 1);
    absl::StrAppend(&out, "\">");
    AppendEscaped(out, text, 0);
    absl::StrAppend(&out, "</a></td></tr></table>\n");
    if (children) {
      absl::StrAppend(&out, "<div id=\"T", id, expanded ? "\" style=\"display:block;\">" : "\" style=\"display:none;\">");
      Children(node, level + 1);
      absl::StrAppend(&out, "</div>\n");
    }
    plain.resize(plainMark);
    hidden.resize(hiddenMark);
  }
};

void BM_TreeViewHtmlPair(benchmark::State& state) {
  std::unique_ptr<CTreeNodes> tree = BuildHtmlTree();
  const CTreeRenderContext context = Context();
  std::string html, expanded, script;
  size_t last = 0;
  size_t pieces = 0;
  // The first rendering gives both their size; the outputs must be the same.
  {
    CTreeRenderContext first = context;
    WriteTreeNodesHtml(*tree, first, html, expanded, script);
    last = html.size();
    std::string peer;
    CPeer writer{context, peer};
    writer.Children(tree->Root(), 1);
    if (peer != html) state.SkipWithError("the peer writes other bytes");
  }
  std::vector<qzbench::Contender> contenders = {
      {"tree",
       [&] {
         CTreeRenderContext turn = context;
         WriteTreeNodesHtml(*tree, turn, html, expanded, script, last, &pieces);
         last = html.size();
         benchmark::DoNotOptimize(html.data());
       }},
      {"absl_strappend",
       [&] {
         std::string out;
         out.reserve(last);
         CPeer writer{context, out};
         writer.Children(tree->Root(), 1);
         benchmark::DoNotOptimize(out.data());
       }},
  };
  qzbench::RunInRandomOrder(state, contenders, 1);
  state.counters["nodes"] = tree->Count();
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["bytes"] = static_cast<double>(last);
}
BENCHMARK(BM_TreeViewHtmlPair)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- Index -----------------------------------------------------------------------------

struct CPeerNode {
  std::u16string text;
};
struct CPeerKey {
  const void* parent;
  std::u16string folded;
  bool operator==(const CPeerKey& other) const { return parent == other.parent && folded == other.folded; }
  template <typename H>
  friend H AbslHashValue(H h, const CPeerKey& key) {
    return H::combine(std::move(h), key.parent, key.folded);
  }
};

std::u16string IcuFold(std::u16string_view text) {
  std::u16string out(text.size() + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                  reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                  0, &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(n) : 0);
  return out;
}

struct CPeerTree {
  absl::flat_hash_map<CPeerKey, CPeerNode*> index;
  std::vector<std::unique_ptr<CPeerNode>> nodes;
  CPeerNode root;
  CPeerNode* Find(const CPeerNode* parent, std::u16string_view text) const {
    const auto found = index.find(CPeerKey{parent, IcuFold(text)});
    return found == index.end() ? nullptr : found->second;
  }
  bool Add(std::u16string_view path) {
    const CPeerNode* parent = &root;
    for (;;) {
      const size_t tab = path.find(u'\t');
      const std::u16string_view level = path.substr(0, tab);
      CPeerKey key{parent, IcuFold(level)};
      auto found = index.find(key);
      if (found == index.end()) {
        nodes.push_back(std::make_unique<CPeerNode>(CPeerNode{std::u16string(level)}));
        found = index.emplace(std::move(key), nodes.back().get()).first;
      } else if (tab == std::u16string_view::npos) {
        return false;
      }
      if (tab == std::u16string_view::npos) return true;
      parent = found->second;
      path = path.substr(tab + 1);
    }
  }
  const CPeerNode* FindPath(std::u16string_view path) const {
    const CPeerNode* node = &root;
    for (;;) {
      const size_t tab = path.find(u'\t');
      node = Find(node, path.substr(0, tab));
      if (!node || tab == std::u16string_view::npos) return node;
      path = path.substr(tab + 1);
    }
  }
};

void BM_TreeViewIndexPair(benchmark::State& state) {
  std::vector<std::u16string> paths, lower, upper;
  for (int a = 0; a < 10; ++a) {
    for (int b = 0; b < 50; ++b) {
      for (int c = 0; c < 50; ++c) {
        paths.push_back(Name("Dossier", a) + u"\t" + Name("Classeur", b) + u"\t" + Name("Fiche", c));
        std::u16string l = paths.back(), u = paths.back();
        for (char16_t& ch : l) ch = ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
        for (char16_t& ch : u) ch = ch >= u'a' && ch <= u'z' ? char16_t(ch - 32) : ch;
        lower.push_back(l);
        upper.push_back(u);
      }
    }
  }
  size_t found = 0;
  std::vector<qzbench::Contender> contenders = {
      {"tree",
       [&] {
         CTreeNodes tree;
         for (const std::u16string& path : paths) (void)tree.AddNodeByPath(path, u"", u"", u"", kTreeInsertLast, u"");
         for (size_t i = 0; i < paths.size(); ++i) {
           found += tree.FindNodeByPath(paths[i]) != nullptr;
           found += tree.FindNodeByPath(lower[i]) != nullptr;
           found += tree.FindNodeByPath(upper[i]) != nullptr;
         }
       }},
      {"absl_flat_hash_map_icu",
       [&] {
         CPeerTree tree;
         for (const std::u16string& path : paths) (void)tree.Add(path);
         for (size_t i = 0; i < paths.size(); ++i) {
           found += tree.FindPath(paths[i]) != nullptr;
           found += tree.FindPath(lower[i]) != nullptr;
           found += tree.FindPath(upper[i]) != nullptr;
         }
       }},
  };
  qzbench::RunInRandomOrder(state, contenders, 100000);
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_TreeViewIndexPair)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Children: n children of one node added by path in a shuffled order, each placed in
// order (the sorted addition), 1,000 to 32,000 of them (the node limit). The node finds
// the place by halving; the pointers behind it still move along (a few bytes each, so
// the time per child grows slowly with the children, 0.5 us to 7 us at the limit). The
// peer is a sorted std::vector of the texts taking each by lower_bound and insert, the
// same placing at its plainest, without a tree's nodes around it.
std::vector<std::u16string> ShuffledNames(int64_t n) {
  std::vector<std::u16string> names;
  names.reserve(size_t(n));
  for (int64_t i = 0; i < n; ++i) names.push_back(Name("Fiche ", int((i * 7919) % n)));
  return names;
}

void BM_TreeViewChildren(benchmark::State& state) {
  const std::vector<std::u16string> names = ShuffledNames(state.range(0));
  for (auto _ : state) {
    CTreeNodes tree;
    for (const std::u16string& name : names) (void)tree.AddNodeByPath(u"Dossier\t" + name, u"", u"", u"", 0, u"");
    benchmark::DoNotOptimize(tree.Count());
  }
  state.counters["ns_per_child"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_TreeViewChildren)->RangeMultiplier(2)->Range(1000, 32000)->Unit(benchmark::kMillisecond);

void BM_TreeViewChildrenPeer(benchmark::State& state) {
  const std::vector<std::u16string> names = ShuffledNames(state.range(0));
  for (auto _ : state) {
    std::vector<std::u16string> sorted;
    for (const std::u16string& name : names) sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), name), name);
    benchmark::DoNotOptimize(sorted.data());
  }
  state.counters["ns_per_child"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_TreeViewChildrenPeer)->RangeMultiplier(2)->Range(1000, 32000)->Unit(benchmark::kMillisecond);

}  // namespace tree_view_nodes_bench
