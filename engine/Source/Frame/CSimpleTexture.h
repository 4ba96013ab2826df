// CSimpleTexture: the region that shows an image, a rectangle filled with a texture through four
// texture coordinates, tinted by the region's colour and drawn with a blend mode by its layer's
// batch. Made by the layout loader for Texture elements and by widgets in code; a named one is
// the script object "Texture". Main thread only.
#pragma once

#include "Frame/CSimpleNamedRegion.h"

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CRect.h"
#include "Services/Texture.h"

#include <cstdint>

class CGxTex;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t TEXTURE_BLEND_DEFAULT = 2;   // alpha blend
constexpr float    TEXCOORD_EPSILON      = 2.3841858e-7f;

// ---- CSimpleTexture --------------------------------------------------------------------------
class CSimpleTexture : public CSimpleNamedRegion {
public:
                          CSimpleTexture(CSimpleFrame* frame, uint32_t drawlayer, bool show);
                          ~CSimpleTexture() override;

  // ---- script object -----------------------------------------------------------------------
  const FrameScript_Class* GetScriptClass() override;

  // ---- region ------------------------------------------------------------------------------
  void                    OnFrameSizeChanged(const NQuillan::CRect& newRect) override;
  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  float                   GetWidth() override;
  float                   GetHeight() override;
  void                    Draw(CRenderBatch* batch) override;

  // ---- texture -----------------------------------------------------------------------------
  // Always true: a file that does not load shows the texture service's default image.
  bool                    SetTexture(const char* file, bool wrap);
  // false, with the opaque green placeholder, without a texture.
  bool                    SetTexture(HTEXTURE texture);
  bool                    SetColorTexture(NQuillan::CImVector color);
  void                    SetBlendMode(uint32_t mode);
  // rect: t top, l left, b bottom, r right in texture space (v downwards).
  void                    SetTexCoord(const NQuillan::CRect& rect);
  void                    SetTexCoord(const NQuillan::C2Vector texCoord[4]);
  CGxTex*                 GetGxTex();
  void                    AnchorToFrameIfUnplaced();

  static void             RegisterScriptMethods();

  static uint32_t         s_textureFilter;   // EGxTexFilter of textures loaded by file name

  // ---- data ----------------------------------------------------------------------------------
  HTEXTURE                m_texture;
  uint32_t                m_blendMode;
  NQuillan::C3Vector      m_position[4];     // top-left, bottom-left, top-right, bottom-right
  NQuillan::C2Vector      m_texCoord[4];     // the same order
  int32_t                 m_cropToTexCoords;

protected:
  bool                    AddToRegistry     (const char* name, uint32_t context) override;
  void                    RemoveFromRegistry(const char* name, uint32_t context) override;
  const char*             KindName          () const override { return "Texture"; }

private:
  void                    ReleaseTexture();
  void                    SetPositions(const NQuillan::CRect& rect);
  // The rectangle cut down by the texture coordinates; false when they are not axis-aligned
  // or are mirrored (the rectangle is then drawn whole).
  bool                    Crop(const NQuillan::CRect& rect, NQuillan::CRect* out) const;
  void                    ApplyCrop();
};
