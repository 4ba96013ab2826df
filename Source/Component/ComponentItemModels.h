// ComponentItemModels: the models of worn items that hang on a character model's link points
// (helmets, shoulders, weapons, shields, bows): their file names by inventory type, their
// creation with texture and item visual effects, and their attachment.
#pragma once

#include "Model/Model.h"

#include <cstddef>
#include <cstdint>

struct ItemDisplayInfoRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t ITEMMODEL_CREATE_FLAGS   = 0x2806;
constexpr uint32_t ITEMEFFECT_CREATE_FLAGS  = 0x2002;
constexpr uint32_t ITEMMODEL_REPLACEABLE    = 2;
constexpr uint32_t NUM_ITEMVISUAL_EFFECTS   = 5;
constexpr uint32_t NUM_ITEM_SUBCOMPONENTS   = 2;
constexpr size_t   ITEMMODEL_NAME_CHARS     = 260;

// ---- types -----------------------------------------------------------------------------------
struct ITEMMODELNAMES {
  char     modelName[ITEMMODEL_NAME_CHARS];
  char     textureName[ITEMMODEL_NAME_CHARS];
  uint32_t linkPoint;
};

// Receives a created model and owns the reference it is given.
typedef void (*COMPONENTKEEPCALLBACK)(void* arg1, void* arg2, HMODEL model, uint32_t linkPoint, int attached);

// ---- interface -------------------------------------------------------------------------------
int      ComponentSetItemModels   (uint32_t sex, uint32_t race, int decorate, HMODEL charModel,
                                   const ItemDisplayInfoRec* displayRec, uint32_t inventoryType, int offHand,
                                   HMODEL reuseModel, COMPONENTKEEPCALLBACK keep, void* arg1, void* arg2);
// The models are returned with their link points, not attached.
uint32_t ComponentCreateItemModels(uint32_t race, int decorate, int32_t displayID, int offHand,
                                   uint32_t inventoryType, uint32_t sex, HMODEL* models, uint32_t* linkPoints);
HMODEL   ComponentCreateItemModel (const ItemDisplayInfoRec* displayRec, uint32_t inventoryType, uint32_t* time);
uint32_t ComponentGetItemModelNames(const ItemDisplayInfoRec* displayRec, uint32_t inventoryType,
                                    ITEMMODELNAMES* names, uint32_t numSubComponents, int offHand);
