/*
 * Keeps the tutorial flags sent by the server as a bit array, and gives Lua three functions that
 * check a token name, set the whole array or clear it. OnTutorialFlags replaces s_flags with the
 * bytes of the message; ClearTutorials and ResetTutorials change it at once and then tell the
 * server. Until a flags message has been accepted there are no bits, so GetNumBits gives 0 and
 * every bit reads as unset.
 */
#include "Ui/CGTutorials.h"

#include "Base/CDataStore.h"
#include "FrameScript/FrameScript.h"
#include "QorServices/ClientServices.h"
#include "Ui/GameUIHooks.h"
#include "Services/SysMessage.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <vector>

namespace {

// FindToken returns a position in this table, so reordering the entries changes its results.
const char* const s_tokens[NUM_TUTORIAL_TOKENS] = {
    "QUESTGIVERS", "MOVEMENT", "CAMERA",       "TARGETING", "TARGETING_ENEMY", "COMBAT",
    "LOOTING",     "ITEMS",    "USABLE_ITEMS", "BAGS",      "FOOD",            "DRINK",
    "TALENTS",     "SKILLS",   "ABILITIES",    "REPUTATION", "TELLS",          "GROUPING",
};

struct BITFIELD {
  uint32_t              bits = 0;
  std::vector<uint32_t> words;
};
BITFIELD s_flags;

// Every word the bits use, the last one partly.
void SetAll(bool on) {
  for (size_t w = 0; w < s_flags.words.size(); ++w) {
    uint32_t left = s_flags.bits - (uint32_t)w * 32;
    // Shifting a 32-bit value by 32 is undefined, so full words take the constant. With 40 bits,
    // word 0 has 40 left and gets all ones; word 1 has 8 left and gets 0xFF.
    uint32_t mask = left >= 32 ? 0xFFFFFFFFu : ((1u << left) - 1);
    s_flags.words[w] = on ? mask : 0;
  }
}

void SendEmpty(uint32_t msgId) {
  CDataStore msg;
  msg.Put(msgId);
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

int Script_TriggerTutorial(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: TriggerTutorial(\"tutorial\")");
  if (CGTutorials::FindToken(lua_tostring(L, 1)) < 0)
    FrameScript_Error("Unknown tutorial token");
  return 0;
}

int Script_ClearTutorials(lua_State*) {
  SetAll(true);
  SendEmpty(CMSG_TUTORIAL_CLEAR);
  return 0;
}

int Script_ResetTutorials(lua_State*) {
  SetAll(false);
  SendEmpty(CMSG_TUTORIAL_RESET);
  return 0;
}

struct SCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};
const SCRIPTFUNCTION s_functions[] = {
    {"TriggerTutorial", Script_TriggerTutorial},
    {"ClearTutorials", Script_ClearTutorials},
    {"ResetTutorials", Script_ResetTutorials},
};

}  // namespace

void CGTutorials::Initialize() {
  SetAll(false);
  ClientServices::SetMessageHandler(SMSG_TUTORIAL_FLAGS, OnTutorialFlags, nullptr);
}

void CGTutorials::Shutdown() { ClientServices::ClearMessageHandler(SMSG_TUTORIAL_FLAGS); }

void CGTutorials::RegisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_functions)
    FrameScript_RegisterFunction(f.name, f.function);
}

void CGTutorials::UnregisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_functions)
    FrameScript_UnregisterFunction(f.name);
}

int CGTutorials::OnTutorialFlags(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint32_t bytes = msg->Size() > msg->Tell() ? msg->Size() - msg->Tell() : 0;
  // A refused message leaves the earlier flags as they were.
  if (bytes > TUTORIAL_MAX_BYTES) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "Tutorial flags of %u bytes refused", bytes);
    return 1;
  }
  // A length that is not a whole number of words keeps its last bytes as a partial word.
  std::vector<uint8_t> data(bytes);
  if (bytes)
    msg->GetData(data.data(), bytes);
  s_flags.bits = bytes * 8;
  // Five bytes give 40 bits and (40 + 31) / 32 = 2 words; byte 4 then fills the low 8 bits of word
  // 1. An empty message leaves no words.
  s_flags.words.assign((s_flags.bits + 31) / 32, 0);
  for (uint32_t i = 0; i < bytes; ++i)
    s_flags.words[i / 4] |= (uint32_t)data[i] << (8 * (i % 4));
  return 1;
}

uint32_t CGTutorials::GetNumBits() { return s_flags.bits; }

bool CGTutorials::IsBitSet(uint32_t bit) {
  // The range test comes first because it guards the index into words.
  return bit < s_flags.bits && (s_flags.words[bit / 32] >> (bit % 32) & 1);
}

int32_t CGTutorials::FindToken(const char* token) {
  for (uint32_t i = 0; i < NUM_TUTORIAL_TOKENS; ++i)
    if (!YStrCmpI(token, s_tokens[i], (size_t)-1))
      return (int32_t)i;
  return -1;
}
