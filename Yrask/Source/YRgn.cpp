// Regions: the combined source rectangles with their parameters, the optimised rectangle list
// rebuilt on demand, parameter queries, and the locked table of handles.
#include "YRgn.h"
#include "YRgnInt.h"

#include "YErr.h"
#include "YLock.h"
#include "stpl.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>

namespace {

// ---- source flags ------------------------------------------------------------------------------
constexpr uint32_t SOURCE_PIECE        = 0x00001;   // part of the rectangle being combined
constexpr uint32_t SOURCE_OVERLAPPED   = 0x00002;   // overlapped by the other side in a combine
constexpr uint32_t SOURCE_PARAMONLY    = 0x10000;   // carries a parameter, never area
constexpr uint32_t SOURCE_COMBINEFLAGS = SOURCE_PIECE | SOURCE_OVERLAPPED;

constexpr uint32_t HANDLE_STARTMASK    = 0x0FFFFFFF;
constexpr uint32_t SEQUENCE_NONE       = 0xFFFFFFFF;

// Removed rectangles; empty, and sorts after every real rectangle.
constexpr RECTF    INVALIDRECT         = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};

// ---- types -------------------------------------------------------------------------------------
struct _SOURCE {
  RECTF     rect;
  uint32_t  param;
  uint32_t  sequence;    // the combine that produced it
  uint32_t  flags;       // SOURCE_*
};
static_assert(sizeof(_SOURCE) == 28, "a source rectangle is seven words");

struct _FOUNDPARAM {
  uint32_t  param;
  uint32_t  sequence;
};

struct RGN : TYHashObject<RGN, HASHKEY_NONE> {
  TYGrowableArray<_SOURCE>      m_source;            // the combined rectangles, split on overlap
  TYGrowableArray<RECTF>        m_combined;          // the optimised list, valid while !m_dirty
  TYGrowableArray<_FOUNDPARAM>  m_foundParams;       // answer to the last parameter query
  RECTF                         m_foundParamsRect = INVALIDRECT;   // its query rectangle
  uint32_t                      m_sequence        = 0;             // combines so far
  int                           m_dirty           = 0;
};

// A pending step of a combine's fragmentation: a piece of the new rectangle to fragment from
// `start` on, or a piece of an existing rectangle to append as it stands.
struct FRAGMENTSTEP {
  _SOURCE   piece;
  uint32_t  start;
  int       mark;        // the piece lies inside the region's area already
  int       append;
};

// A pending insertion into the optimised list.
struct INSERTSTEP {
  RECTF     rect;
  uint32_t  start;
};

// A rectangle the merge has already passed, with its place in the list.
struct MERGED {
  RECTF     rect;
  uint32_t  index;
};

struct RGNTABLE {
  TYHashObjectChunk<RGN, HASHKEY_NONE>  m_regions;   // hash value: the handle
  uint32_t                              m_counter = 0;
  int                                   m_wrapped = 0;
  // Scratch stacks, kept between calls; used under the lock only.
  TYGrowableArray<FRAGMENTSTEP>         m_fragmentSteps;
  TYGrowableArray<INSERTSTEP>           m_insertSteps;
  TYGrowableArray<MERGED>               m_merged;
};

typedef TYLockGuard<YLazyCritSect> CRgnLock;

// The table is built in place on first use and torn down by YRgnDestroy, never by a static
// destructor that could run after the allocator has gone.
YLazyCritSect s_lock;
alignas(RGNTABLE) unsigned char s_tableStorage[sizeof(RGNTABLE)];
RGNTABLE*     s_table;

// ---- geometry ----------------------------------------------------------------------------------
// Written so that a NaN coordinate makes a rectangle empty.
bool IsEmpty(const RECTF& r) { return !(r.left < r.right && r.top < r.bottom); }

bool Overlaps(const RECTF& a, const RECTF& b) {
  return a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top;
}

