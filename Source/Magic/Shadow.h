// Blob shadows and projected textures: not built yet. The declarations are the owner's;
// Standins/ShadowStandin.cpp records each call.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"

#include <cstdint>

void ShadowRenderModel   (HOBJECT model, const NQuillan::C44Matrix& mat, uint32_t flags);
void ShadowProjectTexture(const NQuillan::C3Vector& position, void* texture, NQuillan::CImVector color, float scale);
