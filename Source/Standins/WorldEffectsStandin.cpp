// Owner: Source/Game/GameClient/WeaponTrails.cpp
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WorldText.h"
#include "DB/DBClient/ClientDB.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "Standins/Standins.h"

// Answers the calls for player names, world text, held lightning, fishing lines and world glow by
// passing a line of text to StandinsRecord, and draws nothing. Creation functions return null, so
// a caller gets no name or fishing line to work with. Nothing is kept between calls: the release,
// update and render functions record their name whatever was asked before.
void WorldTextShutdown()      { StandinsRecord("WorldTextShutdown"); }
void PlayerNameInitialize()   { StandinsRecord("PlayerNameInitialize"); }
void PlayerNameShutdown()     { StandinsRecord("PlayerNameShutdown"); }
uint32_t PlayerNameGetRenderMode() {
  StandinsRecord("PlayerNameGetRenderMode");
  return 0;
}
HPLAYERNAME PlayerNameCreate(uint64_t) {
  StandinsRecord("PlayerNameCreate");
  return nullptr;
}
void PlayerNameRelease(HPLAYERNAME) { StandinsRecord("PlayerNameRelease"); }
void PlayerNameUpdateColor(HPLAYERNAME) { StandinsRecord("PlayerNameUpdateColor"); }
void PlayerNameUpdateText(HPLAYERNAME) { StandinsRecord("PlayerNameUpdateText"); }
// Records the type and the text but neither of the two numbers after it. A null text is recorded
// as an empty string, since %s must not be given a null pointer.
void PlayerNameAddWorldText(HPLAYERNAME, uint32_t type, const char* text, uint32_t, int) {
  StandinsRecord("PlayerNameAddWorldText(%u, \"%s\")", type, text ? text : "");
}
void PlayerNameSetPivot(HPLAYERNAME, const NQuillan::C3Vector&) { StandinsRecord("PlayerNameSetPivot"); }
void PlayerNameUpdateWorldText(HPLAYERNAME, float) { StandinsRecord("PlayerNameUpdateWorldText"); }
void PlayerNameNextFrame()    { StandinsRecord("PlayerNameNextFrame"); }
void PlayerNameHideUndrawn()  { StandinsRecord("PlayerNameHideUndrawn"); }
void PlayerNameRenderAll()    { StandinsRecord("PlayerNameRenderAll"); }
void WorldTextCreateFonts()   { StandinsRecord("WorldTextCreateFonts"); }
void WorldTextReleaseFonts()  { StandinsRecord("WorldTextReleaseFonts"); }
// Nulls the caller's whole array, so that no entry is left uninitialised: a holderSize of 3 clears
// entries 0 to 2. A null holder is accepted and only the record is made.
void SpellVisualsCreateHeldLightning(CGUnit_C*, const SpellVisualKitRec*, uint32_t spellId, LightningObject** holder,
                                     uint32_t holderSize) {
  StandinsRecord("SpellVisualsCreateHeldLightning(%u)", spellId);
  for (uint32_t i = 0; holder && i < holderSize; ++i)
    holder[i] = nullptr;
}
void LightningObject::End() { StandinsRecord("LightningObject::End"); }
FishingLineObject* FishingLineObjectCreate(const SpellVisualKitRec*, uint64_t, uint64_t) {
  StandinsRecord("FishingLineObjectCreate");
  return nullptr;
}
void FishingLineObjectShow(FishingLineObject*) { StandinsRecord("FishingLineObjectShow"); }
void FishingLineObjectDestroy(FishingLineObject*) { StandinsRecord("FishingLineObjectDestroy"); }
// Leaves the output pointer untouched, unlike SpellVisualsCreateHeldLightning, so its content
// after the call is whatever the caller put there.
void CreateLightningObj(CGUnit_C*, const uint64_t*, uint32_t count, uint32_t spellId, const SpellVisualKitRec*,
                        LightningObject**) {
  StandinsRecord("CreateLightningObj(%u, %u)", count, spellId);
}
// A null kit is recorded as identifier 0.
void SpellVisualsStartWorldGlow(const SpellVisualKitRec* kit, uint32_t spellId) {
  StandinsRecord("SpellVisualsStartWorldGlow(%d, %u)", kit ? kit->m_ID : 0, spellId);
}
void PlayerNameSetEnabled(int enabled) { StandinsRecord("PlayerNameSetEnabled(%d)", enabled); }
