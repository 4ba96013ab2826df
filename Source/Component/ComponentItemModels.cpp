/*
 * Turns an item display record into models with texture, animation and visual effects, and hangs
 * them on a character. The inventory type picks the folder and the link points of up to two
 * components. ComponentGetItemModelNames supplies the bare names, ComponentNames adds the folder
 * and the race and sex variant, and CreateComponentModel loads the result. On top of these,
 * ComponentSetItemModels attaches the models, ComponentCreateItemModels returns them unattached
 * with their link points, and ComponentCreateItemModel builds a single one from the record's
 * second name.
 */
#include "Component/ComponentItemModels.h"

#include "Base/Status.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "DB/DBClient/ClientDB.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "YErr.h"
#include "YStr.h"

#include <cstring>

namespace {

// Indexed by inventory type. The closing backslash is needed because Prefix puts the name straight
// after the folder.
const char* const s_folders[INDEX_NUMSLOTS] = {
  "UNUSEDUNUSED\\", "Head\\",    "Neck\\",    "Shoulder\\", "Body\\",   "Chest\\",   "Waist\\",
  "Legs\\",         "Feet\\",    "Wrist\\",   "Hand\\",     "Finger\\", "Trinket\\", "Weapon\\",
  "Shield\\",       "Weapon\\",  "Ammo\\",    "Weapon\\",   "Bag\\",    "UNUSED\\",  "UNUSED\\",
  "Weapon\\",       "Weapon\\",  "Weapon\\",  "Ammo\\",     "Weapon\\", "Weapon\\",
};

// Candidate slots and the link point of each component (normal, off-hand).
struct ITEMLINKS { uint64_t slots; uint32_t link[NUM_ITEM_SUBCOMPONENTS][2]; };

// The caller uses only how many bits are set in slots: one bit means component 0, two bits mean
// components 0 and 1, and none means the type has no models. Type 3 sets two bits, so component 0
// goes to link point 6 and component 1 to 5. Type 13 uses link point 1, or 2 for the off hand.
ITEMLINKS Links(uint32_t type) {
  switch (type) {
    case 1:  return {1ull << 11, {{11, 11}, {0, 0}}};
    case 3:  return {1ull << 5 | 1ull << 6, {{6, 6}, {5, 5}}};
    case 13: return {1ull << 1, {{1, 2}, {0, 0}}};
    case 14: return {1ull << 0, {{0, 0}, {0, 0}}};
    case 15: return {1ull << 2, {{2, 2}, {0, 0}}};
    case 17: case 21: case 25: case 26: return {1ull << 1, {{1, 1}, {0, 0}}};
    case 22: case 23: return {1ull << 2, {{2, 2}, {0, 0}}};
    default: return {0, {{0, 0}, {0, 0}}};
  }
}

// A sequence is addressed by its position here: 0 is the one CreateComponentModel starts, 1 the
// one ComponentCreateItemModel prefers. The lengths of this list and the next are written out as 4
// and 3 in CreateComponentModel and must be changed along with them.
const char* const s_sequenceNames[] = {"Stand", "InFlight", "BowPull", "BowRelease"};
const char* const s_boneNames[]     = {"$WTB", "$WTT", "$CCH"};
const char* const s_effectSequence[] = {"stand"};

bool Named(const char* s) { return s && *s; }

// The texture name of a component, the TGA form turned into the PXP one.
void TextureName(const char* texture, char* out, size_t size) {
  // A missing name gives an empty string, which CreateComponentModel takes to mean that no texture
  // is wanted.
  out[0] = 0;
  if (!Named(texture))
    return;
  // Any other file type, or a swap that fails, keeps the name as it is.
  if (TextureFileExtType(texture) != TEXTURE_EXT_TGA || !TextureSwapFileExt(texture, TEXTURE_EXT_TGA, out, size))
    YStrCopy(out, texture, size);
}

// Rewrites the name in place: for type 1, "Helm.mdx" becomes
// "Item\ObjectComponents\Head\Helm.mdx". The type indexes s_folders directly, so callers must have
// checked its range.
void Prefix(uint32_t type, char* name, size_t size) {
  if (!*name)
    return;
  char joined[ITEMMODEL_NAME_CHARS];
  // A path that does not fit is emptied, not cut short, so the component is skipped and no wrong
  // file is asked for.
  if (YStrPrintf(joined, sizeof joined, "%s\\%s%s", "Item\\ObjectComponents", s_folders[type], name) >= sizeof joined) {
    name[0] = 0;
    return;
  }
  YStrCopy(name, joined, size);
}

// One entry of severity 2 or more is enough; lower ones are ignored. It is needed because a
// texture handle alone does not prove that the load went well.
bool TextureFailed(const CStatus& status) {
  for (const STATUSENTRY* e = status.Head(); e; e = status.Next(e))
    if (e->severity >= 2)
      return true;
  return false;
}

// Slot n of the visual record goes to link point n of the item model. Slots without a record or a
// model name are passed over, and an effect that fails to load does not stop the others.
void AttachEffects(HMODEL model, const ItemDisplayInfoRec* displayRec) {
  const ItemVisualsRec* visual = g_itemVisualsDB.GetRecord(displayRec->m_ItemVisual);
  if (!visual)
    return;
  MODELCREATEPARAMS params;
  params.flags         = ITEMEFFECT_CREATE_FLAGS;
  params.sequenceNames = s_effectSequence;
  params.numSequences  = 1;
  for (uint32_t n = 0; n < NUM_ITEMVISUAL_EFFECTS; ++n) {
    const ItemVisualEffectsRec* effect = g_itemVisualEffectsDB.GetRecord(visual->m_Slot[n]);
    if (!effect || !Named(effect->m_Model))
      continue;
    // The link point is checked only on a model that is already loaded; for one that is not, the
    // effect is attached without the check.
    if (ModelIsLoaded(model, 0) && !ModelHasLinkPoint(model, n))
      continue;
    CStatus status;
    HMODEL  effectModel = ModelCreate(effect->m_Model, &params, &status);
    SysMessageAddStatus(&status, COMPONENT_MSG_CATEGORY);
    if (!effectModel)
      continue;
    ModelAttach(model, n, effectModel, 1.0f);
    HandleClose(effectModel);
  }
}

// A component model with its texture and effects; none for an empty name.
HMODEL CreateComponentModel(const ItemDisplayInfoRec* displayRec, const char* modelName, const char* textureName) {
  // An empty name is a normal case and stays silent, while a named model that cannot be created is
  // reported as an assertion. Both give null, which callers skip.
  if (!*modelName)
    return nullptr;
  MODELCREATEPARAMS params;
  params.flags         = ITEMMODEL_CREATE_FLAGS;
  params.sequenceNames = s_sequenceNames;
  params.numSequences  = 4;
  params.boneNames     = s_boneNames;
  params.numBones      = 3;
  CStatus status;
  HMODEL  model = ModelCreate(modelName, &params, &status);
  SysMessageAddStatus(&status, COMPONENT_MSG_CATEGORY);
  if (!model) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "subCompModel", 0, 1);
    return nullptr;
  }
  ModelSetAnimation(model, 0, 0);
  if (*textureName) {
    // This status is only examined and not passed on; the message below, with the display id and
    // the texture name, stands in for it.
    CStatus  discarded;
    HTEXTURE texture = TextureCreate(textureName, &discarded, CGxTexFlags(GxTex_LinearMipNearest, 0, 0, 0, 0, 0, 0), 0);
    if (!texture || TextureFailed(discarded)) {
      if (texture)
        HandleClose(texture);
      SysMessagePrintf(2, COMPONENT_MSG_CATEGORY, "TEXCOMPONENTNOTEXTURE|%d:%s!", displayRec->m_ID, textureName);
      // The model is still returned when its texture fails, but without effects, as AttachEffects
      // comes after this point.
      return model;
    }
    int replaced = ModelReplaceTexture(model, ITEMMODEL_REPLACEABLE, texture, 0);
    // Closed before the result is examined, so that both outcomes release the local handle.
    HandleClose(texture);
    if (!replaced) {
      SysMessagePrintf(2, COMPONENT_MSG_CATEGORY, "TEXCOMPONENTNOREPLACEABLEID|%d|Cannot replace texture ID %d on model %s, displayID %d!",
                       displayRec->m_ID, ITEMMODEL_REPLACEABLE, modelName, displayRec->m_ID);
      return model;
    }
  }
  AttachEffects(model, displayRec);
  return model;
}

