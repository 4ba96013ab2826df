// Surfaces, textures, buffers and pixel shaders of the software device.
#include "Direct3D9/D3d9Int.h"

#include <cstdio>
#include <cstring>

namespace {

// Values outside the three named pools yield "?", so the text built by Describe always has a
// printable pool.
const char* PoolName(D3DPOOL pool) {
  switch (pool) {
    case D3DPOOL_DEFAULT:   return "default";
    case D3DPOOL_MANAGED:   return "managed";
    case D3DPOOL_SYSTEMMEM: return "system-memory";
  }
  return "?";
}

// Rows of pixels, or of 4-texel blocks for DXT.
UINT Rows(D3DFORMAT format, UINT height) {
  // Rounds up so a partial block at the bottom still gets a row: a DXT height of 5 gives (5 + 3) /
  // 4 = 2 rows, and a height of 1 gives 1.
  return D3d9FormatIsDxt(format) ? (height + 3) / 4 : height;
}

// Rows are packed with no padding between them. For DXT the width is rounded up to whole blocks:
// width 5 is 2 blocks, so the pitch is twice the block size.
INT RowPitch(D3DFORMAT format, UINT width) {
  return (INT)(D3d9FormatIsDxt(format) ? (width + 3) / 4 * D3d9FormatBytes(format) : width * D3d9FormatBytes(format));
}

// A lock rectangle must lie in the surface and, for DXT, cover whole blocks.
bool RectValid(const RECT& r, UINT width, UINT height, bool dxt) {
  // Negative corners must be refused before the casts to UINT below. Empty and inverted rectangles
  // fail here too.
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom)
    return false;
  if ((UINT)r.right > width || (UINT)r.bottom > height)
    return false;
  if (!dxt)
    return true;
  // A right or bottom edge may also end at the surface border, since small levels are not
  // multiples of 4: on a level 6 wide, 0 to 4, 4 to 6 and 0 to 6 pass, but 0 to 5 fails.
  auto edge = [](LONG v, UINT size) { return v % 4 == 0 || (UINT)v == size; };
  return r.left % 4 == 0 && r.top % 4 == 0 && edge(r.right, width) && edge(r.bottom, height);
}

}  // namespace

// ---- reference bookkeeping ---------------------------------------------------------------------
CD3d9Object::CD3d9Object(CD3d9Device* device, D3DRESOURCETYPE type, D3DPOOL pool)
    : m_device(device), m_type(type), m_pool(pool) {
  if (m_device)
    m_device->Adopt(this);
}

// A detached object has a null device and skips this, so it can outlive the device. Otherwise the
// device's set would keep a dangling pointer.
CD3d9Object::~CD3d9Object() {
  if (m_device)
    m_device->Forget(this);
}

uint32_t CD3d9Object::AddCallerRef() {
  return ++m_ref;
}

uint32_t CD3d9Object::ReleaseCallerRef() {
  // An object can have no callers left and live on through a binding. A surplus release then
  // returns 0 instead of wrapping the count around.
  if (!m_ref)
    return 0;
  // The count is copied first because FreeIfUnused may delete this object, after which no member
  // may be read.
  uint32_t left = --m_ref;
  FreeIfUnused();
  return left;
}

// The object may be gone when this returns, so the caller must not use the pointer afterwards
// unless it holds another reference.
void CD3d9Object::Unbind() {
  if (m_bind)
    --m_bind;
  FreeIfUnused();
}

void CD3d9Object::FreeIfUnused() {
  // Objects must come from new. The virtual destructor makes this delete the full derived object.
  if (!m_ref && !m_bind)
    delete this;
}

// ---- surfaces ----------------------------------------------------------------------------------
CD3d9Surface::CD3d9Surface(CD3d9Device* device, CD3d9Texture* container, UINT width, UINT height, D3DFORMAT format,
                           DWORD usage, D3DPOOL pool, bool lockable)
    : m_device(device), m_container(container), m_width(width), m_height(height), m_format(format), m_usage(usage),
      m_pool(pool), m_lockable(lockable), m_pitch(RowPitch(format, width)) {
  m_bits.assign((size_t)m_pitch * Rows(format, height), 0);
}

