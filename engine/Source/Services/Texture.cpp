// Texture: textures as handles, the file and solid tables with their age list, the queries and
// the memory report.
#include "Services/Texture.h"

#include "Base/FileCache.h"
#include "Gxu/Gxu.h"
#include "Os/OSSystem.h"
#include "Os/Time.h"
#include "Services/AsyncFileRead.h"
#include "Services/TextureInt.h"
#include "YFile.h"
#include "YLog.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <algorithm>
#include <cstring>
#include <vector>

using NQuillan::CImVector;

namespace {

// ---- the tables ------------------------------------------------------------------------------
struct TEXTURECACHENODE {
  HTEXTURE                 texture;   // one reference owned by the table
  uint32_t                 solid;     // 1: in the solid table
  uint32_t                 time;      // of the insertion or the last refresh, in ms
  // Untyped because both tables use this node; solid tells ReleaseNode which entry type to cast it
  // back to.
  void*                    entry;     // the table entry holding this node
  TYLink<TEXTURECACHENODE> link;      // the age list, oldest first
};

class CTextureHashEntry : public TYHashObject<CTextureHashEntry, HASHKEY_TEXTUREFILE> {
public:
  TEXTURECACHENODE node{};
};

// The packed colour itself serves as the hash and the key object carries nothing, so the hash
// value alone has to identify a colour.
class CSolidTextureHashEntry : public TYHashObject<CSolidTextureHashEntry, HASHKEY_NONE> {
public:
  TEXTURECACHENODE node{};
};

typedef TYHashTable<CTextureHashEntry, HASHKEY_TEXTUREFILE> CTextureHash;
typedef TYHashTable<CSolidTextureHashEntry, HASHKEY_NONE>   CSolidTextureHash;

CTextureHash& FileTable() {
  static CTextureHash s_table;
  return s_table;
}

CSolidTextureHash& SolidTable() {
  static CSolidTextureHash s_table;
  return s_table;
}

TYList<TEXTURECACHENODE, &TEXTURECACHENODE::link>& AgeList() {
  static TYList<TEXTURECACHENODE, &TEXTURECACHENODE::link> s_list;
  return s_list;
}

TEXTURECLOCKPROC s_clock = nullptr;

// The table takes its own reference beside the caller's, so a texture nobody else holds has a
// count of 1. Linking before null appends at the tail, which keeps the list oldest first as long
// as now does not run backwards.
void LinkNode(TEXTURECACHENODE* node, void* entry, HTEXTURE texture, uint32_t solid, uint32_t now) {
  node->texture = static_cast<HTEXTURE>(HandleDuplicate(texture));
  node->solid   = solid;
  node->time    = now;
  node->entry   = entry;
  AgeList().Link(node, STPL_LINK_BEFORE, nullptr);
}

// Releases the node's reference and deletes its entry (the name copy goes with it).
void ReleaseNode(TEXTURECACHENODE* node) {
  AgeList().Unlink(node);
  // The node lies inside the entry that is about to be deleted, so the handle is saved first and
  // closed last. Closing it may destroy the texture.
  HTEXTURE texture = node->texture;
  node->texture    = nullptr;
  if (node->solid)
    SolidTable().Delete(static_cast<CSolidTextureHashEntry*>(node->entry));
  else
    FileTable().Delete(static_cast<CTextureHashEntry*>(node->entry));
  if (texture)
    HandleClose(texture);
}

void InsertFile(const char* cutName, HTEXTURE texture, CGxTexFlags gxFlags, CStatus* status) {
  uint32_t now = TextureNow();
  // Flushing comes before the insertion, so the new entry is not part of the walk. The key
  // includes the flag word: one file asked for with two sets of flags is cached twice.
  TextureFlushCache(now, status);
  uint32_t           hash  = YStrHash(cutName, YSTRHASH_NORMALIZE, 0);
  CTextureHashEntry* entry = FileTable().New(hash, HASHKEY_TEXTUREFILE(cutName, gxFlags.Word()));
  LinkNode(&entry->node, entry, texture, 0, now);
}

CTexture* NewTexture(const char* name) {
  CTexture* texture = new CTexture;
  if (name)
    YStrCopy(texture->name, name, sizeof texture->name);
  return texture;
}

HTEXTURE Handle(CTexture* texture) { return static_cast<HTEXTURE>(HandleCreate(texture)); }

// Step 6 of TextureCreate: the message, the last error reset, the shared default texture.
HTEXTURE LoadFailed(const char* fileName, CStatus* status) {
  char reason[256];
  // The reason is read before the last error is reset to 0. The caller then gets a handle to the
  // shared default colour instead of a null, so a failed load has to be recognised by the status
  // entry.
  TextureErrorText(YErrGetLastError(), reason, sizeof reason);
  status->Append(3, "Error loading %s file \"%s\": %s\n", "texture", fileName, reason);
  YErrSetLastError(0);
  return TextureCreateSolid(CImVector(TEXTURE_DEFAULT_COLOR), nullptr);
}

void CheckTexture(HTEXTURE texture, const char* name) { YPARAMCHECK(texture, name); }

// ---- the memory report -----------------------------------------------------------------------
const char* const s_categories[] = {"character", "creature", "dungeon", "interface", "world", "tileset", "item"};
constexpr size_t  NUM_CATEGORIES = sizeof s_categories / sizeof s_categories[0];

uint32_t TextureBytes(const CTexture* t) {
  // Below 8 bits, a texel counts as half a byte: 256 by 256 gives 32768 bytes, against 131072 at
  // 16 bits. A filter above linear adds a third for the mip levels, turning 32768 into 43581.
  uint32_t bytes = t->bitsPerPixel < 8 ? t->width * t->height / 2 : t->width * t->height * (t->bitsPerPixel / 8);
  if (t->gxFlags.m_filter > GxTex_Linear)
    bytes = (uint32_t)((double)bytes * 1.33);
  return bytes;
}

void WriteRule(HYLOG log) {
  char rule[63];
  memset(rule, '#', 62);
  rule[62] = 0;
  YLogWrite(log, "%s", rule);
}

}  // namespace

