// CGxBuf: vertex formats and their layouts, primitive types and counting, the draw batch, the
// vertex/index buffer with its fill callback, and the base of the back ends' memory pools.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
enum EGxVertexBufferFormat {
  GxVBF_PN       = 0,
  GxVBF_PNC      = 1,
  GxVBF_PNT      = 2,
  GxVBF_PNCT     = 3,
  GxVBF_PNT0T1   = 4,
  GxVBF_PNCT0T1  = 5,
  GxVBF_PCT      = 6,
  GxVBF_PC       = 7,
  GxVBF_PT0T1    = 8,
  GxVertexBufferFormats_Last = 9     // in m_vertexBufferFormat: nothing locked yet
};

enum EGxVertexMember {
  GxVM_Position = 0,
  GxVM_Normal   = 1,
  GxVM_Color    = 2,
  GxVM_Tex0     = 3,
  GxVM_Tex1     = 4,
  GxVM_Member5  = 5,                 // in no format
  GxVM_Member6  = 6,
  GxVertexMembers_Last = 7
};

enum EGxPrim {
  GxPrim_Points        = 0,
  GxPrim_Lines         = 1,
  GxPrim_LineStrip     = 2,
  GxPrim_Triangles     = 3,
  GxPrim_TriangleStrip = 4,
  GxPrim_TriangleFan   = 5,
  GxPrims_Last         = 6           // no primitive type
};

enum EGxBufWriteFreq { GxBWF_Static = 0, GxBWF_Dynamic1 = 1, GxBWF_Dynamic2 = 2, GxBWF_PerLock = 3, GxBufWriteFreqs_Last = 4 };

// Statuses of the vertex and the index part of a buffer.
enum EGxBufStatus { GxBufStatus_Valid = 0, GxBufStatus_New = 1, GxBufStatus_Refill = 2 };

// Actions of a fill callback's lock record.
enum EGxBufAction { GxBufAction_None = 0, GxBufAction_Write = 1, GxBufAction_Supply = 2 };

constexpr uint32_t Gx_MaxVertices = 16384;
constexpr uint32_t Gx_MaxIndices  = 49152;

// ---- vertex structures -------------------------------------------------------------------------
struct CGxVertexPN       { NQuillan::C3Vector p, n; };
struct CGxVertexPNC      { NQuillan::C3Vector p, n; NQuillan::CImVector c; };
struct CGxVertexPNT      { NQuillan::C3Vector p, n; NQuillan::C2Vector tc; };
struct CGxVertexPNCT     { NQuillan::C3Vector p, n; NQuillan::CImVector c; NQuillan::C2Vector tc; };
struct CGxVertexPNT0T1   { NQuillan::C3Vector p, n; NQuillan::C2Vector tc0, tc1; };
struct CGxVertexPNCT0T1  { NQuillan::C3Vector p, n; NQuillan::CImVector c; NQuillan::C2Vector tc0, tc1; };
struct CGxVertexPCT      { NQuillan::C3Vector p; NQuillan::CImVector c; NQuillan::C2Vector tc; };
struct CGxVertexPC       { NQuillan::C3Vector p; NQuillan::CImVector c; };
struct CGxVertexPT0T1    { NQuillan::C3Vector p; NQuillan::C2Vector tc0, tc1; };
static_assert(sizeof(CGxVertexPNCT0T1) == 44);

// ---- format and primitive tables ---------------------------------------------------------------
// Bytes per vertex; 0 for a number that is no format.
uint32_t GxVertexFormatSize   (uint32_t format);
// Byte offset of a member; -1 when the format lacks it or either number is out of range.
int32_t  GxVertexFormatOffset (uint32_t format, uint32_t member);
// Primitives drawn by a count of indices; 0 when the count is below what one primitive needs.
uint32_t GxPrimCount          (uint32_t primType, uint32_t indexCount);

// ---- types -----------------------------------------------------------------------------------
struct CGxBatch {
  uint32_t          m_primType;
  uint32_t          m_count;          // indices
  uint32_t          m_start;          // first index
  uint32_t          m_minIndex;       // vertex range; -1 and -1: the whole buffer
  uint32_t          m_maxIndex;
};

class CGxBuf;

// What a fill callback receives. The vertex and index pointers lead into the back end's memory,
// or, with action GxBufAction_Supply, are set by the callback to arrays of its own.
struct CGxBufLockRecord {
  uint32_t          m_vertexAction;
  void*             m_vertexPtrs[GxVertexMembers_Last];     // each member in the first vertex
  uint32_t          m_vertexStrides[GxVertexMembers_Last];
  uint32_t          m_indexAction;
  uint16_t*         m_indexPtr;
  uint32_t          m_reserved[6];
  uint32_t          m_indexSize;      // 2 when indices are asked for
};

typedef void (*GXBUFFILLCALLBACK)(CGxBufLockRecord* lock, CGxBuf* buf);

class CGxBuf {
public:
                    CGxBuf(uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
                           GXBUFFILLCALLBACK fillCallback, void* fillArg);

  // Dynamic buffers only: new counts, both parts marked for new space.
  void              SetSize(uint32_t numVertices, uint32_t numIndices);
  // Dynamic buffers only: a valid part takes the given status, a marked part keeps its own.
  void              SetDirty(uint32_t vertexStatus, uint32_t indexStatus);

  TYLink<CGxBuf>    m_link;           // the device's buffer list
  TYLink<CGxBuf>    m_poolLink;       // the back end's pool
  TYLink<CGxBuf>    m_apiLink;        // for the back end
  uint32_t          m_writeFreq;
  uint32_t          m_vbFormat;
  uint32_t          m_numVertices;
  uint32_t          m_numIndices;
  GXBUFFILLCALLBACK m_fillCallback;
  void*             m_fillArg;
  int32_t           m_vertexPos;      // in the back end's pool memory; -1 none yet
  int32_t           m_indexPos;
  uint32_t          m_vertexStatus;   // EGxBufStatus
  uint32_t          m_indexStatus;
};

// Base of the back ends' memory pools: a vertex or index area shared by the buffers of one write
// frequency and format.
class CGxPool {
public:
  explicit          CGxPool(uint32_t size);
  virtual           ~CGxPool();
  // Space for an amount (bytes or elements, as the back end counts) at a position, -1 for new.
  virtual int       Lock(void** ptr, uint32_t amount, int32_t pos) = 0;
  virtual void      Unlock() = 0;

  void              Link(CGxBuf* buf);          // at the head
  void              Unlink(CGxBuf* buf);
  void              MarkForRefill(uint32_t vertexStatus, uint32_t indexStatus);
  void              SetResetMark()               { m_resetMark = 1; }

  uint32_t          m_size;
  uint32_t          m_counters[2];    // for the back end
  uint8_t           m_resetMark;
  TYList<CGxBuf, &CGxBuf::m_poolLink> m_bufList;
};
