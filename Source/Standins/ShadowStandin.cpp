// Owner: Source/Magic/Shadow.cpp
#include "Magic/Shadow.h"
#include "Standins/Standins.h"

void ShadowRenderModel(HOBJECT model, const NQuillan::C44Matrix&, uint32_t flags) {
  StandinsRecord("ShadowRenderModel(%p, %u)", (void*)model, flags);
}
void ShadowProjectTexture(const NQuillan::C3Vector&, void* texture, NQuillan::CImVector color, float scale) {
  StandinsRecord("ShadowProjectTexture(%p, 0x%08X, %g)", texture, color.Packed(), scale);
}