// ---- CTexture --------------------------------------------------------------------------------
TYList<CTexture, &CTexture::link>& TextureAllList() {
  static TYList<CTexture, &CTexture::link> s_list;
  return s_list;
}

CTexture::CTexture()
    : name{}, flags(0), bitsPerPixel(0), alphaBits(0), mipBits(nullptr), gxTex(nullptr), width(0), height(0),
      gxFormat(GxTex_Unknown), dataFormat(GxTex_Unknown), gxFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1),
      asyncObject(nullptr), asyncShared(0), mipBitsOwned(0), readBuffer(nullptr) {
  TextureAllList().Link(this, STPL_LINK_BEFORE, nullptr);
}

CTexture::~CTexture() {
  TextureAllList().Unlink(this);
  if (gxTex)
    TextureReleaseGxTex(gxTex);
  gxTex = nullptr;
  if (mipBits && mipBits != g_textureMipBits)
    TextureFreeMippedImage(mipBits);
  mipBits = nullptr;
  // A read still attached is cancelled before the object's memory goes, since the last handle can
  // be closed while loading is under way.
  if (asyncObject) {
    OsOutputDebugString("Texture destroyed before loading completed: %s\n", name);
    TextureCancelRead(this);
  }
}

uint32_t TextureNow() { return s_clock ? s_clock() : OsGetTickCount(); }

void TextureSetClock(TEXTURECLOCKPROC clock) { s_clock = clock; }