// The reference is mirrored on the texture. With a texture held once and one level fetched, the
// texture counts 2 and the level 1, so releasing the texture first leaves both usable.
uint32_t CD3d9Surface::AddRef() {
  ++m_ref;
  if (m_container)
    m_container->AddCallerRef();
  return m_ref;
}

// A texture level's last reference may free its texture and with it this surface.
uint32_t CD3d9Surface::Release() {
  // Leaves before the container is touched, so a surplus release of a level can't take away a
  // texture reference that belongs to someone else.
  if (!m_ref)
    return 0;
  uint32_t left = --m_ref;
  if (m_container) {
    m_container->ReleaseCallerRef();
    return left;
  }
  // A surface without a container stays allocated at zero references while m_device is set. Once
  // that is null, the last reference or binding to go frees it.
  if (!m_device && !m_ref && !m_bind)
    delete this;
  return left;
}

// The binding is passed on, so a bound level keeps its whole texture after callers have released
// it.
void CD3d9Surface::Bind() {
  ++m_bind;
  if (m_container)
    m_container->Bind();
}

void CD3d9Surface::Unbind() {
  if (m_bind)
    --m_bind;
  if (m_container) {
    // This may free the texture and this level with it, hence the return right after.
    m_container->Unbind();
    return;
  }
  if (!m_device && !m_ref && !m_bind)
    delete this;
}

HRESULT CD3d9Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc)
    return D3DERR_INVALIDCALL;
  *desc = {};
  desc->Format = m_format;
  desc->Type   = D3DRTYPE_SURFACE;
  desc->Usage  = m_usage;
  desc->Pool   = m_pool;
  desc->Width  = m_width;
  desc->Height = m_height;
  return D3D_OK;
}

HRESULT CD3d9Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  RECT whole = {0, 0, (LONG)m_width, (LONG)m_height};
  const RECT& r = rect ? *rect : whole;
  HRESULT hr = D3D_OK;
  // Only one lock can be open per surface, whichever rectangle it covers.
  if (!locked || !m_lockable || m_locked || !RectValid(r, m_width, m_height, D3d9FormatIsDxt(m_format)))
    hr = D3DERR_INVALIDCALL;
  // Recorded before the failure return, so refused locks are logged as well, with the full
  // rectangle when the caller passed null. The flags are only recorded and don't affect the
  // result.
  D3d9RecordLock(D3DRTYPE_SURFACE, static_cast<IDirect3DSurface9*>(this), 0, 0, &r, flags, hr);
  if (D3dFailed(hr))
    return hr;
  bool   dxt    = D3d9FormatIsDxt(m_format);
  // For DXT, offsets count in blocks: with 16-byte blocks and a pitch of 64, left 4 and top 8 give
  // row 2 and column 16, so the pointer is 2 * 64 + 16 = 144 bytes in.
  size_t row    = dxt ? (size_t)r.top / 4 : (size_t)r.top;
  size_t column = dxt ? (size_t)r.left / 4 * D3d9FormatBytes(m_format) : (size_t)r.left * D3d9FormatBytes(m_format);
  locked->Pitch = m_pitch;
  locked->pBits = m_bits.data() + row * (size_t)m_pitch + column;
  m_locked = true;
  // Counts successful locks over the surface's life; unlocking doesn't lower it.
  m_locks += 1;
  return D3D_OK;
}

HRESULT CD3d9Surface::UnlockRect() {
  if (!m_locked)
    return D3DERR_INVALIDCALL;
  m_locked = false;
  return D3D_OK;
}

// The rectangle isn't checked here, so callers must clip it to the surface. Pixels may be at most
// 4 bytes, the size of word; on a little-endian machine a 2-byte format takes its low 16 bits.
void CD3d9Surface::Fill(const RECT& rect, uint32_t word) {
  uint32_t bytes = D3d9FormatBytes(m_format);
  // Block-compressed formats have no single pixel to write, so they are left unchanged.
  if (D3d9FormatIsDxt(m_format) || !bytes)
    return;
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    uint8_t* p = m_bits.data() + (size_t)y * (size_t)m_pitch + (size_t)rect.left * bytes;
    for (LONG x = rect.left; x < rect.right; ++x, p += bytes)
      memcpy(p, &word, bytes);
  }
}

