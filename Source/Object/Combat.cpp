/*
 * Stores a victim's GUID in a holder as two 32-bit halves, refusing a zero GUID before anything is
 * written, and joins the halves again on reading.
 */
#include "Object/Combat.h"

#include "Services/SysMessage.h"
#include "YErr.h"

#include <cstring>

namespace {

bool CheckVictim(uint32_t low, uint32_t high) {
  // One nonzero half is enough: low 0 with high 1 passes.
  if (low || high)
    return true;
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "COMBAT|victim|a victim GUID of 0 is not stored");
  return false;
}

}  // namespace

void CombatSetVictim(COMBATVICTIM* holder, uint32_t low, uint32_t high) {
  YPARAMCHECK(holder, "holder");
  if (!holder || !CheckVictim(low, high))
    return;
  holder->m_low  = low;
  holder->m_high = high;
}

uint64_t CombatGetVictim(const COMBATVICTIM* holder) {
  return GetMemberQword0(holder);
}

void CombatSetVictimChecked(COMBATVICTIMCHECKED* holder, uint32_t low, uint32_t high) {
  YPARAMCHECK(holder, "holder");
  if (!holder || !CheckVictim(low, high))
    return;
  holder->m_low  = low;
  holder->m_high = high;
  holder->m_set  = 1;
}

uint64_t GetMemberQword0(const void* holder) {
  uint32_t halves[2];
  memcpy(halves, holder, sizeof halves);
  // Widened before the shift, as shifting a 32-bit value by 32 is undefined; halves 5 and 1 give
  // 0x100000005.
  return (uint64_t)halves[1] << 32 | halves[0];
}
