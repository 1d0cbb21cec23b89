// Every entry a host or a foreign program can reach is guarded: declared noexcept (the
// compiler then holds every override to it) with its work behind one call of the guard
// family. The check reads the sources of the five libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/framework/facades/tests/HostEntryScan.h"

namespace qz::test {
namespace {

// Turns faults into texts of the form "entry: reason" and sorts them, so a comparison does not
// depend on the order in which the scanner met them. The file is left out of the text.
std::vector<std::string> Described(const std::vector<CEntryFault>& faults) {
  std::vector<std::string> out;
  for (const CEntryFault& fault : faults) out.push_back(fault.entry + ": " + fault.reason);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(HostEntryGuardTest, NoHostEntryOfTheModulesIsUnguarded) {
  // The last argument leaves out sources below a tests folder, so the unguarded test kind does not
  // fail this check; the next test names its files directly.
  const std::vector<CEntryFault> faults = FindUnguardedEntries(
      QZ_SOURCE_DIR, {"foundation", "controls", "drawing", "engine", "functions", "extlang", "bridges"}, false);
  // Adds one failure for each fault, so a single run names all of them with their files.
  for (const CEntryFault& fault : faults) ADD_FAILURE() << fault.file << ": " << fault.entry << ": " << fault.reason;
}

TEST(HostEntryGuardTest, CatchesTheTestKindsUnguardedEntries) {
  // The scanner follows base classes only through the files it is given, and a class counts as
  // host-called when it or a base carries the mark. The two framework headers are listed so that
  // the test kind's bases can be followed.
  const std::vector<CEntryFault> faults = FindUnguardedEntriesIn(
      QZ_SOURCE_DIR, {"controls/framework/facades/ElementFacade.h", "controls/framework/facades/ControlFacade.h",
                      "controls/framework/facades/tests/UnguardedKindFacade.h",
                      "controls/framework/facades/tests/UnguardedKindFacade.cpp"});
  // The whole list is compared, so a fault found in either framework header would fail this test
  // too.
  EXPECT_EQ(Described(faults), (std::vector<std::string>{"CUnguardedKindFacade::CountChildren: not noexcept",
                                                         "CUnguardedKindFacade::SetTitle: unguarded body"}));
}

// What the check takes for guarded and what not, on the forms the entries are written in.
TEST(HostEntryGuardTest, TellsGuardedBodiesFromUnguardedOnes) {
  struct Case {
    const char* name;
    const char* source;
    const char* fault;  // "" when the entry is guarded
  };
  // The sources are only scanned, never compiled, so names such as G need no declaration. In the
  // level template case the bases of CY are read as TLevel and CB; CB is marked, so CY is a host
  // class and its bare call of G is a fault.
  const Case cases[] = {
      {"a guard with work before it",
       "class QZ_HOST_CALLED CXFacade { virtual int F(int& n) noexcept { n = 0; return Guarded(0, [&] { return G(); "
       "}); } };",
       ""},
      {"a templated guard",
       "class QZ_HOST_CALLED CXFacade { virtual int F() noexcept { return GuardedEntry<int>(0, [&] { return G(); }); } "
       "};",
       ""},
      {"casts and constants",
       "class QZ_HOST_CALLED CXFacade { virtual int F() noexcept { return static_cast<int>(m_n) ? 1 : 0; } int m_n; };",
       ""},
      {"a call in a comment or a text",
       "class QZ_HOST_CALLED CXFacade { virtual const char* F() noexcept { return \"G()\"; /* G() */ } };", ""},
      {"a call after the guard",
       "class QZ_HOST_CALLED CXFacade { virtual int F() noexcept { GuardedEntry([&] { G(); }); return H(); } };",
       "CXFacade::F: unguarded body"},
      {"an allocation", "class QZ_HOST_CALLED CXFacade { virtual void* F() noexcept { return new int; } };",
       "CXFacade::F: unguarded body"},
      {"a templated call", "class QZ_HOST_CALLED CXFacade { virtual int F() noexcept { return Get<int>(1); } };",
       "CXFacade::F: unguarded body"},
      {"a body out of its class",
       "class QZ_HOST_CALLED CXFacade { virtual int F() noexcept; };\nint CXFacade::F() noexcept { return G(); }",
       "CXFacade::F: unguarded body"},
      {"a derived host class",
       "class QZ_HOST_CALLED IPostedValueHandler {};\nclass CY final : public IPostedValueHandler { int F() override { "
       "return 0; } };",
       "CY::F: not noexcept"},
      {"a class derived through a level template",
       "class QZ_HOST_CALLED CB {};\ntemplate <class H> class TLevel : public H {};\n"
       "class CY : public TLevel<CB> { virtual int F() noexcept { return G(); } };",
       "CY::F: unguarded body"},
      {"a marked class, whatever its name", "class QZ_HOST_CALLED CItemLink { virtual void AddRef(); };",
       "CItemLink::AddRef: not noexcept"},
      {"a class the host does not see", "class CY { virtual int F() { return G(); } };", ""},
      {"a facade's name without the mark", "class CYFacade { virtual int F() { return G(); } };", ""},
      {"an unguarded export", "QZ_EXPORT int Fn(int a) { return G(a); }", "Fn: unguarded body"},
      {"a guarded export", "QZ_EXPORT int Fn(int a) { return Guarded<int>([&] { return G(a); }); }", ""},
  };
  for (const Case& c : cases) {
    // Each case gets a scan of its own, because the cases reuse names such as CXFacade and CY, and
    // a mark from one must not carry over to the next.
    const std::vector<std::string> found = Described(FindUnguardedEntriesInTexts({{"case.cpp", c.source}}));
    // An empty fault text becomes an empty list; a list holding one empty string would not equal
    // the result of a scan without faults.
    const std::vector<std::string> expected = *c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{};
    EXPECT_EQ(found, expected) << c.name;
  }
}

}  // namespace
}  // namespace qz::test
