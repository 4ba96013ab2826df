// CSpellCastTargets: who casts what, and at what; the cast messages carry its target part
// (flags, then only the members the flags select) and the server sends the same part back.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CDataStore;

// ---- target flags (filled targets, and the targets a cast still wants) ---------------------------
constexpr uint16_t TARGET_FLAG_NONE                = 0x0000;
constexpr uint16_t TARGET_FLAG_UNIT                = 0x0002;
constexpr uint16_t TARGET_FLAG_UNIT_PVP_HELPABLE   = 0x0008;
constexpr uint16_t TARGET_FLAG_ITEM                = 0x0010;
constexpr uint16_t TARGET_FLAG_SOURCE_LOCATION     = 0x0020;
constexpr uint16_t TARGET_FLAG_DEST_LOCATION       = 0x0040;
constexpr uint16_t TARGET_FLAG_UNIT_ENEMY          = 0x0080;
constexpr uint16_t TARGET_FLAG_UNIT_FRIEND         = 0x0100;
constexpr uint16_t TARGET_FLAG_UNIT_DEAD           = 0x0400;
constexpr uint16_t TARGET_FLAG_GAMEOBJECT          = 0x0800;
constexpr uint16_t TARGET_FLAG_TRADE_ITEM          = 0x1000;
constexpr uint16_t TARGET_FLAG_STRING              = 0x2000;
constexpr uint16_t TARGET_FLAG_ITEM_OR_GAMEOBJECT  = 0x4000;

// The wire's members: one GUID for a unit or game object, one for an item or trade slot.
constexpr uint16_t TARGET_MASK_UNIT_GUID           = TARGET_FLAG_UNIT | TARGET_FLAG_GAMEOBJECT;
constexpr uint16_t TARGET_MASK_ITEM_GUID           = TARGET_FLAG_ITEM | TARGET_FLAG_TRADE_ITEM;

constexpr uint32_t SPELL_TARGET_STRING_BYTES       = 128;   // on the wire, always whole
constexpr uint32_t SPELL_TARGETS_MIN_BYTES         = 2;
constexpr uint32_t SPELL_TARGETS_MAX_BYTES         = 170;

// ---- CSpellCastTargets -----------------------------------------------------------------------------
struct CSpellCastTargets {
  // Every member 0: GUIDs, positions, the text.
  void                  Reset();
  // The text target; a longer text is cut at 127 characters, and the rest of the member is zero.
  void                  SetTargetString(const char* text);

  uint64_t              m_castObjectGUID  = 0;   // the item used, or the caster without one
  uint64_t              m_casterGUID      = 0;
  int32_t               m_spellID         = 0;
  uint16_t              m_targetFlags     = 0;   // TARGET_FLAG_*: which members below are filled
  uint64_t              m_unitTargetGUID  = 0;   // unit or game object
  uint64_t              m_itemTargetGUID  = 0;   // item; a trade slot 0..7 widened with its sign
  NQuillan::C3Vector    m_srcPosition;
  NQuillan::C3Vector    m_dstPosition;
  // 128 bytes as on the wire; the 129th is always 0, so a text read from the wire ends.
  char                  m_targetString[SPELL_TARGET_STRING_BYTES + 1] = {};
};

// ---- the target part on the wire --------------------------------------------------------------------
// Appends the part: flags (u16), then the unit GUID (flags & 0x0802), the item GUID (0x1010),
// the source and destination points (0x20, 0x40: three floats each) and the 128 text bytes
// (0x2000). The text goes out up to its terminator and zeros after it.
void                    SpellWriteTargets(const CSpellCastTargets* targets, CDataStore* msg);
// Reads the same layout from a finalised store into the members the flags select; the others
// keep what they held. A part longer than the store leaves the store in its error state with
// the members read so far.
void                    SpellReadTargets (CSpellCastTargets* targets, CDataStore* msg);