// Names, decorated and prefixed; the count of components.
uint32_t ComponentNames(uint32_t sex, uint32_t race, int decorate, const ItemDisplayInfoRec* displayRec,
                        uint32_t inventoryType, int offHand, ITEMMODELNAMES* names) {
  uint32_t count = ComponentGetItemModelNames(displayRec, inventoryType, names, NUM_ITEM_SUBCOMPONENTS, offHand);
  for (uint32_t i = 0; i < count; ++i) {
    Prefix(inventoryType, names[i].modelName, sizeof names[i].modelName);
    Prefix(inventoryType, names[i].textureName, sizeof names[i].textureName);
    // Decorated with the folder in place: the variant is looked for where it is loaded from.
    if (decorate && inventoryType == 1 && *names[i].modelName) {
      char decorated[ITEMMODEL_NAME_CHARS];
      CompDecorateObjectComponentName(names[i].modelName, decorated, sizeof decorated, race, sex);
      YStrCopy(names[i].modelName, decorated, sizeof names[i].modelName);
    }
  }
  return count;
}

// Race and sex are used only to decorate a type 1 name, so in other cases they may hold any value.
bool CheckParams(uint32_t sex, uint32_t race, int decorate, uint32_t inventoryType) {
  if (inventoryType >= INDEX_NUMSLOTS) {
    CharComponentBadParam("inventoryType < INDEX_NUMSLOTS");
    return false;
  }
  if (!decorate || inventoryType != 1)
    return true;
  if (!CharComponentCheckRace(race))
    return false;
  if (sex >= UNITSEX_LAST) {
    CharComponentBadParam("sexID < UNITSEX_LAST");
    return false;
  }
  return true;
}

}  // namespace

