// CharCustomization: per race and sex, which skin colours, faces, hair styles and colours and
// facial hair styles exist, the texture files and geosets that make them, and the functions that
// put them on a character model and its texture component. Built once from the game tables after
// they load. A race or sex out of range (server and corpse data reach these functions) does
// nothing and warns "CHARCOMPONENTBADPARAM|<condition>".
#pragma once

#include "Common/ComponentCore/TexComponent.h"
#include "Model/Model.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t CHARTEXTURESECTION_NUM       = 11;
constexpr uint32_t CHARTEXTURESECTION_SKIN      = 0;
constexpr uint32_t CHARTEXTURESECTION_FACELOWER = 4;
constexpr uint32_t CHARTEXTURESECTION_FACEUPPER = 5;
// Variation, colour and style indices of the tables stop here; larger ones are skipped.
constexpr int32_t  CHARCUSTOMIZATION_MAX_INDEX  = 255;

// Replaceable texture ids of a character model.
constexpr uint32_t REPLACEABLE_BODY             = 1;
constexpr uint32_t REPLACEABLE_HAIR             = 6;
constexpr uint32_t REPLACEABLE_SKIN_EXTRA       = 8;
// World render flag: trilinear filtering.
constexpr uint32_t WORLD_RENDER_TRILINEAR       = 0x800000;

// Reads the world's render flags (WORLD_RENDER_TRILINEAR picks the skins' filter).
typedef uint32_t (*CHARWORLDFLAGSPROC)();

// ---- build -----------------------------------------------------------------------------------
void     CharCustomizationInitialize            ();
void     CharCustomizationDestroy               ();
// The world installs its reader when it starts and removes it (null) when it stops; without one
// the flags read 0.
void     CharCustomizationSetWorldFlagsProc     (CHARWORLDFLAGSPROC proc);

// ---- counts ----------------------------------------------------------------------------------
void     CharCustomizationGetNumSkinColors      (uint32_t race, uint32_t sex, uint32_t* player, uint32_t* npc);
void     CharCustomizationGetNumFaces           (uint32_t race, uint32_t sex, uint32_t* player, uint32_t* npc);
uint32_t CharCustomizationGetNumHairColors      (uint32_t race, uint32_t sex);
uint32_t CharCustomizationGetNumHairStyles      (uint32_t race, uint32_t sex);
uint32_t CharCustomizationGetHairGeoset         (uint32_t race, uint32_t sex, uint32_t hairStyle);
// The signed entry: negative when the style also shows the scalp; 0 without styles.
int32_t  CharCustomizationGetHairGeosetEntry    (uint32_t race, uint32_t sex, uint32_t hairStyle);
uint32_t CharCustomizationGetNumFacialHairStyles(uint32_t race, uint32_t sex);
int      CharCustomizationGetFacialHair         (uint32_t race, uint32_t sex, uint32_t style, uint32_t geosets[3]);
void     CharCustomizationGetTextureLayerHolds  (uint32_t race, uint32_t sex, uint32_t* holds,
                                                 uint32_t numTextureLayerHolds);
int      CharCustomizationGetUnderwearTexture   (uint32_t race, uint32_t sex, uint32_t skinColor,
                                                 uint32_t underwearSection, int npc, char* buffer, size_t size);
// The texture name at (section, variation, colour), each index taken modulo its list; "" when none.
const char* CharCustomizationGetTextureName     (uint32_t race, uint32_t sex, uint32_t section, uint32_t variation,
                                                 uint32_t color);

// ---- dressing --------------------------------------------------------------------------------
HTEXTURE CharCustomizationSetBaseTextures       (HMODEL model, uint32_t race, uint32_t sex, uint32_t skinColor,
                                                 int npc);
HTEXTURE CharCustomizationSetBaseTexturesByName (HMODEL model, const char* skinName, uint32_t race, uint32_t sex,
                                                 uint32_t skinColor, int npc);
void     CharCustomizationAddFace               (HMODEL model, HTEXCOMPONENT component, uint32_t race, uint32_t sex,
                                                 uint32_t face, uint32_t skinColor, int npc);
void     CharCustomizationAddHair               (HMODEL model, HTEXCOMPONENT component, uint32_t race, uint32_t sex,
                                                 uint32_t hairStyle, uint32_t hairColor);
void     CharCustomizationAddFacialHair         (HMODEL model, HTEXCOMPONENT component, uint32_t race, uint32_t sex,
                                                 uint32_t facialHair, uint32_t hairColor);

// ---- shared checks ---------------------------------------------------------------------------
// False, with the warning, for a race of 0 or past the race table.
bool     CharComponentCheckRace                 (uint32_t race);
void     CharComponentBadParam                  (const char* condition);
