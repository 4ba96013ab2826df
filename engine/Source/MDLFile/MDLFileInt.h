// Internals shared by the model-file library's files: the section table with its dispatch
// slots, bounded reads over a section's bytes, and writing whole files in memory.
#pragma once

#include "MDLFile/MDLFile.h"

#include "MDLFile/MDLGenObject.h"
#include "MDLFile/MDLKeyframe.h"

#include "Base/MsgBuffer.h"
#include "stpl.h"

#include <cstdint>
#include <cstring>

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
// A 3-vector as three floats, and a text vector as three numbers.
inline void MDLGetVector(CMsgBuffer& in, NQuillan::C3Vector& v) {
  in.Get(v.x);
  in.Get(v.y);
  in.Get(v.z);
}

inline void MDLPutVector(CMsgBuffer& out, const NQuillan::C3Vector& v) {
  out.Put(v.x);
  out.Put(v.y);
  out.Put(v.z);
}

inline void MDLReadTextVector(CMDLTextReader& reader, NQuillan::C3Vector& v) {
  float f[3] = {};
  MDLFileReadTextFloats(reader, f, 3);
  v = NQuillan::C3Vector(f[0], f[1], f[2]);
}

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

// A section's tag and size, with room made for its data first: the whole file is one buffer,
// and a large section must not grow it piece by piece.
inline void MDLBeginSection(CMsgBuffer& out, uint32_t tag, uint32_t size) {
  out.Reserve(MDLFILE_SECTION_HEADER + size);
  out.Put(tag);
  out.Put(size);
}

// A section of records that each lead with their own size: the record count, then each record's
// size and what write puts after it. Nothing is written for an empty list; 0 when the section's
// size does not fit its 32 bits.
template <class Records, class SizeOf, class Write>
int MDLWriteSizedRecords(CMsgBuffer& out, uint32_t tag, const Records& records, SizeOf sizeOf, Write write) {
  uint32_t count = records.Count();
  if (!count)
    return 1;
  uint64_t size = 4;
  for (uint32_t i = 0; i < count; ++i)
    size += sizeOf(records[i]);
  if (size > 0xFFFFFFFFu - MDLFILE_SECTION_HEADER)
    return 0;
  MDLBeginSection(out, tag, (uint32_t)size);
  out.Put(count);
  for (uint32_t i = 0; i < count; ++i) {
    out.Put((uint32_t)sizeOf(records[i]));
    write(records[i]);
  }
  return 1;
}

// The next 32-bit word without taking it; false when it is not there.
inline bool MDLPeek(const CMsgBuffer& in, uint32_t& value) {
  if (!in.IsValid() || in.Bytes() < sizeof value)
    return false;
  memcpy(&value, in.Data() + in.ReadPos(), sizeof value);
  return true;
}

// Skips a chunk of an unknown tag, positioned after the tag: its size counts the size word.
inline bool MDLSkipChunk(CMsgBuffer& in) {
  uint32_t size = 0;
  return MDLGet(in, size) && size >= 4 && MDLTake(in, size - 4);
}

// Whether the node record at the buffer's position, and `after` more bytes, lie within it.
inline bool MDLNodeFits(const CMsgBuffer& in, uint32_t after) {
  uint32_t size = 0;
  return MDLPeek(in, size) && (uint64_t)size + after <= in.Bytes();
}

// A record that begins with its own size word (counting itself): the bytes after the word, and
// their count in *bytes; null when the size is below 4 or runs past what the input holds.
inline const void* MDLTakeRecord(CMsgBuffer& in, uint32_t* bytes) {
  uint32_t size = 0;
  if (!MDLGet(in, size) || size < 4 || size - 4 > in.Bytes())
    return nullptr;
  *bytes = size - 4;
  return MDLTake(in, size - 4);
}

// Reads a track chunk after its tag; its failure adds the message (severity 2) and gives 0.
template <class K>
inline int MDLReadTrackChunk(CMsgBuffer& in, MDLTRACK<K>* track, CStatus* status, const char* message);

