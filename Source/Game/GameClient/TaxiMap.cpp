/*
 * Turns a flight node into what the flight map draws: a background picture, the world square
 * around the node, the texture window on it and the route lines. Initialization creates the
 * texture and indexes the path rows by node pair, so the path database must be loaded before it. A
 * load then fills the shared state in a fixed sequence: picture, node and masks, square, texture
 * coordinates, lines. Node types, texture coordinates and the route model are worked out from that
 * state. Node n is bit n - 1 in the masks.
 */
#include "Game/GameClient/TaxiMap.h"

#include "Base/Handle.h"
#include "Base/Status.h"
#include "DB/DBClient/ClientDB.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Services/SysMessage.h"
#include "YErr.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

constexpr uint32_t    MAGENTA          = 0xFFFF00FFu;
constexpr uint32_t    ROUTE_GREY       = 0x00404040u;
constexpr uint32_t    ROUTE_MATERIAL   = 33;
constexpr EGxTexFormat TAXI_TEX_FORMAT = (EGxTexFormat)4;   // the device keeps the picture in 16 bits
constexpr uint32_t    NUM_PATHS        = (uint32_t)TAXIMAP_MAX_NODES * TAXIMAP_MAX_NODES;

// A loadedMap of -1 means that no picture has been tried yet; tc holds left, top, right and bottom
// of the window in the picture.
struct TAXISTATE {
  HTEXTURE                 texture   = nullptr;
  HTEXTURE                 grey      = nullptr;
  int32_t                  loadedMap = -1;
  // Points into the records of g_taxiPathDB at (start - 1) * 63 + (end - 1): the path from 2 to 5
  // is at 1 * 63 + 4 = 67. Null means no row.
  const TaxiPathRec*       paths[NUM_PATHS] = {};
  int32_t                  currentNode = 0;
  uint64_t                 reachable   = 0;
  uint64_t                 known       = 0;
  float                    rect[4]     = {};   // minimum y, minimum x, maximum y, maximum x
  float                    tc[4]       = {0.0f, 0.0f, 1.0f, 1.0f};
  std::vector<TAXILINE>    lines;
};

TAXISTATE s_taxi;
uint32_t  s_image[TAXIMAP_SIZE * TAXIMAP_SIZE];   // zero at start; static so a load allocates nothing

// Node 64 has a bit in the masks but fails here: it can be classified, yet takes part in no path.
bool InPathRange(int32_t id) { return id >= 1 && id <= TAXIMAP_MAX_NODES; }

// On a latch the device gets a pointer to s_image, not a copy, so the buffer must outlive the
// texture. A row is 512 * 4 = 2048 bytes.
void TaxiTexels(EGxTexCommand command, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t* stride,
                const void** texels) {
  if (command != GxTex_Latch)
    return;
  *stride = TAXIMAP_SIZE * 4;
  *texels = s_image;
}

CGxTex* TaxiGxTex() { return s_taxi.texture ? TextureGetGxTex(s_taxi.texture, 0, nullptr) : nullptr; }

void UploadImage() {
  if (CGxTex* tex = TaxiGxTex())
    GxTexUpdate(tex, 0, 0, TAXIMAP_SIZE - 1, TAXIMAP_SIZE - 1, 1);
}

void FillMagenta() {
  for (uint32_t& texel : s_image)
    texel = MAGENTA;
}

void FillPathTable() {
  memset(s_taxi.paths, 0, sizeof s_taxi.paths);
  // From the last row to the first, so that the first of several rows for one pair stays.
  for (int32_t i = g_taxiPathDB.GetNumRecords() - 1; i >= 0; --i) {
    const TaxiPathRec* row = g_taxiPathDB.GetRecordByIndex(i);
    // Without the range test an id of 64 would land on another pair: 1 to 64 gives index 63, which
    // belongs to 2 to 1.
    if (InPathRange(row->m_StartNode) && InPathRange(row->m_EndNode))
      s_taxi.paths[(row->m_StartNode - 1) * TAXIMAP_MAX_NODES + (row->m_EndNode - 1)] = row;
  }
}

