/*
 * Makes the textures of a frame's background and border and keeps their texture coordinates in
 * step with the frame's size. LoadXML reads the images, sizes and insets that Generate builds
 * from, so it has to run first. SetOutput then turns each new rectangle into repeat counts for the
 * edges and a tiled background. A piece that was not made stays a null pointer, which the later
 * methods skip.
 */
#include "Frame/CBackdropGenerator.h"

#include "Frame/CLayoutFrame.h"
#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleTexture.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

using NQuillan::C2Vector;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

const CImVector OPAQUE_WHITE(255, 255, 255, 255);

struct ANCHOR {
  int   point;
  float x, y;   // multiples of the edge size
};

// The border pieces in the order of their bits: size (0 width E, 1 height E, 2 E x E), two
// anchors (the second with point -1 for none) and the corner's cell.
struct PIECE {
  int    size;
  ANCHOR anchors[2];
  float  u0;
};
// The index of a row is both its bit in m_pieces and its place in m_borderTextures, and SetOutput
// relies on rows 0 to 3 being left, right, top and bottom. Edges stop one edge size short of the
// frame's corners, leaving those squares to the corner pieces.
const PIECE PIECES[BACKDROP_BORDER_PIECES] = {
  {0, {{FRAMEPOINT_TOPLEFT, 0, -1}, {FRAMEPOINT_BOTTOMLEFT, 0, 1}}, 0.0f},
  {0, {{FRAMEPOINT_TOPRIGHT, 0, -1}, {FRAMEPOINT_BOTTOMRIGHT, 0, 1}}, 0.0f},
  {1, {{FRAMEPOINT_TOPLEFT, 1, 0}, {FRAMEPOINT_TOPRIGHT, -1, 0}}, 0.0f},
  {1, {{FRAMEPOINT_BOTTOMLEFT, 1, 0}, {FRAMEPOINT_BOTTOMRIGHT, -1, 0}}, 0.0f},
  {2, {{FRAMEPOINT_TOPLEFT, 0, 0}, {-1, 0, 0}}, 0.5f},
  {2, {{FRAMEPOINT_TOPRIGHT, 0, 0}, {-1, 0, 0}}, 0.625f},
  {2, {{FRAMEPOINT_BOTTOMLEFT, 0, 0}, {-1, 0, 0}}, 0.75f},
  {2, {{FRAMEPOINT_BOTTOMRIGHT, 0, 0}, {-1, 0, 0}}, 0.875f},
};

void SetCoords(CSimpleTexture* texture, C2Vector tl, C2Vector bl, C2Vector tr, C2Vector br) {
  const C2Vector coords[4] = {tl, bl, tr, br};
  texture->SetTexCoord(coords);
}

}  // namespace

// With BACKDROPONLY no border bit is set, so Generate makes no border pieces until m_pieces
// changes, as LoadXML does.
CBackdropGenerator::CBackdropGenerator()
    : m_backgroundTexture(nullptr), m_borderTextures{}, m_pieces(BACKDROPONLY), m_tile(0), m_edgeSize(0.025f),
      m_tileSize(0.0f), m_insetTop(0.0f), m_insetBottom(0.0f), m_insetLeft(0.0f), m_insetRight(0.0f),
      m_color(OPAQUE_WHITE), m_borderColor(OPAQUE_WHITE) {}

bool CBackdropGenerator::LoadXML(const XMLNode* node, CStatus* status) {
  const char* bgFile   = node->GetAttributeByName("bgFile");
  const char* edgeFile = node->GetAttributeByName("edgeFile");
  // A missing attribute becomes an empty name, which Generate takes as no such image.
  m_background         = bgFile ? bgFile : "";
  m_border             = edgeFile ? edgeFile : "";
  m_pieces             = BACKDROP_ALL;
  const char* tile     = node->GetAttributeByName("tile");
  m_tile               = tile && *tile && StringToBOOL(tile);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name  = child->GetName();
    float       value = 0.0f;
    if (!YStrCmpI(name, "TileSize", YSTR_NOBOUND)) {
      // A size that fails to load leaves the earlier value in place.
      if (LoadXML_Value(child, &value, status))
        m_tileSize = value;
    } else if (!YStrCmpI(name, "EdgeSize", YSTR_NOBOUND)) {
      if (LoadXML_Value(child, &value, status))
        m_edgeSize = value;
    } else if (!YStrCmpI(name, "BackgroundInsets", YSTR_NOBOUND)) {
      float left, right, top, bottom;
      if (LoadXML_Insets(child, &left, &right, &top, &bottom, status)) {
        m_insetLeft = left, m_insetRight = right, m_insetTop = top, m_insetBottom = bottom;
      }
    } else {
      status->Append(1, "Unknown child node in %s element: %s", node->GetName(), name);
    }
  }
  if (m_pieces != BACKDROPONLY && m_border.empty())
    status->Append(1, "Backdrop without edgeFile: border ignored");
  return true;
}

