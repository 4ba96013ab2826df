// Owner: engine/Source/Model/ModelMaterials.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

// Swaps replaceable textures in the model's slots by id and records material colours without
// storing them. Id 0 is refused, and a slot owns its texture handle until it is replaced or the
// model is destroyed.
int ModelReplaceTexture(HMODEL model, uint32_t replaceableId, CTexture* texture) {
  StandinsRecord("ModelReplaceTexture(%u)", replaceableId);
  CModelStandin* m = ModelStandinObject(model);
  if (!m || !replaceableId)
    return 0;
  CHandleObject*& slot = reinterpret_cast<CHandleObject*&>(m->m_textures[replaceableId]);
  CHandleObject*  old  = slot;
  // The new handle is taken before the old one is closed, so setting the same texture again cannot
  // release it in between.
  slot                 = HandleDuplicate(reinterpret_cast<CHandleObject*>(texture));
  if (old)
    HandleClose(old);
  return 1;
}

void ModelSetMaterialColor(HMODEL model, NQuillan::CImVector color, int withAttachments) {
  StandinsRecord("ModelSetMaterialColor(%p, 0x%08x, %d)", (void*)model, color.Packed(), withAttachments);
}