// World y falls from left to right in the picture and world x from top to bottom, so each maximum
// gives the smaller coordinate. For a node at 0, 0 the square runs from -8533.333 to 8533.333 and
// the window from 0.25 to 0.75 on both axes.
void ComputeTexCoords() {
  const double K = TAXIMAP_EXTENT, S = TAXIMAP_TC_SCALE;
  s_taxi.tc[0] = (float)((K - s_taxi.rect[3]) * S);
  s_taxi.tc[1] = (float)((K - s_taxi.rect[2]) * S);
  s_taxi.tc[2] = (float)((K - s_taxi.rect[1]) * S);
  s_taxi.tc[3] = (float)((K - s_taxi.rect[0]) * S);
}

// Moves [lo, hi] inside the world square without changing its size; in double, as the square's
// edges are meant to land exactly on the world's.
void KeepInside(double* lo, double* hi) {
  // A square centred on 12000 spans 3466.667 to 20533.333; the excess of 3466.667 moves it to 0 to
  // 17066.666. One branch is enough, as the square is half as wide as the world and cannot pass
  // both edges.
  if (*hi > TAXIMAP_EXTENT) {
    double excess = *hi - TAXIMAP_EXTENT;
    *lo -= excess, *hi -= excess;
  } else if (*lo < -TAXIMAP_EXTENT) {
    double shortfall = -TAXIMAP_EXTENT - *lo;
    *lo += shortfall, *hi += shortfall;
  }
}

// The picture of a map into the image buffer. A map is tried once until another one is loaded.
bool LoadPicture(int32_t mapId) {
  if (mapId == s_taxi.loadedMap)
    return true;
  s_taxi.loadedMap = mapId;
  char path[64];
  YStrPrintf(path, sizeof path, "Textures\\TaxiMaps\\TaxiMap%02d", mapId);
  uint32_t     width = 0, height = 0, alphaBits = 0;
  EGxTexFormat format = GxTex_Unknown;
  int          opaque = 0;
  CStatus      status;
  void*        chain  = TextureLoadImage(path, &width, &height, &format, &opaque, &status, &alphaBits);
  if (!chain)
    return false;
  // The copy below takes a fixed 512 * 512 * 4 bytes, so a picture of another size must be turned
  // away first.
  if (width != TAXIMAP_SIZE || height != TAXIMAP_SIZE) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_UI, "TAXIMAPFILEWRONGSIZE|%s|%d|%d|%d|%d", path, (int)TAXIMAP_SIZE,
                     (int)TAXIMAP_SIZE, (int)width, (int)height);
    TextureFreeImage(chain);
    return false;
  }
  // Only a first level in the buffer's own 32-bit layout is copied; any other is not read.
  if (format != GxTex_Argb8888) {
    TextureFreeImage(chain);
    return false;
  }
  memcpy(s_image, static_cast<void**>(chain)[0], sizeof s_image);
  UploadImage();
  TextureFreeImage(chain);
  return true;
}

bool NodeOnMap(int32_t id, int32_t mapId) {
  const TaxiNodesRec* node = g_taxiNodesDB.GetRecord(id);
  return node && node->m_MapID == mapId;
}

// Works in two passes: the path rows mark node pairs in a table, then a walk over the table makes
// one line for each marked pair.
void BuildRouteLines(int32_t mapId, uint64_t mask) {
  if (std::popcount(mask) < 2)
    return;
  for (int32_t bit = 0; bit < 64; ++bit)
    if ((mask >> bit & 1) && !NodeOnMap(bit + 1, mapId))
      mask &= ~(1ull << bit);
  // Static, so it still holds the marks of the last call until the memset.
  static bool pairs[64][64];
  memset(pairs, 0, sizeof pairs);
  for (int32_t i = g_taxiPathDB.GetNumRecords() - 1; i >= 0; --i) {
    const TaxiPathRec* row = g_taxiPathDB.GetRecordByIndex(i);
    int32_t            a = row->m_StartNode, b = row->m_EndNode;
    // The range tests must come first: an id of 0 would shift the mask by -1, which is undefined.
    if (!InPathRange(a) || !InPathRange(b) || !(mask >> (a - 1) & 1) || !(mask >> (b - 1) & 1))
      continue;
    // The smaller id goes first, so 7 to 3 and 3 to 7 both mark pairs[3][7] and give a single
    // line.
    pairs[a < b ? a : b][a < b ? b : a] = true;
  }
  s_taxi.lines.clear();
  for (int32_t a = 1; a <= TAXIMAP_MAX_NODES; ++a)
    for (int32_t b = a + 1; b <= TAXIMAP_MAX_NODES; ++b) {
      if (!pairs[a][b])
        continue;
      const TaxiNodesRec* src = g_taxiNodesDB.GetRecord(a);
      const TaxiNodesRec* dst = g_taxiNodesDB.GetRecord(b);
      if (!YASSERTTEXT(src && dst, "src && dst"))
        continue;
      s_taxi.lines.push_back({src->m_X, src->m_Y, dst->m_X, dst->m_Y});
    }
}

