/*
 * Creates the plug-in controls and the two edit-like ones, each function handing its class to the
 * shared CreateKind.
 */
#include "engine/kinds/PluginKinds.h"

#include "engine/kinds/KindCreator.h"

namespace qz {

// Rows 10, 15, 19, 46 and 48 of the kind catalogue.
int32_t CreateFlash(CElement** out, CElement* parent) { return CreateKind<CFlashKind>(out, parent); }
int32_t CreateFlex(CElement** out, CElement* parent) { return CreateKind<CFlexKind>(out, parent); }
int32_t CreateSl(CElement** out, CElement* parent) { return CreateKind<CSlKind>(out, parent); }
// This class and the next come from the edit-family template, the three above from the plug-in
// one.
int32_t CreateApplet(CElement** out, CElement* parent) { return CreateKind<CAppletKind>(out, parent); }
int32_t CreateFormattedStatic(CElement** out, CElement* parent) { return CreateKind<CFstcKind>(out, parent); }

}  // namespace qz
