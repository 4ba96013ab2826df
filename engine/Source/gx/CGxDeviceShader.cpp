// CGxDevice: the shader tables. Shaders are shared by file name (letter case ignored) and
// counted; a file that is missing or malformed leaves an entry without code and one log line.
#include "gx/CGxDevice.h"

#include "gx/GxLog.h"
#include "YFile2.h"
#include "YStr.h"

namespace {

// Gives back the entry without counting a reference; the caller adds it. The created result tells
// the caller that the entry is new and its file has yet to be loaded.
template <class T>
T* FindOrCreate(TYHashObjectChunk<T, HASHKEY_STRI>& table, const char* filename, bool* created) {
  uint32_t hash  = YStrHashI(filename);
  T*       entry = table.Find(hash, filename);
  *created = !entry;
  if (entry)
    return entry;
  // Entries come back from the table's free list as they were released: reset what is counted.
  entry = table.New(hash, filename);
  entry->m_refCount         = 0;
  entry->m_apiSpecific      = nullptr;
  entry->m_reserved         = 0;
  entry->m_constantsChanged = 0;
  return entry;
}

// Clears the caller's pointer in every case, then drops one reference. The last one frees the
// entry.
template <class T>
void Release(TYHashObjectChunk<T, HASHKEY_STRI>& table, T** slot) {
  T* entry = *slot;
  *slot = nullptr;
  // An entry with a count of 0 is left alone; decrementing it would wrap to the largest number.
  if (!entry || !entry->m_refCount)
    return;
  if (--entry->m_refCount)
    return;
  // Parameters and code must go before the entry returns to the table, because the free list hands
  // entries out again as they were released.
  entry->Clear();
  table.Delete(entry);
}

template <class T>
void DestroyTable(TYHashObjectChunk<T, HASHKEY_STRI>& table) {
  // Clears entries whatever their reference count, then drops the table as a whole.
  for (T* entry = table.Head(); entry; entry = table.Next(entry))
    entry->Clear();
  table.Destroy();
}

// The whole file, or false when it does not open or read.
bool LoadFile(const char* filename, TYGrowableArray<uint8_t>* bytes) {
  FILE2REC* file = nullptr;
  if (!YFileOpenFile(filename, &file) || !file)
    return false;
  uint32_t high = 0;
  uint32_t size = YFileGetFileSize(file, &high);
  // Refuses files of 4 GB and more, as well as the size value that stands for failure.
  bool ok = !high && size != 0xFFFFFFFF;
  if (ok) {
    bytes->SetCount(size);
    uint32_t got = 0;
    // An empty file loads without a read call; a read that returns fewer bytes than asked for is a
    // failure.
    ok = !size || (YFileReadFile(file, bytes->Data(), size, &got, nullptr) && got == size);
  }
  // Reached on success and failure alike, so an opened file is closed on each path.
  YFileCloseFile(file);
  return ok;
}

}  // namespace

void CGxDevice::IShaderCreate(CGxShader* shader, const char* kind, const char* filename, uint32_t magic,
                              uint32_t numTargets, int32_t target) {
  // A negative target means there is nothing to load: the entry stays without code, and no line is
  // logged.
  if (target < 0)
    return;
  TYGrowableArray<uint8_t> bytes;
  if (!LoadFile(filename, &bytes)) {
    GxLog("%s(): %s: cannot read the file", kind, filename);
    return;
  }
  // On failure the parser leaves the shader without parameters or code, so the log line is all
  // that remains to do.
  EGxPxsResult result = GxShaderParse(bytes.Data(), bytes.Count(), magic, numTargets, (uint32_t)target, shader);
  if (result != GxPxs_Ok)
    GxLog("%s(): %s: %s", kind, filename, GxShaderParseError(result));
}

void CGxDevice::PixelShaderCreate(CGxPixelShader** shader, const char* filename) {
  bool created = false;
  CGxPixelShader* entry = FindOrCreate(m_pixelShaders, filename, &created);
  // Just the first request for a name reads the file. If that fails, later requests share the same
  // entry without code and do not try again while it is referenced.
  if (created)
    IShaderCreate(entry, "PixelShaderCreate", filename, GX_PXS_PIXEL_MAGIC, GX_PXS_PIXEL_TARGETS,
                  m_caps.m_pixelShaderTarget);
  entry->m_refCount += 1;
  *shader = entry;
}

void CGxDevice::PixelShaderRelease(CGxPixelShader** shader) {
  Release(m_pixelShaders, shader);
}

void CGxDevice::VertexShaderCreate(CGxVertexShader** shader, const char* filename) {
  bool created = false;
  // Vertex shaders have their own table, so the same file name in both tables gives two separate
  // entries.
  CGxVertexShader* entry = FindOrCreate(m_vertexShaders, filename, &created);
  if (created)
    IShaderCreate(entry, "VertexShaderCreate", filename, GX_PXS_VERTEX_MAGIC, GX_PXS_VERTEX_TARGETS,
                  m_caps.m_vertexShaderTarget);
  entry->m_refCount += 1;
  *shader = entry;
}

void CGxDevice::VertexShaderRelease(CGxVertexShader** shader) {
  Release(m_vertexShaders, shader);
}

void CGxDevice::ShaderConstantsFlush(CGxShader* shader, int force) {
  // With force set, both parameter lists are sent even when no constant is marked as changed.
  if (!shader->m_constantsChanged && !force)
    return;
  IShaderConstantsFlush(&shader->m_params[0], force);
  IShaderConstantsFlush(&shader->m_params[1], force);
  shader->m_constantsChanged = 0;
}

void CGxDevice::IShaderTablesDestroy() {
  DestroyTable(m_vertexShaders);
  DestroyTable(m_pixelShaders);
}
