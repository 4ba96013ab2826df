// CGUnit_C: the unit's own operations that are built; the rest of the class is still a stand-in
// (Standins/UnitPlayerStandin.cpp).
#include "Object/ObjectClient/CGUnit_C.h"

#include "Base/Status.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/Map.h"
#include "YStr.h"

#include <cstring>

namespace {

constexpr uint32_t CREATUREMODEL_NO_SKINS = 0x4;   // the model draws its own skins
constexpr uint32_t SKIN_TEXTURE_FIRST     = 11;    // replaceable ids 11, 12, 13

// The folder of a model file, "\" included ("Creature\Wolf\Wolf.mdx" gives "Creature\Wolf\").
size_t FolderChars(const char* modelName) {
  const char* slash = strrchr(modelName, '\\');
  return slash ? (size_t)(slash - modelName) + 1 : 0;
}

}  // namespace

// The display's three skin textures, from the model file's folder, on replaceable textures 11 to
// 13. A texture that cannot be read is reported and shows as the texture manager's default.
void CGUnit_C::SetCreatureDisplayTextures(const CreatureDisplayInfoRec* display, HMODEL model,
                                          const CreatureModelDataRec* modelRecord) {
  if (!display || !model || !modelRecord || ((uint32_t)modelRecord->m_Flags & CREATUREMODEL_NO_SKINS))
    return;
  const char* modelName = modelRecord->m_ModelName ? modelRecord->m_ModelName : "";
  size_t      folder    = FolderChars(modelName);
  for (uint32_t i = 0; i < 3; ++i) {
    const char* skin = display->m_TextureVariation[i];
    if (!skin || !*skin)
      continue;
    char path[260];
    if (folder + strlen(skin) >= sizeof path)
      continue;
    memcpy(path, modelName, folder);
    YStrCopy(path + folder, skin, sizeof path - folder);
    CStatus  status;
    HTEXTURE texture = TextureCreate(path, &status, MapWorldTextureFlags(), 0);
    SysMessageAddStatus(&status, SYSMSG_GENERAL);
    if (!texture)
      continue;
    ModelReplaceTexture(model, SKIN_TEXTURE_FIRST + i, texture, 0);
    HandleClose(texture);
  }
}