// The chunk area of a record, to its end. `chunk` reads the chunk of a tag it knows (positioned
// after the tag) and gives 1, or 0 once it has reported a failure, or -1 for a tag it does not
// know, which is skipped by its size word. A tag or a skipped chunk that runs past the record
// reports "Error: Section %s overran remaining buffer.\n" with `name`.
template <class F>
inline int MDLReadChunks(CMsgBuffer& rec, CStatus* status, const char* name, F chunk);

// A section of node records after its count word, which only sizes the reservation (records of
// `minRecord` bytes at least): the records run to the section's end, each read into a new element
// of `list` by `record` and registered as a node of `kind`. `record` gives 1, 0 for a record that
// runs past the section (reported as an overrun of `name`) or -1 for one that failed inside
// (reported with `failure`; null: `record` has reported it). 0 at the first failure.
template <class T, class F>
inline int MDLReadNodeSection(CMsgBuffer& in, MDLDATA* mdldata, TYGrowableArray<T>& list, uint32_t minRecord,
                              uint32_t kind, const char* name, const char* failure, CStatus* status, F record);

// A track chunk after its tag whose key count may be 0: such a chunk still holds its 16-byte
// header (count, interpolation type, global sequence) and leaves the track empty.
template <class K>
inline int MDLFileReadTrackOrEmpty(CMsgBuffer& in, MDLTRACK<K>* track) {
  uint32_t count = 0;
  if (MDLPeek(in, count) && !count && in.Bytes() >= 12) {
    in.GetDataInSitu(12);
    return 1;
  }
  return MDLFileReadTrack(in, track);
}

// Appends one element to a list read element by element from text, doubling its storage so a
// long list costs linear time.
template <class T>
inline T* MDLGrow(TYGrowableArray<T>& list) {
  if (list.Count() == list.Allocated())
    list.Reserve(list.Count() < 16 ? 16 : list.Count(), 0);
  return list.New();
}

// Bytes of the binary file being read that follow the current section: the cap of
// reservations taken from counts in the file.
uint32_t                MDLFileReadBytesLeft();
// Characters of the smallest text element a count may stand for: the cap of text reservations.
constexpr uint32_t      MDLTEXT_MIN_ELEMENT = 2;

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

// ---- inline bodies ---------------------------------------------------------------------------
void MDLReportOverrun(CStatus* status, const char* name);
void MDLReportStatus(CStatus* status, int32_t severity, const char* message);

template <class K>
inline int MDLReadTrackChunk(CMsgBuffer& in, MDLTRACK<K>* track, CStatus* status, const char* message) {
  if (MDLFileReadTrack(in, track))
    return 1;
  MDLReportStatus(status, 2, message);
  return 0;
}

template <class T, class F>
inline int MDLReadNodeSection(CMsgBuffer& in, MDLDATA* mdldata, TYGrowableArray<T>& list, uint32_t minRecord,
                              uint32_t kind, const char* name, const char* failure, CStatus* status, F record) {
  uint32_t count = 0;
  if (!MDLGet(in, count)) {
    MDLReportOverrun(status, name);
    return 0;
  }
  list.SetCount(0);
  list.Reserve(MDLReserveCap(count, in.Bytes(), minRecord), 0);
  while (in.Bytes()) {
    uint32_t index  = list.Count();
    T*       node   = list.New();
    int      result = record(node);
    if (result < 0 && failure)
      MDLReportStatus(status, 2, failure);
    else if (!result)
      MDLReportOverrun(status, name);
    if (result <= 0 || !MDLFileRegisterObject(mdldata, node, index, kind, status))
      return 0;
  }
  return 1;
}

template <class F>
inline int MDLReadChunks(CMsgBuffer& rec, CStatus* status, const char* name, F chunk) {
  while (rec.Bytes()) {
    uint32_t tag = 0;
    if (!MDLGet(rec, tag)) {
      MDLReportOverrun(status, name);
      return 0;
    }
    int result = chunk(tag);
    if (!result)
      return 0;
    if (result < 0 && !MDLSkipChunk(rec)) {
      MDLReportOverrun(status, name);
      return 0;
    }
  }
  return 1;
}
