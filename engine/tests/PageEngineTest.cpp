// The page-engine manager as the attach makes it: its lifetime, page lookup by name,
// generation and host flag codes, properties by number and by name, the AJAX
// redirect answer, the open pages, the memory report and palettes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/PropertyNameTable.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/values/Colour.h"
#include "foundation/values/ValueData.h"

namespace qz::test {
namespace {

using PageEngine = EngineFixture;

TEST_F(PageEngine, TwoAttachesAndOneDetachKeepTheManagerTheLastDetachFreesIt) {
  CPageEngine* manager = GetPageEngine();
  EXPECT_EQ(manager->GetRefCount(), 1);  // the module frame's reference
  // The manager already exists at this point, so this is a second attach. It must reuse the same
  // manager, and it then takes two detaches to bring GetPageEngine back to null.
  CAttachBlock block{12, testing::StandInHost().Handle(), 0, 0, nullptr};
  ASSERT_EQ(Execution(kCommandAttach, &block), 1);
  EXPECT_EQ(GetPageEngine(), manager);
  EXPECT_EQ(Execution(kCommandDetach, nullptr), 1);
  EXPECT_EQ(GetPageEngine(), manager);
  EXPECT_EQ(manager->GetSecondInterface()->GetMain(), manager->GetMainInterface());
  EXPECT_EQ(manager->GetMainInterface()->GetInterfaceVersion(), 6);
  EXPECT_EQ(manager->GetRequestHolder()->GetSecondInterface(), manager->GetSecondInterface());
  EXPECT_EQ(Execution(kCommandDetach, nullptr), 1);
  EXPECT_EQ(GetPageEngine(), nullptr);
}

TEST_F(PageEngine, FindPageByNameFollowsProjectsAndTheirParents) {
  CTestProject root(u"Root");
  CTestProject child(u"Child", &root);
  CTestProject other(u"Other");
  // These are the projects that a name's project part can be matched against. "Other" is listed
  // and "Nope" is not, which is what separates their two rows below.
  child.m_known = {&child, &root, &other};
  Manager().SetCurrentProject(&child);
  CEnginePage* home = AddPage(u"Accueil", &child);
  CEnginePage* list = AddPage(u"Liste", &root);
  // A page without a project is found by the plain search, but not once a project is asked for.
  CEnginePage* loose = AddPage(u"Libre");

  struct Case {
    const char16_t* name;
    IHostProject* project;
    CEnginePage* expected;
  };
  // A project part that is known limits the search to that project and its parents:
  // "Other.Accueil" finds nothing, although a page called Accueil is open. An unknown part is
  // dropped instead, so "Nope.Accueil" falls back to the plain search and answers `home`. Parents
  // are followed upwards only: `child` reaches Liste in `root`, but `root` does not reach Accueil
  // in `child`.
  const Case cases[] = {
      {u"Accueil", nullptr, home},        // plain search
      {u"accueil", nullptr, home},        // names compare without case
      {u"Child.Accueil", nullptr, home},  // project part through the current project
      {u"Other.Accueil", nullptr, nullptr},
      {u"Nope.Accueil", nullptr, home},   // no such project: plain search
      {u"Liste", &child, list},           // found in a parent project
      {u"Accueil", &root, nullptr},       // not in the project's chain
      {u"Libre", nullptr, loose},
      {u"Libre", &child, nullptr},
      {u"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    // The facade comes back with a reference that the caller owns, hence the Release below when a
    // page was found.
    CElementFacade* facade = Manager().GetMainInterface()->FindPageByName(c.name, c.project);
    EXPECT_EQ(facade ? &facade->GetElement() : nullptr, static_cast<CElement*>(c.expected));
    if (facade) facade->Release();
  }
  list->m_bActive = false;  // a closed page is found only by the plain search
  EXPECT_EQ(Manager().FindLoadedPage(u"Liste", &child), nullptr);
  EXPECT_EQ(Manager().FindLoadedPage(u"Liste", nullptr), list);
}

TEST_F(PageEngine, GenerationAndHostFlagCodes) {
  struct Case {
    int32_t compatibility;
    int32_t oldKinds;
    int32_t generation;
    uint32_t code5;
  };
  // The old page kinds outrank the compatibility option: with them set the generation is 20
  // whatever the option says. The host flag code keeps the given flags in the low bits and puts
  // the generation above bit 16, so generation 19 (0x13) with flags 5 gives 0x130005.
  const Case cases[] = {
      {0, 0, 13, 5 + 0xD0000},
      {1, 0, 19, 5 + 0x130000},
      {1, 1, 20, 5 + 0x140000},
      {0, 1, 20, 5 + 0x140000},
  };
  IPageEngineMain* main = Manager().GetMainInterface();
  // Before either option is set the answer is the same as with both at 0.
  EXPECT_EQ(Manager().GetGenerationCode(), 13);
  for (const Case& c : cases) {
    main->SetCompatibilityOption(c.compatibility);
    main->SetOldPageKinds(c.oldKinds);
    EXPECT_EQ(Manager().GetGenerationCode(), c.generation);
    EXPECT_EQ(Manager().MakeHostFlagCode(5), c.code5);
    EXPECT_EQ(main->GetCompatibilityOption(), c.compatibility);
  }
}

TEST_F(PageEngine, PropertiesByNumberAndByName) {
  CEnginePage* page = AddPage(u"Page");
  CTestElement* edit = AddTestChild(page, u"Saisie", 2);
  CElementFacade* facade = edit->GetFacade();
  IPageEngineMain* main = Manager().GetMainInterface();

  CValue value;
  // The value starts as the integer 7, so an empty text afterwards proves that the getter replaced
  // it and did not merely leave it untouched.
  value.SetInt(7);
  main->GetPropertyByNumber(facade, 1, value);  // not implemented by this kind
  EXPECT_EQ(value.GetTypeCode(), kTypeWideText);
  EXPECT_TRUE(CValue::IsEmptyText(value));

  struct Case {
    const char* name;
    const char16_t* expected;  // null: the empty value of type 16
  };
  // Through the manager a name matches in either case, so "NOM" and "nom" both read the element's
  // name. A name that yields nothing here gives an empty wide text, not an error.
  const Case cases[] = {{"NOM", u"Saisie"}, {"nom", u"Saisie"}, {"INCONNU", nullptr}, {"IMAGE", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CValue named;
    named.SetInt(1);
    main->GetPropertyByName(facade, c.name, named);
    if (!c.expected) {
      EXPECT_EQ(named.GetTypeCode(), kTypeWideText);
    }
    EXPECT_EQ(std::u16string(named.GetTextPtr()), std::u16string(c.expected ? c.expected : u""));
  }
  EXPECT_EQ(FindPropertyByName("libellé"), -1);
  EXPECT_EQ(FindPropertyByName("BULLETITRE"), 131);
  EXPECT_EQ(FindPropertyByName("IMAGEFOND"), 122);
  EXPECT_EQ(FindPropertyByName("imagefond"), -1);  // mode 0 compares exactly

  CValue name;
  RequireRefOk(name.SetText(u"Autre"));
  // Property 0 is the element's name, so this write renames the control itself, as the next check
  // reads back.
  EXPECT_EQ(main->SetPropertyByNumber(facade, 0, name), 1);
  EXPECT_EQ(std::u16string(edit->GetName()), u"Autre");
  EXPECT_EQ(main->SetPropertyByNumber(facade, 97, name), 0);  // no slot: refused, no throw
  facade->Release();
}

TEST_F(PageEngine, AjaxRedirectAnswerBytes) {
  struct Case {
    const char* url;
    const char* escaped;
  };
  const Case cases[] = {
      {"page.php", "page.php"},
      {"page.php?a=1&b=2", "page.php?a=1&amp;b=2"},
      {"<x>\"'", "&lt;x&gt;&quot;&apos;"},
      {"caf\xE9", "caf\xC3\xA9"},  // code page 1252 in, UTF-8 out
      {"", ""},
  };
  // Answers pile up on the one request across the cases. The count must grow by exactly one per
  // call, and the last entry is the one that belongs to this case.
  size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Manager().GetMainInterface()->WriteAjaxRedirect(c.url, 3), 1);
    const std::vector<HostWebClient::Answer> answers = Answers();
    ASSERT_EQ(answers.size(), ++n);
    const HostWebClient::Answer& answer = answers.back();
    // The URL is escaped as XML text before it goes between the tags, so an address with a query
    // string keeps the document well formed: the & in "a=1&b=2" becomes &amp;.
    EXPECT_EQ(answer.sBody, std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?><ZAJAX><REDIR>") + c.escaped +
                                "</REDIR></ZAJAX>");
    EXPECT_EQ(answer.sContentType, "text/xml; charset=utf-8");
    EXPECT_EQ(answer.nStatus, 200);
    EXPECT_EQ(answer.nKind, 1);
  }
  // Without a request the answer goes nowhere.
  m_web.SetThreadRequest(nullptr);
  EXPECT_EQ(Manager().WriteAjaxRedirect("x", 0), 0);
}

// The manager's interfaces are host entries: a failed allocation anywhere in their work
// answers their failure, and nothing thrown reaches the host.
TEST_F(PageEngine, NoFailedAllocationEscapesTheManagersInterfaces) {
  CTestProject project(u"Projet");
  project.m_known = {&project};
  CEnginePage* page = AddPage(u"Accueil", &project);
  CTestElement* edit = AddTestChild(page, u"Saisie", 2);
  // Without a current page the GetCurrentPageFacade entry would have little to do, and the sweep
  // would pass over its allocations.
  Manager().SetCurrentPage(page);
  IPageEngineMain* main = Manager().GetMainInterface();
  IPageEngineSecond* second = Manager().GetSecondInterface();
  // With an allocation failing, an entry may answer null in place of a facade, so the release has
  // to accept null.
  auto release = [](CElementFacade* facade) {
    if (facade) facade->Release();
  };
  struct Entry {
    const char* name;
    std::function<void()> call;
  };
  const Entry entries[] = {
      {"WriteAjaxRedirect", [&] { (void)main->WriteAjaxRedirect("page.php?a=1&b=2", 3); }},
      {"FindPageByName", [&] { release(main->FindPageByName(u"Projet.Accueil", nullptr)); }},
      {"GetCurrentPageFacade", [&] { release(main->GetCurrentPageFacade()); }},
      {"GetRootFacade", [&] { release(second->GetRootFacade()); }},
      {"GetPropertyByName",
       [&] {
         CElementFacade* facade = edit->GetFacade();
         CValue value;
         main->GetPropertyByName(facade, "NOM", value);
         facade->Release();
       }},
      {"RefreshEditControls", [&] { main->RefreshEditControls(); }},
  };
  m_web.FreeRequest(m_web.NewRequest());  // the host's request store is made once, here
  // Each entry runs once normally and is then repeated with a chosen allocation failing. Without
  // the first run, objects that are built once and kept would be made inside the sweep, and the
  // number of allocations would differ from one run to the next.
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    entry.call();  // what is built once is built here
    RunAllocationSweep([&](int64_t n) {
      // A request of the run's own: what the host records of the answer goes with it.
      void* request = nullptr;
      {
        const AllocationSweep::Spare spare;
        request = m_web.NewRequest();
        m_web.SetThreadRequest(request);
      }
      try {
        // The result is not looked at: a run passes as long as no exception leaves the entry.
        entry.call();
      } catch (...) {
        ADD_FAILURE() << "an exception reached the host when allocation " << n << " failed";
      }
      const AllocationSweep::Spare spare;
      // The fixture's request goes back on the thread before the run's own is freed, so the thread
      // is not left pointing at a freed request.
      m_web.SetThreadRequest(m_request);
      m_web.FreeRequest(request);
    });
  }
  Manager().SetCurrentPage(nullptr);
}

TEST_F(PageEngine, CurrentPageAndClosingThePages) {
  CEnginePage* first = AddPage(u"Un");
  CEnginePage* second = AddPage(u"Deux");
  // The three pages differ in two flags: `first` is active and unmarked, `second` active and
  // marked for removal, `third` inactive and marked.
  second->m_bRemove = true;
  CEnginePage* third = AddPage(u"Trois");
  third->m_bActive = false;
  third->m_bRemove = true;

  Manager().SetCurrentPage(first);
  // Setting the page that is already current must not change its reference count, or repeated
  // calls would leak the page or free it too early.
  const int32_t count = first->GetRefCount();
  Manager().SetCurrentPage(first);
  EXPECT_EQ(first->GetRefCount(), count);
  CElementFacade* facade = Manager().GetMainInterface()->GetCurrentPageFacade();
  EXPECT_EQ(&facade->GetElement(), first);
  facade->Release();

  // The manager drops its references to the marked pages while closing, so without these two the
  // counters read below would belong to destroyed objects.
  second->AddRef();  // kept here after the manager lets them go
  third->AddRef();
  // Closing depends on the active flag and leaving on the removal mark. `first` is closed but
  // stays in the list, `second` is closed and leaves, and `third` leaves without being closed. The
  // current page is reset as well, even though `first` stays.
  Manager().CloseOpenPages(nullptr, 0);
  EXPECT_EQ(first->m_nCloses, 1);
  EXPECT_EQ(second->m_nCloses, 1);
  EXPECT_EQ(third->m_nCloses, 0);
  EXPECT_EQ(second->m_nLeaves, 1);
  EXPECT_EQ(third->m_nLeaves, 1);
  EXPECT_EQ(first->m_nLeaves, 0);
  second->Release();
  third->Release();
  ASSERT_EQ(Manager().GetPages().size(), 1u);  // the two marked pages left
  EXPECT_EQ(Manager().GetPages()[0], first);
  EXPECT_EQ(Manager().GetCurrentPage(), nullptr);
}

TEST_F(PageEngine, MemoryReportWalksThePagesAndTheirControls) {
  CEnginePage* page = AddPage(u"Page");
  CTestElement* a = AddTestChild(page, u"A", 2);
  CTestElement* a1 = AddTestChild(a, u"A1", 4);
  CTestElement* b = AddTestChild(page, u"B", 5);
  // An element is identified by the address of its facade. The reference is given back at once,
  // and the number is only compared afterwards, never used as a pointer.
  auto id = [](CElement* e) {
    CElementFacade* facade = e->GetFacade();
    facade->Release();
    return reinterpret_cast<intptr_t>(facade);
  };
  testing::StandInHost().Reset();
  ASSERT_EQ(Execution(kCommandMemoryReport, testing::StandInHost().GetMemoryVisitor()), 1);
  std::vector<std::string> lines;
  for (const HostStubCall& call : testing::StandInHost().Calls()) {
    const std::string name = call.szName;
    if (name == "ReportPage") {
      EXPECT_EQ(call.anArgs[0], id(page));
      EXPECT_EQ(call.anArgs[1], 23);
      EXPECT_EQ(call.anArgs[2], static_cast<intptr_t>(page->GetMemoryFootprint(0)));
      lines.push_back("page " + std::string(call.szText));
    } else if (name == "ReportControl") {
      EXPECT_EQ(call.anArgs[1], 24);
      // The fourth argument is the number given to AddTestChild, for example 2 for A and 4 for A1.
      lines.push_back("control " + std::string(call.szText) + " " + std::to_string(call.anArgs[3]));
    } else if (name == "LinkChild") {
      const intptr_t parent = call.anArgs[0];
      const intptr_t child = call.anArgs[1];
      // Addresses change from run to run, so they are turned into names. One that matches no
      // expected element becomes "?", which makes the final comparison fail.
      const char* p = parent == id(page) ? "Page" : parent == id(a) ? "A" : "?";
      const char* c = child == id(a) ? "A" : child == id(a1) ? "A1" : child == id(b) ? "B" : "?";
      lines.push_back(std::string("link ") + p + " " + c);
    }
  }
  // The walk is depth first: a control is reported, then linked to its parent, and its own
  // children follow before its next sibling. That is why A1 comes before B.
  const std::vector<std::string> expected = {"page Page",     "control A 2", "link Page A", "control A1 4",
                                             "link A A1",     "control B 5", "link Page B"};
  EXPECT_EQ(lines, expected);
  // Without a visitor there is nobody to report to, and the command answers 0.
  EXPECT_EQ(Execution(kCommandMemoryReport, nullptr), 0);
}

// A palette whose colour is 0x010000 plus the colour number; counts the live ones.
class CTestPalette final : public IColourPalette {
 public:
  // Shared by all palettes of the class, so the test can tell at its end whether any reference was
  // left over.
  static inline int s_live = 0;
  CTestPalette() { ++s_live; }
  void AddRef() override { ++m_refs; }
  void Release() override {
    if (--m_refs == 0) {
      --s_live;
      delete this;
    }
  }
  uint32_t LookupColour(const CPaletteLookup& lookup) override {
    EXPECT_EQ(lookup.nMinusOne, -1);
    EXPECT_EQ(lookup.nHundred, 100);
    return 0x010000u + static_cast<uint32_t>(lookup.nColourNumber);
  }

