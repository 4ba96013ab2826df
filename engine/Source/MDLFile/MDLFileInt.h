// Internals shared by the model-file library's files: the section table with its dispatch
// slots, bounded reads over a section's bytes, and writing whole files in memory.
#pragma once

#include "MDLFile/MDLFile.h"

#include "Base/MsgBuffer.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CStatus;
struct MDLDATA;

// ---- section procedures ----------------------------------------------------------------------
// Binary readers get a buffer over exactly their section's bytes and must read all of them.
typedef int (*MDLBINREADPROC)  (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Binary writers append tag, size and data (nothing for a section without content).
typedef int (*MDLBINWRITEPROC) (const MDLDATA* mdldata, CMsgBuffer& out);
// Text readers start after the section keyword; 1 when no error was reported in the block.
typedef int (*MDLTEXTREADPROC) (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
typedef int (*MDLTEXTWRITEPROC)(const MDLDATA* mdldata, CMDLTextBuffer& out);

struct MDLSECTIONDEF {
  uint32_t              tag;
  int32_t               keyword;         // text keyword opening the block
  MDLBINREADPROC        readBinary;      // null: not handled yet, skipped as unknown
  MDLBINWRITEPROC       writeBinary;
  MDLTEXTREADPROC       readText;
  MDLTEXTWRITEPROC      writeText;
};

constexpr uint32_t MDLFILE_SECTION_COUNT = 21;

// The sections in binary order, and their indexes in text order.
extern const MDLSECTIONDEF g_mdlSections[MDLFILE_SECTION_COUNT];
extern const uint8_t       g_mdlTextOrder[MDLFILE_SECTION_COUNT];

const MDLSECTIONDEF*    MDLFileSectionByTag(uint32_t tag);
// "HitTestShape" and "CollisionShape" both name the hit-test shapes; "Mesh" names nothing.
const MDLSECTIONDEF*    MDLFileSectionByKeyword(int32_t keyword);

// ---- bounded reads ---------------------------------------------------------------------------
// A buffer over exactly one section's or record's bytes, or a writer. What a failed read or a
// discarded write leaves is dropped quietly (the failure has been reported).
class CMDLBuffer : public CMsgBuffer {
public:
                        CMDLBuffer() {}
                        CMDLBuffer(const void* data, uint32_t count) : CMsgBuffer(data, count) {}
                        ~CMDLBuffer() { if (IsValid() && Bytes()) GetDataInSitu(Bytes()); }
};

// Every read checks what is left first, so file content never reaches the buffer's own
// shortage report; false when the value is not there.
template <class T>
inline bool MDLGet(CMsgBuffer& in, T& value) {
  if (!in.IsValid() || in.Bytes() < sizeof(T))
    return false;
  in.Get(value);
  return true;
}

inline bool MDLGetData(CMsgBuffer& in, void* data, uint32_t bytes) {
  if (!in.IsValid() || in.Bytes() < bytes)
    return false;
  in.GetData(data, bytes);
  return true;
}

// The next bytes in place (for a record's own bounded buffer), or null when they are not there.
inline const void* MDLTake(CMsgBuffer& in, uint32_t bytes) {
  if (!in.IsValid() || in.Bytes() < bytes)
    return nullptr;
  return in.GetDataInSitu(bytes);
}

// Bytes of the binary file being read that follow the current section: the cap of
// reservations taken from counts in the file.
uint32_t                MDLFileReadBytesLeft();
// A count from a file as a reservation: negative counts give 0, others at most the elements the
// rest of the input could hold.
uint32_t                MDLReserveCap(int64_t count, uint64_t bytesLeft, uint32_t minElementBytes);

// ---- whole files in memory -------------------------------------------------------------------
// The binary image, magic included; 0 when a writer failed or the model cannot be written.
int                     MDLFileWriteBinaryTo(const MDLDATA* mdldata, CMsgBuffer& out, CStatus* status);
// The text with "\n" line ends; 0 when a writer failed or a value cannot be written as text.
int                     MDLFileWriteTextTo(const MDLDATA* mdldata, CMDLTextBuffer& out, CStatus* status);

void                    MDLFileInitTokenTexts();
// The library's own status, used by calls given none.
CStatus*                MDLFileDefaultStatus();