// ---- creation --------------------------------------------------------------------------------
HTEXTURE TextureCreate(const char* fileName, CStatus* status, CGxTexFlags gxFlags, int noCache) {
  YPARAMCHECK(fileName, "fileName");
  YPARAMCHECK(fileName[0], "fileName[0]");
  YPARAMCHECK(status, "status");
  char  cutName[TEXTURE_NAME_CHARS];
  char* extension = nullptr;
  // The name with either extension must fit; a longer one is refused, never cut.
  uint32_t first = TextureSplitFileName(fileName, cutName, &extension);
  // extension points into cutName at the end of the stem, and four characters plus the terminator
  // must fit behind it. A stem of n characters therefore needs n + 5 bytes.
  if (YStrLen(fileName) >= TEXTURE_NAME_CHARS || (size_t)(extension - cutName) + 4 >= TEXTURE_NAME_CHARS) {
    YErrSetLastError(YFILE_ERR_BAD_PATHNAME);
    return LoadFailed(fileName, status);
  }
  if (!noCache) {
    // The lookup uses the stem without extension, hence a request for the .tga can return a
    // texture loaded from the .pxp. A hit adds a reference for the caller.
    CTextureHashEntry* hit = FileTable().Find(YStrHash(cutName, YSTRHASH_NORMALIZE, 0),
                                              HASHKEY_TEXTUREFILE(cutName, gxFlags.Word()));
    if (hit)
      return static_cast<HTEXTURE>(HandleDuplicate(hit->node.texture));
  } else {
    FileCacheAddUncachable(fileName);
  }
  // Two tries: the type that the split reported, then the other one. The swap by 1 - first relies
  // on the two type values being 0 and 1.
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t type = i == 0 ? first : 1 - first;
    YStrCopy(extension, type == TEXTURE_FILE_TGA ? ".tga" : ".pxp", 5);
    HTEXTURE texture = type == TEXTURE_FILE_TGA ? TextureCreateFromTga(cutName, gxFlags)
                                                : TextureCreateFromPxp(cutName, gxFlags);
    if (!texture)
      continue;
    *extension = 0;
    // The extension is cut off again by now, so the entry is stored under the same stem that the
    // lookup above searches for. With it still attached, later lookups would miss.
    if (!noCache)
      InsertFile(cutName, texture, gxFlags, status);
    return texture;
  }
  return LoadFailed(fileName, status);
}

HTEXTURE TextureCreateSolid(CImVector color, CStatus* status) {
  uint32_t value = color.Packed();
  if (CSolidTextureHashEntry* hit = SolidTable().Find(value, HASHKEY_NONE()))
    return static_cast<HTEXTURE>(HandleDuplicate(hit->node.texture));
  CTexture* texture = NewTexture(nullptr);
  // The colour travels inside the callback's pointer argument as a value, not as an address, so
  // nothing has to outlive this call.
  GxTexCreate(TEXTURE_SOLID_SIZE, TEXTURE_SOLID_SIZE, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1),
              reinterpret_cast<void*>((uintptr_t)value), GxuSolidColorTextureCallback, &texture->gxTex);
  // Alpha 254 and 255 both count as opaque; 253 does not.
  texture->flags = color.a >= 254 ? texture->flags | TEXTURE_OPAQUE : texture->flags & ~TEXTURE_OPAQUE;
  HTEXTURE handle = Handle(texture);
  uint32_t now    = TextureNow();
  TextureFlushCache(now, status);
  CSolidTextureHashEntry* entry = SolidTable().New(value, HASHKEY_NONE());
  LinkNode(&entry->node, entry, handle, 1, now);
  return handle;
}

HTEXTURE TextureCreateFromGxTex(CGxTex* gxTex) {
  YPARAMCHECK(gxTex, "gxTex");
  CTexture* texture = NewTexture("unique_texture");
  CGxTexParmsEx parms;
  GxTexParmsEx(gxTex, &parms);
  // The handle takes over gxTex: the destructor releases it with the last reference, so the caller
  // must not release it as well.
  texture->gxTex        = gxTex;
  texture->width        = parms.width;
  texture->height       = parms.height;
  texture->gxFormat     = parms.format;
  texture->dataFormat   = parms.dataFormat;
  texture->gxFlags      = parms.flags;
  texture->bitsPerPixel = (uint16_t)GxTexBitsPerTexel(parms.format);
  return Handle(texture);
}

