// The minimap's map image: outdoors up to four terrain tiles clipped to the square around the view
// circle and blended with the circular mask; indoors a render-target picture of the map-object
// floor plan, of which the frame shows the part around the player.
#include "Ui/CGMinimapFrame.h"

#include "Gxu/Gxu.h"
#include "Quillan/C44Matrix.h"
#include "WorldClient/DayNight.h"
#include "YErr.h"
#include "YLog.h"
#include "gx/GxApi.h"

#include <cmath>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// Minimap space 0..1 of the 2 x 2 tile block, y down on screen: minx, miny, maxx, maxy.
constexpr float s_quadrants[4][4] = {{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f},
                                     {0.5f, 0.5f, 1.0f, 1.0f}, {0.0f, 0.5f, 0.5f, 1.0f}};
// Rounding of the module's centre and radius: this much past a bound is clamped, more asserts.
constexpr float GEOMETRY_SLACK   = 1e-5f;
// Both indoor projections reach this far to either side of the origin in depth; a floor piece
// beyond it after the world transform is clipped.
constexpr float INDOOR_DEPTH     = 1000.0f;
constexpr uint32_t CLEAR_COLOR   = 1;
constexpr int32_t TEXGEN_POSITION = 3;
constexpr int32_t TEXXFORM_ON     = 1;

// Within slack of holding, the value is moved onto the bound; further off the assertion reports.
bool Bound(bool holds, float excess, const char* text) {
  if (holds)
    return true;
  // The excess is how far the value lies past its bound: 0.000005 is accepted, 0.001 is not.
  // Nothing is changed here, so callers must do the clamping themselves after a true result.
  if (excess <= GEOMETRY_SLACK)
    return true;
  // A NaN fails both tests above and also arrives here. The caller gets false and gives up its
  // quad even if the assertion lets execution go on.
  YASSERTTEXT(false, text);
  return false;
}

// t counts in 256ths: 100 towards 200 with t = 128 gives 150. The signed arithmetic lets a channel
// move down as well. With t = 255 the target may be missed by one: 0 towards 255 gives 254.
uint8_t Towards(uint8_t c, uint8_t target, uint32_t t) {
  return (uint8_t)((int32_t)c + (((int32_t)target - (int32_t)c) * (int32_t)t >> 8));
}

// Alpha stays that of c; only the three colour channels move.
CImVector MoveTowards(CImVector c, CImVector target, uint32_t t) {
  c.r = Towards(c.r, target.r, t);
  c.g = Towards(c.g, target.g, t);
  c.b = Towards(c.b, target.b, t);
  return c;
}

// Draws four vertices as one strip. The index order must fit the corner order: corners listed row
// by row take 0, 1, 2, 3, corners listed around the edge take 0, 1, 3, 2. Either texture
// coordinate array may be null.
void DrawStrip(const C3Vector* positions, const CImVector* color, const C2Vector* tex0, const C2Vector* tex1,
               const uint16_t* indices) {
  const C3Vector normal(0.0f, 0.0f, 1.0f);
  // A stride of 0 makes all four vertices read the same normal and the same colour. The arrays
  // must stay alive until the unlock.
  GxPrimLockVertexPtrs(4, positions, sizeof(C3Vector), &normal, 0, color, 0, nullptr, 0, tex0,
                       tex0 ? sizeof(C2Vector) : 0, tex1, tex1 ? sizeof(C2Vector) : 0);
  GxPrimIndexDraw(GxPrim_TriangleStrip, 4, indices);
  GxPrimUnlockVertexPtrs();
}

// Set when the device asks for the target's contents. The fill is drawn from the minimap's draw,
// never from inside the device's upload: drawing the pieces binds and uploads their textures, and
// a texture upload inside another is not re-entrant.
bool s_refillRequested;

// Supplies no pixels; it only leaves a note that DrawIndoorPicture picks up at its next draw.
// Other commands are ignored.
void IndoorFill(EGxTexCommand command, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t*, const void**) {
  if (command == GxTex_Latch)
    s_refillRequested = true;
}

