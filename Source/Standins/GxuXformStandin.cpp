// Owner: engine/Source/Gxu/Gxu.cpp
// The orthographic projection: x, y and z of the box onto -1 .. +1.
#include "Standins/GxuXformStandin.h"

#include "YErr.h"

void GxuXformCreateOrtho(NQuillan::C44Matrix* out, float minX, float maxX, float minY, float maxY, float minZ,
                         float maxZ) {
  YPARAMCHECK(minX != maxX, "minX != maxX");
  YPARAMCHECK(minY != maxY, "minY != maxY");
  YPARAMCHECK(minZ < maxZ, "minZ < maxZ");
  *out = NQuillan::C44Matrix(2.0f / (maxX - minX), 0, 0, 0,
                             0, 2.0f / (maxY - minY), 0, 0,
                             0, 0, 2.0f / (maxZ - minZ), 0,
                             -(minX + maxX) / (maxX - minX), -(minY + maxY) / (maxY - minY),
                             -(minZ + maxZ) / (maxZ - minZ), 1);
}