HTEXTURE TextureAllocImage(EGxTexFormat format, uint32_t width, uint32_t height) {
  CTexture* texture     = NewTexture("TextureAllocImage");
  // Only a pixel buffer is made here; gxTex stays null, and the destructor frees the buffer.
  texture->mipBits      = TextureAllocMippedImage(format, width, height);
  texture->gxFormat     = format;
  texture->dataFormat   = format;
  texture->width        = width;
  texture->height       = height;
  texture->bitsPerPixel = (uint16_t)GxTexBitsPerTexel(format);
  return Handle(texture);
}

HTEXTURE TextureCreateNamed(const char* name, uint32_t width, uint32_t height, EGxTexFormat format,
                            CGxTexFlags gxFlags) {
  return TextureCreateNamedEx(name, width, height, format, GxTex_Argb8888, gxFlags);
}

HTEXTURE TextureCreateNamedEx(const char* name, uint32_t width, uint32_t height, EGxTexFormat format,
                              EGxTexFormat dataFormat, CGxTexFlags gxFlags) {
  CTexture* texture     = NewTexture(name);
  texture->width        = width;
  texture->height       = height;
  texture->gxFlags      = gxFlags;
  texture->gxFormat     = format;
  texture->dataFormat   = dataFormat;
  texture->bitsPerPixel = (uint16_t)GxTexBitsPerTexel(format);
  // The texture itself is handed over along with TextureEmptyTexelSource, so its size, formats and
  // flags are filled in first.
  texture->gxTex = TextureGxTexCreate(width, height, format, gxFlags, texture, TextureEmptyTexelSource, dataFormat);
  return Handle(texture);
}

// ---- queries ---------------------------------------------------------------------------------
CGxTex* TextureGetGxTex(HTEXTURE texture, int wait, CStatus* status) {
  CheckTexture(texture, "textureptr");
  if (!texture->gxTex && !wait)
    return nullptr;
  // A waiting call comes through here even if gxTex is there already, so that the load's status
  // entries reach the caller. The pointer is not checked after the wait and can still be null.
  if (wait) {
    AsyncTextureWait(texture);
    if (status)
      status->Merge(texture->status);
  }
  return texture->gxTex;
}

void* TextureGetImage(HTEXTURE texture, int wait) {
  CheckTexture(texture, "texture");
  if (!texture->mipBits && wait) {
    OsOutputDebugString("AsyncTextureWait: %s\n", texture->name);
    AsyncTextureWait(texture);
  }
  return texture->mipBits;
}

int TextureGetImageInfo(HTEXTURE texture, uint32_t* width, uint32_t* height, EGxTexFormat* dataFormat, int* opaque,
                        uint32_t* alphaBits, int wait) {
  CheckTexture(texture, "texture");
  // Without an image the outputs stay untouched and 0 is returned, so callers must test the result
  // before reading them.
  if (!TextureGetImage(texture, wait))
    return 0;
  if (width)
    *width = texture->width;
  if (height)
    *height = texture->height;
  if (dataFormat)
    *dataFormat = (EGxTexFormat)texture->dataFormat;
  if (opaque)
    *opaque = (texture->flags & TEXTURE_OPAQUE) != 0;
  if (alphaBits)
    *alphaBits = texture->alphaBits;
  return 1;
}

void TextureGetSize(HTEXTURE texture, uint32_t* width, uint32_t* height) {
  CheckTexture(texture, "texture");
  // No wait happens here; while a load is pending, the size is whatever has been stored so far,
  // starting from 0.
  if (width)
    *width = texture->width;
  if (height)
    *height = texture->height;
}

const char* TextureGetName(HTEXTURE texture) {
  CheckTexture(texture, "texture");
  return texture->name;
}

int TextureIsOpaque(HTEXTURE texture) {
  CheckTexture(texture, "texture");
  return (texture->flags & TEXTURE_OPAQUE) != 0;
}

