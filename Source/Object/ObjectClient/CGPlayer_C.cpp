// CGPlayer_C: the player's own operations that are built; the rest of the class is still a
// stand-in (Standins/UnitPlayerStandin.cpp).
#include "Object/ObjectClient/CGPlayer_C.h"

#include "DB/DBClient/ClientDB.h"

// A race, display or model the tables do not have gives no record: the server names races, and
// the glue lists such a character without a model.
const CreatureModelDataRec* CGPlayer_C::GetRaceModelRecord(uint32_t race, uint32_t sex) {
  if (sex > 1)
    return nullptr;
  const ChrRacesRec* r = g_chrRacesDB.GetRecord((int32_t)race);
  if (!r)
    return nullptr;
  const CreatureDisplayInfoRec* d = g_creatureDisplayInfoDB.GetRecord(sex ? r->m_FemaleDisplayID : r->m_MaleDisplayID);
  return d ? g_creatureModelDataDB.GetRecord(d->m_ModelID) : nullptr;
}
