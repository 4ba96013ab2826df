/*
 * Holds the hook table by value; passing null empties it.
 */
#include "Ui/NpcDialogHooks.h"

namespace {
NPCDIALOGHOOKS s_hooks;
}

void NpcDialogSetHooks(const NPCDIALOGHOOKS* hooks) { s_hooks = hooks ? *hooks : NPCDIALOGHOOKS{}; }

const NPCDIALOGHOOKS& NpcDialogHooks() { return s_hooks; }