void AsyncTextureWait(HTEXTURE texture) {
  CheckTexture(texture, "texture");
  if (texture->asyncObject)
    AsyncFileReadWait(texture->asyncObject);
}

// ---- cache -----------------------------------------------------------------------------------
// The age list is in time order, so the walk stops at the first entry younger than the age.
void TextureFlushCache(uint32_t now, CStatus* status) {
  auto&    ages     = AgeList();
  uint32_t released = 0;
  while (TEXTURECACHENODE* node = ages.Head()) {
    // The unsigned difference survives the tick counter's wrap: now 0x10 and time 0xFFFFFFF0 give
    // 32 ms. The limit counts released textures, not the ones merely moved.
    if (released >= TEXTURE_FLUSH_MAX || now - node->time < TEXTURE_CACHE_AGE_MS)
      break;
    ages.Unlink(node);
    // A count above 1 means someone besides the table holds the texture. Its node gets the current
    // time and goes to the tail, which keeps the time order and, with an age of 0, stops this walk
    // from treating it as old again.
    if (node->texture->m_refcount > 1) {
      node->time = now;
      ages.Link(node, STPL_LINK_BEFORE, nullptr);
      continue;
    }
    ReleaseNode(node);
    ++released;
  }
  if (released && status)
    status->Append(0, "%d texture(s) flushed from texture cache\n", (int)released);
}

void TextureFlushAll() {
  // The age list is emptied at once because entries go regardless of age. The tables' references
  // are dropped, no others: a texture held elsewhere lives on, but the next request for it creates
  // a new one.
  AgeList().UnlinkAll();
  CTextureHash& files = FileTable();
  while (CTextureHashEntry* entry = files.Head())
    ReleaseNode(&entry->node);
  files.Destroy();
  CSolidTextureHash& solids = SolidTable();
  while (CSolidTextureHashEntry* entry = solids.Head())
    ReleaseNode(&entry->node);
  solids.Destroy();
}

void TextureShutdown() {
  // Table references go first, since closing a handle can release a gx texture through
  // TextureReleaseGxTex; the gx cache is flushed and destroyed after that.
  TextureFlushAll();
  TextureGxCacheFlush();
  TextureGxCacheDestroy();
  TextureLoadShutdown();
}

// ---- the memory report -----------------------------------------------------------------------
void TextureEnumTextures(HYLOG log) {
  std::vector<const CTexture*> textures;
  auto& all = TextureAllList();
  for (const CTexture* t = all.Head(); t; t = all.Next(t))
    if (t->name[0])
      textures.push_back(t);
  std::sort(textures.begin(), textures.end(), [](const CTexture* a, const CTexture* b) {
    return YStrCmpI(a->name, b->name, TEXTURE_NAME_CHARS) < 0;
  });
  double total = 0, perCategory[NUM_CATEGORIES] = {};
  for (const CTexture* t : textures) {
    YLogWrite(log, "%s : %dx%dx%dbit", t->name, (int)t->width, (int)t->height, (int)t->bitsPerPixel);
    uint32_t bytes = TextureBytes(t);
    total += bytes;
    // The first category found in the name takes all the bytes, so array order decides: a name
    // with both interface and world counts as interface. A name with none adds to the total alone,
    // which can therefore exceed the sum of the categories.
    for (size_t c = 0; c < NUM_CATEGORIES; ++c)
      if (YStrStrI(t->name, s_categories[c])) {
        perCategory[c] += bytes;
        break;
      }
  }
  WriteRule(log);
  for (size_t c = 0; c < NUM_CATEGORIES; ++c)
    YLogWrite(log, "%s Texture in Mbytes:\t\t%.2f", s_categories[c], perCategory[c] / 1048576.0);
  WriteRule(log);
  YLogWrite(log, "Total Texture in Mbytes:\t\t%.2f", total / 1048576.0);
  WriteRule(log);
}
