// CGxDeviceD3d: transforms. World, view and projection (with the depth range remapped from
// OpenGL's -1..1 to Direct3D's 0..1), texture-coordinate generation and texture transforms, and
// the viewport in pixels of the render rectangle.
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

#include "gx/GxInt.h"
#include "gx/GxLog.h"

#include <cmath>
#include <cstring>

using NQuillan::C44Matrix;

namespace {

constexpr double EPSILON = 1.0 / (1 << 22);

D3DMATRIX ToD3d(const C44Matrix& m) {
  D3DMATRIX d;
  static_assert(sizeof d == sizeof m, "16 floats");
  memcpy(&d, &m, sizeof d);
  return d;
}

float* Elements(C44Matrix& m) {
  return &m.a0;
}

// The generation matrix of sphere maps: eye-space normals from -1..1 to texture space 0..1.
C44Matrix SphereMap() {
  return C44Matrix(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f);
}

}  // namespace

// ---- world, view, projection ---------------------------------------------------------------------
void CGxDeviceD3d::IXformWorldFlush() {
  CGxMatrixStack& world = m_xforms[GxXform_World];
  int identity = (world.m_flags[world.m_level] & CGxMatrixStack::F_Identity) != 0;
  if (!(identity && m_lastWorldIdentity)) {
    D3DMATRIX m = ToD3d(world.TopConst());
    m_d3dDevice->SetTransform(D3DTS_WORLD, &m);
  }
  m_lastWorldIdentity = identity;
  world.m_dirty       = 0;
}

void CGxDeviceD3d::XformSetView(const C44Matrix& matrix) {
  CGxDevice::XformSetView(matrix);
  if (!m_d3dDevice)
    return;
  D3DMATRIX m = ToD3d(matrix);
  m_d3dDevice->SetTransform(D3DTS_VIEW, &m);
}

// Perspective projections (element 15 zero) and orthographic ones keep their x and y and get the
// depth range of Direct3D. A matrix whose remap would divide by zero is sent as it is (logged
// once). Without the clear-colour master enable a perspective projection is also scaled to 0.2,
// which shows the frame inside the cycling background.
C44Matrix CGxDeviceD3d::IProjectionRemap(const C44Matrix& matrix) {
  C44Matrix out = matrix;
  float* e = Elements(out);
  double e11 = e[11];
  if (!(std::fabs(e11 - 1.0) < EPSILON || std::fabs(e11) < EPSILON))
    for (int i = 0; i < 16; ++i)
      e[i] = (float)(e[i] / e11);
  double r = e[10], t = e[14];
  bool   bad = false;
  if (e[15] != 0.0f) {
    double u = r != 0.0 ? (-1.0 - t) / r : 0.0;
    double v = r != 0.0 ? (1.0 - t) / r : 0.0;
    bad = r == 0.0 || v - u == 0.0;
    if (!bad) {
      e[10] = (float)(1.0 / (v - u));
      e[14] = (float)(u / (u - v));
    }
  } else {
    bad = r + 1.0 == 0.0 || r - 1.0 == 0.0;
    double a = bad ? 0.0 : -t / (r + 1.0);
    double b = bad ? 0.0 : -t / (r - 1.0);
    bad = bad || a - b == 0.0;
    if (!bad) {
      e[10] = (float)(b / (b - a));
      e[14] = (float)(a * b / (a - b));
    }
  }
  if (bad) {
    if (!m_projectionLogged)
      GxLog("CGxDeviceD3d::XformSetProjection(): the projection's depth range cannot be remapped; sent unchanged");
    m_projectionLogged = 1;
    return matrix;
  }
  if (!MasterEnable(GxMasterEnable_ClearColor) && e[15] != 1.0f)
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 3; ++col)
        e[row * 4 + col] *= 0.2f;
  return out;
}

void CGxDeviceD3d::XformSetProjection(const C44Matrix& matrix) {
  CGxDevice::XformSetProjection(matrix);
  if (!m_d3dDevice)
    return;
  D3DMATRIX m = ToD3d(IProjectionRemap(matrix));
  m_d3dDevice->SetTransform(D3DTS_PROJECTION, &m);
}

