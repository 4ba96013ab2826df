// SpellMessages: the spell module's server messages. While the player is in the world sixteen
// handlers read how casts go (the player's cast result, any caster's start and go with their
// hits and misses, cooldowns, channelling, delays, failures, kits) and hand them to casting,
// the cooldown lists, the failure reports, the visuals and the units. Every handler reads its
// whole message first and acts only when it was read exactly to its end. Main thread only.
#pragma once

#include <cstdint>

class CDataStore;

// ---- messages from the server ------------------------------------------------------------------
constexpr uint32_t SMSG_ITEM_COOLDOWN          = 176;
constexpr uint32_t SMSG_CAST_RESULT            = 291;
constexpr uint32_t SMSG_SPELL_START            = 292;
constexpr uint32_t SMSG_SPELL_GO               = 293;
constexpr uint32_t SMSG_SPELL_FAILED_OTHER     = 294;
constexpr uint32_t SMSG_SPELL_COOLDOWN         = 295;
constexpr uint32_t SMSG_COOLDOWN_EVENT         = 296;
constexpr uint32_t SMSG_CAST_FAILED            = 299;
constexpr uint32_t SMSG_CHANNEL_START          = 300;
constexpr uint32_t SMSG_CHANNEL_UPDATE         = 301;
constexpr uint32_t SMSG_PET_TAME_FAILURE       = 358;
constexpr uint32_t SMSG_COOLDOWN_CANCEL        = 463;
constexpr uint32_t SMSG_CLEAR_COOLDOWNS        = 466;
constexpr uint32_t SMSG_SPELL_DELAYED          = 467;
constexpr uint32_t SMSG_OBJECT_PAIR            = 481;
constexpr uint32_t SMSG_PLAY_SPELL_VISUAL_KIT  = 484;

constexpr uint32_t SPELL_MESSAGE_COUNT         = 16;
// The handlers in the order they are installed.
extern const uint32_t g_spellMessageIds[SPELL_MESSAGE_COUNT];

// Cast flags of 292 and 293.
constexpr uint16_t SPELL_CAST_FLAG_SKIP        = 0x1;    // the precast skip flag; the go writes no hit log lines
constexpr uint16_t SPELL_CAST_FLAG_NO_AREA     = 0x8;
constexpr uint16_t SPELL_CAST_FLAG_LAUNCH      = 0x10;   // the two launch values follow the targets

// Item spell-gos waiting for their item's record; past this many the oldest is dropped.
constexpr uint32_t SPELL_PENDING_ITEM_COOLDOWNS_MAX = 256;

// ---- interface -------------------------------------------------------------------------------
// Entering the world: the sixteen handlers, a reset casting state and the console commands;
// leaving: the handlers and commands go and the cooldown lists are emptied.
void Spell_C_Initialize();
void Spell_C_Shutdown();

// An item spell-go waiting for the item's record (a later one for the item replaces it).
void Spell_C_StorePendingItemCooldown(int32_t item, int32_t spell, uint32_t start, int held);
// The item cache's answer; param non-zero adds the category cooldown as well.
void Spell_C_PendingItemCooldownCallback(uint32_t item, const uint64_t* guid, void* param, bool found);
uint32_t Spell_C_PendingItemCooldownCount();
