// GxuFontFace: the face table and the face records.
#include "Gxu/GxuFontFace.h"

#include "Gxu/GxuFontInt.h"
#include "YFile2.h"
#include "YMem.h"
#include "YStr.h"

namespace {

// The table creates its records as handle objects, which the last HandleClose deletes; the
// record's destructor takes it out of the table.
class CFaceTable : public TYHashTable<FACEDATA, HASHKEY_STRI> {
protected:
  // The record comes from FACEDATA's own operator new, so it starts zero-filled and is counted in
  // s_faceCount.
  FACEDATA* AllocNode(TYExplicitList<FACEDATA>* slotlist, uint32_t, uint32_t) override {
    FACEDATA* face = new FACEDATA;
    slotlist->Link(face, STPL_LINK_AFTER, nullptr);
    return face;
  }
  // Only unlinks the record. Its memory belongs to the handle count, and deleting it here would
  // leave open handles pointing at freed memory.
  void FreeNode(FACEDATA* face) override { Unlink(face); }
};

CFaceTable s_faceTable;
uint32_t   s_faceCount = 0;

// Open flags of the face loader: the name itself, then its last component in the base directory.
constexpr uint32_t FACE_OPEN_FLAGS = 3;

void ReleaseFile(void* data) {
  if (data)
    YFileUnloadFile(data);
}

}  // namespace

// ---- FACEDATA --------------------------------------------------------------------------------
void* FACEDATA::operator new(size_t bytes) {
  ++s_faceCount;
  return YMemAlloc(bytes, "HFACE", YERR_KIND_TYPE, YMEM_ZEROFILL);
}

void FACEDATA::operator delete(void* ptr) {
  --s_faceCount;
  YMemFree(ptr, "HFACE", YERR_KIND_TYPE, 0);
}

FACEDATA::~FACEDATA() {
  YASSERTTEXT(!selfReference, "!selfReference");
  // FreeType reads the glyphs straight from m_data, so the face must be closed before the file
  // bytes are released.
  if (m_face)
    FT_Done_Face(m_face);
  ReleaseFile(m_data);
  s_faceTable.Unlink(this);
}

// ---- interface -------------------------------------------------------------------------------
HFACE GxuFontFaceCreate(const char* fileName, FT_Library library) {
  if (!fileName || !*fileName || !library)
    return nullptr;
  uint32_t hash = YStrHashI(fileName);
  // The hash and the key both ignore letter case. A hit adds one reference, so a face with one
  // user goes from 2 to 3.
  if (FACEDATA* found = s_faceTable.Find(hash, fileName)) {
    YASSERTTEXT(found->selfReference, "faceData->selfReference");
    return static_cast<HFACE>(HandleDuplicate(found));
  }
  void*    data = nullptr;
  uint32_t size = 0;
  if (!YFileLoadFileEx(nullptr, fileName, &data, &size, 0, FACE_OPEN_FLAGS, nullptr))
    return nullptr;
  FT_Face face = nullptr;
  // A nonzero result is an error. FreeType does not copy the buffer, so on success data must stay
  // loaded as long as the face.
  if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), (FT_Long)size, 0, &face) || !face) {
    ReleaseFile(data);
    return nullptr;
  }
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
    FT_Done_Face(face);
    ReleaseFile(data);
    return nullptr;
  }
  // The record is made only after each step that can fail, so a failed request leaves no entry in
  // the table.
  FACEDATA* faceData      = s_faceTable.New(hash, fileName);
  faceData->m_data        = data;
  faceData->m_dataSize    = size;
  faceData->m_face        = face;
  faceData->selfReference = static_cast<HFACE>(HandleCreate(faceData));
  return static_cast<HFACE>(HandleDuplicate(faceData));
}

FT_Face GxuFontFaceGetFace(HFACE handle) {
  YPARAMCHECK(handle, "handle");
  YASSERTTEXT(handle->selfReference, "dataPtr->selfReference");
  return handle->m_face;
}

const char* GxuFontFaceGetName(HFACE handle) {
  YPARAMCHECK(handle, "handle");
  return handle->m_key.GetString();
}

void GxuFontFaceClose(HFACE handle) {
  YPARAMCHECK(handle, "handle");
  // The caller's reference and the record's own.
  if (!YASSERTTEXT(handle->m_refcount >= 2, "refCount >= 1") ||
      !YASSERTTEXT(handle->selfReference, "dataPtr->selfReference"))
    return;
  HandleClose(handle);
  // With two users the count was 3 and is now 2, so the face stays. With one it is now 1, and only
  // the record's own reference remains.
  if (handle->m_refcount >= 2)
    return;
  HFACE self             = handle->selfReference;
  // Cleared before the last close, because the destructor asserts that it is null.
  handle->selfReference  = nullptr;
  HandleClose(self);
}

uint32_t GxuFontFaceCount() { return s_faceCount; }

void GxuFontFaceShutdown() {
  if (!s_faceCount)
    s_faceTable.Destroy();
}
