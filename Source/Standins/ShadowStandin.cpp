// Owner: Source/Magic/Shadow.cpp
#include "Magic/Shadow.h"
#include "Standins/Standins.h"

// The matrix is left out of the journal. The model appears as a pointer value, which can differ
// from run to run.
void ShadowRenderModel(HOBJECT model, const NQuillan::C44Matrix&, uint32_t flags) {
  StandinsRecord("ShadowRenderModel(%p, %u)", (void*)model, flags);
}
// Journals the box as min then max, and the colour as packed hex. The texture matrix shows only as
// 1 when given and 0 when null.
void ShadowProjectTexture(const NQuillan::CAaBox& box, const NQuillan::C44Matrix* textureMatrix, NQuillan::CImVector color,
                          float heightOffset) {
  StandinsRecord("ShadowProjectTexture(%g, %g, %g, %g, %g, %g, %d, 0x%08X, %g)", box.min.x, box.min.y, box.min.z,
                 box.max.x, box.max.y, box.max.z, textureMatrix != nullptr, color.Packed(), heightOffset);
}
// Leaves both matrices as the caller set them.
void ShadowTextureMatrices(NQuillan::C44Matrix*, NQuillan::C44Matrix*, const NQuillan::CAaBox&,
                           const NQuillan::C44Matrix*, float heightOffset, int absolute) {
  StandinsRecord("ShadowTextureMatrices(%g, %d)", heightOffset, absolute);
}
// The answer is null, so a caller has to manage without a falloff texture.
CGxTex* ShadowGetFalloffTexture() {
  StandinsRecord("ShadowGetFalloffTexture");
  return nullptr;
}
void ShadowInitialize() { StandinsRecord("ShadowInitialize"); }
void ShadowShutdown() { StandinsRecord("ShadowShutdown"); }
