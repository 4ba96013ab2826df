// The guild registrar's and the tabard creation windows' state.
#include "Ui/CGGuildRegistrarFrame.h"
#include "Ui/CGTabardFrame.h"

#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"

#include <cstring>

namespace {

constexpr uint32_t EVENT_OPEN_TABARD_FRAME      = 357;
constexpr uint32_t EVENT_CLOSE_TABARD_FRAME     = 358;
constexpr uint32_t EVENT_GUILD_REGISTRAR_SHOW   = 361;
constexpr uint32_t EVENT_GUILD_REGISTRAR_CLOSED = 362;

// The last offer outlives its window: Close leaves it, and just Open and OnEnterWorld rewrite it.
uint32_t s_entry[GUILD_REGISTRAR_OFFER_VALUES];
// Zero means no registrar window is open; Close and CloseInteraction then do nothing.
uint64_t s_registrar;
uint64_t s_tabardNPC;

}  // namespace

// ---- registrar -------------------------------------------------------------------------------
void CGGuildRegistrarFrame::Open(uint64_t registrar, const uint32_t offer[GUILD_REGISTRAR_OFFER_VALUES]) {
  CGGameUI::SetInteractNPC(registrar, GUILD_WINDOW_REACH);
  memset(s_entry, 0, sizeof s_entry);
  // The size is taken from s_entry because offer is a pointer here; the caller must supply
  // GUILD_REGISTRAR_OFFER_VALUES values.
  memcpy(s_entry, offer, sizeof s_entry);
  s_registrar = registrar;
  // Signalled last, so that a script handling the event already finds the new GUID and offer
  // through the getters.
  CGScriptEvents::SignalEvent(EVENT_GUILD_REGISTRAR_SHOW);
}

void CGGuildRegistrarFrame::Close() {
  uint64_t registrar = s_registrar;
  if (!registrar)
    return;
  CGScriptEvents::SignalEvent(EVENT_GUILD_REGISTRAR_CLOSED);
  // Cleared first: ending the interaction asks the windows again.
  s_registrar = 0;
  CGGameUI::ClearInteractNPC(registrar);
}

// The way out when the interaction is ended elsewhere: it answers 1 if npc was this window's
// registrar, and does not call ClearInteractNPC itself.
int CGGuildRegistrarFrame::CloseInteraction(uint64_t npc) {
  if (!npc || npc != s_registrar)
    return 0;
  s_registrar = 0;
  CGScriptEvents::SignalEvent(EVENT_GUILD_REGISTRAR_CLOSED);
  return 1;
}

// Resets without an event, unlike OnLeaveWorld, which goes through Close.
void CGGuildRegistrarFrame::OnEnterWorld() {
  memset(s_entry, 0, sizeof s_entry);
  s_registrar = 0;
}

void            CGGuildRegistrarFrame::OnLeaveWorld() { Close(); }
uint64_t        CGGuildRegistrarFrame::GetRegistrarGUID() { return s_registrar; }
const uint32_t* CGGuildRegistrarFrame::GetCharterEntry() { return s_entry; }

// ---- tabard creation -------------------------------------------------------------------------
void CGTabardFrame::Open(uint64_t npc) {
  s_tabardNPC = npc;
  CGGameUI::SetInteractNPC(npc, GUILD_WINDOW_REACH);
  CGScriptEvents::SignalEvent(EVENT_OPEN_TABARD_FRAME);
}

void CGTabardFrame::Close() {
  uint64_t npc = s_tabardNPC;
  if (!npc)
    return;
  CGScriptEvents::SignalEvent(EVENT_CLOSE_TABARD_FRAME);
  // Cleared before ClearInteractNPC, so a CloseInteraction made during that call finds 0 and the
  // close event is not signalled twice.
  s_tabardNPC = 0;
  CGGameUI::ClearInteractNPC(npc);
}

// Drops the GUID with no event and no ClearInteractNPC; a later Close then returns at once.
void CGTabardFrame::Forget() { s_tabardNPC = 0; }

int CGTabardFrame::CloseInteraction(uint64_t npc) {
  if (!npc || npc != s_tabardNPC)
    return 0;
  s_tabardNPC = 0;
  CGScriptEvents::SignalEvent(EVENT_CLOSE_TABARD_FRAME);
  return 1;
}

void     CGTabardFrame::OnEnterWorld() { s_tabardNPC = 0; }
void     CGTabardFrame::OnLeaveWorld() { Close(); }
uint64_t CGTabardFrame::GetNPC() { return s_tabardNPC; }
