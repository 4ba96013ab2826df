// Owner: Source/Game/GameClient/WeaponTrails.cpp
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WeaponTrails.h"
#include "Game/GameClient/WorldText.h"
#include "DB/DBClient/ClientDB.h"
#include "Standins/Standins.h"

void WeaponTrailsInitialize() { StandinsRecord("WeaponTrailsInitialize"); }
void WeaponTrailsShutdown()   { StandinsRecord("WeaponTrailsShutdown"); }
WTOBJECT* WeaponTrailsCreate(HMODEL) {
  StandinsRecord("WeaponTrailsCreate");
  return nullptr;
}
void WeaponTrailsDestroy(WTOBJECT*) { StandinsRecord("WeaponTrailsDestroy"); }
void WeaponTrailsStartSwing(WTOBJECT*, const NQuillan::CImVector*, int32_t fadeRate, uint32_t duration) {
  StandinsRecord("WeaponTrailsStartSwing(%d, %u)", fadeRate, duration);
}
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
