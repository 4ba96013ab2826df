// Owner: Source/Game/GameClient/WeaponTrails.cpp
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WeaponTrails.h"
#include "Game/GameClient/WorldText.h"
#include "Standins/Standins.h"

void WeaponTrailsInitialize() { StandinsRecord("WeaponTrailsInitialize"); }
void WeaponTrailsShutdown()   { StandinsRecord("WeaponTrailsShutdown"); }
void WorldTextShutdown()      { StandinsRecord("WorldTextShutdown"); }
void PlayerNameInitialize()   { StandinsRecord("PlayerNameInitialize"); }
void PlayerNameShutdown()     { StandinsRecord("PlayerNameShutdown"); }
void PlayerNameNextFrame()    { StandinsRecord("PlayerNameNextFrame"); }
void PlayerNameHideUndrawn()  { StandinsRecord("PlayerNameHideUndrawn"); }
void PlayerNameRenderAll()    { StandinsRecord("PlayerNameRenderAll"); }
void WorldTextCreateFonts()   { StandinsRecord("WorldTextCreateFonts"); }
void WorldTextReleaseFonts()  { StandinsRecord("WorldTextReleaseFonts"); }
