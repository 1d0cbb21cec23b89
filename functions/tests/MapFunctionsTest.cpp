// The map functions called through their entry stubs on a map of a page: every form
// reaches its work and checks its map, markers and routes change the map's client
// state (and mark the map for the next answer), coordinates are checked, a route's
// opacity percentage is taken to 0 to 100, and the map service's credential is kept
// and answered encoded.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "controls/rich/map/MapControl.h"
#include "controls/rich/map/MapMarker.h"
#include "controls/rich/map/MapServiceParameters.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/MapKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/ValueArray.h"
#include "foundation/writers/JsObjectWriter.h"
#include "functions/MapFunctions.h"
#include "functions/table/Catalogue.h"
#include "functions/tests/FunctionCallSupport.h"

namespace qz::test {
namespace map_functions_test {

// Each test gets its own map, CARTE, on the page made by the base fixture. The base SetUp has to
// run first, because AddKind works on the m_page it prepares.
class MapFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture<AjaxFixture>::SetUp();
    m_map = AddKind<CMapKind>(m_page, kTypeMap, "CARTE");
  }
  // Passes the storage held inside args, so args must live until the call returns. The same args
  // can serve several calls, and each call sees the current state of an object added to them.
  HostStubVmAnswer Run(uint32_t number, uint32_t form, const CArgs& args) { return Call(number, form, args.Storages()); }
  CMapKind* m_map = nullptr;
};

TEST_F(MapFunctionsTest, EveryFormReachesItsWorkAndChecksTheMap) {
  auto* button = AddKind<CControl>(m_page, kTypeButton, "BOUTON");
  // These functions take the map as their first argument. 319, tested further down, takes texts
  // only and so is not in the list.
  for (uint32_t number : {307u, 308u, 310u, 311u, 312u, 313u, 314u}) {
    for (uint32_t form = 1; form <= catalogue::OverloadCountOf(number); ++form) {
      // Function numbers and forms count from 1 and the tables from 0: form 1 of 307 is read at
      // [306].pOverloads[0]. The mask keeps the low seven bits, so a higher bit set in the field
      // does not inflate the count.
      const uint32_t count = gstFunctionTable[number - 1].pOverloads[form - 1].nArgumentCount & 0x7F;
      if (count == 0) continue;
      // Two bad targets: an element that exists but is no map, and no element at all. The casts
      // give the list a single element type.
      for (CElement* element : {static_cast<CElement*>(button), static_cast<CElement*>(nullptr)}) {
        CArgs args;
        args.Element(element);
        // The other arguments are filler to reach the form's count. The error expected is the
        // target's, so the map has to be checked before any of them is judged.
        for (uint32_t i = 1; i < count; ++i) args.Value(u"");
        Run(number, form, args);
        EXPECT_EQ(ErrorId(), element ? errors::kErrWrongElementKind : errors::kErrNoPage) << number << " form " << form;
      }
    }
  }
}

TEST_F(MapFunctionsTest, MarkersAtCoordinatesAreCheckedAndReachTheMap) {
  struct Case {
    double latitude, longitude;
    int32_t error;
  };
  // The limits themselves are allowed: 90 and -180 pass, 90.0001 and 180.5 do not. Latitude and
  // longitude have different errors, and where both are wrong (-91, 500) the latitude's error is
  // the one expected.
  for (const Case& c : {Case{90, -180, 0}, Case{-90, 180, 0}, Case{90.0001, 0, errors::kErrPartlyDone},
                        Case{0, 180.5, errors::kErrPartlyDoneWithDetail}, Case{-91, 500, errors::kErrPartlyDone}}) {
    CArgs args;
    args.Element(m_map).Real(c.latitude).Real(c.longitude);
    EXPECT_EQ(Run(308, 3, args).nInteger, c.error == 0 ? 1 : 0) << c.latitude << "," << c.longitude;
    EXPECT_EQ(ErrorId(), c.error) << c.latitude << "," << c.longitude;
  }
  // Of the five cases, only the two accepted ones left a marker.
  EXPECT_EQ(m_map->GetClientState().MarkerCount(), 2);

  // The test owns the first reference and gives it up only after the last call that uses add,
  // since add refers to this very object.
  CMapItemObject* marker = new CMapItemObject();
  marker->sName = u"Gare";
  marker->bHasPosition = true;
  marker->dLatitude = 45;
  CArgs add;
  add.Element(m_map).Object(marker);
  EXPECT_EQ(Run(308, 1, add).nInteger, 1);
  // Changing the object is enough for the next call, as add does not have to be rebuilt. The same
  // holds for the latitude below: 100 is over 90, so the change is refused just as an addition
  // would be.
  marker->sDescription = u"quai 2";
  EXPECT_EQ(Run(310, 1, add).nInteger, 1);
  marker->dLatitude = 100;
  EXPECT_EQ(Run(310, 1, add).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrPartlyDone);
  marker->Release();

  CArgs remove;
  // Removal by name: the first call takes Gare away and answers 1, the second finds nothing and
  // answers 0. The two markers added by coordinates stay until form 2, which takes the map alone,
  // removes them.
  remove.Element(m_map).Value(u"Gare");
  EXPECT_EQ(Run(312, 3, remove).nInteger, 1);
  EXPECT_EQ(Run(312, 3, remove).nInteger, 0);
  EXPECT_EQ(m_map->GetClientState().MarkerCount(), 2);
  CArgs map;
  map.Element(m_map);
  EXPECT_EQ(Run(312, 2, map).nInteger, 1);
  EXPECT_EQ(m_map->GetClientState().MarkerCount(), 0);
}

