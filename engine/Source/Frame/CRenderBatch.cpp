/*
 * Collects the textures, strings and callbacks of a layer and draws them in that fixed order,
 * whatever order they were added in. Textures become records drawn as one quad each, strings go
 * into one shared font batch, and callbacks run last in the order added. Sort is a separate step
 * that Draw doesn't perform, so it has to come between the adds and Draw.
 */
#include "Frame/CRenderBatch.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleTexture.h"

#include "gx/GxApi.h"
#include "YErr.h"
#include "Gxu/GxuFont.h"

#include <algorithm>

using NQuillan::C3Vector;

namespace {

const C3Vector   QUAD_NORMAL(0.0f, 0.0f, 1.0f);
const uint16_t   QUAD_INDICES[4] = {0, 1, 2, 3};
constexpr uint32_t PRIM_TRISTRIP = 4;

void DrawQuad(const CSimpleBatchedTexture& record) {
  // The strides of 0 make all four vertices share one normal and one colour.
  GxPrimLockVertexPtrs(4, record.position, sizeof(C3Vector), &QUAD_NORMAL, 0, record.color, 0, nullptr, 0,
                       record.texCoord, sizeof(NQuillan::C2Vector), nullptr, 0);
  GxPrimIndexDraw(PRIM_TRISTRIP, 4, QUAD_INDICES);
  GxPrimUnlockVertexPtrs();
}

void DrawTextures(const std::vector<CSimpleBatchedTexture>& textures) {
  GxVertexShaderSelect(0);
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  GxRsSet(GxRs_DepthWrite, (int32_t)0);
  const CGxTex* current = nullptr;
  for (size_t i = 0; i < textures.size(); ++i) {
    const CSimpleBatchedTexture& record = textures[i];
    // The test on i binds the first record even when its texture is null and so equals current.
    if (i == 0 || record.texture != current) {
      GxRsSet(GxRs_Texture0, static_cast<void*>(record.texture));
      current = record.texture;
    }
    // A coloured record with a mode below GxBlend_Alpha is raised to it; one that reaches neither
    // branch draws with the blend state already in force.
    if (record.color && record.blendMode < GxBlend_Alpha)
      GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
    else if (record.blendMode != RENDERBATCH_KEEP_BLEND)
      GxRsSet(GxRs_BlendingMode, (int32_t)record.blendMode);
    DrawQuad(record);
  }
  GxRsPop();
}

}  // namespace

CRenderBatch::~CRenderBatch() { Clear(); }

void CRenderBatch::Clear() {
  m_count = 0;
  if (m_stringbatch) {
    GxuFontDestroyBatch(m_stringbatch);
    m_stringbatch = nullptr;
  }
  m_callbacks.clear();
  m_textures.clear();   // keeps the storage
}

void CRenderBatch::AddBatchedTexture(const CSimpleBatchedTexture& record) {
  m_textures.push_back(record);
  ++m_count;
}

void CRenderBatch::AddTexture(CSimpleTexture* texture) {
  CGxTex* gxTex = texture->GetGxTex();
  if (!gxTex)
    return;
  // The record points at the vertex data, which must stay alive until Draw.
  AddBatchedTexture({gxTex, texture->m_position, texture->m_texCoord, texture->m_blendMode, texture->m_drawColor});
}

void CRenderBatch::AddString(CSimpleFontString* string) {
  CGxString* gxString = string->m_string ? TextBlockGetStringPtr(string->m_string) : nullptr;
  if (!gxString)
    return;
  if (!m_stringbatch)
    m_stringbatch = GxuFontCreateBatch();
  YASSERT(m_stringbatch && "m_stringbatch");
  if (!m_stringbatch)
    return;
  GxuFontAddToBatch(m_stringbatch, gxString);
  ++m_count;
}

void CRenderBatch::AddCallback(RENDERCALLBACK callback, void* param) {
  m_callbacks.push_back({callback, param});
  ++m_count;
}

void CRenderBatch::Sort() {
  if (m_textures.size() < 2)
    return;
  // Grouping equal textures saves binds: A, B, A needs three, A, A, B two. Stability keeps the
  // added order within one texture, but not between different ones.
  std::stable_sort(m_textures.begin(), m_textures.end(),
                   [](const CSimpleBatchedTexture& a, const CSimpleBatchedTexture& b) {
                     return reinterpret_cast<uintptr_t>(a.texture) < reinterpret_cast<uintptr_t>(b.texture);
                   });
}

void CRenderBatch::Draw() {
  if (!m_textures.empty())
    DrawTextures(m_textures);
  if (m_stringbatch)
    GxuFontRenderBatch(m_stringbatch);
  for (size_t i = 0; i < m_callbacks.size(); ++i)
    m_callbacks[i].callback(m_callbacks[i].param);
}