// Used only between the GxRsPush and GxRsPop of RenderIndoorTarget, which undo it. With the depth
// test and depth writes off, draw order alone decides which floor piece covers another.
void SetMinimapStates() {
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  GxRsSet(GxRs_DepthWrite, (int32_t)0);
  GxRsSet(GxRs_Culling, (int32_t)0);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxVertexShaderSelect(0);
}

// Scales a position, then shifts it by u and v. With scale 1/w and a shift of 0.5, -w/2 maps to 0
// and w/2 to 1.
C44Matrix TexTransform(float scale, float u, float v) {
  C44Matrix m;
  m.a0 = scale;
  m.b1 = scale;
  m.c2 = scale;
  m.d0 = u;
  m.d1 = v;
  return m;
}

}  // namespace

// ---- the render target -------------------------------------------------------------------------------
void CGMinimapFrame::CreateRenderTarget() {
  const CGxCaps& caps   = GxCaps();
  // The format with alpha is preferred and 565 is the fallback. With neither, the target is not
  // created, and the indoor drawing methods return early on a null target.
  EGxTexFormat   format = caps.m_rttFormatArgb8888 ? GxTex_Argb8888
                          : caps.m_rttFormatRgb565 ? GxTex_Rgb565
                                                   : GxTex_Unknown;
  if (!YASSERTTEXT(format != GxTex_Unknown, "!(\"CGMinimapFrame::Initialize(): can't get render target for minimap\")"))
    return;
  CGxTex* target = nullptr;
  GxTexCreate(MINIMAP_RENDERTARGET, MINIMAP_RENDERTARGET, format, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 1, 0), nullptr,
              IndoorFill, &target);
  // The stored pointer is overwritten without being destroyed, so DestroyRenderTarget has to come
  // before a second creation.
  GetIndoorState()->renderTarget = target;
}

void CGMinimapFrame::DestroyRenderTarget() {
  MinimapIndoorState* state = GetIndoorState();
  if (state->renderTarget)
    GxTexDestroy(state->renderTarget);
  // Clearing the pointer makes a repeated call harmless and stops the indoor drawing from using a
  // destroyed texture.
  state->renderTarget = nullptr;
}

// ---- tint ----------------------------------------------------------------------------------------------
CImVector CGMinimapFrame::TintColor(CImVector a, CImVector b) {
  // The weights add up to 256, so white gives exactly 255 and the sum needs no clamp.
  const uint32_t luminance = (77u * b.r + 151u * b.g + 28u * b.b) >> 8;
  // A brighter b is lifted further towards white. Luminance 100 gives 196; from 159 upwards the
  // amount stays at 255.
  const uint32_t t         = luminance + 96 < 255 ? luminance + 96 : 255;
  const CImVector lighter  = MoveTowards(b, CImVector(0xFFFFFFFFu), t);
  // 192 of 256 is three quarters of the way from a to the lightened b. The result keeps a's alpha.
  return MoveTowards(a, lighter, 192);
}

// ---- outdoor clipping ------------------------------------------------------------------------------------
void CGMinimapFrame::ClipQuads(const C2Vector& center, float radius, float scale) {
  for (uint32_t i = 0; i < MAX_QUADDATA; ++i)
    ClipQuad(i, center, radius, scale);
}