void CD3d9Surface::Info(D3d9ObjectInfo* info) const {
  *info = {};
  info->type   = D3DRTYPE_SURFACE;
  info->format = m_format;
  info->usage  = m_usage;
  info->pool   = m_pool;
  info->width  = m_width;
  info->height = m_height;
  info->levels = 1;
  info->locks  = m_locks;
}

// ---- textures ----------------------------------------------------------------------------------
CD3d9Texture::CD3d9Texture(CD3d9Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                           D3DPOOL pool)
    : CD3d9Object(device, D3DRTYPE_TEXTURE, pool), m_width(width), m_height(height), m_usage(usage),
      m_format(format) {
  // The pool alone decides this, for the whole chain: default-pool textures refuse every lock.
  bool lockable = pool != D3DPOOL_DEFAULT;
  for (UINT l = 0; l < levels; ++l) {
    // Each side halves and stops at 1: 8x2 gives 8x2, 4x1, 2x1, 1x1. The level count is used as
    // given, so 0 creates no levels.
    UINT w = width >> l ? width >> l : 1, h = height >> l ? height >> l : 1;
    m_levels.push_back(new CD3d9Surface(device, this, w, h, format, usage, pool, lockable));
  }
}

CD3d9Texture::~CD3d9Texture() {
  // Levels are deleted whatever their own counts say. Their references and bindings are also
  // counted on the texture, so none should remain when those counts free it.
  for (CD3d9Surface* level : m_levels)
    delete level;
}

DWORD CD3d9Texture::GetLevelCount() {
  return (DWORD)m_levels.size();
}

HRESULT CD3d9Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= m_levels.size())
    return D3DERR_INVALIDCALL;
  return m_levels[level]->GetDesc(desc);
}

HRESULT CD3d9Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (!surface)
    return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level >= m_levels.size())
    return D3DERR_INVALIDCALL;
  // Raises the texture's count too; the caller owes one Release on the surface.
  m_levels[level]->AddRef();
  *surface = m_levels[level];
  return D3D_OK;
}

HRESULT CD3d9Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // A level out of range fails before reaching a surface, so this attempt is not recorded.
  if (level >= m_levels.size())
    return D3DERR_INVALIDCALL;
  return m_levels[level]->LockRect(locked, rect, flags);
}

HRESULT CD3d9Texture::UnlockRect(UINT level) {
  if (level >= m_levels.size())
    return D3DERR_INVALIDCALL;
  return m_levels[level]->UnlockRect();
}

void CD3d9Texture::Describe(std::string* out) const {
  char text[160];
  snprintf(text, sizeof text, "texture %ux%u, %u levels, format %u, usage 0x%x, %s pool", m_width, m_height,
           (unsigned)m_levels.size(), (unsigned)m_format, m_usage, PoolName(m_pool));
  *out = text;
}

void CD3d9Texture::Info(D3d9ObjectInfo* info) const {
  *info = {};
  info->type   = D3DRTYPE_TEXTURE;
  info->format = m_format;
  info->usage  = m_usage;
  info->pool   = m_pool;
  info->width  = m_width;
  info->height = m_height;
  info->levels = (UINT)m_levels.size();
  for (const CD3d9Surface* level : m_levels)
    info->locks += level->m_locks;
}

// ---- buffers -----------------------------------------------------------------------------------
CD3d9Buffer::CD3d9Buffer(CD3d9Device* device, D3DRESOURCETYPE type, UINT length, DWORD usage, D3DPOOL pool)
    : CD3d9Object(device, type, pool), m_length(length), m_usage(usage), m_bytes(length, 0) {}

