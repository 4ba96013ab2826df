/*
 * Keeps the two function tables through which the game interface and its neighbours call each
 * other. g_gameUIHooks holds the answers from the modules above; it starts as a copy of s_defaults
 * and GameUISetHooks lays installed members over it. The module rows are built by OwnRow on first
 * use, replaced through GameUISetModuleHooks and read through GameUIModuleHooks. The two setters
 * differ: hooks are merged member by member, while a module row is replaced as a whole. A separate
 * tap can receive calls as text.
 */
#include "Ui/GameUIHooks.h"

#include "FrameScript/FrameScript_Object.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundSpeech.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGBuffFrame.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGGuildRegistrarFrame.h"
#include "Ui/CGItemTextFrame.h"
#include "Ui/CGLootFrame.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGQuestFrame.h"
#include "Ui/CGPetInfo.h"
#include "Ui/CGPetitionInfo.h"
#include "Ui/CGReputationInfo.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/CGTaxiMapFrame.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/CGUIBindings.h"
#include "Ui/HookTable.h"
#include "YStr.h"

#include <cstdarg>
#include <cstring>

namespace {

// What a hook answers before the client installs it: no player, no object, nothing done.
const GAMEUIHOOKS s_defaults = {
    [] { return (uint64_t)0; },
    [](uint64_t) { return (CGObject_C*)nullptr; },
    [](CGObject_C*) { return (uint64_t)0; },
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*, float xyz[3]) { xyz[0] = xyz[1] = xyz[2] = 0.0f; },
    [](CGObject_C*, uint32_t, int) {},
    [](CGObject_C*) {},
    [](CGObject_C*) { return 0; },
    [](CGObject_C*) { return 0; },
    [](CGObject_C*) { return 0; },
    [](CGObject_C*) {},
    [](CGObject_C*) {},
    [](CGObject_C*) { return 0; },
    [](GAMEUIENUMPROC, void*) { return 0; },
    [](uint32_t, uint32_t, uint64_t, GAMEUIMIRRORPROC) {},
    [](uint32_t, GAMEUIMIRRORPROC, uint64_t) {},
    [](uint32_t, uint32_t, uint64_t, GAMEUIMIRRORPROC, uintptr_t) {},
    [](uint32_t, GAMEUIMIRRORPROC, uint64_t, uintptr_t) {},
    [](CGObject_C*) { return 0; },
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*) { return (uint64_t)0; },
    [](CGObject_C*) { return (uint64_t)0; },
    [](CGObject_C*, CGObject_C*) { return 0; },
    [](CGObject_C*, CGObject_C*) { return 3; },
    [](CGObject_C*, int32_t* health, int32_t* maxHealth) { *health = *maxHealth = 0; },
    [](CGObject_C*) {},
    [](CGObject_C*) {},
    [](CGObject_C*, uint32_t) {},
    [](CGObject_C*, uint64_t) {},
    [](int) {},
    [] {},
    [](CGObject_C*, int) {},
    [](uint32_t) { return (int32_t)0; },
    [](CGObject_C*) { return 0; },
    [](int) {},
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*, uint32_t) { return (uint64_t)0; },
    [] { return 0; },
    [] {},
    [](const float*) { return 0; },
    [](CGObject_C*, int) {},
    [](CGObject_C*) { return 0; },
    [](CGObject_C*) { return (uint64_t)0; },
    [](CGObject_C*) { return (const char*)nullptr; },
    [](CDataStore*) {},
    [] {},
    [](uint64_t) {},
    [](CGObject_C*) {},
    [] { return 0; },
    [] {},
    [](int, int, uint32_t) {},
    [] { return 0; },
    [](CGObject_C*) {},
    [](const float*) { return 0; },
    [] {},
    [] { return 0; },
    [] {},
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*, uint32_t) { return (uint64_t)0; },
    [](CGObject_C*) { return (const char*)nullptr; },
    [](CGObject_C*) {},
    [](uint32_t) { return ""; },
    [](int) {},
    [](uint32_t) { return (const char*)nullptr; },
    [](CGObject_C*) { return 0u; },
    [] { return false; },
};