void CGMinimapFrame::ClipQuad(uint32_t index, const C2Vector& center, float radius, float scale) {
  MinimapQuadData& quad = GetQuads()[index];
  // Cleared first, so that each early return below leaves the quad hidden.
  quad.flags &= ~MINIMAPQUAD_VISIBLE;
  // s_quadrants has four rows; a higher index would read past it. Quads beyond those four are
  // never visible outdoors.
  if (index > 3)
    return;
  const float* quadrant = s_quadrants[index];
  const float  mask[4]  = {center.x - radius, center.y - radius, center.x + radius, center.y + radius};
  // Touching the quadrant counts as outside.
  if (mask[2] <= quadrant[0] || mask[0] >= quadrant[2] || mask[3] <= quadrant[1] || mask[1] >= quadrant[3])
    return;
  // The overlap of the mask square and the quadrant. Centre (0.5, 0.4) with radius 0.2 gives the
  // mask 0.3, 0.2, 0.7, 0.6, and quadrant 0 keeps 0.3, 0.2, 0.5, 0.5.
  const float rect[4] = {std::fmax(quadrant[0], mask[0]), std::fmax(quadrant[1], mask[1]),
                         std::fmin(quadrant[2], mask[2]), std::fmin(quadrant[3], mask[3])};
  if (BuildQuadGeometry(&quad, rect, quadrant, center, radius, scale))
    quad.flags |= MINIMAPQUAD_VISIBLE;
}

bool CGMinimapFrame::BuildQuadGeometry(MinimapQuadData* quad, const float rectIn[4], const float quadrant[4],
                                       C2Vector c, float r, float scale) {
  // The whole circle must lie inside the 0..1 block, apart from rounding. The chain stops at the
  // first real violation, so at most one assertion is raised.
  if (!Bound(c.x + r <= 1.0f, c.x + r - 1.0f, "( centerPoint.x + radius ) <= 1.0f") ||
      !Bound(c.y + r <= 1.0f, c.y + r - 1.0f, "( centerPoint.y + radius ) <= 1.0f") ||
      !Bound(c.x >= r, r - c.x, "centerPoint.x >= radius") || !Bound(c.y >= r, r - c.y, "centerPoint.y >= radius"))
    return false;
  // Removes the rounding accepted above: with r = 0.3, a centre at 0.700005 moves back to 0.7.
  c.x = std::fmin(std::fmax(c.x, r), 1.0f - r);
  c.y = std::fmin(std::fmax(c.y, r), 1.0f - r);
  const float box[4] = {c.x - r, c.y - r, c.x + r, c.y + r};
  // The piece was cut with the centre before it was clamped, so it can stick out of the new box by
  // the same small amount. That is tolerated here and trimmed just below.
  if (!Bound(rectIn[0] >= box[0], box[0] - rectIn[0], "rect.minx >= maskBox.minx") ||
      !Bound(rectIn[2] <= box[2], rectIn[2] - box[2], "rect.maxx <= maskBox.maxx") ||
      !Bound(rectIn[1] >= box[1], box[1] - rectIn[1], "rect.miny >= maskBox.miny") ||
      !Bound(rectIn[3] <= box[3], rectIn[3] - box[3], "rect.maxy <= maskBox.maxy"))
    return false;
  const float rect[4] = {std::fmax(rectIn[0], box[0]), std::fmax(rectIn[1], box[1]), std::fmin(rectIn[2], box[2]),
                         std::fmin(rectIn[3], box[3])};
  // d is the box's side and a divisor below, so the radius must be above zero. Q is the side of
  // the full square in the drawn positions.
  const double d  = 2.0 * r;
  const double Q  = 0.108 * scale;
  // Fractions of the whole box, not of one tile, which makes neighbouring pieces meet without a
  // seam. In a box from 0.3 to 0.7, a piece from 0.3 to 0.5 runs from 0 to 0.5.
  auto nx = [&](float x) { return (float)((x - box[0]) / d); };
  auto ny = [&](float y) { return (float)((y - box[1]) / d); };
  const float minx = nx(rect[0]), maxx = nx(rect[2]), miny = ny(rect[1]), maxy = ny(rect[3]);
  // Map y grows downwards and drawn y upwards, hence 1 - y. With miny 0 and maxy 0.75, the piece
  // stands between Q * 0.25 and Q. Corners go bottom left, bottom right, top left, top right; the
  // mask and tile coordinates must keep that order.
  quad->positions[0] = C3Vector((float)(Q * minx), (float)(Q * (1.0 - maxy)), 0.0f);
  quad->positions[1] = C3Vector((float)(Q * maxx), (float)(Q * (1.0 - maxy)), 0.0f);
  quad->positions[2] = C3Vector((float)(Q * minx), (float)(Q * (1.0 - miny)), 0.0f);
  quad->positions[3] = C3Vector((float)(Q * maxx), (float)(Q * (1.0 - miny)), 0.0f);
  // No flip here: these are the box fractions themselves, so one mask image stretches over all the
  // pieces together.
  quad->maskCoords[0] = C2Vector(minx, maxy);
  quad->maskCoords[1] = C2Vector(maxx, maxy);
  quad->maskCoords[2] = C2Vector(minx, miny);
  quad->maskCoords[3] = C2Vector(maxx, miny);
  // A quadrant is half a unit wide, so doubling the distance from its corner gives 0..1 within its
  // tile: x = 0.7 in a quadrant starting at 0.5 becomes 0.4.
  auto tile = [&](float x, float y) { return C2Vector(2.0f * (x - quadrant[0]), 2.0f * (y - quadrant[1])); };
  quad->tileCoords[0] = tile(rect[0], rect[3]);
  quad->tileCoords[1] = tile(rect[2], rect[3]);
  quad->tileCoords[2] = tile(rect[0], rect[1]);
  quad->tileCoords[3] = tile(rect[2], rect[1]);
  return true;
}

