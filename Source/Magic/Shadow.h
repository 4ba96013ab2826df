// Blob shadows and projected textures: not built yet. The declarations are the owner's;
// Standins/ShadowStandin.cpp records each call.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CAaBox.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"

#include <cstdint>

void ShadowRenderModel   (HOBJECT model, const NQuillan::C44Matrix& mat, uint32_t flags);
void ShadowInitialize();
void ShadowShutdown();
// Projects the texture set on stage 0 onto the ground facets inside the box; the texture matrix
// (none for null) follows the box mapping, and the height offset shifts the falloff lookup.
void ShadowProjectTexture(const NQuillan::CAaBox& box, const NQuillan::C44Matrix* textureMatrix,
                          NQuillan::CImVector color, float heightOffset);
// The two texture matrices of a projection over the box: stage 0 maps the box's ground rectangle
// onto 0..1 (after textureMatrix when given), stage 1 looks the height up in the falloff texture.
// absolute 1: points in world space; 0: relative to the camera.
void ShadowTextureMatrices(NQuillan::C44Matrix* stage0, NQuillan::C44Matrix* stage1, const NQuillan::CAaBox& box,
                           const NQuillan::C44Matrix* textureMatrix, float heightOffset, int absolute);
class CGxTex;
CGxTex* ShadowGetFalloffTexture();
