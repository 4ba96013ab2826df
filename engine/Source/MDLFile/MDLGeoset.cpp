/*
 * Reads, checks, sizes and writes the geosets of a model, in binary and in text. Primitives and
 * matrix groups are stored flat: one list holds the size of each item and another the contents of
 * all of them in a row, so an item's place is the sum of the sizes before it. Both readers finish
 * a geoset with MDLFileCheckGeoset, which makes sure those lists agree, and the text writer
 * refuses a geoset that fails it. The binary writer puts sizes ahead of the data, so WriteRecord,
 * MDLFileGeosetSize and ReadRecordBody must describe the same layout.
 */
#include "MDLFile/MDLGeoset.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLGeosetAnim.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

using NQuillan::C2Vector;
using NQuillan::C3Vector;

// The bulk reads and writes pass &data->x as a run of 3n or 2n floats, and aligned input is copied
// into the vectors as raw bytes. Padding or an extra member would break both.
static_assert(sizeof(C3Vector) == 12 && sizeof(C2Vector) == 8, "vectors are read as float arrays");

namespace {

constexpr uint32_t CHUNK_HEADER   = 8;    // tag and count
// Three words of 4 bytes leave 28 for the extent. The count of sequence extents that follows is
// not included, so ReadFixedFields adds 4.
constexpr uint32_t FIXED_FIELDS   = 40;   // material, selection group, flags and the extent
constexpr size_t   MESSAGE_CHARS  = 160;

// A null rule belongs to a type whose index count IndexCountFits accepts whatever it is, so
// ReadPrimitive never prints it. Change the rules and that function together.
struct PRIMITIVEWORD {
  int32_t     keyword;
  const char* rule;                       // what the index count of one primitive must be
};

// Indexed by primitive type.
const PRIMITIVEWORD s_primitiveWords[MDLPRIM_COUNT] = {
  {MDLTOK_POINTS,        nullptr},
  {MDLTOK_LINES,         "an even number of entries"},
  {MDLTOK_LINELOOP,      "at least two entries"},
  {MDLTOK_LINESTRIP,     "at least two entries"},
  {MDLTOK_TRIANGLES,     "a multiple of three entries"},
  {MDLTOK_TRIANGLESTRIP, "at least three entries"},
  {MDLTOK_TRIANGLEFAN,   "at least three entries"},
  {MDLTOK_QUADS,         "a multiple of four entries"},
  {MDLTOK_QUADSTRIP,     "at least four and a multiple of two entries"},
  {MDLTOK_POLYGONS,      nullptr},
};

// The position in the table is the type number stored in a geoset. The -1 for other tokens is what
// ends the loop over type blocks in ReadFaces.
int32_t PrimitiveOf(int32_t token) {
  for (int32_t type = 0; type < MDLPRIM_COUNT; ++type)
    if (s_primitiveWords[type].keyword == token)
      return type;
  return -1;
}

// Zero passes for the types that only need a multiple, such as triangles, but not for strips,
// loops and fans, which have a minimum. A quad strip may have 4, 6 or 8 indices but not 2 or 5.
bool IndexCountFits(uint32_t type, uint32_t n) {
  switch (type) {
    case MDLPRIM_LINES:         return n % 2 == 0;
    case MDLPRIM_LINELOOP:
    case MDLPRIM_LINESTRIP:     return n >= 2;
    case MDLPRIM_TRIANGLES:     return n % 3 == 0;
    case MDLPRIM_TRIANGLESTRIP:
    case MDLPRIM_TRIANGLEFAN:   return n >= 3;
    case MDLPRIM_QUADS:         return n % 4 == 0;
    case MDLPRIM_QUADSTRIP:     return n >= 4 && n % 2 == 0;
  }
  return true;
}

// ---- list checks (plain loops over the data: they run over every index of a file) -----------

uint64_t Sum(const TYGrowableArray<uint32_t>& list) {
  // Added in 64 bits so that large counts cannot wrap around to a plausible total: 0xFFFFFFFF and
  // 4 give 0x100000003 here, where 32 bits would give 3.
  const uint32_t* data = list.Data();
  uint64_t        sum  = 0;
  for (uint32_t i = 0, n = list.Count(); i < n; ++i)
    sum += data[i];
  return sum;
}

// Sixteen bytes at a time in the compiler's vector types: the check runs over every index and
// vertex group of a file.
template <class T>
T Largest(const TYGrowableArray<T>& list) {
  // Keeps a running maximum in each lane, then folds the lanes into one value and finishes the
  // tail one by one. For 20 entries of 16 bits, WIDTH is 8: two blocks cover 16 entries and the
  // last loop takes 4. Starting from zero suits unsigned types. An empty list also gives 0, so
  // callers test the count first.
  typedef T          LANES __attribute__((vector_size(16)));
  constexpr uint32_t WIDTH = 16 / sizeof(T);
  const T*           data  = list.Data();
  uint32_t           n     = list.Count();
  LANES              most  = {};
  uint32_t           i     = 0;
  for (; i + WIDTH <= n; i += WIDTH) {
    LANES v;
    // Copied rather than read through a vector pointer, because the list's data need not be
    // aligned to 16 bytes.
    memcpy(&v, data + i, sizeof v);
    // The comparison gives a mask for each lane, and the choice is made lane by lane.
    most = v > most ? v : most;
  }
  T result = 0;
  for (uint32_t k = 0; k < WIDTH; ++k)
    result = most[k] > result ? most[k] : result;
  for (; i < n; ++i)
    result = data[i] > result ? data[i] : result;
  return result;
}

// Finds the entry to name in a message, after Largest has shown that there is one. Without a match
// it returns the count, which is no valid index.
template <class T>
uint32_t FirstAtLeast(const TYGrowableArray<T>& list, uint32_t limit) {
  uint32_t i = 0;
  while (i < list.Count() && list.Data()[i] < limit)
    ++i;
  return i;
}

// ---- binary lists ----------------------------------------------------------------------------

void GetElements(CMsgBuffer& in, uint8_t* data, uint32_t n)  { in.GetData(data, n); }
// The overloads let ReadElements work for each element type: bytes as plain data, wider integers
// and floats as arrays.
void GetElements(CMsgBuffer& in, uint16_t* data, uint32_t n) { in.GetArray(data, n); }
void GetElements(CMsgBuffer& in, uint32_t* data, uint32_t n) { in.GetArray(data, n); }
// Vectors are read as their floats. ReadElements has already bounded n by the bytes in the input,
// so the product stays small enough.
void GetElements(CMsgBuffer& in, C3Vector* data, uint32_t n) { in.GetArray(&data->x, 3 * n); }
void GetElements(CMsgBuffer& in, C2Vector* data, uint32_t n) { in.GetArray(&data->x, 2 * n); }

void PutElements(CMsgBuffer& out, const uint8_t* data, uint32_t n)  { out.PutData(data, n); }
void PutElements(CMsgBuffer& out, const uint16_t* data, uint32_t n) { out.PutArray(data, n); }
void PutElements(CMsgBuffer& out, const uint32_t* data, uint32_t n) { out.PutArray(data, n); }
// Texture coordinates have no overload here because WriteTexCoords writes its sets itself.
void PutElements(CMsgBuffer& out, const C3Vector* data, uint32_t n) { out.PutArray(&data->x, 3 * n); }

// n elements into a list sized exactly, once their bytes are known to be in the input.
template <class T>
bool ReadElements(CMsgBuffer& in, uint32_t n, TYGrowableArray<T>* list) {
  // The count comes from the file, so it is checked before memory is reserved for it. The product
  // needs 64 bits: 0x40000000 elements of 4 bytes would come to 0 in 32.
  if ((uint64_t)n * sizeof(T) > in.Bytes())
    return false;
  // An empty chunk is valid and leaves the list as it was.
  if (!n)
    return true;
  // Aligned elements are copied straight from the input, without constructing them first;
  // others go through the buffer's bulk read into constructed elements.
  const void* bytes = in.IsValid() ? in.GetDataInSitu(0) : nullptr;
  // The chunks are not padded: five primitive types put the next chunk at an odd offset from the
  // one before, so misaligned data is an ordinary case. Until MDLTake runs, the input has only
  // been looked at, and the bulk read below can still start from the same place.
  if (bytes && (uintptr_t)bytes % alignof(T) == 0) {
    list->Set(n, static_cast<const T*>(MDLTake(in, n * (uint32_t)sizeof(T))));
    return true;
  }
  // Emptied first, so that the reserve is for n elements and not for n more.
  list->SetCount(0);
  list->Reserve(n, 0);
  list->SetCount(n);
  GetElements(in, list->Data(), n);
  return in.IsValid();
}

// An empty list still gets its tag and a count of 0, because ReadChunk insists on finding each
// chunk in its place.
template <class T>
void WriteChunk(CMsgBuffer& out, uint32_t tag, const TYGrowableArray<T>& list) {
  out.Put(tag);
  out.Put(list.Count());
  if (list.Count())
    PutElements(out, list.Data(), list.Count());
}

// A chunk of the record's fixed order: its tag, its count and its elements.
template <class T>
bool ReadChunk(CMsgBuffer& rec, uint32_t tag, TYGrowableArray<T>* list, const char* name, CStatus* status) {
  // The tests run from left to right and stop at the first failure, so the count is read only
  // after the right tag. A wrong tag, a missing count and too few bytes all end in the same
  // message.
  uint32_t found = 0, n = 0;
  if (MDLGet(rec, found) && found == tag && MDLGet(rec, n) && ReadElements(rec, n, list))
    return true;
  status->Append(2, "Invalid %s section.\n", name);
  return false;
}

// "UVAS" after its tag: the set count, then every set with one entry per vertex.
bool ReadTexCoords(CMsgBuffer& rec, MDLGEOSETSECTION* geoset) {
  // The sets carry no counts of their own; their length is the vertex count, which is why the
  // vertex chunk must be read before this one. Two sets for 100 vertices need 2 x 100 x 8 = 1600
  // bytes. Zero sets are refused, and the writer leaves the chunk out in that case.
  uint32_t sets     = 0;
  uint32_t vertices = geoset->vertices.Count();
  // Empty sets are bounded too: each is taken to cost one entry.
  if (!MDLGet(rec, sets) || !sets || (uint64_t)sets * (vertices ? vertices : 1) * sizeof(C2Vector) > rec.Bytes())
    return false;
  geoset->texCoords.SetCount(sets);
  for (uint32_t i = 0; i < sets; ++i)
    if (!ReadElements(rec, vertices, &geoset->texCoords[i]))
      return false;
  return true;
}

bool ReadFixedFields(CMsgBuffer& rec, MDLGEOSETSECTION* geoset) {
  uint32_t extents = 0;
  // Covers the three words, the extent and the count of sequence extents, 44 bytes in all, so the
  // reads below need no checks of their own.
  if (rec.Bytes() < FIXED_FIELDS + 4)
    return false;
  rec.Get(geoset->materialId);
  rec.Get(geoset->selectionGroup);
  rec.Get(geoset->flags);
  MDLReadBounds(rec, &geoset->extent);
  rec.Get(extents);
  // Checked before the reserve, so a damaged count cannot ask for more extents than the record has
  // bytes for.
  if ((uint64_t)extents * MDLBOUNDS_SIZE > rec.Bytes())
    return false;
  geoset->sequenceExtents.Reserve(extents, 0);
  geoset->sequenceExtents.SetCount(extents);
  for (uint32_t i = 0; i < extents; ++i)
    MDLReadBounds(rec, &geoset->sequenceExtents[i]);
  return rec.IsValid();
}

// The record's chunks and fields in their fixed order; false with a message for a bad chunk.
bool ReadRecordBody(CMsgBuffer& rec, MDLGEOSETSECTION* geoset, CStatus* status) {
  uint32_t used = 4;
  if (!MDLFileReadVectorChunk(rec, MDLTag("VRTX"), "vertex", &geoset->vertices, &used, status) ||
      !MDLFileReadVectorChunk(rec, MDLTag("NRMS"), "normal", &geoset->normals, &used, status))
    return false;
  uint32_t tag = 0;
  if (!MDLGet(rec, tag))
    return false;
  // Texture coordinates are optional, so the tag is read ahead. After them the next tag is read,
  // and in both cases tag should now be that of the primitive types. This is why that chunk cannot
  // go through ReadChunk, which reads the tag itself.
  if (tag == MDLTag("UVAS")) {
    if (!ReadTexCoords(rec, geoset) || !MDLGet(rec, tag))
      return false;
  }
  uint32_t n = 0;
  if (tag != MDLTag("PTYP") || !MDLGet(rec, n) || !ReadElements(rec, n, &geoset->primitives.types)) {
    status->Append(2, "Invalid primitives type section in Geoset.\n");
    return false;
  }
  // The order of these calls is the order in the file, and the chain stops at the first failure,
  // because the position in the record means nothing after it.
  return ReadChunk(rec, MDLTag("PCNT"), &geoset->primitives.counts, "primitives count", status) &&
         ReadChunk(rec, MDLTag("PVTX"), &geoset->primitives.vertices, "primitives vertices", status) &&
         ReadChunk(rec, MDLTag("GNDX"), &geoset->vertexGroups, "vertex group indices", status) &&
         ReadChunk(rec, MDLTag("MTGC"), &geoset->groupMatrixCounts, "group matrix counts", status) &&
         ReadChunk(rec, MDLTag("MATS"), &geoset->matrices, "matrices", status) &&
         ReadChunk(rec, MDLTag("BIDX"), &geoset->boneIndices, "bone indices", status) &&
         ReadChunk(rec, MDLTag("BWGT"), &geoset->boneWeights, "bone weights", status) &&
         ReadFixedFields(rec, geoset);
}

// One record: its bytes must be exactly its chunks and fields, and its lists must agree.
bool ReadRecord(CMsgBuffer& in, MDLGEOSETSECTION* geoset, CStatus* status) {
  // The size counts its own 4 bytes, so anything smaller is refused before the subtraction.
  uint32_t size = 0;
  bool     ok   = MDLGet(in, size) && size >= 4;
  if (ok) {
    // A size larger than the input is cut to what is left, so that the body can still name the
    // chunk that ran short. The comparison at the end fails the record in any case: a size of 500
    // with 300 bytes left gives 300 against 496.
    uint32_t   bytes = size - 4 <= in.Bytes() ? size - 4 : in.Bytes();
    CMDLBuffer rec(MDLTake(in, bytes), bytes);
    ok = ReadRecordBody(rec, geoset, status) && !rec.Bytes() && bytes == size - 4;
  }
  char message[MESSAGE_CHARS];
  // Only a record that was read completely is checked; after a failure the lists may be half
  // filled and the message would mislead.
  if (ok && MDLFileCheckGeoset(*geoset, message, sizeof message)) {
    status->Append(3, "Error: %s", message);
    ok = false;
  }
  // Follows the more specific message, where one was given.
  if (!ok)
    status->Append(2, "Error reading Geoset.\n");
  return ok;
}

// Cuts a long set and pads a short one with zeros, so that the bytes match both MDLFileGeosetSize
// and the reader, which take one entry per vertex. With 4 vertices and a set of 3, six floats are
// followed by one pair of zeros.
void WriteTexCoords(CMsgBuffer& out, const MDLGEOSETSECTION& geoset) {
  uint32_t vertices = geoset.vertices.Count();
  out.Put(MDLTag("UVAS"));
  out.Put(geoset.texCoords.Count());
  // Every set holds one entry per vertex in the file, whatever a caller left in it.
  for (uint32_t i = 0; i < geoset.texCoords.Count(); ++i) {
    const TYGrowableArray<C2Vector>& set  = geoset.texCoords[i];
    uint32_t                         have = set.Count() < vertices ? set.Count() : vertices;
    if (have)
      out.PutArray(&set.Data()->x, 2 * have);
    for (uint32_t k = have; k < vertices; ++k) {
      out.Put(0.0f);
      out.Put(0.0f);
    }
  }
}

// The order must be that of ReadRecordBody, and the bytes must add up to the size written first.
// The cast to 32 bits loses nothing when called from MDLFileWriteGeosets, which has already
// limited the total.
void WriteRecord(CMsgBuffer& out, const MDLGEOSETSECTION& geoset) {
  out.Put((uint32_t)MDLFileGeosetSize(geoset));
  MDLFileWriteVectorChunk(out, MDLTag("VRTX"), geoset.vertices);
  MDLFileWriteVectorChunk(out, MDLTag("NRMS"), geoset.normals);
  // With no sets the chunk is left out altogether, since the reader refuses a count of zero.
  if (geoset.texCoords.Count())
    WriteTexCoords(out, geoset);
  WriteChunk(out, MDLTag("PTYP"), geoset.primitives.types);
  WriteChunk(out, MDLTag("PCNT"), geoset.primitives.counts);
  WriteChunk(out, MDLTag("PVTX"), geoset.primitives.vertices);
  WriteChunk(out, MDLTag("GNDX"), geoset.vertexGroups);
  WriteChunk(out, MDLTag("MTGC"), geoset.groupMatrixCounts);
  WriteChunk(out, MDLTag("MATS"), geoset.matrices);
  WriteChunk(out, MDLTag("BIDX"), geoset.boneIndices);
  WriteChunk(out, MDLTag("BWGT"), geoset.boneWeights);
  out.Put(geoset.materialId);
  out.Put(geoset.selectionGroup);
  out.Put(geoset.flags);
  MDLWriteBounds(out, geoset.extent);
  out.Put(geoset.sequenceExtents.Count());
  for (uint32_t i = 0; i < geoset.sequenceExtents.Count(); ++i)
    MDLWriteBounds(out, geoset.sequenceExtents[i]);
}

// ---- text reading ----------------------------------------------------------------------------

// "{" x "," y ["," z] "}" after the opening brace.
void ReadBracedFloats(CMDLTextReader& reader, float* values, uint32_t n) {
  // Commas stand between the values and not after the last one; the comma behind the brace is left
  // to the caller.
  for (uint32_t i = 0; i < n; ++i) {
    if (i)
      reader.Expect(',');
    values[i] = reader.ReadFloat();
  }
  reader.Expect('}');
}

// Lets one list reader serve both vector types: it fills up to three floats, and the two-component
// form ignores the third.
template <class T> void SetVector(T* v, const float* f);
template <> void SetVector(C3Vector* v, const float* f) { *v = C3Vector(f[0], f[1], f[2]); }
template <> void SetVector(C2Vector* v, const float* f) { *v = C2Vector(f[0], f[1]); }

// Reads an optional count and then elements until something other than "{" turns up, which must be
// the closing brace. The floats go through an array of three, so n may not exceed 3. The result is
// 0 if the reader has failed at any point, not just in this list.
template <class T>
int ReadTextVectorList(CMDLTextReader& reader, const char* name, TYGrowableArray<T>* vectors, uint32_t n) {
  int32_t     token;
  const char* text;
  int32_t     count = reader.ReadCount(&token, &text, nullptr);
  // The stated count is only a hint and is capped by the text that is left, so a huge number
  // cannot reserve memory the text could never fill.
  vectors->Reserve(MDLReserveCap(count, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  reader.ExpectToken('{', token, text);
  int32_t read = 0;
  for (token = reader.NextToken(&text); token == '{'; token = reader.NextToken(&text), ++read) {
    float f[3] = {};
    ReadBracedFloats(reader, f, n);
    // Each element needs its comma, the last one included, and the writers put one there.
    reader.Expect(',');
    SetVector(MDLGrow(*vectors), f);
  }
  reader.ExpectToken('}', token, text);
  // A wrong count is a warning; the elements that were read stand.
  if (count >= 0 && count != read)
    reader.WarnCount(count, name, read);
  return !reader.Failed();
}

// Integers separated by "," up to "}", after the opening brace (none is allowed).
template <class T>
uint32_t ReadIndexList(CMDLTextReader& reader, TYGrowableArray<T>* list) {
  // Appends to the list and returns how many were added, so the caller can store one size per
  // primitive or group while all indices share a list. Both "{ 1, 2, 3 }" and "{ 1, 2, 3, }" give
  // 3, because the token after a comma may be the brace.
  const char*   text;
  MDLTOKENVALUE value;
  uint32_t      n     = 0;
  int32_t       token = reader.NextToken(&text, &value);
  while (token && token != '}') {
    if (token != MDLTOK_LONG) {
      reader.ErrorExpectedFound(MDLTOK_LONG, text);
      // Leaves the wrong token in place, so that the check for the closing brace below sees it.
      break;
    }
    *MDLGrow(*list) = (T)value.i;
    ++n;
    token = reader.NextToken(&text, &value);
    if (token != ',')
      break;
    token = reader.NextToken(&text, &value);
  }
  reader.ExpectToken('}', token, text);
  return n;
}

// "{" { integer "," } "}"
void ReadVertexGroups(CMDLTextReader& reader, MDLGEOSETSECTION* geoset) {
  // This list has no count before it, and the number of entries is compared with the vertices when
  // the whole block has been read.
  reader.Expect('{');
  const char*   text;
  MDLTOKENVALUE value;
  int32_t       token;
  for (token = reader.NextToken(&text, &value); token == MDLTOK_LONG; token = reader.NextToken(&text, &value)) {
    *MDLGrow(geoset->vertexGroups) = (uint8_t)value.i;
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
}

// [count] "{" { integer "," } "}", read and dropped.
void ReadDuplicates(CMDLTextReader& reader) {
  // The numbers are not stored, but they must be consumed so that the next item starts at its
  // keyword.
  int32_t       token;
  const char*   text;
  MDLTOKENVALUE value;
  reader.ReadCount(&token, &text, nullptr);
  reader.ExpectToken('{', token, text);
  for (token = reader.NextToken(&text, &value); token == MDLTOK_LONG; token = reader.NextToken(&text, &value))
    reader.Expect(',');
  reader.ExpectToken('}', token, text);
}

// integer n "{" n x (integer ",") "}"
void ReadWordList(CMDLTextReader& reader, TYGrowableArray<uint32_t>* list) {
  // The count is required here and decides how many words are read; the closing brace must follow
  // directly after them. Zero or a negative count reads none.
  int32_t n = reader.ReadLong();
  list->Reserve(MDLReserveCap(n, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  reader.Expect('{');
  // Every pass takes tokens, so a count larger than the text ends with it.
  for (int32_t i = 0; i < n && !(reader.Flags() & MDLREADER_END); ++i) {
    *MDLGrow(*list) = (uint32_t)reader.ReadLong();
    reader.Expect(',');
  }
  reader.Expect('}');
}

// One primitive after its "{": its indices, its "," and the check of its type's index count.
void ReadPrimitive(CMDLTextReader& reader, uint32_t type, MDLPRIMITIVES* primitives) {
  *MDLGrow(primitives->types) = (uint8_t)type;
  // Type and count are appended even when the count breaks the type's rule below, so the two lists
  // keep the same length.
  uint32_t n                  = ReadIndexList(reader, &primitives->vertices);
  *MDLGrow(primitives->counts) = n;
  reader.Expect(',');
  if (!IndexCountFits(type, n))
    reader.Error("Expected \"%s\"\n", s_primitiveWords[type].rule);
}

// [primitive count [index count]] "{" { type "{" { primitive } "}" } "}"
void ReadFaces(CMDLTextReader& reader, MDLPRIMITIVES* primitives) {
  int32_t       token;
  const char*   text;
  MDLTOKENVALUE value;
  // Both counts are optional. ReadCount leaves the token after the first number, and TakeCount
  // goes on from there, so the second is looked for only if the first was present.
  int32_t       count   = reader.ReadCount(&token, &text, &value);
  int32_t       indices = count >= 0 ? reader.TakeCount(token, value.i, &token, &text, &value) : -1;
  uint32_t      left    = reader.BytesLeft();
  primitives->types.Reserve(MDLReserveCap(count, left, MDLTEXT_MIN_ELEMENT), 0);
  primitives->counts.Reserve(MDLReserveCap(count, left, MDLTEXT_MIN_ELEMENT), 0);
  // Without an index count, three per primitive is the estimate: 10 primitives ask for 30. It is
  // widened to 64 bits so that a large count cannot overflow.
  primitives->vertices.Reserve(MDLReserveCap(indices >= 0 ? indices : 3 * (int64_t)count, left, MDLTEXT_MIN_ELEMENT), 0);
  // The lists may already have entries, so the stated counts are compared only with what this
  // block adds.
  uint32_t firstPrimitive = primitives->types.Count();
  uint32_t firstIndex     = primitives->vertices.Count();
  reader.ExpectToken('{', token, text);
  // One type block may hold many primitives, and the same type may open another block later. The
  // first token that is no primitive type ends the loop and must be the closing brace.
  for (token = reader.NextToken(&text); PrimitiveOf(token) >= 0; token = reader.NextToken(&text)) {
    uint32_t type = (uint32_t)PrimitiveOf(token);
    reader.Expect('{');
    for (token = reader.NextToken(&text); token == '{'; token = reader.NextToken(&text))
      ReadPrimitive(reader, type, primitives);
    reader.ExpectToken('}', token, text);
  }
  reader.ExpectToken('}', token, text);
  int32_t readPrimitives = (int32_t)(primitives->types.Count() - firstPrimitive);
  int32_t readIndices    = (int32_t)(primitives->vertices.Count() - firstIndex);
  if (count >= 0 && count != readPrimitives)
    reader.WarnCount(count, "primitives", readPrimitives);
  if (indices >= 0 && indices != readIndices)
    reader.WarnCount(indices, "primitive vertices", readIndices);
}

// "{" ids "}" of one group: appends the group and its matrix ids.
void ReadMatrixIds(CMDLTextReader& reader, MDLGEOSETSECTION* geoset) {
  // The group's size is the number of ids found; the ids join those of the earlier groups in one
  // list. An empty group is stored as 0.
  reader.Expect('{');
  *MDLGrow(geoset->groupMatrixCounts) = ReadIndexList(reader, &geoset->matrices);
}

// An older "Group" block after its keyword: "{" "VertexCount" n "," "Matrices" "{" ids "}" "," "}".
void ReadOldGroup(CMDLTextReader& reader, MDLGEOSETSECTION* geoset, TYGrowableArray<int32_t>* vertexCounts,
                  CStatus* status) {
  TSet set;
  // Both items are needed in a group, and ReportMissing names the one that is absent.
  set.Register(MDLTOK_VERTEXCOUNT, 1, 0);
  set.Register(MDLTOK_MATRICES, 1, 0);
  // Points into the list, which is fine only because nothing else is added to it until this group
  // has been read. It starts at 0, so a group without a vertex count takes no vertices.
  int32_t* vertexCount = MDLGrow(*vertexCounts);
  *vertexCount         = 0;
  // The group's size is taken as a difference at the end, so it counts all ids added in between,
  // even if the matrices were given in two lists.
  uint32_t firstId     = geoset->matrices.Count();
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (token == MDLTOK_VERTEXCOUNT) {
      *vertexCount = reader.ReadLong();
    } else if (token == MDLTOK_MATRICES) {
      reader.Expect('{');
      ReadIndexList(reader, &geoset->matrices);
    } else {
      reader.ErrorUnexpected(text);
      // Skips the comma, so the token after an unexpected word is looked at on its own.
      continue;
    }
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
  *MDLGrow(geoset->groupMatrixCounts) = geoset->matrices.Count() - firstId;
}

// The older form gives each group a run of vertices in order; vertices after the last run, and
// every vertex of a geoset with at most one group, are in group 0.
void BuildVertexGroups(MDLGEOSETSECTION* geoset, const TYGrowableArray<int32_t>& vertexCounts) {
  // Needs the vertices to have been read before the groups, as their number sets the length of the
  // list. Runs of 3 and 2 over six vertices give 0, 0, 0, 1, 1, 0.
  uint32_t vertices = geoset->vertices.Count();
  // Replaces vertex groups that an earlier item may have filled.
  geoset->vertexGroups.SetCount(0);
  geoset->vertexGroups.Reserve(vertices, 0);
  geoset->vertexGroups.SetCount(vertices);
  uint32_t next = 0;
  // The vertex limit cuts off runs that add up to too much, and a negative run is empty.
  for (uint32_t group = 0; group < vertexCounts.Count() && vertexCounts.Count() > 1; ++group)
    for (int32_t i = 0; i < vertexCounts[group] && next < vertices; ++i)
      geoset->vertexGroups[next++] = (uint8_t)group;
  while (next < vertices)
    geoset->vertexGroups[next++] = 0;
}

// [group count [matrix count]] "{" ("Matrices" blocks | "Group" blocks) "}"
void ReadGroups(CMDLTextReader& reader, MDLGEOSETSECTION* geoset, CStatus* status) {
  int32_t       token;
  const char*   text;
  MDLTOKENVALUE value;
  int32_t       count    = reader.ReadCount(&token, &text, &value);
  int32_t       matrices = count >= 0 ? reader.TakeCount(token, value.i, &token, &text, &value) : -1;
  uint32_t      firstGroup = geoset->groupMatrixCounts.Count();
  uint32_t      firstId    = geoset->matrices.Count();
  reader.ExpectToken('{', token, text);
  token = reader.NextToken(&text);
  // The first keyword settles the form for the whole list. The forms cannot be mixed, because the
  // other keyword ends the loop and then fails the test for the closing brace.
  if (token == MDLTOK_GROUP) {
    TYGrowableArray<int32_t> vertexCounts;
    for (; token == MDLTOK_GROUP; token = reader.NextToken(&text))
      ReadOldGroup(reader, geoset, &vertexCounts, status);
    // Only possible after the last group, because whether there is more than one changes the
    // result.
    BuildVertexGroups(geoset, vertexCounts);
  } else {
    for (; token == MDLTOK_MATRICES; token = reader.NextToken(&text)) {
      ReadMatrixIds(reader, geoset);
      // A comma follows each of these lists, while an older group block ends with its brace alone.
      reader.Expect(',');
    }
  }
  reader.ExpectToken('}', token, text);
  int32_t readGroups = (int32_t)(geoset->groupMatrixCounts.Count() - firstGroup);
  int32_t readIds    = (int32_t)(geoset->matrices.Count() - firstId);
  if (count >= 0 && count != readGroups)
    reader.WarnCount(count, "groups", readGroups);
  if (matrices >= 0 && matrices != readIds)
    reader.WarnCount(matrices, "matrices", readIds);
}

// One item of a geoset block with its "," where it has one; 0 for a keyword that is not one.
int ReadGeosetItem(CMDLTextReader& reader, int32_t token, MDLGEOSETSECTION* geoset, CStatus* status) {
  // Items in braces return at once, without a comma; the single values break out and share the one
  // read below. The default case offers the keyword to the extent's items before giving it up.
  switch (token) {
    case MDLTOK_VERTICES:       MDLFileReadTextVectors(reader, "vertices", &geoset->vertices);      return 1;
    case MDLTOK_NORMALS:        MDLFileReadTextVectors(reader, "normals", &geoset->normals);        return 1;
    // Each such block adds a set of its own, just as each Anim block adds one sequence extent.
    case MDLTOK_TVERTICES:      MDLFileReadTextVectors(reader, "vertices", MDLGrow(geoset->texCoords)); return 1;
    case MDLTOK_VERTEXGROUP:    ReadVertexGroups(reader, geoset);                                   return 1;
    case MDLTOK_FACES:          ReadFaces(reader, &geoset->primitives);                             return 1;
    case MDLTOK_GROUPS:         ReadGroups(reader, geoset, status);                                 return 1;
    case MDLTOK_BONEINDICES:    ReadWordList(reader, &geoset->boneIndices);                         return 1;
    case MDLTOK_BONEWEIGHTS:    ReadWordList(reader, &geoset->boneWeights);                         return 1;
    case MDLTOK_ANIM:           MDLFileReadTextBoundsBlock(reader, MDLGrow(geoset->sequenceExtents)); return 1;
    case MDLTOK_DUPLICATES:     ReadDuplicates(reader);                                             return 1;
    case MDLTOK_MATERIALID:     geoset->materialId = (uint32_t)reader.ReadLong();                   break;
    case MDLTOK_SELECTIONGROUP: geoset->selectionGroup = (uint32_t)reader.ReadLong();               break;
    case MDLTOK_UNSELECTABLE:   geoset->flags |= MDLGEOSET_UNSELECTABLE;                            break;
    default:
      if (!MDLFileReadTextBoundsItem(reader, token, &geoset->extent))
        return 0;
  }
  reader.Expect(',');
  return 1;
}

// Texture coordinate and Anim blocks can occur several times in one geoset, each adding to its
// list, so they are not registered here.
void RegisterGeosetItems(TSet& set, bool withAnim) {
  for (int32_t token : {MDLTOK_VERTICES, MDLTOK_FACES, MDLTOK_GROUPS})
    set.Register(token, 1, 0);
  for (int32_t token : {MDLTOK_NORMALS, MDLTOK_MATERIALID, MDLTOK_MINIMUMEXTENT, MDLTOK_MAXIMUMEXTENT,
                        MDLTOK_BOUNDSRADIUS, MDLTOK_SELECTIONGROUP, MDLTOK_UNSELECTABLE, MDLTOK_BONEINDICES,
                        MDLTOK_BONEWEIGHTS})
    set.Register(token, 0, 0);
  // In older versions the geoset's animation is written inside the geoset block, so its keywords
  // belong to the same set.
  if (withAnim)
    MDLFileRegisterTextGeosetAnim(set);
}

// The checks of a whole block, reported at its end.
void CheckTextGeoset(CMDLTextReader& reader, const MDLGEOSETSECTION& geoset, CStatus* status) {
  // Runs after the closing brace, because items may come in any order and the lists can be
  // compared only when all are there. Normals and vertex groups must match the vertices one for
  // one here, a rule MDLFileCheckGeoset does not apply.
  uint32_t vertices = geoset.vertices.Count();
  if (vertices != geoset.normals.Count() || vertices != geoset.vertexGroups.Count())
    reader.Error("Vertex count doesn't match normals and group indices\n");
  for (uint32_t i = 0; i < geoset.texCoords.Count(); ++i)
    if (geoset.texCoords[i].Count() != vertices) {
      reader.Error("Vertex count doesn't match texture coordinates\n");
      // One report is enough, however many sets differ.
      break;
    }
  char message[MESSAGE_CHARS];
  if (MDLFileCheckGeoset(geoset, message, sizeof message)) {
    reader.Error("%s", message);
    status->Append(2, "Error reading Geoset.\n");
  }
}

// ---- text writing ----------------------------------------------------------------------------

void WriteTextTexCoords(CMDLTextBuffer& out, const TYGrowableArray<C2Vector>& set) {
  out.Append("\t%s %d {\n", MDLTokenText(MDLTOK_TVERTICES), (int32_t)set.Count());
  for (uint32_t i = 0; i < set.Count(); ++i)
    out.Append("\t\t{ %g, %g },\n", set[i].x, set[i].y);
  out.Append("\t}\n");
}

void WriteTextFaces(CMDLTextBuffer& out, const MDLPRIMITIVES& primitives) {
  // Expects a geoset that TextRefusal has passed: types and counts are equally long, the counts
  // add up to the index list, and each type has a keyword.
  uint32_t count = primitives.types.Count();
  out.Append("\t%s %d %d {\n", MDLTokenText(MDLTOK_FACES), (int32_t)count, (int32_t)primitives.vertices.Count());
  TYGrowableArray<uint32_t> starts;
  starts.SetCount(count);
  // Primitives are written by type and not in list order, so each one's first index is worked out
  // beforehand: counts of 3, 4 and 3 start at 0, 3 and 7. The addition has to come before ++i, or
  // it would use the next primitive's count.
  for (uint32_t i = 0, next = 0; i < count; next += primitives.counts[i], ++i)
    starts[i] = next;
  // Grouped by type: primitives of one type keep their order.
  for (uint32_t type = 0; type < MDLPRIM_COUNT; ++type) {
    // A type's block is opened at its first primitive, so types that do not occur leave no empty
    // block. Triangles, quads and triangles again come out as two triangles followed by the quads.
    bool open = false;
    for (uint32_t i = 0; i < count; ++i) {
      if (primitives.types[i] != type)
        continue;
      if (!open)
        out.Append("\t\t%s {\n", MDLTokenText(s_primitiveWords[type].keyword));
      open = true;
      const uint16_t* index = primitives.vertices.Data() + starts[i];
      uint32_t        n     = primitives.counts[i];
      // An empty primitive has no first index to print, and the entry at its start belongs to the
      // next one.
      if (!n) {
        out.Append("\t\t\t{ },\n");
        continue;
      }
      out.Append("\t\t\t{ %d", index[0]);
      for (uint32_t k = 1; k < n; ++k)
        out.Append(", %d", index[k]);
      out.Append(" },\n");
    }
    if (open)
      out.Append("\t\t}\n");
  }
  out.Append("\t}\n");
}

void WriteTextGroups(CMDLTextBuffer& out, const MDLGEOSETSECTION& geoset) {
  // Walks the id list once, with next running on across groups: sizes 2 and 1 over ids 5, 6, 7
  // give "5, 6" and then "7". The sizes must add up to the list's length, which TextRefusal has
  // checked.
  out.Append("\t%s %u %u {\n", MDLTokenText(MDLTOK_GROUPS), geoset.groupMatrixCounts.Count(),
             geoset.matrices.Count());
  for (uint32_t group = 0, next = 0; group < geoset.groupMatrixCounts.Count(); ++group) {
    out.Append("\t\t%s { ", MDLTokenText(MDLTOK_MATRICES));
    for (uint32_t k = 0; k < geoset.groupMatrixCounts[group]; ++k, ++next)
      out.Append(k ? ", %u" : "%u", geoset.matrices[next]);
    out.Append(" },\n");
  }
  out.Append("\t}\n");
}

void WriteTextWords(CMDLTextBuffer& out, int32_t keyword, const TYGrowableArray<uint32_t>& words) {
  // The count is not optional for these lists, as ReadWordList takes exactly that many words, each
  // with its comma.
  out.Append("\t%s %u {\n", MDLTokenText(keyword), words.Count());
  for (uint32_t i = 0; i < words.Count(); ++i)
    out.Append("\t\t0x%08X,\n", words[i]);
  out.Append("\t}\n");
}

// Why a geoset has no text form, or null.
const char* TextRefusal(const MDLGEOSETSECTION& geoset, char* message, size_t size) {
  // The binary reader keeps unknown type bytes, and MDLFileCheckGeoset does not look at them.
  // Without this test WriteTextFaces would pass over such primitives while still counting them.
  for (uint32_t i = 0; i < geoset.primitives.types.Count(); ++i)
    if (geoset.primitives.types[i] >= MDLPRIM_COUNT) {
      snprintf(message, size, "primitive type %u has no keyword", geoset.primitives.types[i]);
      return message;
    }
  if (!MDLFileCheckGeoset(geoset, message, size))
    return nullptr;
  size_t length = strlen(message);
  // The message goes inside parentheses in the refusal, so its line end is removed. The test is
  // needed because a message cut to the buffer's size has none.
  if (length && message[length - 1] == '\n')
    message[length - 1] = 0;
  return message;
}

void WriteTextGeoset(CMDLTextBuffer& out, const MDLDATA* mdldata, const MDLGEOSETSECTION& geoset) {
  out.Append("%s {\n", MDLTokenText(MDLTOK_GEOSET));
  MDLFileWriteTextVectors(geoset.vertices, MDLTOK_VERTICES, out);
  MDLFileWriteTextVectors(geoset.normals, MDLTOK_NORMALS, out);
  // Empty sets are not written, so they do not come back when the text is read.
  for (uint32_t i = 0; i < geoset.texCoords.Count(); ++i)
    if (geoset.texCoords[i].Count())
      WriteTextTexCoords(out, geoset.texCoords[i]);
  out.Append("\t%s {\n", MDLTokenText(MDLTOK_VERTEXGROUP));
  for (uint32_t i = 0; i < geoset.vertexGroups.Count(); ++i)
    out.Append("\t\t%u,\n", geoset.vertexGroups[i]);
  out.Append("\t}\n");
  WriteTextFaces(out, geoset.primitives);
  WriteTextGroups(out, geoset);
  WriteTextWords(out, MDLTOK_BONEINDICES, geoset.boneIndices);
  WriteTextWords(out, MDLTOK_BONEWEIGHTS, geoset.boneWeights);
  MDLWriteTextBounds(out, "\t", geoset.extent);
  for (uint32_t i = 0; i < geoset.sequenceExtents.Count(); ++i) {
    out.Append("\t%s {\n", MDLTokenText(MDLTOK_ANIM));
    MDLWriteTextBounds(out, "\t\t", geoset.sequenceExtents[i]);
    out.Append("\t}\n");
  }
  // A model without materials gets no material line, since the id would refer to nothing.
  if (mdldata->materials.Count())
    out.Append("\t%s %d,\n", MDLTokenText(MDLTOK_MATERIALID), (int32_t)geoset.materialId);
  out.Append("\t%s %d,\n", MDLTokenText(MDLTOK_SELECTIONGROUP), (int32_t)geoset.selectionGroup);
  if (geoset.flags & MDLGEOSET_UNSELECTABLE)
    out.Append("\t%s,\n", MDLTokenText(MDLTOK_UNSELECTABLE));
  out.Append("}\n");
}

}  // namespace

// ---- checks and sizes ------------------------------------------------------------------------

const char* MDLFileCheckGeoset(const MDLGEOSETSECTION& geoset, char* message, size_t size) {
  // Stops at the first disagreement, writes it into the caller's buffer and returns that buffer;
  // null means the lists agree. Later code walks the flat lists by their counts without further
  // tests, so these checks have to come before it.
  const MDLPRIMITIVES& p = geoset.primitives;
  if (p.types.Count() != p.counts.Count()) {
    snprintf(message, size, "Geoset has %u primitive types but %u primitive counts.\n", p.types.Count(),
             p.counts.Count());
    return message;
  }
  uint64_t indices = Sum(p.counts);
  if (indices != p.vertices.Count()) {
    snprintf(message, size, "Geoset primitive counts add up to %llu, but it has %u primitive vertices.\n",
             (unsigned long long)indices, p.vertices.Count());
    return message;
  }
  uint32_t vertices = geoset.vertices.Count();
  // The count is tested first because Largest gives 0 for an empty list, which would look like a
  // bad index in a geoset without vertices. The search for the exact entry is a second pass, made
  // only on failure.
  if (p.vertices.Count() && Largest(p.vertices) >= vertices) {
    uint32_t i = FirstAtLeast(p.vertices, vertices);
    snprintf(message, size, "Geoset primitive vertex %u is %u, but it has %u vertices.\n", i, p.vertices[i],
             vertices);
    return message;
  }
  uint32_t groups = geoset.groupMatrixCounts.Count();
  // A geoset without matrix groups is accepted with whatever group numbers its vertices have.
  if (groups && geoset.vertexGroups.Count() && Largest(geoset.vertexGroups) >= groups) {
    uint32_t i = FirstAtLeast(geoset.vertexGroups, groups);
    snprintf(message, size, "Geoset vertex %u is in group %u, but it has %u matrix groups.\n", i,
             geoset.vertexGroups[i], groups);
    return message;
  }
  uint64_t ids = Sum(geoset.groupMatrixCounts);
  if (ids != geoset.matrices.Count()) {
    snprintf(message, size, "Geoset matrix group sizes add up to %llu, but it has %u matrices.\n",
             (unsigned long long)ids, geoset.matrices.Count());
    return message;
  }
  return nullptr;
}

// Must give exactly what WriteRecord puts out. The fixed size stands for an empty geoset: size
// word, ten chunk headers, fixed fields and extent count, 4 + 80 + 40 + 4 = 128 bytes. Four
// vertices, four normals and one texture set add 96 + 8 + 32 = 136. Everything is summed in 64
// bits so that the caller can detect a total too large for the file.
uint64_t MDLFileGeosetSize(const MDLGEOSETSECTION& geoset) {
  uint64_t vertices = geoset.vertices.Count();
  uint64_t size     = MDLGEOSET_FIXED_SIZE + 12 * (vertices + geoset.normals.Count());
  // Counts the vertices for each set and not the set's own length, because WriteTexCoords cuts or
  // pads to that.
  if (geoset.texCoords.Count())
    size += CHUNK_HEADER + 8 * (uint64_t)geoset.texCoords.Count() * vertices;
  size += geoset.primitives.types.Count() + 4 * (uint64_t)geoset.primitives.counts.Count() +
          2 * (uint64_t)geoset.primitives.vertices.Count() + geoset.vertexGroups.Count();
  size += 4 * ((uint64_t)geoset.groupMatrixCounts.Count() + geoset.matrices.Count() + geoset.boneIndices.Count() +
               geoset.boneWeights.Count());
  return size + MDLBOUNDS_SIZE * (uint64_t)geoset.sequenceExtents.Count();
}

// ---- binary ----------------------------------------------------------------------------------

int MDLFileReadGeosets(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t count = 0;
  if (!MDLGet(in, count)) {
    MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Geoset");
    return 0;
  }
  mdldata->geosets.SetCount(0);
  // The count is used only for this reserve, capped by how many of the smallest records the input
  // could hold. The loop below reads until the input is used up, so the input must end where the
  // section does.
  mdldata->geosets.Reserve(MDLReserveCap(count, in.Bytes(), MDLGEOSET_FIXED_SIZE), 0);
  // The first bad record ends the section; the geosets read so far stay in the list.
  while (in.Bytes())
    if (!ReadRecord(in, mdldata->geosets.New(), status))
      return 0;
  return 1;
}

int MDLFileWriteGeosets(const MDLDATA* mdldata, CMsgBuffer& out) {
  uint32_t count = mdldata->geosets.Count();
  // No geosets means no section at all, not one with a count of zero.
  if (!count)
    return 1;
  // Starts with the 4 bytes of the count. The total is needed before anything is written, because
  // the section header carries it, and a refusal here leaves the output untouched.
  uint64_t size = 4;
  for (uint32_t i = 0; i < count; ++i)
    size += MDLFileGeosetSize(mdldata->geosets[i]);
  // A section's size is 32 bits.
  if (size > 0xFFFFFFFFu - MDLFILE_SECTION_HEADER)
    return 0;
  MDLBeginSection(out, MDLTag("GEOS"), (uint32_t)size);
  out.Put(count);
  for (uint32_t i = 0; i < count; ++i)
    WriteRecord(out, mdldata->geosets[i]);
  return 1;
}

// ---- text ------------------------------------------------------------------------------------

int MDLFileReadTextGeoset(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // The geoset's position, taken before it is added; the animation entry refers to it by this
  // number.
  uint32_t          index   = mdldata->geosets.Count();
  MDLGEOSETSECTION* geoset  = mdldata->geosets.New();
  bool              withAnim = mdldata->version < MDLFILE_GEOSETANIM_VERSION;
  uint32_t          anim     = mdldata->geosetAnims.Count();
  // In older versions each geoset gets an animation entry of its own, even if its block has no
  // animation items. The entry is reached by index later on, not through a kept pointer.
  if (withAnim)
    mdldata->geosetAnims.New()->geosetId = index;
  geoset->sequenceExtents.Reserve(mdldata->sequences.Count(), 0);
  TSet set;
  RegisterGeosetItems(set, withAnim);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    // Animation items are tried first and get the set passed along, so the general Mark below is
    // reached only by the other keywords.
    if (withAnim && MDLFileReadTextGeosetAnimItem(reader, token, text, set, &mdldata->geosetAnims[anim]))
      continue;
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (ReadGeosetItem(reader, token, geoset, status))
      continue;
    // An unknown word is reported and its comma consumed, and reading goes on, so one pass can
    // report several errors.
    reader.ErrorUnexpected(text);
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
  // Room was reserved for one extent per sequence; this trims it to the number of Anim blocks
  // found.
  geoset->sequenceExtents.ReallocData(geoset->sequenceExtents.Count());
  CheckTextGeoset(reader, *geoset, status);
  return !reader.Failed();
}

int MDLFileWriteTextGeosets(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  for (uint32_t i = 0; i < mdldata->geosets.Count(); ++i) {
    const MDLGEOSETSECTION& geoset = mdldata->geosets[i];
    char                    message[MESSAGE_CHARS];
    // A geoset that cannot be written ends the loop, and the refusal is recorded in out. The
    // return value is 1 in both cases.
    if (TextRefusal(geoset, message, sizeof message)) {
      out.Refuse("geoset %u (%s)", i, message);
      return 1;
    }
    WriteTextGeoset(out, mdldata, geoset);
  }
  return 1;
}

// ---- vector lists ----------------------------------------------------------------------------

int MDLFileReadVectorChunk(CMsgBuffer& in, uint32_t tag, const char* name, TYGrowableArray<C3Vector>* vectors,
                           uint32_t* bytesUsed, CStatus* status) {
  // Adds to *bytesUsed only on success: the 8 bytes of tag and count and 12 for each vector, so 10
  // vectors make 128. The product cannot overflow, since ReadElements has bounded n by the input.
  uint32_t found = 0, n = 0;
  if (!MDLGet(in, found) || found != tag || !MDLGet(in, n) || !ReadElements(in, n, vectors)) {
    status->Append(2, "Invalid %s section in Geoset.\n", name);
    return 0;
  }
  *bytesUsed += CHUNK_HEADER + 12 * n;
  return 1;
}

void MDLFileWriteVectorChunk(CMsgBuffer& out, uint32_t tag, const TYGrowableArray<C3Vector>& vectors) {
  WriteChunk(out, tag, vectors);
}

int MDLFileReadTextVectors(CMDLTextReader& reader, const char* name, TYGrowableArray<C3Vector>* vectors) {
  return ReadTextVectorList(reader, name, vectors, 3);
}

int MDLFileReadTextVectors(CMDLTextReader& reader, const char* name, TYGrowableArray<C2Vector>* vectors) {
  return ReadTextVectorList(reader, name, vectors, 2);
}

// The count and the comma after each vector, the last included, are what ReadTextVectorList
// expects to find.
void MDLFileWriteTextVectors(const TYGrowableArray<C3Vector>& vectors, int32_t keyword, CMDLTextBuffer& out) {
  out.Append("\t%s %d {\n", MDLTokenText(keyword), (int32_t)vectors.Count());
  for (uint32_t i = 0; i < vectors.Count(); ++i)
    out.Append("\t\t{ %g, %g, %g },\n", vectors[i].x, vectors[i].y, vectors[i].z);
  out.Append("\t}\n");
}