bool FailLoad() {
  FillMagenta();
  UploadImage();
  s_taxi.tc[0] = s_taxi.tc[1] = 0.0f;
  s_taxi.tc[2] = s_taxi.tc[3] = 1.0f;
  return false;
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------------
void TaxiMapInitialize() {
  if (s_taxi.texture)
    HandleClose(s_taxi.texture);
  s_taxi.texture = nullptr;
  CGxTex* tex    = nullptr;
  if (!GxTexCreateEx(GxTex_2d, TAXIMAP_SIZE, TAXIMAP_SIZE, 0, TAXI_TEX_FORMAT, GxTex_Argb8888,
                     CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1), nullptr, TaxiTexels, &tex) ||
      !tex)
    return;
  s_taxi.texture = TextureCreateFromGxTex(tex);
  FillPathTable();
  s_taxi.tc[0] = s_taxi.tc[1] = 0.0f;
  s_taxi.tc[2] = s_taxi.tc[3] = 1.0f;
  FillMagenta();
  if (s_taxi.grey)
    HandleClose(s_taxi.grey);
  s_taxi.grey = TextureCreateSolid(CImVector(ROUTE_GREY), nullptr);
}

void TaxiMapShutdown() {
  if (s_taxi.texture)
    HandleClose(s_taxi.texture);
  if (s_taxi.grey)
    HandleClose(s_taxi.grey);
  s_taxi.texture     = nullptr;
  s_taxi.grey        = nullptr;
  s_taxi.loadedMap   = -1;
  s_taxi.currentNode = 0;
  s_taxi.reachable   = 0;
  s_taxi.known       = 0;
  // Assigning an empty vector gives its memory back too, which clear() would not.
  s_taxi.lines       = std::vector<TAXILINE>();
}

HTEXTURE TaxiMapGetTexture() { return s_taxi.texture; }

// ---- the map at a flight master -----------------------------------------------------------------------
int TaxiMapLoad(int32_t nodeId, float rect[4], uint64_t reachable, uint64_t known) {
  // Callers must check the result before they use rect: it is written only on the way to 1.
  YPARAMCHECK(rect, "rect");
  const TaxiNodesRec* node = g_taxiNodesDB.GetRecord(nodeId);
  // A node position from the data that is not finite would give no square at all.
  if (!node || !std::isfinite(node->m_X) || !std::isfinite(node->m_Y) || !LoadPicture(node->m_MapID))
    return FailLoad();
  s_taxi.currentNode = nodeId;
  s_taxi.reachable   = reachable & known;
  s_taxi.known       = known;
  double r[4]         = {(double)node->m_Y - TAXIMAP_HALF_VIEW, (double)node->m_X - TAXIMAP_HALF_VIEW,
                         (double)node->m_Y + TAXIMAP_HALF_VIEW, (double)node->m_X + TAXIMAP_HALF_VIEW};
  // Indexes 1 and 3 are the x pair, 0 and 2 the y pair; each axis is moved on its own.
  KeepInside(&r[1], &r[3]);
  KeepInside(&r[0], &r[2]);
  for (uint32_t i = 0; i < 4; ++i)
    s_taxi.rect[i] = (float)r[i];
  memcpy(rect, s_taxi.rect, sizeof s_taxi.rect);
  ComputeTexCoords();
  BuildRouteLines(node->m_MapID, known);
  return 1;
}

void TaxiMapGetTexCoords(float* tc0, float* tc1, float* tc2, float* tc3) {
  YPARAMCHECK(tc0 && tc1 && tc2 && tc3, "tc");
  *tc0 = s_taxi.tc[0], *tc1 = s_taxi.tc[1], *tc2 = s_taxi.tc[2], *tc3 = s_taxi.tc[3];
}