 private:
  // A new palette starts with one reference, which belongs to whoever made it.
  int m_refs = 1;
};

// Exactly these ten bytes are accepted; other content gives null, as a file that is not a palette
// would.
IColourPalette* MakeTestPalette(const void* bytes, size_t size) {
  return std::string(static_cast<const char*>(bytes), size) == "<palette/>" ? new CTestPalette() : nullptr;
}

TEST_F(PageEngine, AutomaticColoursOfMode3ResolveThroughTheManagersPalette) {
  // The maker has to be in place before the first colour is resolved, since that is when the
  // project's palette file is loaded.
  Manager().Palettes().SetMaker(&MakeTestPalette);
  CTestProject project(u"P");
  // The project gives the bare name, and the file is looked up with ".xjd" added.
  project.m_sPalette = u"Theme";
  project.m_files[u"Theme.xjd"] = "<palette/>";
  Manager().SetCurrentProject(&project);

  IPaletteColours* palettes = &Manager().GetPaletteColours();
  // CTestPalette adds 0x010000 to the number it is asked for, so the result shows that number:
  // colour 0 asks for 123 and colour 12 for 124.
  EXPECT_EQ(GetAutoColour(0, 3, palettes), 0x010000u + 123);
  EXPECT_EQ(GetAutoColour(12, 3, palettes), 0x010000u + 124);
  EXPECT_EQ(project.m_nFileLoads, 1);  // cached under its name
  // Modes 1 and 0 read their fixed tables even though palettes are passed in.
  EXPECT_EQ(GetAutoColour(1, 1, palettes), kAutoColoursB[1]);
  EXPECT_EQ(GetAutoColour(1, 0, palettes), kAutoColoursA[1]);

  // No file exists under this name, so resolving falls through to the default palette pushed next,
  // where number 7 gives 0x010007.
  project.m_sPalette = u"Missing";
  CTestPalette* fallback = new CTestPalette();
  Manager().PushDefaultPalette(fallback);
  EXPECT_EQ(Manager().ResolvePaletteColour(7, nullptr, &project, 0x123456, 0), 0x010007u);
  // Pushing null takes the default away again. With neither a project palette nor a default left,
  // the colour passed in, 0x123456, is the answer.
  Manager().PushDefaultPalette(nullptr);
  // This gives back the test's own reference from the `new` above.
  fallback->Release();
  EXPECT_EQ(Manager().ResolvePaletteColour(7, nullptr, &project, 0x123456, 0), 0x123456u);

  // Theme's palette is still cached until here. A live count of 0 afterwards shows that the
  // manager released both it and the fallback. `palettes` points into the manager and must not be
  // used from here on.
  ResetModule();  // the manager goes with its palettes
  EXPECT_EQ(CTestPalette::s_live, 0);
  // Without palettes, mode 3 answers the table entry (3n - 1) mod 11.
  EXPECT_EQ(GetAutoColour(0, 3, nullptr), kAutoColoursA[10]);
  // For 2 the index is 3 * 2 - 1 = 5. For 0 it would be -1, which wraps round to 10 and stays
  // inside the table.
  EXPECT_EQ(GetAutoColour(2, 3, nullptr), kAutoColoursA[5]);
}

}  // namespace
}  // namespace qz::test

