// CGxMatrixStack: a transform's four-level matrix stack with its changed mark, which the back
// ends test and clear when they load the top matrix into the API. Transforms and their numbers.
#pragma once

#include "Quillan/C44Matrix.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
enum EGxXform {
  GxXform_Tex0  = 0,
  GxXform_Tex1  = 1,
  GxXform_Tex2  = 2,
  GxXform_Tex3  = 3,
  GxXform_World = 4,
  GxXform_Unused = 5,    // no operation reaches this stack
  GxXform_View  = 6,
  GxXforms_Last = 7
};

constexpr uint32_t Gx_MaxMatrixStackDepth = 4;
constexpr uint32_t Gx_MaxBoneMatrices     = 256;

// ---- types -----------------------------------------------------------------------------------
class CGxMatrixStack {
public:
  enum { F_Identity = 0x1 };    // the level's matrix is known to be the identity

                    CGxMatrixStack();

  void              Push();
  void              Pop();
  // The top matrix for the caller to write: marks the stack changed, forgets F_Identity.
  NQuillan::C44Matrix& Top();
  const NQuillan::C44Matrix& TopConst() const { return m_mtx[m_level]; }
  void              SetIdentity();

  uint32_t          m_level;            // index of the top matrix, 0 .. 3
  uint32_t          m_dirty;            // changed mark; the back ends clear it
  NQuillan::C44Matrix m_mtx[Gx_MaxMatrixStackDepth];
  uint32_t          m_flags[Gx_MaxMatrixStackDepth];
};