TEST_F(MapFunctionsTest, RoutesNeedTwoPositionsAndTheirOpacityIsClamped) {
  // The percentage is clamped first and scaled to a byte afterwards: 60 gives 60 * 255 / 100 =
  // 153, and 200 becomes 100, then 255. The INT32 limits show why the order matters, as
  // multiplying them by 255 first would overflow.
  for (const auto& [percent, byte] : std::vector<std::pair<int32_t, int32_t>>{
           {100, 255}, {0, 0}, {60, 153}, {200, 255}, {-5, 0}, {INT32_MAX, 255}, {INT32_MIN, 0}}) {
    EXPECT_EQ(RouteOpacityByte(percent), byte) << percent;
  }
  // The array lives on the stack and is passed by address, so it is declared before the arguments
  // that refer to it.
  CValueArray one;
  CValue lyon;
  RequireRefOk(lyon.SetText(u"Lyon"));
  one.AddCopy(lyon);
  CArgs single;
  single.Element(m_map).Object(&one);
  HostStubVmAnswer answer = Run(307, 1, single);
  EXPECT_TRUE(answer.bNullText);
  EXPECT_EQ(m_map->GetClientState().RouteCount(), 0);

  CValueArray two;
  // AddCopy takes the value as it is now, so lyon can be refilled with Paris without changing the
  // first entry. The state checked below shows both addresses in order.
  two.AddCopy(lyon);
  RequireRefOk(lyon.SetText(u"Paris"));
  two.AddCopy(lyon);
  CArgs route;
  // The last two values can be followed into the state: opacity 200 is written as m_nOpacite 255,
  // and 3 as m_nEpaisseur.
  route.Element(m_map).Object(&two).Int(4).Int(0x0000FF).Int(200).Int(3);
  answer = Run(307, 5, route);
  ASSERT_FALSE(answer.bNullText);
  const std::string id = answer.szText;
  EXPECT_EQ(m_map->GetClientState().RouteCount(), 1);
  CJsObjectWriter writer;
  (void)m_map->GetClientState().WriteStateMembers(true, writer);
  const std::string state(writer.View());
  EXPECT_NE(state.find("\"m_nOpacite\":255,\"m_nEpaisseur\":3,\"m_nID\":" + id), std::string::npos) << state;
  EXPECT_NE(state.find("{\"m_sAdresse\":\"Lyon\"},{\"m_sAdresse\":\"Paris\"}"), std::string::npos) << state;

  CArgs removal;
  // The identifier is written as a bare number in the state, so it is plain ASCII and can be
  // widened character by character. The widened text must outlive the call that reads its pointer.
  const std::u16string text(id.begin(), id.end());
  removal.Element(m_map).Text(text.c_str());
  EXPECT_EQ(Run(311, 1, removal).nInteger, 1);
  EXPECT_EQ(Run(311, 1, removal).nInteger, 0);
}

TEST_F(MapFunctionsTest, CentringAndClearing) {
  CArgs centre;
  centre.Element(m_map).Value(u"Lyon");
  Run(314, 1, centre);
  EXPECT_EQ(m_map->GetClientState().GetCentre().sAddress, u"Lyon");
  CArgs marker;
  marker.Element(m_map).Real(1).Real(2);
  EXPECT_EQ(Run(308, 3, marker).nInteger, 1);
  CArgs map;
  map.Element(m_map);
  Run(313, 2, map);
  EXPECT_EQ(m_map->GetClientState().MarkerCount(), 0);
}

TEST_F(MapFunctionsTest, TheCredentialIsJoinedKeptAndAnsweredEncoded) {
  CArgs texts;
  texts.Value(u"a").Value(u"b");
  Run(319, 1, texts);
  EXPECT_EQ(Manager().MapService().GetCredential(), "a&b");
  // The & that joins the two texts is kept raw in the credential and becomes %26 only when the
  // parameters are built. Left raw there, it would end the key parameter after "a".
  EXPECT_EQ(BuildMapServiceParameters(Manager().MapService().GetCredential(), ""), "key=a%26b&");
  Manager().MapService().SetCredential("");
}

// 314 on a map that has no client state to centre: the address is not found (310203).
// 319 with a value that is no text: 310009 with its position, and the credential is
// kept.
TEST_F(MapFunctionsTest, AnAddressNotFoundAndACredentialThatIsNoTextAreRefused) {
  auto* bare = new CMapControl(m_page);
  bare->SetName(u"CARTE_NUE");
  m_page->AddChild(bare, true);
  // The page holds its own reference once the child is added, so bare can still be used after this
  // release.
  bare->Release();
  CArgs centre;
  centre.Element(bare).Value(u"Nulle part");
  Run(314, 1, centre);
  EXPECT_EQ(ErrorId(), errors::kErrAddressNotFound);

  // A known credential is set first so that a partial change would show: the first text, "a", is
  // valid, and storing it before the second value is checked would lose "garde".
  Manager().MapService().SetCredential("garde");
  auto* marker = new CMapItemObject();
  CValue object;
  RequireRefOk(object.SetElementRef(marker));  // the value holds its own reference
  marker->Release();
  CArgs texts;
  texts.Value(u"a").Value(object);
  Run(319, 1, texts);
  EXPECT_EQ(ErrorId(), errors::kErrArgumentNotText);
  EXPECT_EQ(Manager().MapService().GetCredential(), "garde");
  Manager().MapService().SetCredential("");
}

}  // namespace map_functions_test
}  // namespace qz::test