// ---- indoor picture ------------------------------------------------------------------------------------
MinimapQuadData* CGMinimapFrame::SortIndoorQuads() {
  // The list is threaded through the quads' own next fields and rebuilt on each call, so nothing
  // is allocated and an earlier order is lost. It is null when no quad is loaded.
  MinimapQuadData* head  = nullptr;
  MinimapQuadData* quads = GetQuads();
  for (uint32_t i = 0; i < MAX_QUADDATA; ++i) {
    MinimapQuadData* quad = &quads[i];
    if (!(quad->flags & MINIMAPQUAD_LOADED))
      continue;
    MinimapQuadData** link = &head;
    // Insertion by rising height, so that higher floors are drawn later and cover lower ones.
    // Equal heights put the later quad first: 5, 2, 5 gives 2, the third, then the first.
    while (*link && (*link)->height < quad->height)
      link = &(*link)->next;
    quad->next = *link;
    *link      = quad;
  }
  return head;
}

void CGMinimapFrame::RenderIndoorTarget() {
  MinimapIndoorState* state = GetIndoorState();
  if (!state->renderTarget)
    return;
  // This runs in the middle of the minimap's own drawing, so viewport, projection, view and clear
  // colour are kept by hand and put back at the end.
  float saved[6];
  GxXformViewport(&saved[0], &saved[1], &saved[2], &saved[3], &saved[4], &saved[5]);
  C44Matrix projection, view;
  GxXformProjection(projection);
  GxXformView(view);
  CImVector clearColor;
  GxSceneClearColor(&clearColor);

  // The target must be switched before the viewport and the clear; otherwise the clear would wipe
  // the frame being drawn.
  GxDevSetRenderTarget(0, state->renderTarget, 0);
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxSceneSetClearColor(CImVector(0xFF000000u));
  GxSceneClear(CLEAR_COLOR);

  const float w = state->cellSize;
  C44Matrix   ortho;
  // The picture covers three cells each way: a cell size of 100 gives -150 to 150.
  // DrawIndoorPicture counts on the same three cells for its texture coordinates.
  GxuXformCreateOrtho(&ortho, -1.5f * w, 1.5f * w, -1.5f * w, 1.5f * w, -INDOOR_DEPTH, INDOOR_DEPTH);
  GxXformSetProjection(ortho);
  GxXformSetView(C44Matrix::Identity());
  GxRsPush();
  SetMinimapStates();
  C44Matrix world;
  // Moves the cell centre to the origin before the orientation turns the floor plan about it.
  world.d0 = -state->cellCenter.x;
  world.d1 = -state->cellCenter.y;
  world.d2 = -state->cellCenter.z;
  GxXformPush(GxXform_World, world * state->orientation);

  state->incomplete = 0;
  // The corners below run around the rectangle, so the last two are swapped to make a valid strip.
  static const uint16_t indices[4] = {0, 1, 3, 2};
  static const C2Vector coords[4]  = {C2Vector(0.0f, 1.0f), C2Vector(1.0f, 1.0f), C2Vector(1.0f, 0.0f),
                                      C2Vector(0.0f, 0.0f)};
  const CImVector white(0xFFFFFFFFu);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Modulate);
  // No mask at this stage: the picture stays square, and the mask is applied when it is shown.
  GxRsSet(GxRs_Texture1, (void*)nullptr);
  for (MinimapQuadData* quad = SortIndoorQuads(); quad; quad = quad->next) {
    CGxTex* texture = quad->texture ? TextureGetGxTex(quad->texture, 0, nullptr) : nullptr;
    // A quad whose texture is not available is left out rather than holding up the rest, and the
    // flag records that the picture lacks a piece.
    if (!texture) {
      state->incomplete = 1;
      continue;
    }
    const NQuillan::CAaBox& b = quad->bounds;
    // The piece is drawn flat at the quad's height; the z range of the bounds is not used.
    const C3Vector corners[4] = {C3Vector(b.min.x, b.min.y, quad->height), C3Vector(b.max.x, b.min.y, quad->height),
                                 C3Vector(b.max.x, b.max.y, quad->height), C3Vector(b.min.x, b.max.y, quad->height)};
    GxRsSet(GxRs_Texture0, texture);
    DrawStrip(corners, &white, coords, nullptr, indices);
  }

  GxXformPop(GxXform_World);
  GxRsPop();
  // The normal target returns before the viewport is restored, so that the saved viewport applies
  // to it.
  GxDevSetRenderTarget(0, nullptr, 0);
  GxSceneSetClearColor(clearColor);
  GxXformSetProjection(projection);
  GxXformSetView(view);
  GxXformSetViewport(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
}

