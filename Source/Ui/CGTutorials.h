// CGTutorials: which tutorial hints the character has seen, as the server keeps them (a bit per
// hint), and the script functions that check a hint's token, mark every hint seen or reset them.
#pragma once

#include <cstdint>

class CDataStore;

constexpr uint32_t SMSG_TUTORIAL_FLAGS   = 240;
constexpr uint32_t CMSG_TUTORIAL_CLEAR   = 242;
constexpr uint32_t CMSG_TUTORIAL_RESET   = 243;
// A flags message longer than this is refused.
constexpr uint32_t TUTORIAL_MAX_BYTES    = 1024;
constexpr uint32_t NUM_TUTORIAL_TOKENS   = 18;

namespace CGTutorials {
void        Initialize               ();
void        Shutdown                 ();
void        RegisterScriptFunctions  ();
void        UnregisterScriptFunctions();
// Message 240: the rest of the message is the bit field, least significant byte first; 1.
int         OnTutorialFlags          (void* param, uint32_t msgId, uint32_t time, CDataStore* msg);

uint32_t    GetNumBits               ();
bool        IsBitSet                 (uint32_t bit);
// The token's position in the list (case ignored); -1 for none.
int32_t     FindToken                (const char* token);
}  // namespace CGTutorials
