// VideoHardware: the table "DBFilesClient\VideoHardware.dbc" of display-adapter classes and their
// default settings, read by hardware detection. A game-table file (magic "QDBC", record count,
// field count, record size, string-block size, records, string block) of 19 fields in records
// of 76 bytes, indexed by row number; row 0 is the record for unknown hardware.
#pragma once

#include "stpl.h"

#include <cstddef>
#include <cstdint>

// ---- format ----------------------------------------------------------------------------------------
constexpr uint32_t VIDEOHARDWARE_MAGIC       = 0x43424451;   // "QDBC"
constexpr uint32_t VIDEOHARDWARE_FIELDS      = 19;
constexpr uint32_t VIDEOHARDWARE_RECORDBYTES = VIDEOHARDWARE_FIELDS * 4;
constexpr uint32_t VIDEOHARDWARE_HEADERBYTES = 20;
constexpr int32_t  VIDEOHARDWARE_NOOVERRIDE  = -2;
inline constexpr char VIDEOHARDWARE_FILE[]   = "DBFilesClient\\VideoHardware.dbc";

// ---- outcome of a parse -------------------------------------------------------------------------------
enum VIDEOHARDWARERESULT {
  VIDEOHARDWARE_OK,
  VIDEOHARDWARE_EMPTY,          // no magic, or no record: no records kept
  VIDEOHARDWARE_BADCOLUMNS,     // found holds the field count
  VIDEOHARDWARE_BADROWSIZE,     // found holds the record size
  VIDEOHARDWARE_SHORT,          // the records do not fit in the file: no records kept
  VIDEOHARDWARE_NOSTRINGS       // the string block does not fit in the file
};

// ---- types -----------------------------------------------------------------------------------------------
// One record; the level fields are clamped to their ranges when read.
struct VideoHardwareRec {
  uint32_t          m_vendorID;
  uint32_t          m_deviceID;
  uint32_t          m_farclipIdx;          // 0 .. 3
  uint32_t          m_lodDistIdx;          // 0 .. 3
  uint32_t          m_shadowLevel;         // shadow and alpha map mip level
  uint32_t          m_detailDensityIdx;    // 0 .. 3
  uint32_t          m_fullAlpha;
  uint32_t          m_doodadAnimIdx;       // 0 .. 1
  uint32_t          m_trilinear;
  uint32_t          m_maxLights;
  uint32_t          m_pixelShaders;        // and specularity
  uint32_t          m_waterLODIdx;         // 0 .. 1
  uint32_t          m_particleDensityIdx;  // 0 .. 3
  uint32_t          m_unitDrawDistIdx;     // 0 .. 3
  uint32_t          m_smallCullDistIdx;    // 0 .. 3
  uint32_t          m_resolutionIdx;       // default display format 0 .. 6
  uint32_t          m_baseMipLevel;
  int32_t           m_oglOverride;         // -2: none
  int32_t           m_d3dOverride;         // -2: none
};
static_assert(sizeof(VideoHardwareRec) == VIDEOHARDWARE_RECORDBYTES);

class CVideoHardwareTable {
public:
  // Replaces the records with those of a whole file's bytes; found is the offending field count
  // or record size of a BADCOLUMNS or BADROWSIZE result.
  VIDEOHARDWARERESULT Parse             (const uint8_t* data, size_t size, uint32_t* found);
  void              Clear               ();
  uint32_t          Count               () const { return m_records.Count(); }
  // Null for a row out of range.
  const VideoHardwareRec* Row           (uint32_t row) const;
  // The first row from 1 on with these ids; 0 when none.
  uint32_t          Find                (uint32_t vendorID, uint32_t deviceID) const;

private:
  TYGrowableArray<VideoHardwareRec> m_records;
};

// The record used where the table has none: every field 0, no overrides.
const VideoHardwareRec& VideoHardwareZeroRecord();
