/*
 * Draws the collision triangles and lines that the movement code has collected over the 3D world.
 * Switching the display on names the active mover as the unit to collect for and resets earlier
 * data, and the render call then reads that data and draws surfaces, facets and lines in that
 * order. One flag gates the drawing, so rendering returns at once while it is off.
 */
#include "Game/GameClient/CollideDisplay.h"

#include "Quillan/C44Matrix.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Ui/CGWorldFrame.h"
#include "YErr.h"
#include "gx/CGxLight.h"
#include "gx/CGxMatrixStack.h"
#include "gx/GxApi.h"
#include "gx/GxRenderState.h"

namespace {

constexpr uint32_t GX_PRIM_LINES     = 1;
constexpr uint32_t GX_PRIM_TRIANGLES = 3;
constexpr uint32_t FACET_COLOR       = 0x80ff0000;
constexpr uint32_t LINE_COLOR        = 0xff0000ff;

bool s_on;

const NQuillan::C3Vector& CameraPosition() {
  CGWorldFrame* frame = CGWorldFrame::GetWorldFrame();
  YPARAMCHECK(frame, "worldFrame");
  YPARAMCHECK(frame->m_camera, "m_camera");
  return frame->m_camera->position;
}

void SetLights() {
  CGxLight light;
  light.m_flags        = CGxLight::F_Enabled;
  light.m_position     = NQuillan::C3Vector(0.0f, 0.0f, -1.0f);
  light.m_ambColor     = NQuillan::CImVector(0xFFFFFFFFu);
  light.m_dirColor     = NQuillan::CImVector(0xFFFFFFFFu);
  light.m_ambIntensity = 0.3f;
  GxLightSet(0, &light, NQuillan::C3Vector(0.0f));
  for (uint32_t i = 1; i < 8; ++i)
    GxLightEnable(i, 0);
}

// A colour stride of 0 hands the same element to each vertex, which is how one colour covers a
// whole batch.
void Draw(uint32_t primType, const std::vector<NQuillan::C3Vector>& positions, const NQuillan::C3Vector* normals,
          const NQuillan::CImVector* colors, uint32_t colorStride, const std::vector<uint16_t>& indices) {
  if (positions.empty() || indices.empty())
    return;
  GxPrimLockVertexPtrs((uint32_t)positions.size(), positions.data(), sizeof(NQuillan::C3Vector), normals,
                       normals ? sizeof(NQuillan::C3Vector) : 0, colors, colorStride, nullptr, 0, nullptr, 0,
                       nullptr, 0);
  GxPrimIndexDraw(primType, (uint32_t)indices.size(), indices.data());
  GxPrimUnlockVertexPtrs();
}

}  // namespace

bool CollideDisplayToggle() {
  s_on           = !s_on;
  // Guid 0 means no unit. Switching off and switching on without a mover both pass it on below.
  uint64_t mover = s_on ? CGUnit_C::GetActiveMover() : 0;
  if (!mover)
    s_on = false;
  MovementResetCollideDebugData();
  MovementSetCollideDebugUnit(mover);
  return s_on;
}

bool CollideDisplayIsOn() { return s_on; }

void CollideDisplayRender() {
  if (!s_on)
    return;
  const NQuillan::C3Vector camera = CameraPosition();
  GxRsPush();
  SetLights();
  GxRsSet(GxRs_PolygonOffset, 0.125f);
  NQuillan::C44Matrix world;
  // The geometry is in world coordinates, so it is moved by minus the camera position: x = 105
  // seen from 100 becomes 5.
  world.Translate(NQuillan::C3Vector(-camera.x, -camera.y, -camera.z));
  GxXformPush(GxXform_World, world);
  GxRsSet(GxRs_BlendingMode, 2);
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_ColorOp0, 0);
  GxVertexShaderSelect(0);

  const CollideDebugData& d = *MovementGetCollideDebugData();
  GxRsSet(GxRs_MatDiffuse, NQuillan::CImVector(0xFFFFFFFFu));
  // Colours are used only with exactly one per vertex, since a shorter array would be read past
  // its end.
  Draw(GX_PRIM_TRIANGLES, d.surfacePositions, nullptr,
       d.surfaceColors.size() == d.surfacePositions.size() && !d.surfaceColors.empty() ? d.surfaceColors.data() : nullptr,
       sizeof(NQuillan::CImVector), d.surfaceIndices);
  NQuillan::CImVector facetColor(FACET_COLOR);
  Draw(GX_PRIM_TRIANGLES, d.facetPositions,
       d.facetNormals.size() == d.facetPositions.size() && !d.facetNormals.empty() ? d.facetNormals.data() : nullptr,
       &facetColor, 0, d.facetIndices);
  // Lines have no normals to light, so lighting goes off first.
  GxRsSet(GxRs_Lighting, 0);
  NQuillan::CImVector lineColor(LINE_COLOR);
  Draw(GX_PRIM_LINES, d.linePositions, nullptr, &lineColor, 0, d.lineIndices);

  GxXformPop(GxXform_World);
  GxRsPop();
}