HRESULT CD3d9Buffer::LockBytes(UINT offset, UINT size, void** data, DWORD flags) {
  // Only 0 and 0 together mean the whole buffer. Size 0 at another offset stays 0.
  if (offset == 0 && size == 0)
    size = m_length;
  HRESULT hr = D3D_OK;
  // Testing the offset first keeps the subtraction from wrapping, and adding offset and size could
  // overflow. With a length of 100, offset 80 allows size 20 but not 21.
  bool inRange = offset <= m_length && size <= m_length - offset;
  bool dynamicFlags = (flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) != 0;
  if (!data || m_locked || !inRange || (dynamicFlags && !(m_usage & D3DUSAGE_DYNAMIC)))
    hr = D3DERR_INVALIDCALL;
  // With two base classes, the interface pointer can differ from this, and the record needs the
  // one callers hold. The downcast relies on m_type matching the real class, which both derived
  // constructors ensure.
  const void* self = m_type == D3DRTYPE_VERTEXBUFFER
                         ? (const void*)static_cast<const IDirect3DVertexBuffer9*>(static_cast<const CD3d9VertexBuffer*>(this))
                         : (const void*)static_cast<const IDirect3DIndexBuffer9*>(static_cast<const CD3d9IndexBuffer*>(this));
  D3d9RecordLock(m_type, self, offset, size, nullptr, flags, hr);
  if (D3dFailed(hr))
    return hr;
  *data = m_bytes.data() + offset;
  // The bytes are kept as they were, even for a discarding lock.
  m_locked = true;
  m_locks += 1;
  return D3D_OK;
}

HRESULT CD3d9Buffer::UnlockBytes() {
  if (!m_locked)
    return D3DERR_INVALIDCALL;
  m_locked = false;
  return D3D_OK;
}

void CD3d9Buffer::Describe(std::string* out) const {
  char text[160];
  snprintf(text, sizeof text, "%s buffer of %u bytes, usage 0x%x, %s pool",
           m_type == D3DRTYPE_VERTEXBUFFER ? "vertex" : "index", m_length, m_usage, PoolName(m_pool));
  *out = text;
}

CD3d9VertexBuffer::CD3d9VertexBuffer(CD3d9Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : CD3d9Buffer(device, D3DRTYPE_VERTEXBUFFER, length, usage, pool), m_fvf(fvf) {}

HRESULT CD3d9VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  return LockBytes(offset, size, data, flags);
}

HRESULT CD3d9VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc)
    return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, m_length, m_fvf};
  return D3D_OK;
}

void CD3d9VertexBuffer::Info(D3d9ObjectInfo* info) const {
  *info = {};
  info->type  = D3DRTYPE_VERTEXBUFFER;
  info->usage = m_usage;
  info->pool  = m_pool;
  info->size  = m_length;
  info->fvf   = m_fvf;
  info->locks = m_locks;
}

CD3d9IndexBuffer::CD3d9IndexBuffer(CD3d9Device* device, UINT length, DWORD usage, D3DPOOL pool)
    : CD3d9Buffer(device, D3DRTYPE_INDEXBUFFER, length, usage, pool) {}

HRESULT CD3d9IndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  return LockBytes(offset, size, data, flags);
}

// The format is fixed, as the constructor takes none: indices are reported as 16-bit.
HRESULT CD3d9IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc)
    return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_INDEX16, D3DRTYPE_INDEXBUFFER, m_usage, m_pool, m_length};
  return D3D_OK;
}

void CD3d9IndexBuffer::Info(D3d9ObjectInfo* info) const {
  *info = {};
  info->type   = D3DRTYPE_INDEXBUFFER;
  info->format = D3DFMT_INDEX16;
  info->usage  = m_usage;
  info->pool   = m_pool;
  info->size   = m_length;
  info->locks  = m_locks;
}

// ---- pixel shaders -----------------------------------------------------------------------------
CD3d9PixelShader::CD3d9PixelShader(CD3d9Device* device, const DWORD* tokens, uint32_t count)
    : CD3d9Object(device, D3D9_RTYPE_PIXELSHADER, D3DPOOL_MANAGED), m_tokens(tokens, tokens + count) {}

void CD3d9PixelShader::Describe(std::string* out) const {
  char text[64];
  snprintf(text, sizeof text, "pixel shader of %u tokens", (unsigned)m_tokens.size());
  *out = text;
}

void CD3d9PixelShader::Info(D3d9ObjectInfo* info) const {
  *info = {};
  info->pool = D3DPOOL_MANAGED;
  // Size is in bytes, not tokens: 10 tokens report 40.
  info->size = (UINT)(m_tokens.size() * sizeof(DWORD));
}
