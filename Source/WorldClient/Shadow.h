// Blob shadows and projected textures: a texture laid straight down onto the terrain and map
// object facets inside a box, faded out towards the box's top and bottom. Main thread only.
#pragma once

#include "Model/Model.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CAaBox.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"
#include "gx/CGxTex.h"

#include <cstdint>

class CGxTex;

// ---- constants -------------------------------------------------------------------------------
inline constexpr char SHADOW_BLOB_TEXTURE[]   = "Textures\\ShadowBlob.pxp";
constexpr uint32_t    SHADOW_FALLOFF_WIDTH    = 64;
constexpr uint32_t    SHADOW_FALLOFF_HEIGHT   = 8;
constexpr uint32_t    SHADOW_MAX_TEXELS       = 512;
constexpr uint32_t    SHADOW_QUERY_FLAGS      = 0x122;

// ---- life ------------------------------------------------------------------------------------
// Loads the blob, creates the falloff texture and registers "shadowLOD".
void     ShadowInitialize     ();
void     ShadowShutdown       ();

// ---- drawing ---------------------------------------------------------------------------------
// A blob under the model when "shadowLOD" is 1; world: the model's placement relative to the
// camera, its translation in row d.
void     ShadowRenderModel    (HMODEL model, const NQuillan::C44Matrix& world);
// Projects the texture set on stage 0 onto the ground facets inside the box; the texture matrix
// (none for null) follows the box mapping, and the height offset shifts the falloff lookup.
void     ShadowProjectTexture (const NQuillan::CAaBox& box, const NQuillan::C44Matrix* textureMatrix,
                               NQuillan::CImVector color, float heightOffset);
// The two texture matrices of a projection over the box: stage 0 maps the box's ground rectangle
// onto 0..1 (after textureMatrix when given), stage 1 looks the height up in the falloff texture.
// absolute 1: points in world space; 0: relative to the camera. A box thinner than 0.001 in x or y
// leaves both as they are.
void     ShadowTextureMatrices(NQuillan::C44Matrix* stage0, NQuillan::C44Matrix* stage1, const NQuillan::CAaBox& box,
                               const NQuillan::C44Matrix* textureMatrix, float heightOffset, int absolute);
CGxTex*  ShadowGetFalloffTexture();
// The falloff texture's texel callback: white, alpha ramping up over the first sixth of a row,
// full over the middle and down over the last sixth.
void     ShadowFalloffTexels  (EGxTexCommand command, uint32_t width, uint32_t height, uint32_t face,
                               uint32_t level, void* userArg, uint32_t* texelStrideInBytes, const void** texels);

// ---- console ---------------------------------------------------------------------------------
int      ShadowSetLOD         (const char* command, const char* arguments);
int32_t  ShadowGetLOD         ();

// ---- for tests ---------------------------------------------------------------------------------
// Called with "ShadowProjectTexture(box, matrix given, colour, offset)" and "ShadowRenderModel"
// lines before each call does its work; null stops it.
typedef void (*SHADOWTRACE)(const char* line);
void     ShadowSetTrace       (SHADOWTRACE trace);
// The facet query into the world's batch list and the camera's position; null: the world's own.
struct SHADOWWORLD {
  bool   (*query)  (const NQuillan::CAaBox& box, uint32_t flags);
  void   (*camera) (NQuillan::C3Vector* position);
};
void     ShadowSetWorld       (const SHADOWWORLD* world);