// ---- the terrain step --------------------------------------------------------------------------------------
void CGMinimapFrame::DrawTerrain() {
  MinimapIndoorState* state = GetIndoorState();
  DayNightInfo*       light = DayNightGetInfo();
  const CImVector     tint  = TintColor(light->ambient, light->diffuse);
  CGxTex*             mask  = TextureGetGxTex(MaskTexture(), 0, nullptr);
  // Without the mask nothing is drawn at all, since unmasked tiles would show square corners.
  if (!mask)
    return;
  if (state->inside) {
    DrawIndoorPicture(mask);
    return;
  }
  static const uint16_t indices[4] = {0, 1, 2, 3};
  for (uint32_t i = 0; i < MAX_QUADDATA; ++i) {
    MinimapQuadData& quad = GetQuads()[i];
    if (!(quad.flags & MINIMAPQUAD_VISIBLE) || !quad.texture)
      continue;
    // A tile that is not ready leaves a gap for this draw while the others still appear.
    CGxTex* tile = TextureGetGxTex(quad.texture, 0, nullptr);
    if (!tile)
      continue;
    // Stage 0 multiplies the tile by the tint and stage 1 multiplies that by the mask, each with
    // its own coordinates from the quad.
    GxRsSet(GxRs_Texture0, tile);
    GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Modulate);
    GxRsSet(GxRs_Texture1, mask);
    GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Modulate);
    DrawStrip(quad.positions, &tint, quad.tileCoords, quad.maskCoords, indices);
    // Unbound after each piece so that the mask does not affect later drawing.
    GxRsSet(GxRs_Texture1, (void*)nullptr);
  }
}

