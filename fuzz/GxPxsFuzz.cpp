// Shader files: any bytes either give a shader whose lists and code lie inside the file, or an
// empty shader; nothing reads outside the input.
#include "gx/CGxShader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both kinds, an OpenGL and a Direct3D pixel target and every vertex target.
  const struct { uint32_t magic, targets, target; } reads[] = {
      {GX_PXS_PIXEL_MAGIC, GX_PXS_PIXEL_TARGETS, 5}, {GX_PXS_PIXEL_MAGIC, GX_PXS_PIXEL_TARGETS, 0},
      {GX_PXS_VERTEX_MAGIC, GX_PXS_VERTEX_TARGETS, 0}, {GX_PXS_VERTEX_MAGIC, GX_PXS_VERTEX_TARGETS, 2}};
  for (const auto& r : reads) {
    CGxShader shader;
    EGxPxsResult result = GxShaderParse(data, size, r.magic, r.targets, r.target, &shader);
    uint64_t bytes = shader.m_code.Count();
    for (const CGxShaderParamList& list : shader.m_params)
      for (CGxShaderParam* p = list.Head(); p; p = list.Next(p))
        bytes += GX_PXS_PARAM_BYTES;
    if (result != GxPxs_Ok && bytes)
      abort();   // a refused file leaves nothing behind
    if (bytes > size)
      abort();
    shader.Clear();
  }
  return 0;
}
