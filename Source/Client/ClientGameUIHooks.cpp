// What the game interface asks of the client services and trade, answered for it; installed at
// start-up (the objects' answers come with the object manager, ClntObjMgrInstallGameUIHooks).
#include "Client/ClientContext.h"

#include "Game/GameClient/Trade.h"
#include "Magic/MagicClient/SpellConsole.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "QorServices/ClientServices.h"
#include "QorServices/FriendList.h"
#include "Ui/CGCamera.h"
#include "Ui/CGInputControl.h"
#include "Ui/GameScript.h"
#include "Ui/GameUIHooks.h"
#include "Ui/UnitScript.h"

namespace {

void Send(CDataStore* msg) { ClientServices::Send(msg); }
void Initiate(uint64_t target) { TradeInitiate(0, target); }

struct MODULEROW {
  GAMEUIMODULE module;
  void         (*registerFunctions)();
  void         (*unregisterFunctions)();
};
const MODULEROW s_moduleRows[] = {
    {GAMEUIMODULE_INPUTCONTROL, CGInputControl::RegisterScriptFunctions, CGInputControl::UnregisterScriptFunctions},
    {GAMEUIMODULE_CAMERA, CGCamera::RegisterScriptFunctions, CGCamera::UnregisterScriptFunctions},
    {GAMEUIMODULE_SPELLCASTING, Spell_C_RegisterScriptFunctions, Spell_C_UnregisterScriptFunctions},
    {GAMEUIMODULE_GAMEFUNCTIONS, GameScriptRegisterFunctions, GameScriptUnregisterFunctions},
    {GAMEUIMODULE_FRIENDS, FriendList::RegisterScriptFunctions, FriendList::UnregisterScriptFunctions},
    {GAMEUIMODULE_UNITFUNCTIONS, UnitScriptRegisterFunctions, UnitScriptUnregisterFunctions},
};

const GAMEUIMODULEHOOKS s_partyRow = {PartyScriptInitialize, PartyScriptEnterWorld, PartyScriptLeaveWorld,
                                      PartyScriptShutdown, PartyScriptRegisterFunctions, PartyScriptUnregisterFunctions,
                                      nullptr};

}  // namespace

void ClientInstallGameUIHooks() {
  GAMEUIHOOKS hooks     = {};
  hooks.Send            = Send;
  hooks.TradeSendCancel = TradeSendCancel;
  hooks.TradeInitiate   = Initiate;
  GameUISetHooks(&hooks);
  UnitScriptInstallHooks();
}

void ClientSetGameUIModules(int install) {
  for (const MODULEROW& r : s_moduleRows) {
    GAMEUIMODULEHOOKS row         = {};
    row.RegisterScriptFunctions   = r.registerFunctions;
    row.UnregisterScriptFunctions = r.unregisterFunctions;
    GameUISetModuleHooks(r.module, install ? &row : nullptr);
  }
  GameUISetModuleHooks(GAMEUIMODULE_PARTY, install ? &s_partyRow : nullptr);
}