// Null until GameUISetCallTap sets it, and null again turns the recording off.
GAMEUICALLTAP s_callTap;

// The rows of the modules inside the interface and below it; the others install theirs.
GAMEUIMODULEHOOKS OwnRow(GAMEUIMODULE module) {
  // The empty initializer nulls every member, so a case names only the steps its module takes part
  // in. A case that sets RegisterScriptFunctions sets the matching Unregister too; keep them
  // paired, or the names would stay registered after the interface is torn down.
  GAMEUIMODULEHOOKS row = {};
  switch (module) {
  case GAMEUIMODULE_WIDGETS:
    row.RegisterScriptFunctions   = RegisterSimpleFrameScriptMethods;
    row.UnregisterScriptFunctions = UnregisterSimpleFrameScriptMethods;
    break;
  case GAMEUIMODULE_KEYBINDINGS:
    row.RegisterScriptFunctions   = CGUIBindings::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGUIBindings::UnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_SOUND:
    row.RegisterScriptFunctions   = SoundInterfaceRegisterScriptFunctions;
    row.UnregisterScriptFunctions = SoundInterfaceUnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_CHAT:
    row.Initialize                = CGChatFrame::Initialize;
    row.EnterWorld                = CGChatFrame::OnEnterWorld;
    row.LeaveWorld                = CGChatFrame::OnLeaveWorld;
    row.Shutdown                  = CGChatFrame::Shutdown;
    row.RegisterScriptFunctions   = CGChatFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGChatFrame::UnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_SPELLBOOK:
    row.Initialize                = CGSpellBookFrame::Initialize;
    row.Shutdown                  = CGSpellBookFrame::Shutdown;
    row.RegisterScriptFunctions   = CGSpellBookFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGSpellBookFrame::UnregisterScriptFunctions;
    break;
  // The fullest row: all seven members are set. It serves as a pattern for a window that has
  // start-up state, world state, script functions and an NPC to talk to.
  case GAMEUIMODULE_CLASSTRAINER:
    row.Initialize                = CGClassTrainerFrame::Initialize;
    row.EnterWorld                = CGClassTrainerFrame::EnterWorld;
    row.LeaveWorld                = CGClassTrainerFrame::LeaveWorld;
    row.Shutdown                  = CGClassTrainerFrame::Shutdown;
    row.RegisterScriptFunctions   = CGClassTrainerFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGClassTrainerFrame::UnregisterScriptFunctions;
    row.CloseInteraction          = CGClassTrainerFrame::CloseInteraction;
    break;
  // No LeaveWorld or Shutdown here: the actions are reset at Initialize, and the bonus bar is
  // worked out again at each world entry.
  case GAMEUIMODULE_ACTIONBAR:
    row.Initialize                = CGActionBarFrame::ResetActions;
    row.EnterWorld                = CGActionBarFrame::UpdateBonusBar;
    row.RegisterScriptFunctions   = CGActionBarFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGActionBarFrame::UnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_TRADESKILLS:
    row.EnterWorld                = CGTradeSkillFrame::EnterWorld;
    row.LeaveWorld                = CGTradeSkillFrame::LeaveWorld;
    row.Shutdown                  = CGTradeSkillFrame::Shutdown;
    row.RegisterScriptFunctions   = CGTradeSkillFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGTradeSkillFrame::UnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_CRAFTS:
    row.EnterWorld                = CGCraftInfo::EnterWorld;
    row.Shutdown                  = CGCraftInfo::Shutdown;
    row.RegisterScriptFunctions   = CGCraftInfo::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGCraftInfo::UnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_MERCHANT:
    row.EnterWorld                = CGMerchantFrame::OnEnterWorld;
    row.LeaveWorld                = CGMerchantFrame::OnLeaveWorld;
    row.RegisterScriptFunctions   = CGMerchantFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGMerchantFrame::UnregisterScriptFunctions;
    row.CloseInteraction          = CGMerchantFrame::CloseInteraction;
    break;
  case GAMEUIMODULE_TRADE:
    row.EnterWorld                = CGTradeFrame::OnEnterWorld;
    row.LeaveWorld                = CGTradeFrame::OnLeaveWorld;
    row.RegisterScriptFunctions   = CGTradeFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGTradeFrame::UnregisterScriptFunctions;
    row.CloseInteraction          = CGTradeFrame::CloseInteraction;
    break;
  case GAMEUIMODULE_BUFFS:
    row.Initialize                = CGBuffFrame::Initialize;
    row.EnterWorld                = CGBuffFrame::OnEnterWorld;
    row.LeaveWorld                = CGBuffFrame::OnLeaveWorld;
    row.RegisterScriptFunctions   = CGBuffFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGBuffFrame::UnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_LOOT:
    row.Initialize                = CGLootFrame::Initialize;
    row.LeaveWorld                = CGLootFrame::OnLeaveWorld;
    row.RegisterScriptFunctions   = CGLootFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGLootFrame::UnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_NPCQUEST:
    // The same pair of functions serves two levels: Initialize runs at start and again on entering
    // the world, Shutdown on leaving the world and again at the end. Both must therefore bear
    // being run repeatedly, and Shutdown must bear a second run with no Initialize between.
    row.Initialize                = CGQuestFrame::Initialize;
    row.EnterWorld                = CGQuestFrame::Initialize;
    row.LeaveWorld                = CGQuestFrame::Shutdown;
    row.Shutdown                  = CGQuestFrame::Shutdown;
    row.RegisterScriptFunctions   = CGQuestFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGQuestFrame::UnregisterScriptFunctions;
    row.CloseInteraction          = CGQuestFrame::CloseInteraction;
    break;
  case GAMEUIMODULE_ITEMTEXT:
    // Doubled up like the quest row, so the same rule about repeated runs holds for these two
    // functions.
    row.Initialize                = CGItemTextFrame::Initialize;
    row.EnterWorld                = CGItemTextFrame::Initialize;
    row.LeaveWorld                = CGItemTextFrame::Shutdown;
    row.Shutdown                  = CGItemTextFrame::Shutdown;
    row.RegisterScriptFunctions   = CGItemTextFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGItemTextFrame::UnregisterScriptFunctions;
    row.CloseInteraction          = CGItemTextFrame::CloseInteraction;
    break;
  case GAMEUIMODULE_PETBAR:
    row.EnterWorld                = CGPetInfo::OnEnterWorld;
    row.RegisterScriptFunctions   = CGPetInfo::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGPetInfo::UnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_REPUTATION:
    row.EnterWorld                = CGReputationInfo::OnEnterWorld;
    row.Shutdown                  = CGReputationInfo::Shutdown;
    row.RegisterScriptFunctions   = CGReputationInfo::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGReputationInfo::UnregisterScriptFunctions;
    break;
  case GAMEUIMODULE_TAXIMAP:
    row.Initialize                = CGTaxiMapFrame::Initialize;
    row.LeaveWorld                = CGTaxiMapFrame::OnLeaveWorld;
    row.RegisterScriptFunctions   = CGTaxiMapFrame::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGTaxiMapFrame::UnregisterScriptFunctions;
    row.CloseInteraction          = CGTaxiMapFrame::CloseInteraction;
    break;
  // The script members stay null because the tabard module's row is the one meant to register this
  // window's functions; setting them here as well would register them twice.
  case GAMEUIMODULE_GUILDREGISTRAR:
    row.EnterWorld                = CGGuildRegistrarFrame::OnEnterWorld;
    row.LeaveWorld                = CGGuildRegistrarFrame::OnLeaveWorld;
    row.CloseInteraction          = CGGuildRegistrarFrame::CloseInteraction;
    break;
  case GAMEUIMODULE_PETITIONS:
    row.EnterWorld                = CGPetitionInfo::OnEnterWorld;
    row.LeaveWorld                = CGPetitionInfo::OnLeaveWorld;
    row.RegisterScriptFunctions   = CGPetitionInfo::RegisterScriptFunctions;
    row.UnregisterScriptFunctions = CGPetitionInfo::UnregisterScriptFunctions;
    break;
  // Builds and frees the voice macros in the script function steps, which ties their lifetime to
  // that of the registered script functions rather than to the world.
  case GAMEUIMODULE_VOICESOUNDS:
    row.RegisterScriptFunctions   = SoundInterfaceBuildVoiceMacros;
    row.UnregisterScriptFunctions = SoundInterfaceFreeVoiceMacros;
    break;
  // A module without a case, such as GAMEUIMODULE_MINIMAP, gets an all-null row and takes no part
  // in any step until its owner installs one.
  default:
    break;
  }
  return row;
}

