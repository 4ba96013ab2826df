// Unit names over heads: not built yet. The declarations are the owner's;
// Standins/WorldEffectsStandin.cpp records each call.
#pragma once

void PlayerNameInitialize();
void PlayerNameShutdown();
// The world frame's frame: a new frame begins, the names not drawn in it are hidden, all are drawn.
void PlayerNameNextFrame();
void PlayerNameHideUndrawn();
void PlayerNameRenderAll();