void CBackdropGenerator::Generate(CSimpleFrame* frame) {
  YPARAMCHECK(frame, "output");
  if (!frame)
    return;
  if (!m_background.empty()) {
    // The offsets pull each corner inwards; y grows upwards, so the top inset is negated and the
    // bottom one is not.
    CSimpleTexture* bg = new CSimpleTexture(frame, DRAWLAYER_BACKGROUND, true);
    bg->SetPoint(FRAMEPOINT_TOPLEFT, frame, FRAMEPOINT_TOPLEFT, m_insetLeft, -m_insetTop, true);
    bg->SetPoint(FRAMEPOINT_TOPRIGHT, frame, FRAMEPOINT_TOPRIGHT, -m_insetRight, -m_insetTop, true);
    bg->SetPoint(FRAMEPOINT_BOTTOMLEFT, frame, FRAMEPOINT_BOTTOMLEFT, m_insetLeft, m_insetBottom, true);
    bg->SetPoint(FRAMEPOINT_BOTTOMRIGHT, frame, FRAMEPOINT_BOTTOMRIGHT, -m_insetRight, m_insetBottom, true);
    bg->SetTexture(m_background.c_str(), m_tile != 0);
    bg->SetVertexColor(m_color);
    m_backgroundTexture = bg;
  }
  if (m_border.empty())
    return;
  float e = m_edgeSize;
  for (uint32_t i = 0; i < BACKDROP_BORDER_PIECES; ++i) {
    if (!(m_pieces & (1u << i)))
      continue;
    const PIECE&    piece = PIECES[i];
    CSimpleTexture* t     = new CSimpleTexture(frame, DRAWLAYER_BORDER, true);
    // Edges get only their thickness here, as their two anchors give the length; a corner has one
    // anchor and needs both sizes.
    if (piece.size != 1)
      t->SetWidth(e);
    if (piece.size != 0)
      t->SetHeight(e);
    for (const ANCHOR& a : piece.anchors)
      if (a.point >= 0)
        t->SetPoint(a.point, frame, a.point, a.x * e, a.y * e, true);
    bool corner = piece.size == 2;
    t->SetTexture(m_border.c_str(), !corner);
    // A corner shows its one cell, an eighth of the image wide, at any frame size, so SetOutput
    // leaves it alone.
    if (corner)
      SetCoords(t, C2Vector(piece.u0, 0.0f), C2Vector(piece.u0, 1.0f), C2Vector(piece.u0 + 0.125f, 0.0f),
                C2Vector(piece.u0 + 0.125f, 1.0f));
    t->SetVertexColor(m_borderColor);
    m_borderTextures[i] = t;
  }
}

void CBackdropGenerator::SetOutput(const CRect& rect) {
  // The top is rect.b and the bottom rect.t, hence the order of the height's subtraction.
  float w = rect.r - rect.l, h = rect.b - rect.t;
  float e = m_edgeSize;
  // Repeats along an edge, less the two corners: with an edge size of 0.025, a frame 0.2 wide and
  // 0.1 high gets u = 8 - 2 = 6 and v = 4 - 2 = 2.
  float v = e > 0.0f ? h / e - 2.0f : 0.0f;
  float u = e > 0.0f ? w / e - 2.0f : 0.0f;
  // A frame smaller than two corners would give a negative count.
  v       = v > 0.0f ? v : 0.0f;
  u       = u > 0.0f ? u : 0.0f;
  if (m_backgroundTexture && m_tile) {
    // Without a tile size the edge size serves; 0.2 of width with tiles of 0.05 repeats the image
    // 4 times.
    float t = m_tileSize != 0.0f ? m_tileSize : e;
    if (t > 0.0f)
      SetCoords(m_backgroundTexture, C2Vector(0, 0), C2Vector(0, h / t), C2Vector(w / t, 0), C2Vector(w / t, h / t));
  }
  if (CSimpleTexture* t = m_borderTextures[0])
    SetCoords(t, C2Vector(0, 0), C2Vector(0, v), C2Vector(0.125f, 0), C2Vector(0.125f, v));
  if (CSimpleTexture* t = m_borderTextures[1])
    SetCoords(t, C2Vector(0.125f, 0), C2Vector(0.125f, v), C2Vector(0.25f, 0), C2Vector(0.25f, v));
  // The cells of the top and bottom edges lie turned in the image: going right along the frame
  // runs v from u down to 0, and going down crosses the cell. The repeat has to run along v, since
  // going past the cell sideways would show its neighbours.
  if (CSimpleTexture* t = m_borderTextures[2])
    SetCoords(t, C2Vector(0.25f, u), C2Vector(0.375f, u), C2Vector(0.25f, 0), C2Vector(0.375f, 0));
  if (CSimpleTexture* t = m_borderTextures[3])
    SetCoords(t, C2Vector(0.375f, u), C2Vector(0.5f, u), C2Vector(0.375f, 0), C2Vector(0.5f, 0));
  SetVertexColor(m_color);
  SetBorderVertexColor(m_borderColor);
}

void CBackdropGenerator::SetVertexColor(CImVector color) {
  // Kept even without a texture, so that Generate can apply a colour set before it.
  m_color = color;
  if (m_backgroundTexture)
    m_backgroundTexture->SetVertexColor(color);
}

void CBackdropGenerator::SetBorderVertexColor(CImVector color) {
  m_borderColor = color;
  for (CSimpleTexture* t : m_borderTextures)
    if (t)
      t->SetVertexColor(color);
}
