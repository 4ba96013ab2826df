/*
 * Decodes the bytes of a display-adapter table into records and finds them by row or by id pair.
 * Parse empties the table, checks header and sizes in turn, and only then allocates and fills the
 * rows, so a failing result leaves no records. Find starts at row 1 because its 0 means no match,
 * and row 0 is also the record for unknown hardware.
 */
#include "Console/VideoHardware.h"

#include <cstring>

namespace {

// Puts the value together low byte first, so neither alignment nor the machine's byte order
// matters: the bytes 04 03 02 01 give 0x01020304.
uint32_t Read32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The compare is unsigned, so a stored -1 (0xFFFFFFFF) becomes the highest level, not 0.
uint32_t Clamp(uint32_t v, uint32_t high) { return v > high ? high : v; }

// Readers index tables with the level fields: each is kept inside its table.
void ClampLevels(VideoHardwareRec& r) {
  r.m_farclipIdx         = Clamp(r.m_farclipIdx, 3);
  r.m_lodDistIdx         = Clamp(r.m_lodDistIdx, 3);
  r.m_detailDensityIdx   = Clamp(r.m_detailDensityIdx, 3);
  r.m_doodadAnimIdx      = Clamp(r.m_doodadAnimIdx, 1);
  r.m_waterLODIdx        = Clamp(r.m_waterLODIdx, 1);
  r.m_particleDensityIdx = Clamp(r.m_particleDensityIdx, 3);
  r.m_unitDrawDistIdx    = Clamp(r.m_unitDrawDistIdx, 3);
  r.m_smallCullDistIdx   = Clamp(r.m_smallCullDistIdx, 3);
  r.m_resolutionIdx      = Clamp(r.m_resolutionIdx, 6);
}

}  // namespace

VIDEOHARDWARERESULT CVideoHardwareTable::Parse(const uint8_t* data, size_t size, uint32_t* found) {
  Clear();
  *found = 0;
  // Magic and count need only 8 bytes: a file of 8 to 19 bytes that has both is reported as SHORT,
  // not EMPTY.
  if (size < 8 || Read32(data) != VIDEOHARDWARE_MAGIC || Read32(data + 4) == 0)
    return VIDEOHARDWARE_EMPTY;
  uint32_t count = Read32(data + 4);
  if (size < VIDEOHARDWARE_HEADERBYTES)
    return VIDEOHARDWARE_SHORT;
  uint32_t fields     = Read32(data + 8);
  uint32_t recordSize = Read32(data + 12);
  uint32_t stringSize = Read32(data + 16);
  if (fields != VIDEOHARDWARE_FIELDS) {
    *found = fields;
    return VIDEOHARDWARE_BADCOLUMNS;
  }
  if (recordSize != VIDEOHARDWARE_RECORDBYTES) {
    *found = recordSize;
    return VIDEOHARDWARE_BADROWSIZE;
  }
  // Sizes against what the file holds before anything is allocated.
  uint64_t records = (uint64_t)count * VIDEOHARDWARE_RECORDBYTES;
  // size is at least 20 here, so the subtraction cannot wrap, and passing this test keeps the next
  // one from wrapping too. The product is 64-bit because a count of 100,000,000 already means
  // 7,600,000,000 bytes.
  if (records > size - VIDEOHARDWARE_HEADERBYTES)
    return VIDEOHARDWARE_SHORT;
  if (stringSize > size - VIDEOHARDWARE_HEADERBYTES - records)
    return VIDEOHARDWARE_NOSTRINGS;
  m_records.SetCount(count);
  const uint8_t* p = data + VIDEOHARDWARE_HEADERBYTES;
  for (uint32_t row = 0; row < count; ++row) {
    uint32_t fieldValues[VIDEOHARDWARE_FIELDS];
    for (uint32_t f = 0; f < VIDEOHARDWARE_FIELDS; ++f, p += 4)
      fieldValues[f] = Read32(p);
    VideoHardwareRec& r = m_records[row];
    // Copies bit patterns, so 0xFFFFFFFE in the file arrives as -2 in the signed override fields.
    memcpy(&r, fieldValues, sizeof(r));
    ClampLevels(r);
  }
  return VIDEOHARDWARE_OK;
}

void CVideoHardwareTable::Clear() { m_records.Clear(); }

const VideoHardwareRec* CVideoHardwareTable::Row(uint32_t row) const {
  return row < m_records.Count() ? &m_records.Data()[row] : nullptr;
}

uint32_t CVideoHardwareTable::Find(uint32_t vendorID, uint32_t deviceID) const {
  for (uint32_t row = 1; row < m_records.Count(); ++row) {
    const VideoHardwareRec& r = m_records.Data()[row];
    if (r.m_vendorID == vendorID && r.m_deviceID == deviceID)
      return row;
  }
  return 0;
}

const VideoHardwareRec& VideoHardwareZeroRecord() {
  static const VideoHardwareRec s_zero = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          VIDEOHARDWARE_NOOVERRIDE, VIDEOHARDWARE_NOOVERRIDE};
  return s_zero;
}
