// WorldCommands: the world's console commands (render switches, water, shadow colour, detail
// doodads, texture lists), registered by CWorld::Initialize.
#pragma once

void WorldRegisterCommands  ();
void WorldUnregisterCommands();
