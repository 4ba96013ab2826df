// CBackdropGenerator: the background and border of a frame. From one background image and one
// edge image (eight square cells side by side: left, right, top and bottom edge, then the
// top-left, top-right, bottom-left and bottom-right corner) it makes up to nine texture regions
// of the frame, and recomputes their texture coordinates when the frame changes size, so that
// edges and a tiled background repeat instead of stretching. The pieces belong to the frame;
// the generator keeps pointers to them. Main thread only.
#pragma once

#include "Quillan/CImVector.h"
#include "Quillan/CRect.h"

#include <cstdint>
#include <string>

class CSimpleFrame;
class CSimpleTexture;
class CStatus;
class XMLNode;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t BACKDROPONLY            = 0;
constexpr uint32_t BACKDROP_LEFT           = 0x01;
constexpr uint32_t BACKDROP_RIGHT          = 0x02;
constexpr uint32_t BACKDROP_TOP            = 0x04;
constexpr uint32_t BACKDROP_BOTTOM         = 0x08;
constexpr uint32_t BACKDROP_TOPLEFT        = 0x10;
constexpr uint32_t BACKDROP_TOPRIGHT       = 0x20;
constexpr uint32_t BACKDROP_BOTTOMLEFT     = 0x40;
constexpr uint32_t BACKDROP_BOTTOMRIGHT    = 0x80;
constexpr uint32_t BACKDROP_ALL            = 0xFF;
constexpr uint32_t BACKDROP_BORDER_PIECES  = 8;

// ---- CBackdropGenerator ----------------------------------------------------------------------
class CBackdropGenerator {
public:
                          CBackdropGenerator();
  bool                    LoadXML(const XMLNode* node, CStatus* status);
  // Border pieces asked for without an edge file are not made (warned about by LoadXML).
  void                    Generate(CSimpleFrame* frame);
  void                    SetOutput(const NQuillan::CRect& rect);
  void                    SetVertexColor(NQuillan::CImVector color);
  NQuillan::CImVector     GetVertexColor() const           { return m_color; }
  void                    SetBorderVertexColor(NQuillan::CImVector color);
  NQuillan::CImVector     GetBorderVertexColor() const     { return m_borderColor; }

  // ---- data ----------------------------------------------------------------------------------
  CSimpleTexture*         m_backgroundTexture;
  CSimpleTexture*         m_borderTextures[BACKDROP_BORDER_PIECES];   // in the order of the bits
  std::string             m_background;
  std::string             m_border;
  uint32_t                m_pieces;
  int32_t                 m_tile;
  float                   m_edgeSize;
  float                   m_tileSize;
  float                   m_insetTop;
  float                   m_insetBottom;
  float                   m_insetLeft;
  float                   m_insetRight;
  NQuillan::CImVector     m_color;
  NQuillan::CImVector     m_borderColor;
};
