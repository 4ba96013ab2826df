// Owner: Source/Object/ObjectClient/CGPlayer_C.cpp
#include "Standins/UnitPlayerStandin.h"
#include "Standins/Standins.h"

#include "Base/Status.h"
#include "Services/Texture.h"
#include "Model/Model.h"
#include "Model/ModelPrivate.h"

// Walks from race to display to model data: the race row holds one display id per sex, and the
// display row names the model. Sex 0 takes the male display and 1 the female; a higher value, or a
// row missing along the way, gives null.
const CreatureModelDataRec* CGPlayer_C::GetRaceModelRecord(uint32_t race, uint32_t sex) {
  if (sex > 1)
    return nullptr;
  const ChrRacesRec* r = g_chrRacesDB.GetRecord((int32_t)race);
  if (!r)
    return nullptr;
  const CreatureDisplayInfoRec* d = g_creatureDisplayInfoDB.GetRecord(sex ? r->m_FemaleDisplayID : r->m_MaleDisplayID);
  return d ? g_creatureModelDataDB.GetRecord(d->m_ModelID) : nullptr;
}

void CGUnit_C::SetCreatureDisplayTextures(HMODEL model, const CreatureDisplayInfoRec* display) {
  StandinsRecord("CGUnit_C::SetCreatureDisplayTextures(%d)", display ? display->m_ID : 0);
  if (!model || !display)
    return;
  // Variation i goes to texture slot 11 + i, so the three names fill slots 11, 12 and 13. An empty
  // name or a failed load skips that slot only and the loop goes on.
  for (uint32_t i = 0; i < 3; ++i) {
    const char* name = display->m_TextureVariation[i];
    if (!name || !*name)
      continue;
    CStatus  status;
    HTEXTURE texture = TextureCreate(name, &status, CGxTexFlags(), 0);
    if (!texture)
      continue;
    ModelReplaceTexture(model, 11 + i, texture, 0);
    // Closes the handle this pass created, after the model has been given the texture; the skipped
    // passes hold no handle.
    HandleClose(texture);
  }
}
