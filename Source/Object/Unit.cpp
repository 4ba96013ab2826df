/*
 * Answers from a 9 by 9 table whether one stand state may follow another, checking both indices
 * before the lookup. The diagonal is 0, so asking for the current state is refused. State 7 can
 * only go to state 0.
 */
#include "Object/Unit.h"

#include "Services/SysMessage.h"
#include "YErr.h"

namespace {

// Rows: the current state; columns: the state asked for.
constexpr uint32_t s_standStateChange[UNIT_NUMSTANDSTATES][UNIT_NUMSTANDSTATES] = {
    {0, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 0, 1, 1, 1, 1, 0, 1},
    {1, 0, 0, 0, 1, 1, 1, 0, 1},
    {1, 1, 0, 0, 1, 1, 1, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 0, 1, 1, 1, 1, 0, 0},
};

}  // namespace

uint32_t CanChangeStandState(uint32_t oldState, uint32_t newState) {
  // Checked before oldState, so when both are out of range only the assertion is reported.
  if (newState >= UNIT_NUMSTANDSTATES) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "newState < UNIT_NUMSTANDSTATES", 0, 1);
    return 0;
  }
  if (oldState >= UNIT_NUMSTANDSTATES) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "UNIT|oldState < UNIT_NUMSTANDSTATES|stand state %u", oldState);
    return 0;
  }
  return s_standStateChange[oldState][newState];
}
