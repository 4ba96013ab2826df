// MapObjFile: the records of ".qmo" map-object files, laid out as they stand in the file (all
// little-endian) and used in place once loaded. A chunk is a 4-byte tag (the four letters read
// as a big-endian word, stored little-endian: "MVER" is the bytes "REVM"), a 32-bit size and that
// many data bytes.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C4Plane.h"

#include <cstdint>

// ---- tags --------------------------------------------------------------------------------------
constexpr uint32_t QmoTag(const char (&s)[5]) {
  return (uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
         (uint32_t)(uint8_t)s[3];
}

constexpr uint32_t QMO_MVER = QmoTag("MVER");
constexpr uint32_t QMO_MOMO = QmoTag("MOMO");
constexpr uint32_t QMO_MOHD = QmoTag("MOHD");
constexpr uint32_t QMO_MOTX = QmoTag("MOTX");
constexpr uint32_t QMO_MOMT = QmoTag("MOMT");
constexpr uint32_t QMO_MOGN = QmoTag("MOGN");
constexpr uint32_t QMO_MOGI = QmoTag("MOGI");
constexpr uint32_t QMO_MOPV = QmoTag("MOPV");
constexpr uint32_t QMO_MOPT = QmoTag("MOPT");
constexpr uint32_t QMO_MOPR = QmoTag("MOPR");
constexpr uint32_t QMO_MOLT = QmoTag("MOLT");
constexpr uint32_t QMO_MODS = QmoTag("MODS");
constexpr uint32_t QMO_MODN = QmoTag("MODN");
constexpr uint32_t QMO_MODD = QmoTag("MODD");
constexpr uint32_t QMO_MFOG = QmoTag("MFOG");
constexpr uint32_t QMO_MCVP = QmoTag("MCVP");
constexpr uint32_t QMO_MOGP = QmoTag("MOGP");
constexpr uint32_t QMO_MOPY = QmoTag("MOPY");
constexpr uint32_t QMO_MOVT = QmoTag("MOVT");
constexpr uint32_t QMO_MONR = QmoTag("MONR");
constexpr uint32_t QMO_MOTV = QmoTag("MOTV");
constexpr uint32_t QMO_MOLV = QmoTag("MOLV");
constexpr uint32_t QMO_MOIN = QmoTag("MOIN");
constexpr uint32_t QMO_MOBA = QmoTag("MOBA");
constexpr uint32_t QMO_MOLR = QmoTag("MOLR");
constexpr uint32_t QMO_MODR = QmoTag("MODR");
constexpr uint32_t QMO_MOBN = QmoTag("MOBN");
constexpr uint32_t QMO_MOBR = QmoTag("MOBR");
constexpr uint32_t QMO_MPBV = QmoTag("MPBV");
constexpr uint32_t QMO_MPBP = QmoTag("MPBP");
constexpr uint32_t QMO_MPBI = QmoTag("MPBI");
constexpr uint32_t QMO_MPBG = QmoTag("MPBG");
constexpr uint32_t QMO_MOCV = QmoTag("MOCV");
constexpr uint32_t QMO_MOLM = QmoTag("MOLM");
constexpr uint32_t QMO_MOLD = QmoTag("MOLD");
constexpr uint32_t QMO_MLIQ = QmoTag("MLIQ");

// ---- group flags -------------------------------------------------------------------------------
constexpr uint32_t SMOGROUP_BSP        = 0x1;
constexpr uint32_t SMOGROUP_LIGHTMAP   = 0x2;
constexpr uint32_t SMOGROUP_VERTCOLOR  = 0x4;
constexpr uint32_t SMOGROUP_EXTERIOR   = 0x8;
constexpr uint32_t SMOGROUP_EXTLIT     = 0x40;
constexpr uint32_t SMOGROUP_NOMINIMAP  = 0x80;
constexpr uint32_t SMOGROUP_LIGHTLIST  = 0x200;
constexpr uint32_t SMOGROUP_PORTALBSP  = 0x400;
constexpr uint32_t SMOGROUP_DOODADLIST = 0x800;
constexpr uint32_t SMOGROUP_LIQUID     = 0x1000;
constexpr uint32_t SMOGROUP_ALWAYSDRAW = 0x10000;

// MOPY flag bits.
constexpr uint8_t  SMOPOLY_MARK        = 0x80;   // run-time: tested by the current query
constexpr uint8_t  SMOPOLY_SKIP04      = 0x04;
constexpr uint8_t  SMOPOLY_SKIP08      = 0x08;

constexpr uint32_t SMOLIQUID_NONE      = 15;

// ---- records -----------------------------------------------------------------------------------
struct SMOChunkHeader {
  uint32_t          token;
  uint32_t          size;
};

// The first 20 bytes of the file: MVER with its version, then the MOMO header.
struct SMOFileHeader {
  SMOChunkHeader    versionChunkHeader;
  uint32_t          version;
  SMOChunkHeader    iffChunkHeader;
};
static_assert(sizeof(SMOFileHeader) == 20);

constexpr uint32_t SMOHEADER_AMBCOLOR  = 28;   // MOHD offsets
constexpr uint32_t SMOHEADER_ID        = 32;
constexpr uint32_t SMOHEADER_MINSIZE   = 36;

struct SMOMaterial {
  uint32_t          unread0;
  uint32_t          flags;
  uint32_t          blendMode;
  uint32_t          texture1;       // MOTX offset
  uint32_t          emissiveColor;  // CImVector bytes
  uint32_t          frameEmissive;  // run time: emissive x glow
  uint32_t          texture2;
  uint32_t          liquidColor;
  uint32_t          groundMaterial;
  uint32_t          tex1Slot;       // run time: 1-based texture index, 0 none
  uint32_t          tex2Slot;
};
static_assert(sizeof(SMOMaterial) == 44);

struct SMOGroupInfo {
  uint32_t          offset;         // of the MOGP chunk header in the file
  uint32_t          size;           // with the 8-byte header
  uint32_t          flags;
  NQuillan::C3Vector bboxMin;
  NQuillan::C3Vector bboxMax;
  uint32_t          unread;
};
static_assert(sizeof(SMOGroupInfo) == 40);

struct SMOPortal {
  uint16_t          base;           // first MOPV vertex
  uint16_t          count;
  NQuillan::C3Vector normal;
  float             d;
};
static_assert(sizeof(SMOPortal) == 20);

struct SMOPortalRef {
  uint16_t          portalIndex;
  uint16_t          groupIndex;     // 0xFFFF: none
  int16_t           side;
  uint16_t          unread;
};
static_assert(sizeof(SMOPortalRef) == 8);

struct SMOLight {
  uint8_t           type;
  uint8_t           unread[3];
  uint32_t          color;
  NQuillan::C3Vector position;
  float             intensity;
  float             attenStart;
  float             attenEnd;
};
static_assert(sizeof(SMOLight) == 32);

struct SMODoodadSet {
  char              name[20];
  uint32_t          startIndex;
  uint32_t          count;
  uint32_t          unread;
};
static_assert(sizeof(SMODoodadSet) == 32);

struct SMODoodadDef {
  uint32_t          nameOffset;     // in MODN
  NQuillan::C3Vector position;
  float             rotation[4];    // x, y, z, w
  float             scale;
  uint32_t          color;
};
static_assert(sizeof(SMODoodadDef) == 40);

struct SMOFogSetting {
  float             end;
  float             startScalar;    // start as a fraction of the end
  uint32_t          color;          // CImVector bytes
};

struct SMOFog {
  uint32_t          flags;          // 0x01: reported as a strength, not blended
  NQuillan::C3Vector center;
  float             innerRadius;
  float             outerRadius;
  SMOFogSetting     fog[2];         // ordinary, under water

  // Both settings move toward the other pair by t (0 .. 1); alpha stays.
  static void       BlendSettings(SMOFogSetting own[2], const SMOFogSetting other[2], float t);
};
static_assert(sizeof(SMOFog) == 48);

struct SMOBatchRange {
  uint16_t          firstVertex;    // also the first MOIN entry
  uint16_t          vertexCount;    // also its index count
  uint16_t          firstBatch;
  uint16_t          batchCount;     // 0: unused
};
static_assert(sizeof(SMOBatchRange) == 8);

struct SMOGroup {
  enum { NUM_FOGS = 4 };
  uint32_t          nameOffset;     // in MOGN
  uint32_t          unread0;
  uint32_t          flags;
  NQuillan::C3Vector bboxMin;
  NQuillan::C3Vector bboxMax;
  uint32_t          unread1;
  uint16_t          portalStart;
  uint16_t          portalCount;
  uint8_t           fogs[NUM_FOGS]; // 0: none
  uint32_t          liquidType;     // 15: per tile
  SMOBatchRange     lmRanges[4];
  SMOBatchRange     vlRanges[4];
  uint32_t          groupId;
  uint8_t           unread2[8];
};
static_assert(sizeof(SMOGroup) == 128);

struct SMOPoly {
  uint8_t           flags;
  uint8_t           lightmapIndex;
  uint8_t           materialId;
  uint8_t           unread;
};
static_assert(sizeof(SMOPoly) == 4);

struct SMOBatch {
  uint8_t           lightmap;
  uint8_t           material;
  int16_t           bboxMin[3];
  int16_t           bboxMax[3];
  uint16_t          startIndex;     // in MOIN
  uint16_t          count;
  uint16_t          minIndex;
  uint16_t          maxIndex;
  uint8_t           flags;          // high 4 bits: the renderer's mark
  uint8_t           unread;
};
static_assert(sizeof(SMOBatch) == 24);

struct SMOLightmapRect {
  uint8_t           x;
  uint8_t           y;
  int8_t            width;          // the magnitude counts
  int8_t            height;
};
static_assert(sizeof(SMOLightmapRect) == 4);

constexpr uint32_t SMOLIGHTMAP_TEXELBYTES = 256 * 256 / 2;   // DXT1
struct SMOLightmap {
  uint8_t           texels[SMOLIGHTMAP_TEXELBYTES];   // 64 blocks a row of 512 bytes
  uint32_t          texSlot;        // run time: 1-based texture index
};
static_assert(sizeof(SMOLightmap) == 32772);

// MLIQ: this header, then rows x columns 8-byte vertices {int16 s, t; float height}, then the
// tile bytes (low 4 bits the type, 15 none; 0x40 the tile flag; 0x80 drawn only with the liquid flag).
constexpr uint32_t SMOLIQUID_HEADER    = 30;
constexpr uint32_t SMOLIQUID_VERTEX    = 8;
constexpr uint32_t SMOLIQUID_MAXVERTS  = 0x3FFF;
constexpr float    SMOLIQUID_TILESIZE  = 4.1666665f;
