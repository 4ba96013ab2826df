// Owner: Source/Magic/Shadow.cpp
#include "Magic/Shadow.h"
#include "Standins/Standins.h"

void ShadowRenderModel(HOBJECT model, const NQuillan::C44Matrix&, uint32_t flags) {
  StandinsRecord("ShadowRenderModel(%p, %u)", (void*)model, flags);
}
void ShadowProjectTexture(const NQuillan::CAaBox& box, const NQuillan::C44Matrix* textureMatrix, NQuillan::CImVector color,
                          float heightOffset) {
  StandinsRecord("ShadowProjectTexture(%g, %g, %g, %g, %g, %g, %d, 0x%08X, %g)", box.min.x, box.min.y, box.min.z,
                 box.max.x, box.max.y, box.max.z, textureMatrix != nullptr, color.Packed(), heightOffset);
}
void ShadowInitialize() { StandinsRecord("ShadowInitialize"); }
void ShadowShutdown() { StandinsRecord("ShadowShutdown"); }