// One row per module, indexed by the enum value itself. The constructor fills the whole array, so
// no row is ever seen uninitialized.
struct MODULEROWS {
  GAMEUIMODULEHOOKS rows[GAMEUIMODULE_COUNT];
  MODULEROWS() {
    // Runs from 0 to GAMEUIMODULE_COUNT - 1. An enumerator added before GAMEUIMODULE_COUNT gets
    // its row without a change here, empty unless OwnRow has a case for it.
    for (uint32_t m = 0; m < GAMEUIMODULE_COUNT; ++m)
      rows[m] = OwnRow((GAMEUIMODULE)m);
  }
};

// The function-local static is built on the first call, so code that runs during another source
// file's static initialization still finds the rows filled. A plain global would give no such
// order.
MODULEROWS& Rows() {
  static MODULEROWS s_rows;
  return s_rows;
}

}  // namespace

// s_defaults is filled by position, so a member added to GAMEUIHOOKS needs its default at the same
// place in that list. One forgotten at the end would be null, and callers that use hooks without a
// null check would crash.
GAMEUIHOOKS g_gameUIHooks = s_defaults;

void GameUISetHooks(const GAMEUIHOOKS* hooks) {
  if (!hooks) {
    // Drops what every installer has set, not just the caller's own members, so the others must
    // install theirs again afterwards.
    g_gameUIHooks = s_defaults;
    return;
  }
  // Member by member: a null member keeps what is installed.
  HookTableMerge(&g_gameUIHooks, *hooks);
}