bool Equal(const RECTF& a, const RECTF& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsInvalid(const RECTF& r) { return Equal(r, INVALIDRECT); }

RECTF ToFloat(const RECTI& r) { return {(float)r.left, (float)r.top, (float)r.right, (float)r.bottom}; }

// Towards zero, saturated to the 32-bit range; NaN gives 0.
int32_t Truncate(float v) {
  if (v != v)
    return 0;
  if (v >= 2147483648.0f)
    return INT32_MAX;
  if (v <= -2147483648.0f)
    return INT32_MIN;
  return (int32_t)v;
}

RECTI ToInt(const RECTF& r) { return {Truncate(r.left), Truncate(r.top), Truncate(r.right), Truncate(r.bottom)}; }

// ---- the table ---------------------------------------------------------------------------------
RGNTABLE& Table() {
  if (!s_table) {
    s_table            = new (s_tableStorage) RGNTABLE;
    // An arbitrary start below 0x10000000.
    s_table->m_counter = (uint32_t)~reinterpret_cast<uintptr_t>(&s_table->m_regions) & HANDLE_STARTMASK;
  }
  return *s_table;
}

RGN* Find(uint32_t handle) { return Table().m_regions.Find(handle, HASHKEY_NONE()); }

uint32_t NextHandle(RGNTABLE& table) {
  for (;;) {
    uint32_t handle = ++table.m_counter;
    if (!handle) {
      table.m_wrapped = 1;
      continue;
    }
    if (table.m_wrapped && table.m_regions.Find(handle, HASHKEY_NONE()))
      continue;
    return handle;
  }
}

void MarkDirty(RGN* rgn) {
  rgn->m_dirty           = 1;
  rgn->m_foundParamsRect = INVALIDRECT;
}

void ClearRegion(RGN* rgn) {
  rgn->m_source.SetCount(0);
  rgn->m_combined.SetCount(0);
  rgn->m_foundParams.SetCount(0);
  rgn->m_foundParamsRect = INVALIDRECT;
  rgn->m_sequence        = 0;
  rgn->m_dirty           = 0;
}

// A cleared region; freed regions are reused with their old contents.
RGN* NewRegion(uint32_t* handle) {
  RGNTABLE& table = Table();
  *handle         = NextHandle(table);
  RGN* rgn        = table.m_regions.New(*handle, HASHKEY_NONE());
  ClearRegion(rgn);
  return rgn;
}

void AppendSource(RGN* rgn, const _SOURCE& source) { *rgn->m_source.New() = source; }

template <class T>
T Pop(TYGrowableArray<T>& stack) {
  uint32_t last = stack.Count() - 1;
  T        top  = stack.Data()[last];
  stack.SetCount(last);
  return top;
}

// ---- combining ---------------------------------------------------------------------------------
// Cuts the new piece `n` and the existing rectangle `e` (at index `index`) into the band above,
// the band below, the left and right bands and the intersection, and queues, piece by piece in
// that order, the fragmentation of what lies in `n` and the appending of what lies in `e`.
void QueueCut(TYGrowableArray<FRAGMENTSTEP>& steps, const _SOURCE& e, const RECTF& n, uint32_t index, int mark) {
  const RECTF& er     = e.rect;
  const RECTF& upper  = er.top < n.top ? er : n;
  const RECTF& lower  = er.bottom > n.bottom ? er : n;
  float        top    = std::max(er.top, n.top);
  float        bottom = std::min(er.bottom, n.bottom);
  const RECTF  pieces[5] = {
    {upper.left, upper.top, upper.right, top},
    {lower.left, bottom, lower.right, lower.bottom},
    {std::min(er.left, n.left), top, std::max(er.left, n.left), bottom},
    {std::min(er.right, n.right), top, std::max(er.right, n.right), bottom},
    {std::max(er.left, n.left), top, std::min(er.right, n.right), bottom},
  };
  FRAGMENTSTEP queued[10];
  int          count = 0;
  for (const RECTF& piece : pieces) {
    if (IsEmpty(piece))
      continue;
    int inN = Overlaps(piece, n), inE = Overlaps(piece, er);
    if (inN) {
      // Only area counts as the other side: a parameter-only rectangle leaves the mark alone.
      int pieceMark   = mark || (inE && !(e.flags & SOURCE_PARAMONLY));
      queued[count++] = {{piece, 0, 0, 0}, index + 1, pieceMark, 0};
    }
    if (inE) {
      uint32_t flags  = (e.flags & ~SOURCE_COMBINEFLAGS) | (inN ? SOURCE_OVERLAPPED : 0);
      queued[count++] = {{piece, e.param, e.sequence, flags}, 0, 0, 1};
    }
  }
  while (count)
    *steps.New() = queued[--count];
}

// Fragments one piece of the new rectangle against the region's rectangles from `start` on:
// those present before the combine and the pieces cut from them meanwhile, which a sibling
// piece may still overlap. The new rectangle's own pieces (SOURCE_PIECE) are disjoint.
void FragmentPiece(RGN* rgn, const FRAGMENTSTEP& step, uint32_t param, uint32_t sequence,
                   TYGrowableArray<FRAGMENTSTEP>& steps) {
  const RECTF& n    = step.piece.rect;
  int          mark = step.mark;
  for (uint32_t i = step.start; i < rgn->m_source.Count(); ++i) {
    _SOURCE& e = rgn->m_source.Data()[i];
    if ((e.flags & SOURCE_PIECE) || !Overlaps(e.rect, n))
      continue;
    if (Equal(e.rect, n)) {
      e.flags |= SOURCE_OVERLAPPED;
      if (!(e.flags & SOURCE_PARAMONLY))
        mark = 1;
      continue;
    }
    QueueCut(steps, e, n, i, mark);
    e = {INVALIDRECT, 0, SEQUENCE_NONE, 0};
    return;
  }
  AppendSource(rgn, {n, param, sequence, mark ? SOURCE_COMBINEFLAGS : SOURCE_PIECE});
}

// Splits `rect` and the region's rectangles where they overlap, flagging every piece by the
// side(s) it lies in.
void Fragment(RGN* rgn, const RECTF& rect, uint32_t param, uint32_t sequence) {
  TYGrowableArray<FRAGMENTSTEP>& steps = Table().m_fragmentSteps;
  steps.SetCount(0);
  *steps.New() = {{rect, 0, 0, 0}, 0, 0, 0};
  while (steps.Count()) {
    FRAGMENTSTEP step = Pop(steps);
    if (step.append)
      AppendSource(rgn, step.piece);
    else
      FragmentPiece(rgn, step, param, sequence, steps);
  }
}

bool IsRemoved(uint32_t flags, int32_t mode) {
  switch (mode) {
    case YRGN_AND:  return !(flags & SOURCE_OVERLAPPED);
    case YRGN_XOR:  return flags & SOURCE_OVERLAPPED;
    case YRGN_DIFF: return flags & SOURCE_COMBINEFLAGS;
    default:        return flags & SOURCE_PIECE;   // YRGN_CUT
  }
}

// Removes what the mode rejects and resets the combine's flags; holes are filled from the end.
void Judge(RGN* rgn, int32_t mode) {
  _SOURCE* source = rgn->m_source.Data();
  uint32_t count  = rgn->m_source.Count();
  for (uint32_t i = 0; i < count; ++i) {
    if (IsRemoved(source[i].flags, mode))
      source[i].rect = INVALIDRECT;
    source[i].flags &= ~SOURCE_COMBINEFLAGS;   // parameter-only stays parameter-only
  }
  for (uint32_t i = 0; i < count;) {
    if (IsInvalid(source[i].rect))
      source[i] = source[--count];
    else
      ++i;
  }
  rgn->m_source.SetCount(count);
}

void Combine(RGN* rgn, const RECTF& rect, uint32_t param, int32_t mode) {
  MarkDirty(rgn);
  if (mode == YRGN_OR || mode == YRGN_PARAMONLY) {
    if (!IsEmpty(rect))
      AppendSource(rgn, {rect, param, ++rgn->m_sequence, mode == YRGN_PARAMONLY ? SOURCE_PARAMONLY : 0});
    return;
  }
  if (!IsEmpty(rect))
    Fragment(rgn, rect, param, ++rgn->m_sequence);
  Judge(rgn, mode);
}

// ---- the optimised list ------------------------------------------------------------------------
// Inserts the parts of `rect` that no rectangle of the list covers yet.
void Insert(TYGrowableArray<RECTF>& list, const RECTF& rect, TYGrowableArray<INSERTSTEP>& steps) {
  steps.SetCount(0);
  *steps.New() = {rect, 0};
  while (steps.Count()) {
    INSERTSTEP   step  = Pop(steps);
    const RECTF& r     = step.rect;
    uint32_t     limit = list.Count();
    uint32_t     i     = step.start;
    while (i < limit && !Overlaps(list.Data()[i], r))
      ++i;
    if (i == limit) {
      *list.New() = r;
      continue;
    }
    const RECTF c      = list.Data()[i];
    float       top    = std::max(r.top, c.top);
    float       bottom = std::min(r.bottom, c.bottom);
    const RECTF parts[4] = {
      {r.left, r.top, r.right, c.top},
      {r.left, c.bottom, r.right, r.bottom},
      {r.left, top, c.left, bottom},
      {c.right, top, r.right, bottom},
    };
    for (int k = 3; k >= 0; --k)
      if (!IsEmpty(parts[k]))
        *steps.New() = {parts[k], i + 1};
  }
}

void AppendIfNotEmpty(TYGrowableArray<RECTF>& list, const RECTF& r) {
  if (!IsEmpty(r))
    *list.New() = r;
}

// Joins rectangles that share a whole edge; two that touch side by side over part of their
// height are recut so that the shared band becomes one rectangle. Each rectangle of the list, in
// order and including those appended meanwhile, is compared with the earlier ones still in
// place; `merged` keeps those in list order, so that removed ones cost nothing. Ends with the
// merged rectangles back in `list`.
void Merge(TYGrowableArray<RECTF>& list, TYGrowableArray<MERGED>& merged) {
  merged.SetCount(0);
  for (uint32_t i = 0; i < list.Count(); ++i) {
    RECTF    p     = list.Data()[i];
    uint32_t count = merged.Count(), j = 0;
    MERGED*  done  = merged.Data();
    for (; j < count; ++j) {
      const RECTF& s = done[j].rect;
      if (p.left == s.left && p.right == s.right && (p.top == s.bottom || s.top == p.bottom)) {
        p = {p.left, std::min(p.top, s.top), p.right, std::max(p.bottom, s.bottom)};
        break;
      }
      if (p.left != s.right && s.left != p.right)
        continue;
      if (p.top == s.top && p.bottom == s.bottom) {
        p = {std::min(p.left, s.left), p.top, std::max(p.right, s.right), p.bottom};
        break;
      }
      if (!(p.top < s.bottom && s.top < p.bottom))
        continue;
      const RECTF sc = s;
      AppendIfNotEmpty(list, {p.left, p.top, p.right, sc.top});
      AppendIfNotEmpty(list, {sc.left, sc.top, sc.right, p.top});
      AppendIfNotEmpty(list, {p.left, sc.bottom, p.right, p.bottom});
      AppendIfNotEmpty(list, {sc.left, p.bottom, sc.right, sc.bottom});
      AppendIfNotEmpty(list, {std::min(p.left, sc.left), std::max(p.top, sc.top), std::max(p.right, sc.right),
                              std::min(p.bottom, sc.bottom)});
      p = INVALIDRECT;
      break;
    }
    if (j < count) {
      memmove(done + j, done + j + 1, (count - j - 1) * sizeof(MERGED));
      merged.SetCount(count - 1);
    }
    if (!IsInvalid(p))
      *merged.New() = {p, i};
  }
  list.SetCount(merged.Count());
  for (uint32_t i = 0; i < merged.Count(); ++i)
    list.Data()[i] = merged.Data()[i].rect;
}

void Rebuild(RGN* rgn) {
  TYGrowableArray<RECTF>& list  = rgn->m_combined;
  TYGrowableArray<INSERTSTEP>& steps = Table().m_insertSteps;
  list.SetCount(0);
  for (uint32_t i = 0; i < rgn->m_source.Count(); ++i) {
    const _SOURCE& source = rgn->m_source.Data()[i];
    if (!(source.flags & SOURCE_PARAMONLY) && !IsEmpty(source.rect))
      Insert(list, source.rect, steps);
  }
  Merge(list, Table().m_merged);
  std::sort(list.Data(), list.Data() + list.Count(), [](const RECTF& a, const RECTF& b) {
    return a.bottom != b.bottom ? a.bottom < b.bottom : a.left < b.left;
  });
  uint32_t count = list.Count();
  while (count && IsEmpty(list.Data()[count - 1]))
    --count;
  list.SetCount(count);
  rgn->m_dirty = 0;
}

void RebuildIfDirty(RGN* rgn) {
  if (rgn->m_dirty)
    Rebuild(rgn);
}

// ---- parameter queries -------------------------------------------------------------------------
bool HasSequence(const TYGrowableArray<_FOUNDPARAM>& found, uint32_t sequence) {
  for (uint32_t i = 0; i < found.Count(); ++i)
    if (found.Data()[i].sequence == sequence)
      return true;
  return false;
}

void QueryParams(RGN* rgn, const RECTF& q) {
  if (Equal(q, rgn->m_foundParamsRect))
    return;
  TYGrowableArray<_FOUNDPARAM>& found = rgn->m_foundParams;
  found.SetCount(0);
  for (uint32_t i = 0; i < rgn->m_source.Count(); ++i) {
    const _SOURCE& source = rgn->m_source.Data()[i];
    if (Overlaps(source.rect, q) && !HasSequence(found, source.sequence))
      *found.New() = {source.param, source.sequence};
  }
  std::sort(found.Data(), found.Data() + found.Count(),
            [](const _FOUNDPARAM& a, const _FOUNDPARAM& b) { return a.sequence < b.sequence; });
  rgn->m_foundParamsRect = q;
}

// min(*count, size) items through `convert` with a buffer, else only the size.
template <class FROM, class TO, class CONVERT>
void CopyOut(const FROM* from, uint32_t size, uint32_t* count, TO* to, CONVERT convert) {
  if (!to) {
    *count = size;
    return;
  }
  *count = std::min(*count, size);
  for (uint32_t i = 0; i < *count; ++i)
    to[i] = convert(from[i]);
}

template <class TO, class CONVERT>
void GetRectsAs(uint32_t handle, uint32_t* numrects, TO* rects, CONVERT convert) {
  YPARAMCHECK(handle, "handle");
  YPARAMCHECK(numrects, "numrects");
  CRgnLock lock(s_lock);
  RGN*     rgn = Find(handle);
  if (!rgn) {
    *numrects = 0;
    return;
  }
  RebuildIfDirty(rgn);
  CopyOut(rgn->m_combined.Data(), rgn->m_combined.Count(), numrects, rects, convert);
}

void GetRectParams(uint32_t handle, const RECTF& rect, uint32_t* numparams, uint32_t* params) {
  CRgnLock lock(s_lock);
  RGN*     rgn = Find(handle);
  if (!rgn || IsEmpty(rect)) {
    *numparams = 0;
    return;
  }
  RebuildIfDirty(rgn);
  QueryParams(rgn, rect);
  CopyOut(rgn->m_foundParams.Data(), rgn->m_foundParams.Count(), numparams, params,
          [](const _FOUNDPARAM& f) { return f.param; });
}

RECTF BoundingRect(uint32_t handle) {
  RECTF    bound = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  CRgnLock lock(s_lock);
  RGN*     rgn = Find(handle);
  if (!rgn)
    return bound;
  for (uint32_t i = 0; i < rgn->m_source.Count(); ++i) {
    const _SOURCE& source = rgn->m_source.Data()[i];
    if (source.flags & SOURCE_PARAMONLY)
      continue;
    bound.left   = std::min(bound.left, source.rect.left);
    bound.top    = std::min(bound.top, source.rect.top);
    bound.right  = std::max(bound.right, source.rect.right);
    bound.bottom = std::max(bound.bottom, source.rect.bottom);
  }
  if (IsEmpty(bound))
    bound = {0, 0, 0, 0};
  return bound;
}

int IsPointInRegion(uint32_t handle, float x, float y) {
  CRgnLock lock(s_lock);
  RGN*     rgn = Find(handle);
  if (!rgn)
    return 0;
  for (uint32_t i = 0; i < rgn->m_source.Count(); ++i) {
    const _SOURCE& source = rgn->m_source.Data()[i];
    const RECTF&   r      = source.rect;
    if (!(source.flags & SOURCE_PARAMONLY) && r.left <= x && x < r.right && r.top <= y && y < r.bottom)
      return 1;
  }
  return 0;
}

int IsRectInRegion(uint32_t handle, const RECTF& rect) {
  CRgnLock lock(s_lock);
  RGN*     rgn = Find(handle);
  if (!rgn)
    return 0;
  for (uint32_t i = 0; i < rgn->m_source.Count(); ++i) {
    const _SOURCE& source = rgn->m_source.Data()[i];
    if (!(source.flags & SOURCE_PARAMONLY) && Overlaps(source.rect, rect))
      return 1;
  }
  return 0;
}

void Offset(uint32_t handle, float dx, float dy) {
  CRgnLock lock(s_lock);
  RGN*     rgn = Find(handle);
  if (!rgn)
    return;
  for (uint32_t i = 0; i < rgn->m_source.Count(); ++i) {
    RECTF& r = rgn->m_source.Data()[i].rect;
    r        = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  MarkDirty(rgn);
}

void CheckCombine(uint32_t handle, const void* rect, int32_t combinemode) {
  YPARAMCHECK(handle, "handle");
  YPARAMCHECK(rect, "rect");
  YPARAMCHECK(combinemode >= 1, "combinemode >= 1");
  YPARAMCHECK(combinemode <= 6, "combinemode <= 6");
}

void CombineLocked(uint32_t handle, const RECTF& rect, uint32_t param, int32_t combinemode) {
  CRgnLock lock(s_lock);
  if (RGN* rgn = Find(handle))
    Combine(rgn, rect, param, combinemode);
}

}  // namespace

// ---- life --------------------------------------------------------------------------------------
void YRgnCreate(uint32_t* handle, uint32_t reserved) {
  YPARAMCHECK(handle, "handle");
  *handle = 0;
  YPARAMCHECK(!reserved, "!reserved");
  CRgnLock lock(s_lock);
  NewRegion(handle);
}

void YRgnDelete(uint32_t handle) {
  YPARAMCHECK(handle, "handle");
  CRgnLock lock(s_lock);
  if (RGN* rgn = Find(handle))
    Table().m_regions.Delete(rgn);
}

void YRgnDuplicate(uint32_t orighandle, uint32_t* handle, uint32_t reserved) {
  YPARAMCHECK(orighandle, "orighandle");
  YPARAMCHECK(handle, "handle");
  *handle = 0;
  YPARAMCHECK(!reserved, "!reserved");
  CRgnLock lock(s_lock);
  RGN* orig = Find(orighandle);
  if (!orig)
    return;
  RGN* copy               = NewRegion(handle);   // region addresses stay put while the table grows
  copy->m_source          = orig->m_source;
  copy->m_combined        = orig->m_combined;
  copy->m_foundParams     = orig->m_foundParams;
  copy->m_foundParamsRect = orig->m_foundParamsRect;
  copy->m_sequence        = orig->m_sequence;
  copy->m_dirty           = orig->m_dirty;
}

void YRgnClear(uint32_t handle) {
  YPARAMCHECK(handle, "handle");
  CRgnLock lock(s_lock);
  if (RGN* rgn = Find(handle))
    ClearRegion(rgn);
}

void YRgnDestroy() {
  CRgnLock lock(s_lock);
  if (!s_table)
    return;
  s_table->m_regions.Destroy();
  s_table->~RGNTABLE();
  s_table = nullptr;
}

void YRgnSetHandleCounter(uint32_t value, int wrapped) {
  CRgnLock lock(s_lock);
  Table().m_counter = value;
  Table().m_wrapped = wrapped;
}

// ---- building ----------------------------------------------------------------------------------
void YRgnCombineRect(uint32_t handle, const RECTF* rect, uint32_t param, int32_t combinemode) {
  CheckCombine(handle, rect, combinemode);
  CombineLocked(handle, *rect, param, combinemode);
}

void YRgnCombineRectInt(uint32_t handle, const RECTI* rect, uint32_t param, int32_t combinemode) {
  CheckCombine(handle, rect, combinemode);
  CombineLocked(handle, ToFloat(*rect), param, combinemode);
}

void YRgnOffset(uint32_t handle, float dx, float dy) {
  YPARAMCHECK(handle, "handle");
  Offset(handle, dx, dy);
}

void YRgnOffsetInt(uint32_t handle, int32_t dx, int32_t dy) {
  YPARAMCHECK(handle, "handle");
  Offset(handle, (float)dx, (float)dy);
}

// ---- queries -----------------------------------------------------------------------------------
void YRgnGetBoundingRect(uint32_t handle, RECTF* rect) {
  YPARAMCHECK(handle, "handle");
  YPARAMCHECK(rect, "rect");
  *rect = BoundingRect(handle);
}

void YRgnGetBoundingRectInt(uint32_t handle, RECTI* rect) {
  YPARAMCHECK(handle, "handle");
  YPARAMCHECK(rect, "rect");
  *rect = ToInt(BoundingRect(handle));
}

void YRgnGetRects(uint32_t handle, uint32_t* numrects, RECTF* rects) {
  GetRectsAs(handle, numrects, rects, [](const RECTF& r) { return r; });
}

void YRgnGetRectsInt(uint32_t handle, uint32_t* numrects, RECTI* rects) {
  GetRectsAs(handle, numrects, rects, ToInt);
}

void YRgnGetRectParams(uint32_t handle, const RECTF* rect, uint32_t* numparams, uint32_t* params) {
  YPARAMCHECK(handle, "handle");
  YPARAMCHECK(rect, "rect");
  YPARAMCHECK(numparams, "numparams");
  GetRectParams(handle, *rect, numparams, params);
}

void YRgnGetRectParamsInt(uint32_t handle, const RECTI* rect, uint32_t* numparams, uint32_t* params) {
  YPARAMCHECK(handle, "handle");
  YPARAMCHECK(rect, "rect");
  YPARAMCHECK(numparams, "numparams");
  GetRectParams(handle, ToFloat(*rect), numparams, params);
}

int YRgnIsPointInRegion(uint32_t handle, float x, float y) {
  YPARAMCHECK(handle, "handle");
  return IsPointInRegion(handle, x, y);
}

int YRgnIsPointInRegionInt(uint32_t handle, int32_t x, int32_t y) {
  YPARAMCHECK(handle, "handle");
  return IsPointInRegion(handle, (float)x, (float)y);
}

int YRgnIsRectInRegion(uint32_t handle, const RECTF* rect) {
  YPARAMCHECK(handle, "handle");
  YPARAMCHECK(rect, "rect");
  return IsRectInRegion(handle, *rect);
}

int YRgnIsRectInRegionInt(uint32_t handle, const RECTI* rect) {
  YPARAMCHECK(handle, "handle");
  YPARAMCHECK(rect, "rect");
  return IsRectInRegion(handle, ToFloat(*rect));
}