uint32_t TaxiMapGetNodeType(int32_t nodeId) {
  const TaxiNodesRec* node = g_taxiNodesDB.GetRecord(nodeId);
  // The current node is tested before the id range, so it is recognised even with an id above 64.
  if (node && nodeId == s_taxi.currentNode)
    return TAXINODE_CURRENT;
  if (nodeId < 1 || nodeId > 64)
    return TAXINODE_NONE;
  uint64_t bit = 1ull << (nodeId - 1);
  if (s_taxi.reachable & bit)
    return TAXINODE_REACHABLE;
  // Both records may be missing, so they are checked before their maps are compared; a known node
  // on another map gets no type.
  const TaxiNodesRec* current = g_taxiNodesDB.GetRecord(s_taxi.currentNode);
  if ((s_taxi.known & bit) && node && current && node->m_MapID == current->m_MapID)
    return TAXINODE_DISTANT;
  return TAXINODE_NONE;
}

const char* TaxiMapNodeTypeName(uint32_t type) {
  static const char* const s_names[] = {"NONE", "CURRENT", "REACHABLE", "DISTANT"};
  return type <= TAXINODE_DISTANT ? s_names[type] : s_names[0];
}

bool TaxiMapHasPath(int32_t from, int32_t to) {
  return InPathRange(from) && InPathRange(to) && s_taxi.paths[(from - 1) * TAXIMAP_MAX_NODES + (to - 1)];
}

uint32_t TaxiMapGetPathCost(int32_t from, int32_t to) {
  if (!TaxiMapHasPath(from, to))
    return 0;
  return (uint32_t)s_taxi.paths[(from - 1) * TAXIMAP_MAX_NODES + (to - 1)]->m_Price;
}

HMODEL TaxiMapSetRoute(float width, float height) {
  uint32_t n = (uint32_t)s_taxi.lines.size();
  if (!n)
    return nullptr;
  const float*          r = s_taxi.rect;
  std::vector<C3Vector> positions(2 * n), normals(2 * n, C3Vector(0.0f, 0.0f, 1.0f));
  std::vector<C2Vector> texCoords(2 * n);
  // 16-bit indices are enough: 63 nodes give at most 63 * 62 / 2 = 1953 pairs, or 3906 vertices.
  std::vector<uint16_t> indices(2 * n);
  // The lines keep their world positions; only the model gets the frame's coordinates.
  auto place = [&](float x, float y) {
    // The largest y lands at 0 and the smallest at width, while x grows from 0 to height. With y
    // from -8533.333 to 8533.333 and a width of 300, y = 4266.667 gives 0.25 and lands at 75.
    // Nothing is clamped, so an end outside the square falls outside the frame.
    double u = (r[2] - (double)y) / ((double)r[2] - r[0]);
    double v = ((double)x - r[1]) / ((double)r[3] - r[1]);
    return C3Vector((float)(width * u), (float)(height * v), 0.0f);
  };
  for (uint32_t i = 0; i < n; ++i) {
    const TAXILINE& line = s_taxi.lines[i];
    positions[2 * i]     = place(line.x0, line.y0);
    positions[2 * i + 1] = place(line.x1, line.y1);
    texCoords[2 * i]     = C2Vector(0.0f, 0.0f);
    texCoords[2 * i + 1] = C2Vector(1.0f, 1.0f);
    indices[2 * i]       = (uint16_t)(2 * i);
    indices[2 * i + 1]   = (uint16_t)(2 * i + 1);
  }
  return ModelCreateCustom("TaxiRouteMap", 2 * n, positions.data(), normals.data(), texCoords.data(), GxPrim_Lines,
                           indices.data(), 2 * n, s_taxi.grey, 0, ROUTE_MATERIAL, CImVector(0xFFFFFFFFu), 0);
}

uint32_t        TaxiMapLineCount() { return (uint32_t)s_taxi.lines.size(); }
// Points into the live vector, so it holds only until a load or shutdown changes the lines.
const TAXILINE* TaxiMapLines() { return s_taxi.lines.data(); }
const uint32_t* TaxiMapImage() { return s_image; }