void GameUISetCallTap(GAMEUICALLTAP tap) { s_callTap = tap; }

// Without a tap nothing is formatted, but the caller's arguments are still evaluated, so they
// should be cheap and free of side effects.
void GameUITapCall(const char* format, ...) {
  if (!s_callTap)
    return;
  // The text lives in this stack frame and is gone after the call; a tap that keeps it has to copy
  // it.
  char    text[512];
  va_list args;
  va_start(args, format);
  YStrVPrintf(text, sizeof text, format, args);
  va_end(args);
  s_callTap(text);
}

// The enum's base type is uint32_t, so one comparison also catches negative casts: -1 becomes
// 4294967295 and is ignored.
void GameUISetModuleHooks(GAMEUIMODULE module, const GAMEUIMODULEHOOKS* hooks) {
  if (module >= GAMEUIMODULE_COUNT)
    return;
  // The row is copied, so the caller's struct may be a temporary. Nothing is merged: a chat row
  // holding only EnterWorld would also lose chat's script functions. To change one member, copy
  // the row from GameUIModuleHooks, edit the copy and pass that. Null runs OwnRow again, which
  // gives the same row as at the start.
  Rows().rows[module] = hooks ? *hooks : OwnRow(module);
}

// Returns a reference into the table, so a later GameUISetModuleHooks for the same module shows
// through it; copy the row to keep the old one. An index out of range gets a shared empty row,
// which lets callers skip the range check, though they still have to test each member for null
// before calling it.
const GAMEUIMODULEHOOKS& GameUIModuleHooks(GAMEUIMODULE module) {
  static const GAMEUIMODULEHOOKS s_none = {};
  return module < GAMEUIMODULE_COUNT ? Rows().rows[module] : s_none;
}
