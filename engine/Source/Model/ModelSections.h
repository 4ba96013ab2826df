// ModelSections: the builders that turn the sections of a model file into runtime objects, from a
// binary image read in place (ModelLoad*) or from a parsed model (ModelCreate*), and the bounded
// little-endian cursor the binary builders read with.
//
// A binary image is what MDLFileLoadBinary returns: the bytes after the magic. A record walk
// checks each record's byte count against the bytes left before reading it; a record that does
// not fit, or bytes left after the last record, are reported and end the walk, and the objects
// already built stay. Main thread only.
#pragma once

#include "Model/ModelPrivate.h"

#include <cstdint>
#include <cstring>

class CStatus;
struct MDLDATA;

// ---- bounded cursor --------------------------------------------------------------------------
// Reads little-endian values by copy, never past its end. A read that does not fit fails,
// leaves the value zeroed and marks the cursor failed; later reads fail too.
class CModelImageCursor {
public:
                    CModelImageCursor(const void* data, uint32_t size)
                        : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

  bool              Read(void* out, uint32_t bytes);
  template <class T>
  bool              Get(T& value)          { return Read(&value, sizeof value); }
  bool              Skip(uint32_t bytes);
  uint32_t          Offset() const         { return m_offset; }
  uint32_t          Left() const           { return m_size - m_offset; }
  bool              Failed() const         { return m_failed; }
  const uint8_t*    Here() const           { return m_data + m_offset; }

private:
  const uint8_t*    m_data;
  uint32_t          m_size;
  uint32_t          m_offset = 0;
  bool              m_failed = false;
};

// The data of the first section with the tag ("CAMS" as four characters) and its size, or false
// when the image has none.
bool                ModelFindSection(const void* image, uint32_t length, const char* tag,
                                     CModelImageCursor* section);

// Walks the records of a section whose data start with a 32-bit record count and whose records
// start with their byte count (itself included). visit gets each record's bytes after the byte
// count and returns false to stop. The count read comes back in *count before the first visit;
// a count the section cannot hold (4 bytes a record) is reported and nothing is visited.
// Returns the number of records visited.
typedef bool      (*MODELRECORDPROC)(CModelImageCursor& record, uint32_t index, void* context);
uint32_t            ModelWalkRecords(CModelImageCursor section, const char* tag, CStatus* status,
                                     uint32_t* count, MODELRECORDPROC visit, void* context);

// A colour channel of file data as a byte: the value × 255 truncated, clamped to 0..255, NaN 0.
uint8_t             ModelChannelByte(float value);

// ---- cameras and lights ----------------------------------------------------------------------
// One HCAMERA per camera record into cameras; nothing when the section is absent.
void                ModelLoadCameras  (const void* image, uint32_t length, TYFixedArray<HCAMERA>* cameras,
                                       CStatus* status);
int                 ModelCreateCameras(const MDLDATA* mdldata, TYFixedArray<HCAMERA>* cameras);
// One light per light record into the instance's light array; nothing when the section is absent.
void                ModelLoadLights   (const void* image, uint32_t length, CModelComplex* instance,
                                       CStatus* status);
int                 ModelCreateLights (const MDLDATA* mdldata, CModelComplex* instance);