void CGMinimapFrame::DrawIndoorPicture(CGxTex* mask) {
  MinimapIndoorState* state = GetIndoorState();
  if (!state->renderTarget)
    return;
  C44Matrix projection, view;
  GxXformProjection(projection);
  GxXformView(view);
  GxXformSetView(C44Matrix::Identity());
  // The picture must be refreshed before it is bound as a texture below. RenderIndoorTarget
  // restores the view it finds, so the identity set just above still holds afterwards.
  if (state->dirty || s_refillRequested) {
    // Cleared before the redraw, so a request raised during it survives until the next draw.
    s_refillRequested = false;
    RenderIndoorTarget();
  }

  const float            w = state->cellSize;
  const C44Matrix&       M = state->orientation;
  const C3Vector&        d = state->playerOffset;
  const double           span = 3.0 * w;
  // The player's offset, turned like the floor plan, as a fraction of the picture's three-cell
  // width; 0.5 is its middle. With w = 100, a turned x of 30 gives 30 / 300 + 0.5 = 0.6.
  const float u = (float)((M.a0 * d.x + M.b0 * d.y + M.c0 * d.z) / span + 0.5);
  const float v = (float)((M.a1 * d.x + M.b1 * d.y + M.c1 * d.z) / span + 0.5);

  C44Matrix ortho;
  GxuXformCreateOrtho(&ortho, -w / 2.0f, w / 2.0f, -w / 2.0f, w / 2.0f, -INDOOR_DEPTH, INDOOR_DEPTH);
  GxXformSetProjection(ortho);
  C44Matrix world;
  // The square runs from -1 to 1, so half a cell of scale makes it fill the one-cell projection
  // exactly.
  world.Scale(w / 2.0f);
  // This element must be 1, or the homogeneous divide would change the size set by the scale.
  world.d3 = 1.0f;
  GxXformPush(GxXform_World, world);

  GxRsSet(GxRs_Texture0, state->renderTarget);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Modulate);
  // The square is drawn without texture coordinates, so both stages derive theirs from its
  // position.
  GxRsSet(GxRs_TexGen0, TEXGEN_POSITION);
  GxRsSet(GxRs_TexTransform0, TEXXFORM_ON);
  // Positions of -w/2 to w/2 become u - 1/3 to u + 1/3, and the same for v, so two thirds of the
  // picture's width is shown around the player. With a turned offset of up to half a cell, u stays
  // within 1/3 and 2/3 and the window does not leave the picture.
  GxXformPush(GxXform_Tex0, TexTransform(2.0f / (3.0f * w), u, v));
  GxRsSet(GxRs_Texture1, mask);
  GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Modulate);
  GxRsSet(GxRs_TexGen1, TEXGEN_POSITION);
  GxRsSet(GxRs_TexTransform1, TEXXFORM_ON);
  // The mask covers the square exactly once and stays centred, whatever the player's offset.
  GxXformPush(GxXform_Tex1, TexTransform(1.0f / w, 0.5f, 0.5f));

  static const uint16_t indices[4] = {0, 1, 2, 3};
  static const C3Vector square[4]  = {C3Vector(-1.0f, -1.0f, 0.0f), C3Vector(1.0f, -1.0f, 0.0f),
                                      C3Vector(-1.0f, 1.0f, 0.0f), C3Vector(1.0f, 1.0f, 0.0f)};
  const CImVector white(0xFFFFFFFFu);
  DrawStrip(square, &white, nullptr, nullptr, indices);

  // Later strips bring their own coordinates, as the outdoor tiles do; generation left on would
  // override them.
  GxRsSet(GxRs_TexGen0, (int32_t)0);
  GxRsSet(GxRs_TexTransform0, (int32_t)0);
  GxRsSet(GxRs_TexGen1, (int32_t)0);
  GxRsSet(GxRs_TexTransform1, (int32_t)0);
  GxRsSet(GxRs_Texture1, (void*)nullptr);
  GxXformPop(GxXform_Tex1);
  GxXformPop(GxXform_Tex0);
  GxXformPop(GxXform_World);
  GxXformSetProjection(projection);
  GxXformSetView(view);
}