uint32_t ComponentGetItemModelNames(const ItemDisplayInfoRec* displayRec, uint32_t inventoryType,
                                    ITEMMODELNAMES* names, uint32_t numSubComponents, int offHand) {
  YPARAMCHECK(displayRec, "displayInfoRec");
  YPARAMCHECK(names, "subComponents");
  YASSERT(numSubComponents == 2);
  if (numSubComponents != 2 || inventoryType >= INDEX_NUMSLOTS)
    return 0;
  ITEMLINKS links = Links(inventoryType);
  uint32_t  count = 0, n = 0;
  for (uint32_t bit = 0; bit < 36 && n < NUM_ITEM_SUBCOMPONENTS; ++bit) {
    if (!(links.slots & 1ull << bit))
      continue;
    // The component number advances for every set bit, but count only for names that exist. If a
    // type 3 item has just its second name, names[0] holds component 1 with link point 5.
    uint32_t component = n++;
    if (!Named(displayRec->m_ModelName[component]))
      continue;
    ITEMMODELNAMES& out = names[count++];
    YStrCopy(out.modelName, displayRec->m_ModelName[component], sizeof out.modelName);
    TextureName(displayRec->m_ModelTexture[component], out.textureName, sizeof out.textureName);
    out.linkPoint = links.link[component][offHand ? 1 : 0];
  }
  return count;
}

