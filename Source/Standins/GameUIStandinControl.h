// The game interface stand-in's state, for tests, with the interface it stands in for
// (Ui/CGGameUI.h, CGChatFrame.h, CGScriptEvents.h).
#pragma once

#include "Ui/CGGameUI.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGScriptEvents.h"

#include <cstdint>

// What CGGameUI::GetLockedTarget and CGGameUI::GetCurrentObjectTrack answer.
extern uint64_t g_gameUIStandinTarget;
extern uint64_t g_gameUIStandinObjectTrack;
