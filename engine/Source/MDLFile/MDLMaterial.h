// MDLMaterial: materials ("MTLS", "Materials" with "Material" and "Layer" blocks). A material is
// an ordered list of texture layers and a priority plane; each layer names a texture, a filter
// mode, shading flags, a texture animation, a coordinate set and an opacity, some animated.
#pragma once

#include "MDLFile/MDLKeyframe.h"

#include "stpl.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- filter modes ----------------------------------------------------------------------------
enum : uint32_t {
  MDLFILTER_NONE        = 0,
  MDLFILTER_TRANSPARENT = 1,
  MDLFILTER_BLEND       = 2,
  MDLFILTER_ADDITIVE    = 3,
  MDLFILTER_ADDALPHA    = 4,
  MDLFILTER_MODULATE    = 5,
  MDLFILTER_MODULATE2X  = 6,
  MDLFILTER_COUNT       = 7,
};

// ---- shading flags ---------------------------------------------------------------------------
constexpr uint32_t MDLLAYER_UNSHADED       = 0x01;
constexpr uint32_t MDLLAYER_SPHEREENVMAP   = 0x02;   // coordinate set -1
constexpr uint32_t MDLLAYER_WRAPWIDTH      = 0x04;   // binary form only
constexpr uint32_t MDLLAYER_WRAPHEIGHT     = 0x08;   // binary form only
constexpr uint32_t MDLLAYER_TWOSIDED       = 0x10;
constexpr uint32_t MDLLAYER_UNFOGGED       = 0x20;
constexpr uint32_t MDLLAYER_NODEPTHTEST    = 0x40;
constexpr uint32_t MDLLAYER_NODEPTHSET     = 0x80;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLLAYER_FIXED_SIZE      = 28;    // size word and six fields
constexpr uint32_t MDLMATERIAL_FIXED_SIZE   = 12;    // size word, priority plane, layer count
constexpr uint32_t MDLMATERIALS_HEADER_SIZE = 8;     // material count, animated layer count
constexpr uint32_t MDLFILE_TEXTUREID_VERSION = 800;  // older text files: "TextureID" is a plain integer

// ---- records ---------------------------------------------------------------------------------
struct MDLTEXLAYER {
  uint32_t              filterMode    = MDLFILTER_NONE;
  uint32_t              shadingFlags  = 0;              // MDLLAYER_*
  uint32_t              textureId     = 0;              // index into the texture list
  MDLINTTRACK           textureIdTrack;                 // "KMTF", values never interpolated
  int32_t               textureAnimId = -1;             // index into the texture animations, -1 none
  int32_t               coordId       = 0;              // texture coordinate set, -1 sphere mapping
  MDLFLOATTRACK         alpha;                          // "KMTA"
  float                 staticAlpha   = 1.0f;
};

struct MDLMATERIALSECTION {
  TYGrowableArray<MDLTEXLAYER> layers;                  // in drawing order
  int32_t               priorityPlane = 0;
};

// ---- sections --------------------------------------------------------------------------------
int      MDLFileReadMaterials     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int      MDLFileWriteMaterials    (const MDLDATA* mdldata, CMsgBuffer& out);
int      MDLFileReadTextMaterials (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int      MDLFileWriteTextMaterials(const MDLDATA* mdldata, CMDLTextBuffer& out);

// Bytes of one binary layer and material, size words included.
uint32_t MDLFileLayerSize         (const MDLTEXLAYER& layer);
uint32_t MDLFileMaterialSize      (const MDLMATERIALSECTION& material);
// Layers over all materials with alpha or texture-id keys: the animation system sizes its layer
// table from it.
uint32_t MDLFileAnimatedLayerCount(const MDLDATA* mdldata);