int ComponentSetItemModels(uint32_t sex, uint32_t race, int decorate, HMODEL charModel,
                           const ItemDisplayInfoRec* displayRec, uint32_t inventoryType, int offHand,
                           HMODEL reuseModel, COMPONENTKEEPCALLBACK keep, void* arg1, void* arg2) {
  YPARAMCHECK(charModel, "characterModel");
  YPARAMCHECK(displayRec, "displayInfoRec");
  if (!CheckParams(sex, race, decorate, inventoryType))
    return 1;
  ITEMMODELNAMES names[NUM_ITEM_SUBCOMPONENTS];
  uint32_t       count = ComponentNames(sex, race, decorate, displayRec, inventoryType, offHand, names);
  for (uint32_t i = 0; i < count; ++i) {
    // One model cannot stand for two components, so the reuse model serves only when there is
    // exactly one. It is duplicated because the handle is closed or handed on below, while the
    // caller's own must stay valid. Its texture and effects are taken as they are.
    HMODEL model = reuseModel && count == 1 ? static_cast<HMODEL>(HandleDuplicate(reuseModel))
                                            : CreateComponentModel(displayRec, names[i].modelName, names[i].textureName);
    if (!model)
      continue;
    int attached = ModelAttach(charModel, names[i].linkPoint, model, 1.0f);
    // A failed attachment is reported, but the handle still has to be dealt with below.
    if (!attached)
      SysMessagePrintf(2, COMPONENT_MSG_CATEGORY, "PLAYERMODELNOCONNECTION|%d|%d|%d", (int)race, (int)sex,
                       (int)names[i].linkPoint);
    // With a callback the handle passes to it and is not closed here; without one the local handle
    // is released.
    if (keep)
      keep(arg1, arg2, model, names[i].linkPoint, 1);
    else
      HandleClose(model);
  }
  return 1;
}

// Fills both arrays without gaps and returns how many entries are valid: if the first of two
// components fails, the second lands at index 0. Both arrays need room for two entries, and the
// caller has to close the models.
uint32_t ComponentCreateItemModels(uint32_t race, int decorate, int32_t displayID, int offHand, uint32_t inventoryType,
                                   uint32_t sex, HMODEL* models, uint32_t* linkPoints) {
  YPARAMCHECK(models, "models");
  YPARAMCHECK(linkPoints, "linkPoints");
  const ItemDisplayInfoRec* displayRec = g_itemDisplayInfoDB.GetRecord(displayID);
  if (!displayRec || !CheckParams(sex, race, decorate, inventoryType))
    return 0;
  ITEMMODELNAMES names[NUM_ITEM_SUBCOMPONENTS];
  uint32_t       count   = ComponentNames(sex, race, decorate, displayRec, inventoryType, offHand, names);
  uint32_t       created = 0;
  for (uint32_t i = 0; i < count; ++i) {
    HMODEL model = CreateComponentModel(displayRec, names[i].modelName, names[i].textureName);
    if (!model)
      continue;
    models[created]     = model;
    linkPoints[created] = names[i].linkPoint;
    ++created;
  }
  return created;
}

HMODEL ComponentCreateItemModel(const ItemDisplayInfoRec* displayRec, uint32_t inventoryType, uint32_t* time) {
  YPARAMCHECK(displayRec, "displayInfoRec");
  // Works from index 1 of the record alone and needs both the model and the texture name there;
  // type 0 is refused as well.
  if (inventoryType < 1 || inventoryType >= INDEX_NUMSLOTS || !Named(displayRec->m_ModelName[1]) ||
      !Named(displayRec->m_ModelTexture[1]))
    return nullptr;
  char modelName[ITEMMODEL_NAME_CHARS], textureName[ITEMMODEL_NAME_CHARS];
  YStrCopy(modelName, displayRec->m_ModelName[1], sizeof modelName);
  TextureName(displayRec->m_ModelTexture[1], textureName, sizeof textureName);
  Prefix(inventoryType, modelName, sizeof modelName);
  Prefix(inventoryType, textureName, sizeof textureName);
  HMODEL model = CreateComponentModel(displayRec, modelName, textureName);
  if (!model)
    return nullptr;
  // A model with sequence 1 starts it and leaves the caller's time untouched. Otherwise sequence 0
  // is started and its duration is written to time, if given.
  if (ModelHasAnimation(model, 1)) {
    ModelSetAnimation(model, 1, 0);
  } else {
    ModelSetAnimation(model, 0, 0);
    if (time)
      ModelGetAnimationDuration(model, 0, time);
  }
  return model;
}
