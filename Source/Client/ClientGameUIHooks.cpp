// What the game interface asks of the client services and trade, answered for it; installed at
// start-up (the objects' answers come with the object manager, ClntObjMgrInstallGameUIHooks).
#include "Client/ClientContext.h"
#include "Client/LoadingScreen.h"

#include "Game/GameClient/Trade.h"
#include "Magic/MagicClient/SpellConsole.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitCombatLog.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "QorServices/ClientServices.h"
#include "QorServices/FriendList.h"
#include "Ui/CGBankFrame.h"
#include "Ui/CGCamera.h"
#include "Ui/CGCharacterModelBase.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGDuelInfo.h"
#include "Ui/CGGuildRegistrarFrame.h"
#include "Ui/CGTutorials.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGPortraitButton.h"
#include "Ui/CGReputationInfo.h"
#include "Ui/CGTabardFrame.h"
#include "Ui/CGTabardModelFrame.h"
#include "Ui/CGMinimapFrame.h"
#include "Ui/GameScript.h"
#include "Ui/GameUIHooks.h"
#include "Ui/UnitScript.h"
#include "Ui/QuestTextParser.h"

namespace {

void Send(CDataStore* msg) { ClientServices::Send(msg); }
// The hook carries only the target; TradeInitiate's first argument is fixed at 0 for calls from
// the interface.
void Initiate(uint64_t target) { TradeInitiate(0, target); }

// A module that needs nothing but its script functions added and removed. ClientSetGameUIModules
// widens each row to a full GAMEUIMODULEHOOKS.
struct MODULEROW {
  GAMEUIMODULE module;
  void         (*registerFunctions)();
  void         (*unregisterFunctions)();
};
const MODULEROW s_moduleRows[] = {
    {GAMEUIMODULE_PLAYERMODEL, CGCharacterModelBase::RegisterScriptMethods, CGCharacterModelBase::UnregisterScriptMethods},
    {GAMEUIMODULE_TABARDMODEL, CGTabardModelFrame::RegisterScriptMethods, CGTabardModelFrame::UnregisterScriptMethods},
    {GAMEUIMODULE_INPUTCONTROL, CGInputControl::RegisterScriptFunctions, CGInputControl::UnregisterScriptFunctions},
    {GAMEUIMODULE_CAMERA, CGCamera::RegisterScriptFunctions, CGCamera::UnregisterScriptFunctions},
    {GAMEUIMODULE_SPELLCASTING, Spell_C_RegisterScriptFunctions, Spell_C_UnregisterScriptFunctions},
    {GAMEUIMODULE_GAMEFUNCTIONS, GameScriptRegisterFunctions, GameScriptUnregisterFunctions},
    {GAMEUIMODULE_FRIENDS, FriendList::RegisterScriptFunctions, FriendList::UnregisterScriptFunctions},
    {GAMEUIMODULE_UNITFUNCTIONS, UnitScriptRegisterFunctions, UnitScriptUnregisterFunctions},
    {GAMEUIMODULE_MINIMAP, CGMinimapFrame::RegisterScriptMethods, CGMinimapFrame::UnregisterScriptMethods},
};

// These rows are filled by position: initialize, enter world, leave world, shutdown, register,
// unregister, close interaction. A null marks a step the module does not have. A member added in
// the middle of GAMEUIMODULEHOOKS would shift the entries after it in each of these rows.
const GAMEUIMODULEHOOKS s_containerRow = {nullptr, CGContainerFrame::OnEnterWorld, CGContainerFrame::OnLeaveWorld, nullptr,
                                          CGContainerFrame::RegisterScriptFunctions,
                                          CGContainerFrame::UnregisterScriptFunctions, nullptr};
// The bank and tabard rows fill the last place as well, with their own CloseInteraction.
const GAMEUIMODULEHOOKS s_bankRow = {nullptr, CGBankFrame::OnEnterWorld, CGBankFrame::OnLeaveWorld, nullptr,
                                     CGBankFrame::RegisterScriptFunctions, CGBankFrame::UnregisterScriptFunctions,
                                     CGBankFrame::CloseInteraction};
const GAMEUIMODULEHOOKS s_paperDollRow = {CGPaperDollInfoFrame::Initialize, CGPaperDollInfoFrame::OnEnterWorld,
                                          CGPaperDollInfoFrame::OnLeaveWorld, nullptr,
                                          CGPaperDollInfoFrame::RegisterScriptFunctions,
                                          CGPaperDollInfoFrame::UnregisterScriptFunctions, nullptr};
const GAMEUIMODULEHOOKS s_partyRow = {PartyScriptInitialize, PartyScriptEnterWorld, PartyScriptLeaveWorld,
                                      PartyScriptShutdown, PartyScriptRegisterFunctions, PartyScriptUnregisterFunctions,
                                      nullptr};
// The duel and the tutorials have no world steps: they are set up by Initialize and taken down by
// Shutdown.
const GAMEUIMODULEHOOKS s_duelRow = {CGDuelInfo::Initialize, nullptr, nullptr, CGDuelInfo::Shutdown,
                                     CGDuelInfo::RegisterScriptFunctions, CGDuelInfo::UnregisterScriptFunctions,
                                     nullptr};
const GAMEUIMODULEHOOKS s_tutorialRow = {CGTutorials::Initialize, nullptr, nullptr, CGTutorials::Shutdown,
                                         CGTutorials::RegisterScriptFunctions,
                                         CGTutorials::UnregisterScriptFunctions, nullptr};
// The tabard window's row registers the registrar's functions too.
const GAMEUIMODULEHOOKS s_tabardRow = {nullptr, CGTabardFrame::OnEnterWorld, CGTabardFrame::OnLeaveWorld, nullptr,
                                       CGGuildRegistrarFrame::RegisterScriptFunctions,
                                       CGGuildRegistrarFrame::UnregisterScriptFunctions,
                                       CGTabardFrame::CloseInteraction};
// Only two members are set, by name, and the empty initializer leaves the others null. The
// portraits' commands are registered in Initialize rather than in the script function steps, and
// Shutdown flushes the portraits.
GAMEUIMODULEHOOKS PortraitRow() {
  GAMEUIMODULEHOOKS row = {};
  row.Initialize        = CGPortraitButton::RegisterCommands;
  row.Shutdown          = CGPortraitButton::FlushPortraits;
  return row;
}
const GAMEUIMODULEHOOKS s_portraitRow = PortraitRow();

// ---- chat and quest texts: the active player and the units ------------------------------------
CGPlayer_C* ActivePlayer() {
  // GUID 0 means there is no active player, and then no lookup is made. The hooks below call this
  // anew each time and keep no pointer between calls.
  uint64_t    guid   = ClntObjMgrGetActivePlayer();
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  // static_cast does not check the type, so the IsA test must come first. An object of another
  // type gives null.
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}
// Null and objects that are not units both give null, so the callers need only one test.
CGUnit_C* Unit(CGObject_C* object) {
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// Filled by position, so the order must follow CHATFRAMEHOOKS. With no active player the questions
// answer 0 or false and the emote does nothing.
const CHATFRAMEHOOKS s_chatHooks = {
    [](uint32_t language, uint32_t* skill) {
      // Without a player the answer is false and *skill is not written here, so the asker must
      // look at the answer before it uses the skill.
      CGPlayer_C* player = ActivePlayer();
      return player && player->KnowsLanguage(language, skill);
    },
    [] { CGPlayer_C* player = ActivePlayer(); return player ? player->GetDefaultLanguage() : 0; },
    [](const EmotesTextRec* emote, uint64_t target) {
      if (CGPlayer_C* player = ActivePlayer())
        player->DoEmote(emote, target);
    },
    [] { CGPlayer_C* player = ActivePlayer(); return player ? (uint32_t)player->GetHealth() : 0u; },
    [] { CGPlayer_C* player = ActivePlayer(); return player ? (uint32_t)player->PlayerFlags() : 0u; },
    [](CGObject_C* object, uint32_t kind) {
      // A talk animation asked for something that is not a unit, such as a plain object, is
      // dropped.
      if (CGUnit_C* unit = Unit(object))
        unit->PlayTalkAnim(kind);
    },
};

// Filled by position as well. A missing object has a null name, and one that is not a unit reads
// as 0 for UF_BYTES_0, so the parser must cope with both.
const QUESTTEXTHOOKS s_questTextHooks = {
    [](CGObject_C* object) { return object ? object->GetName() : nullptr; },
    [](CGObject_C* object) { CGUnit_C* unit = Unit(object); return unit ? unit->UnitWord(UF_BYTES_0) : 0u; },
    Spell_C_GetCasterLevel,
    Spell_C_GetPowerCost,
    Spell_C_GetPowerCostPerSecond,
    [](const SpellRec* spell, uint32_t effect, int32_t* minPoints, int32_t* maxPoints, uint32_t level, int32_t pet) {
      Spell_C_GetEffectPoints(spell, effect, minPoints, maxPoints, level, pet);
    },
};

const REPUTATIONHOOKS s_reputationHooks = {CombatLogReputation};

}  // namespace

void ClientInstallGameUIHooks() {
  // These three setters get addresses of tables with static storage, which stay valid until the
  // program ends.
  CGChatFrame::SetHooks(&s_chatHooks);
  CGReputationInfo::SetHooks(&s_reputationHooks);
  QuestTextParserSetHooks(&s_questTextHooks);
  // Members not set below stay null. This struct lives only until the function returns, so
  // GameUISetHooks must not hold on to its address.
  GAMEUIHOOKS hooks     = {};
  hooks.Send            = Send;
  hooks.TradeSendCancel = TradeSendCancel;
  hooks.TradeInitiate   = Initiate;
  hooks.LoadingScreenDisable = LoadingScreenDisable;
  GameUISetHooks(&hooks);
  // The remaining hook groups are installed from here too, so start-up needs one call for them
  // together.
  UnitScriptInstallHooks();
  ClientInstallSpellButtonHooks();
  ClientInstallListWindowHooks();
  ClientInstallTradeWindowHooks();
}

// Nonzero installs the rows, 0 passes null for the same modules. Both directions run through the
// same lines, so a module added here is also removed here.
void ClientSetGameUIModules(int install) {
  for (const MODULEROW& r : s_moduleRows) {
    // Built afresh on each turn and gone at its end, so the row is only good during the
    // GameUISetModuleHooks call. Members other than the two script steps are null.
    GAMEUIMODULEHOOKS row         = {};
    row.RegisterScriptFunctions   = r.registerFunctions;
    row.UnregisterScriptFunctions = r.unregisterFunctions;
    GameUISetModuleHooks(r.module, install ? &row : nullptr);
  }
  // The modules from here on have steps besides the script functions, so each has a complete row
  // of its own.
  GameUISetModuleHooks(GAMEUIMODULE_PARTY, install ? &s_partyRow : nullptr);
  GameUISetModuleHooks(GAMEUIMODULE_PORTRAITS, install ? &s_portraitRow : nullptr);
  GameUISetModuleHooks(GAMEUIMODULE_CONTAINERS, install ? &s_containerRow : nullptr);
  GameUISetModuleHooks(GAMEUIMODULE_BANK, install ? &s_bankRow : nullptr);
  GameUISetModuleHooks(GAMEUIMODULE_PAPERDOLL, install ? &s_paperDollRow : nullptr);
  GameUISetModuleHooks(GAMEUIMODULE_DUEL, install ? &s_duelRow : nullptr);
  GameUISetModuleHooks(GAMEUIMODULE_TUTORIALS, install ? &s_tutorialRow : nullptr);
  GameUISetModuleHooks(GAMEUIMODULE_TABARD, install ? &s_tabardRow : nullptr);
}
