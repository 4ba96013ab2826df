// Stand-in declarations of the graphics utilities the font system draws with, until their
// owner lands (engine/Source/Gxu/Gxu.h).
#pragma once

#include "Quillan/C44Matrix.h"

void GxuXformCreateOrtho(NQuillan::C44Matrix* out, float minX, float maxX, float minY, float maxY, float minZ,
                         float maxZ);