void CGxDeviceD3d::XformSetViewport(float minX, float maxX, float minY, float maxY, float minZ, float maxZ) {
  CGxDevice::XformSetViewport(minX, maxX, minY, maxY, minZ, maxZ);
  if (!m_d3dDevice)
    return;
  const NQuillan::CRect& render = RenderRect();
  double w = (double)render.r - render.l, h = (double)render.b - render.t;
  D3DVIEWPORT9 vp;
  vp.X      = (DWORD)(int32_t)(minX * w);
  vp.Y      = (DWORD)(int32_t)((1.0 - maxY) * h);
  vp.Width  = (DWORD)(int32_t)(maxX * w - vp.X);
  vp.Height = (DWORD)(int32_t)((1.0 - minY) * h - vp.Y);
  vp.MinZ   = minZ;
  vp.MaxZ   = maxZ;
  m_d3dDevice->SetViewport(&vp);
}

// ---- texture coordinates -------------------------------------------------------------------------
void CGxDeviceD3d::IRsSendTexGen(uint32_t stage, int32_t texGen) {
  if (stage >= m_caps.m_numTmus)
    return;
  if (!YASSERTTEXT((uint32_t)texGen < GxTexGens_Last, "0"))
    return;
  DWORD index = stage;
  switch (texGen) {
    case GxTexGen_ObjectLinear:
    case GxTexGen_ViewLinear:
    case GxTexGen_EyeLinear:     index |= D3DTSS_TCI_CAMERASPACEPOSITION; break;
    case GxTexGen_ReflectionMap:
    case GxTexGen_SphereMap:     index |= D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR; break;
    case GxTexGen_NormalMap:     index |= D3DTSS_TCI_CAMERASPACENORMAL; break;
    default:                     break;
  }
  m_d3dDevice->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, index);
  CGxMatrixStack& gen = m_texGen[stage];
  if (texGen == GxTexGen_ObjectLinear || texGen == GxTexGen_ViewLinear) {
    // Camera-space positions back to view (or object) space: the view's rotation transposed and
    // its translation negated, then, for object space, the inverse of the world.
    const C44Matrix& view = m_xforms[GxXform_View].TopConst();
    C44Matrix m = view;
    m.a1 = view.b0; m.a2 = view.c0; m.b0 = view.a1; m.b2 = view.c1; m.c0 = view.a2; m.c1 = view.b2;
    m.d0 = -view.d0; m.d1 = -view.d1; m.d2 = -view.d2;
    if (texGen == GxTexGen_ObjectLinear) {
      const C44Matrix& world = m_xforms[GxXform_World].TopConst();
      float det = world.Determinant();
      if (det != 0.0f)
        m = m * world.Inverse(det);
    }
    gen.Top() = m;
  } else if (texGen == GxTexGen_SphereMap) {
    gen.Top() = SphereMap();
  } else {
    gen.SetIdentity();
  }
}

void CGxDeviceD3d::IXformTexFlush(uint32_t stage) {
  if (!YASSERTTEXT(stage < m_caps.m_numTmus, "tmu < m_caps.m_numTmus"))
    return;
  CGxMatrixStack& tex = m_xforms[GxXform_Tex0 + stage];
  CGxMatrixStack& gen = m_texGen[stage];
  D3DTRANSFORMSTATETYPE slot = (D3DTRANSFORMSTATETYPE)(D3DTS_TEXTURE0 + stage);
  int32_t style = m_appRenderStates[GxRs_TexTransform0 + stage].m_value.m_i[0];
  switch (style) {
    case GxTS_PassThru: {
      D3DMATRIX m = ToD3d(tex.TopConst());
      m_d3dDevice->SetTransform(slot, &m);
      bool identity = (tex.m_flags[tex.m_level] & CGxMatrixStack::F_Identity) != 0;
      IDsSet(Ds_TexTransformFlags0 + stage, identity ? D3DTTFF_DISABLE : D3DTTFF_COUNT2);
      break;
    }
    case GxTS_Transform: {
      C44Matrix product = tex.TopConst() * gen.TopConst();
      // Two-component coordinates take their translation from row 2 (elements 8 and 9).
      if (m_appRenderStates[GxRs_TexGen0 + stage].m_value.m_i[0] == GxTexGen_Disable) {
        product.c0 = product.d0;
        product.c1 = product.d1;
      }
      D3DMATRIX m = ToD3d(product);
      m_d3dDevice->SetTransform(slot, &m);
      IDsSet(Ds_TexTransformFlags0 + stage, D3DTTFF_COUNT2);
      break;
    }
    case GxTS_Proj: {
      D3DMATRIX m = ToD3d(tex.TopConst() * gen.TopConst());
      m_d3dDevice->SetTransform(slot, &m);
      IDsSet(Ds_TexTransformFlags0 + stage, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
      break;
    }
    default:
      IDsSet(Ds_TexTransformFlags0 + stage, D3DTTFF_DISABLE);
      break;
  }
  tex.m_dirty = 0;
  gen.m_dirty = 0;
}