namespace qz::test {
namespace {

TEST_F(PageEngine, ElementTreeChangesReachTheRequestAndThePages) {
  CEnginePage* page = AddPage(u"Page");
  CEnginePage* other = AddPage(u"Autre");
  CTestElement* control = AddTestChild(page, u"C");
  // Tree changes are passed on to the request held here, so it has to be set before the first
  // change.
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  Manager().ElementTreeChanged(control, nullptr);  // no facade yet: the request is not told
  CElementFacade* facade = control->GetFacade();
  Manager().ElementTreeChanged(control, nullptr);
  // With a page as the second argument the request is told null in place of the control's object,
  // which gives the second log line.
  Manager().ElementTreeChanged(control, page);
  facade->Release();
  const std::vector<std::string> expected = {"SetChangedElement object", "SetChangedElement null"};
  EXPECT_EQ(m_web.Log(m_request), expected);
  // All three changes reach the control's own page, including the first one, which the request
  // never heard of. The other page is untouched.
  EXPECT_EQ(page->m_nForgets, 3);
  EXPECT_EQ(other->m_nForgets, 0);
  Manager().ElementTreeChanged(nullptr, nullptr);  // no page: every page forgets
  EXPECT_EQ(other->m_nForgets, 1);
  // The holder lets go of the fixture's request before the fixture takes it down.
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
}

}  // namespace
}  // namespace qz::test
