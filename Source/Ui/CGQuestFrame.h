// The quest dialog: not built yet. The declarations are the owner's;
// Standins/NpcDialogsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGQuestFrame {
// Closes the open quest dialog.
void Close();
}  // namespace CGQuestFrame
