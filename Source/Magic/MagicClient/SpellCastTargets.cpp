/*
 * Packs the target part of a spell cast into a message store and unpacks it again. Writer and
 * reader walk the same order, flags first and then the members those flags select, so a change to
 * one side needs the same change in the other. Points and text are read into temporaries first, so
 * a message that ends early cannot leave one of them half filled.
 */
#include "Magic/MagicClient/SpellCastTargets.h"

#include "Base/CDataStore.h"

#include <cstring>

using NQuillan::C3Vector;

namespace {

void WritePosition(CDataStore* msg, const C3Vector& v) {
  msg->Put(v.x).Put(v.y).Put(v.z);
}

// The member changes only when all three floats were read.
void ReadPosition(CDataStore* msg, C3Vector* v) {
  C3Vector read;
  msg->Get(read.x).Get(read.y).Get(read.z);
  if (msg->IsValid())
    *v = read;
}

}  // namespace

// Assigning a fresh value keeps the member initialisers in the header as the single list of
// defaults.
void CSpellCastTargets::Reset() {
  *this = CSpellCastTargets();
}

void CSpellCastTargets::SetTargetString(const char* text) {
  // The member is cleared before the copy, so `text` must not point into it.
  std::memset(m_targetString, 0, sizeof(m_targetString));
  if (text)
    std::memcpy(m_targetString, text, strnlen(text, SPELL_TARGET_STRING_BYTES - 1));
}

// With every selectable member present the part is 2 + 8 + 8 + 12 + 12 + 128 = 170 bytes; flags
// 0x0040 alone give 2 + 12 = 14.
void SpellWriteTargets(const CSpellCastTargets* targets, CDataStore* msg) {
  uint16_t flags = targets->m_targetFlags;
  msg->Put(flags);
  if (flags & TARGET_MASK_UNIT_GUID)
    msg->Put(targets->m_unitTargetGUID);
  if (flags & TARGET_MASK_ITEM_GUID)
    msg->Put(targets->m_itemTargetGUID);
  if (flags & TARGET_FLAG_SOURCE_LOCATION)
    WritePosition(msg, targets->m_srcPosition);
  if (flags & TARGET_FLAG_DEST_LOCATION)
    WritePosition(msg, targets->m_dstPosition);
  if (flags & TARGET_FLAG_STRING) {
    // Up to the terminator; zeros after it, so nothing stale in the member leaves the client.
    char text[SPELL_TARGET_STRING_BYTES] = {};
    std::memcpy(text, targets->m_targetString, strnlen(targets->m_targetString, SPELL_TARGET_STRING_BYTES));
    msg->PutData(text, SPELL_TARGET_STRING_BYTES);
  }
}

void SpellReadTargets(CSpellCastTargets* targets, CDataStore* msg) {
  uint16_t flags = 0;
  msg->Get(flags);
  // Without valid flags the layout of the rest is unknown, so flags and members all keep their old
  // values.
  if (!msg->IsValid())
    return;
  targets->m_targetFlags = flags;
  if (flags & TARGET_MASK_UNIT_GUID)
    msg->Get(targets->m_unitTargetGUID);
  if (flags & TARGET_MASK_ITEM_GUID)
    msg->Get(targets->m_itemTargetGUID);
  if (flags & TARGET_FLAG_SOURCE_LOCATION)
    ReadPosition(msg, &targets->m_srcPosition);
  if (flags & TARGET_FLAG_DEST_LOCATION)
    ReadPosition(msg, &targets->m_dstPosition);
  if (flags & TARGET_FLAG_STRING) {
    char text[SPELL_TARGET_STRING_BYTES];
    msg->GetData(text, SPELL_TARGET_STRING_BYTES);
    if (msg->IsValid())
      std::memcpy(targets->m_targetString, text, SPELL_TARGET_STRING_BYTES);
  }
  targets->m_targetString[SPELL_TARGET_STRING_BYTES] = 0;
}
