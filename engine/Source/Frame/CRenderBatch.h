// CRenderBatch: what one draw layer of one owner draws, collected in one pass. Textured quads
// are records sorted by texture and drawn as four-vertex strips; text goes into one string batch
// of the font system; frames with content of their own add callbacks, called last. A batch is
// cleared and refilled whenever something in its layer changes. Main thread only.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"

#include <cstdint>
#include <vector>

class CGxTex;
class CGxStringBatch;
class CSimpleFontString;
class CSimpleTexture;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t RENDERBATCH_KEEP_BLEND = 8;   // a record blend mode that leaves the state alone

// ---- types -----------------------------------------------------------------------------------
// One textured quad; the pointers are into the region that added it.
struct CSimpleBatchedTexture {
  CGxTex*                     texture;
  const NQuillan::C3Vector*   position;   // top-left, bottom-left, top-right, bottom-right
  const NQuillan::C2Vector*   texCoord;   // the same order
  uint32_t                    blendMode;
  const NQuillan::CImVector*  color;      // null: opaque white, no colour array
};

typedef void (*RENDERCALLBACK)(void* param);

struct RENDERCALLBACKNODE {
  RENDERCALLBACK              callback;
  void*                       param;
};

// ---- CRenderBatch ----------------------------------------------------------------------------
class CRenderBatch {
public:
                              CRenderBatch() = default;
                              CRenderBatch(const CRenderBatch&) = delete;
  CRenderBatch&               operator=(const CRenderBatch&) = delete;
                              ~CRenderBatch();

  void                        Clear();
  // Nothing for a texture without a device texture.
  void                        AddTexture(CSimpleTexture* texture);
  // Nothing for a string that is not laid out.
  void                        AddString(CSimpleFontString* string);
  // A quad record as a texture region adds it.
  void                        AddBatchedTexture(const CSimpleBatchedTexture& record);
  void                        AddCallback(RENDERCALLBACK callback, void* param);
  // Stable, by texture.
  void                        Sort();
  void                        Draw();

  uint32_t                    Count() const             { return m_count; }
  const std::vector<CSimpleBatchedTexture>& Textures() const { return m_textures; }

  uint32_t                    m_count       = 0;
  std::vector<CSimpleBatchedTexture> m_textures;
  CGxStringBatch*             m_stringbatch = nullptr;
  std::vector<RENDERCALLBACKNODE> m_callbacks;
};
