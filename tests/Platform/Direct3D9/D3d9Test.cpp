// The software Direct3D 9 device: clears read back per format, texture levels and DXT layout,
// buffer locks, the validation of draws, resets and leak reports, the scripted faults, and
// presents into an SDL window.
#include "Direct3D9/D3d9Script.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Drives a software Direct3D 9 device through its COM-style interfaces and checks both the results
// and the journal it keeps. Settings go into the script, where a test places modes, limits or
// faults; Create then makes the device, and the test reads back pixels, state or journal records.
// The fixture resets the script first and at the end releases the device, then the Direct3D
// object, and expects a leak count of 0, so a test must release its own objects. The draw fixture
// adds bound buffers and an open scene. The back buffer is requested lockable because the pixel
// checks lock it.
D3DPRESENT_PARAMETERS Windowed(D3DFORMAT format = D3DFMT_UNKNOWN, HWND window = nullptr) {
  D3DPRESENT_PARAMETERS p = {};
  p.BackBufferFormat       = format;
  p.SwapEffect             = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow          = window;
  p.Windowed               = 1;
  p.EnableAutoDepthStencil = 1;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  p.Flags                  = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  return p;
}

// Starts from the windowed set, so the depth buffer, the discard swap effect and the lockable back
// buffer stay on; the mode fields are what changes.
D3DPRESENT_PARAMETERS FullScreen(UINT w, UINT h, D3DFORMAT format, UINT refresh) {
  D3DPRESENT_PARAMETERS p = Windowed();
  p.Windowed                   = 0;
  p.BackBufferWidth            = w;
  p.BackBufferHeight           = h;
  p.BackBufferFormat           = format;
  p.FullScreen_RefreshRateInHz = refresh;
  return p;
}

// m_device stays null until a creation succeeds, and TearDown releases it when it is not null. A
// test that releases the device itself must therefore set the pointer back to null, or it would be
// released twice.
class D3d9Test : public ::testing::Test {
protected:
  void SetUp() override {
    // The reset comes before Direct3DCreate9 because script settings outlive a test: a createFails
    // left on would make this call return null.
    D3d9ScriptReset();
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
  }
  void TearDown() override {
    if (m_device)
      m_device->Release();
    // The device goes before the object that created it, and the leak count is read after both,
    // when what a test forgot has been recorded.
    m_d3d->Release();
    EXPECT_EQ(D3d9GetJournal().leaks, 0u) << D3d9GetJournal().leakReport;
  }
  // The parameters are copied into m_params because the device writes the resolved size and format
  // back, and tests read them there. A second successful call would overwrite m_device without
  // releasing the first device, so release and null it in between.
  HRESULT Create(D3DPRESENT_PARAMETERS p, DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
    m_params = p;
    return m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, flags, &m_params, &m_device);
  }
  // Dereferences the state of the current device, so call it after a successful Create.
  const D3d9DeviceState& State() { return *D3d9GetDeviceState(m_device); }
  // The first pixel word of the back buffer.
  uint32_t BackBufferWord() {
    // GetBackBuffer hands out a reference of its own. It is released below, since a held back
    // buffer would also block a Reset.
    IDirect3DSurface9* bb = nullptr;
    EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(bb->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t word = 0;
    D3DSURFACE_DESC desc;
    bb->GetDesc(&desc);
    // Copies as many bytes as one pixel has into a zeroed word, so a 16-bit format leaves the
    // upper half 0 and compares directly with values such as 0xFC08.
    memcpy(&word, locked.pBits, D3d9FormatBytes(desc.Format));
    bb->UnlockRect();
    bb->Release();
    return word;
  }

  IDirect3D9*           m_d3d    = nullptr;
  IDirect3DDevice9*     m_device = nullptr;
  D3DPRESENT_PARAMETERS m_params = {};
};

TEST_F(D3d9Test, ClearsReadBackInTheBackBufferFormat) {
  // Worked for 0xFF8040: in R5G6B5 red is 31, green 0x80 >> 2 = 32 and blue 0x40 >> 3 = 8, giving
  // 0xF800 + 0x400 + 8 = 0xFC08. With five green bits it is 0x7C00 + 0x200 + 8 = 0x7E08. The
  // unused X bits read back as ones, hence 0xFE08 and 0xFF102030, while alpha 0x40 becomes a 0 bit
  // in A1R5G5B5.
  struct Row {
    D3DFORMAT format;
    D3DCOLOR  color;
    uint32_t  word;
  } rows[] = {
      {D3DFMT_R5G6B5, 0xFFFF8040, 0xFC08},     {D3DFMT_X1R5G5B5, 0x00FF8040, 0xFE08},
      {D3DFMT_A1R5G5B5, 0x40FF8040, 0x7E08},   {D3DFMT_A8R8G8B8, 0x80FF8040, 0x80FF8040},
      {D3DFMT_X8R8G8B8, 0x00102030, 0xFF102030}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    // A full-screen device needs a listed mode, and display modes carry no alpha, so the two alpha
    // formats are listed under their X counterparts. This must precede Create.
    D3d9GetScript().modes.push_back({640, 480, 60, row.format == D3DFMT_A1R5G5B5   ? D3DFMT_X1R5G5B5
                                                   : row.format == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8
                                                                                   : row.format});
    ASSERT_EQ(Create(FullScreen(640, 480, row.format, 60)), D3D_OK);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, row.color, 1.0f, 0), D3D_OK);
    EXPECT_EQ(BackBufferWord(), row.word);
    // Released and nulled so that the next row can create its own device and TearDown finds
    // nothing left over.
    m_device->Release();
    m_device = nullptr;
  }
}

TEST_F(D3d9Test, ClearStaysInsideTheViewport) {
  ASSERT_EQ(Create(Windowed()), D3D_OK);
  EXPECT_EQ(m_params.BackBufferWidth, 640u);   // the script's window size without an SDL window
  EXPECT_EQ(m_params.BackBufferFormat, D3DFMT_X8R8G8B8);
  // With the viewport not yet narrowed this fills the whole buffer, giving the background that the
  // pixels outside must keep.
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // x 10 and width 30 cover columns 10 to 39, y 20 and height 40 cover rows 20 to 59. So (39, 59)
  // is the last pixel inside and (40, 59) and (9, 20) lie just outside.
  D3DVIEWPORT9 vp = {10, 20, 30, 40, 0.0f, 1.0f};
  ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  IDirect3DSurface9* bb = nullptr;
  m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(bb->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Rows are stepped by Pitch, which is in bytes and need not equal the width times 4; the 4 holds
  // because the format is X8R8G8B8.
  auto at = [&](int x, int y) { return *(uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch + x * 4); };
  EXPECT_EQ(at(10, 20), 0xFFFFFFFFu);
  EXPECT_EQ(at(39, 59), 0xFFFFFFFFu);
  EXPECT_EQ(at(40, 59), 0xFF000000u);
  EXPECT_EQ(at(9, 20), 0xFF000000u);
  bb->UnlockRect();
  bb->Release();
  // 600 + 100 = 700 passes the 640 columns of the target.
  D3DVIEWPORT9 outside = {600, 0, 100, 10, 0.0f, 1.0f};
  EXPECT_EQ(m_device->SetViewport(&outside), D3DERR_INVALIDCALL);
}

TEST_F(D3d9Test, PresentParametersAreChecked) {
  D3DPRESENT_PARAMETERS refresh = Windowed();
  refresh.FullScreen_RefreshRateInHz = 60;                    // a windowed device has no rate
  EXPECT_EQ(Create(refresh), D3DERR_INVALIDCALL);
  EXPECT_EQ(Create(Windowed(D3DFMT_R5G6B5)), D3DERR_INVALIDCALL);   // not the desktop's format
  EXPECT_EQ(Create(FullScreen(1280, 1024, D3DFMT_X8R8G8B8, 0)), D3DERR_INVALIDCALL);   // no such mode
  EXPECT_EQ(Create(FullScreen(800, 600, D3DFMT_X8R8G8B8, 85)), D3DERR_INVALIDCALL);
  // Software and hardware vertex processing exclude each other.
  EXPECT_EQ(Create(Windowed(), D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING),
            D3DERR_INVALIDCALL);
  // The caps are changed between creations: the same parameters now fail with hardware processing
  // and pass with software. The refused calls before leave no device, so the last one has a single
  // device for TearDown.
  D3d9GetScript().caps.DevCaps = 0;
  EXPECT_EQ(Create(Windowed()), D3DERR_INVALIDCALL);          // no hardware transform and lighting
  EXPECT_EQ(Create(Windowed(), D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
  EXPECT_EQ(State().behaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST_F(D3d9Test, TextureLevelsAndDxtLayout) {
  ASSERT_EQ(Create(Windowed()), D3D_OK);
  IDirect3DTexture9* tex = nullptr;
  // A level count of 0 asks for the full chain: 64x32, 32x16, 16x8, 8x4, 4x2, 2x1, 1x1, which
  // makes 7, with the 1x1 level at index 6.
  ASSERT_EQ(m_device->CreateTexture(64, 32, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  ASSERT_EQ(tex->GetLevelCount(), 7u);
  D3DSURFACE_DESC desc;
  tex->GetLevelDesc(6, &desc);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);
  D3DLOCKED_RECT whole, part;
  ASSERT_EQ(tex->LockRect(0, &whole, nullptr, 0), D3D_OK);
  EXPECT_EQ(whole.Pitch, 16 * 8);                           // 16 blocks of 8 bytes a row
  tex->UnlockRect(0);
  // Left 4 and top 8 are block column 1 and block row 2, so the pointer moves by 2 rows of 128
  // bytes and one block of 8, 264 in all. The comparison relies on the level keeping its address
  // between locks.
  RECT blocks = {4, 8, 8, 12};
  ASSERT_EQ(tex->LockRect(0, &part, &blocks, 0), D3D_OK);
  EXPECT_EQ((uint8_t*)part.pBits - (uint8_t*)whole.pBits, 2 * 128 + 8);
  tex->UnlockRect(0);
  // Left edge 2 falls inside a 4x4 block, and a compressed level is locked in whole blocks.
  RECT halfBlock = {2, 0, 8, 4};
  EXPECT_EQ(tex->LockRect(0, &part, &halfBlock, 0), D3DERR_INVALIDCALL);
  RECT tail = {0, 0, 1, 1};                                 // a 1 x 1 level is one whole block
  ASSERT_EQ(tex->LockRect(6, &part, &tail, 0), D3D_OK);
  EXPECT_EQ(part.Pitch, 8);
  // The refused second lock leaves the first in place, so one UnlockRect is enough.
  EXPECT_EQ(tex->LockRect(6, &part, &tail, 0), D3DERR_INVALIDCALL);   // locked twice
  tex->UnlockRect(6);
  tex->Release();

  IDirect3DTexture9* rt = nullptr;
  ASSERT_EQ(m_device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr),
            D3D_OK);
  EXPECT_EQ(rt->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);   // default pool: not lockable
  // The refused lock must not be counted as an open one.
  D3d9ObjectInfo info;
  ASSERT_TRUE(D3d9GetObjectInfo(rt, &info));
  EXPECT_EQ(info.locks, 0u);
  EXPECT_EQ(m_device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &tex, nullptr),
            D3DERR_INVALIDCALL);                            // not a render-target format here
  EXPECT_EQ(m_device->CreateTexture(4096, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
            D3DERR_INVALIDCALL);                            // wider than the adapter allows
  rt->Release();
}

TEST_F(D3d9Test, BufferLocksAreRangeCheckedAndJournalled) {
  ASSERT_EQ(Create(Windowed()), D3D_OK);
  IDirect3DVertexBuffer9* dynamic = nullptr;
  IDirect3DVertexBuffer9* fixed   = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(320, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_DEFAULT, &dynamic,
                                         nullptr),
            D3D_OK);
  ASSERT_EQ(m_device->CreateVertexBuffer(320, 0, 0x112, D3DPOOL_MANAGED, &fixed, nullptr), D3D_OK);
  // Creation is over, so the records read below start with the first row's lock.
  D3d9GetJournal().Clear();
  void* p = nullptr;
  // The range check is exact: 288 + 32 = 320 just fits the buffer, 289 + 32 = 321 does not.
  struct Row {
    IDirect3DVertexBuffer9* buffer;
    UINT offset, size;
    DWORD flags;
    HRESULT result;
  } rows[] = {
      {dynamic, 0, 0, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK, D3D_OK},      // whole buffer
      {dynamic, 288, 32, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK, D3D_OK},
      {dynamic, 289, 32, D3DLOCK_NOOVERWRITE, D3DERR_INVALIDCALL},      // past the end
      {dynamic, 321, 0, 0, D3DERR_INVALIDCALL},
      {fixed, 0, 32, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},              // discard needs a dynamic buffer
      {fixed, 32, 32, D3DLOCK_NOSYSLOCK, D3D_OK}};
  for (const Row& row : rows) {
    HRESULT hr = row.buffer->Lock(row.offset, row.size, &p, row.flags);
    EXPECT_EQ(hr, row.result) << row.offset << " " << row.size;
    // Rows that were refused hold no lock, and the closing check expects an Unlock without a lock
    // to fail.
    if (D3dSucceeded(hr))
      row.buffer->Unlock();
  }
  const std::vector<D3d9LockRecord>& locks = D3d9GetJournal().locks;
  // Six rows give six records, so refused locks are journalled too.
  ASSERT_EQ(locks.size(), 6u);
  // A size of 0 is recorded as the resolved 320 bytes, not as the 0 passed in.
  EXPECT_EQ(locks[0].size, 320u);
  EXPECT_EQ(locks[0].flags, 0x2800u);
  EXPECT_EQ(locks[1].flags, 0x1800u);
  EXPECT_EQ(fixed->Unlock(), D3DERR_INVALIDCALL);           // not locked
  dynamic->Release();
  fixed->Release();
  // One byte over the limit fails as out of video memory, and nothing is created that would need a
  // release.
  D3d9GetScript().vertexBufferLimit = 1000;
  EXPECT_EQ(m_device->CreateVertexBuffer(1001, 0, 0, D3DPOOL_DEFAULT, &fixed, nullptr), D3DERR_OUTOFVIDEOMEMORY);
}

// A stream of 20 PNT vertices from vertex 0 and a list of indices, in a scene.
class D3d9DrawTest : public D3d9Test {
protected:
  // The buffers hold exactly 20 vertices of 32 bytes and six 16-bit indices, which use vertices 10
  // to 15; the draw tests depend on these numbers. The scene opened last is closed by TearDown.
  void SetUp() override {
    D3d9Test::SetUp();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    ASSERT_EQ(m_device->CreateVertexBuffer(20 * 32, D3DUSAGE_DYNAMIC, 0x112, D3DPOOL_DEFAULT, &m_vb, nullptr), D3D_OK);
    ASSERT_EQ(m_device->CreateIndexBuffer(12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_ib, nullptr),
              D3D_OK);
    uint16_t* idx = nullptr;
    m_ib->Lock(0, 0, (void**)&idx, 0);
    const uint16_t values[6] = {10, 11, 12, 12, 11, 15};
    memcpy(idx, values, sizeof values);
    m_ib->Unlock();
    m_device->SetFVF(0x112);
    m_device->SetStreamSource(0, m_vb, 0, 32);
    m_device->SetIndices(m_ib);
    m_device->BeginScene();
  }
  // Releases the buffers before the base class releases the device and checks the leak count.
  // EndScene comes first, so a test must leave a scene open.
  void TearDown() override {
    m_device->EndScene();
    m_vb->Release();
    m_ib->Release();
    D3d9Test::TearDown();
  }
  IDirect3DVertexBuffer9* m_vb = nullptr;
  IDirect3DIndexBuffer9*  m_ib = nullptr;
};

TEST_F(D3d9DrawTest, DrawsAreValidated) {
  // The indices need the range 10 to 15, so min 10 with num 5 loses index 15 and min 11 loses
  // index 10. Base 5 reaches vertex 5 + 15 = 20, one past the last, while base -10 maps the range
  // to 0 to 5. Two triangles from index 3 need indices 3 to 8, and there are six.
  struct Row {
    INT base;
    UINT min, num, start, prims;
    HRESULT result;
    const char* why;
  } rows[] = {
      {0, 10, 6, 0, 2, D3D_OK, ""},
      {0, 10, 5, 0, 2, D3DERR_INVALIDCALL, "index 15 at 5 lies outside the vertex range 10 .. 14"},
      {0, 11, 5, 0, 2, D3DERR_INVALIDCALL, "index 10 at 0 lies outside the vertex range 11 .. 15"},
      {5, 10, 6, 0, 2, D3DERR_INVALIDCALL, "the vertex range lies outside the vertex buffer"},
      {-10, 10, 6, 0, 2, D3D_OK, ""},
      {0, 10, 6, 3, 2, D3DERR_INVALIDCALL, "the indices lie outside the index buffer"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, row.base, row.min, row.num, row.start, row.prims),
              row.result);
    // Refused draws are journalled as well, so the last record belongs to the call just made; its
    // error is empty on success.
    EXPECT_EQ(D3d9GetJournal().draws.back().error, row.why);
  }
  // A stride of 28 does not suit the vertex format set in SetUp. It goes back to 32 before the
  // next check so that the lock alone causes that refusal.
  m_device->SetStreamSource(0, m_vb, 0, 28);
  EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 10, 6, 0, 2), D3DERR_INVALIDCALL);
  m_device->SetStreamSource(0, m_vb, 0, 32);
  void* p;
  m_vb->Lock(0, 0, &p, 0);
  EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 10, 6, 0, 2), D3DERR_INVALIDCALL);
  m_vb->Unlock();
  m_device->EndScene();
  EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 10, 6, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3d9GetJournal().draws.back().error, "outside BeginScene and EndScene");
  // Opens the scene again for the EndScene in TearDown.
  m_device->BeginScene();
}

TEST_F(D3d9Test, ResetWaitsForEveryDefaultPoolObject) {
  ASSERT_EQ(Create(Windowed()), D3D_OK);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DTexture9*      managed = nullptr;
  IDirect3DSurface9*      bb = nullptr;
  m_device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr);
  m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr);
  m_device->SetStreamSource(0, vb, 0, 32);
  m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
  D3DPRESENT_PARAMETERS p = Windowed();
  EXPECT_EQ(m_device->Reset(&p), D3DERR_INVALIDCALL);
  // The vertex buffer and the back buffer reference are the two; the managed texture is in another
  // pool and does not hold up a reset.
  EXPECT_EQ(D3d9LiveObjectsInPool(m_device, D3DPOOL_DEFAULT), 2u);
  vb->Release();                                            // still bound: freed by the reset
  // The back buffer reference alone still blocks the reset.
  EXPECT_EQ(m_device->Reset(&p), D3DERR_INVALIDCALL);
  bb->Release();
  EXPECT_EQ(m_device->Reset(&p), D3D_OK);
  EXPECT_EQ(State().streamSource, nullptr);
  EXPECT_EQ(D3d9LiveObjects(m_device), 1u);                 // the managed texture survives
  managed->Release();
}

TEST_F(D3d9Test, ReleasingTheDeviceReportsWhatIsStillHeld) {
  ASSERT_EQ(Create(Windowed()), D3D_OK);
  IDirect3DTexture9* tex = nullptr;
  m_device->CreateTexture(16, 16, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tex, nullptr);
  m_device->Release();
  m_device = nullptr;
  EXPECT_EQ(D3d9GetJournal().leaks, 1u);
  // 23 is the numeric value of D3DFMT_R5G6B5.
  EXPECT_NE(D3d9GetJournal().leakReport.find("texture 16x16, 1 levels, format 23"), std::string::npos);
  EXPECT_EQ(tex->Release(), 0u);                            // still safe to release afterwards
  // TearDown expects a leak count of 0, and this test has recorded a leak on purpose.
  D3d9GetJournal().Clear();
}

TEST_F(D3d9Test, ScriptedFaults) {
  D3d9Script& script = D3d9GetScript();
  script.createDeviceResult = D3DERR_DRIVERINTERNALERROR;
  EXPECT_EQ(Create(Windowed()), D3DERR_DRIVERINTERNALERROR);
  // The forced result stays in force until it is put back.
  script.createDeviceResult = D3D_OK;
  ASSERT_EQ(Create(Windowed()), D3D_OK);
  // The number is how many creations in this format fail: the first is refused, the second
  // succeeds.
  script.textureFailures[D3DFMT_A8R8G8B8] = 1;
  IDirect3DTexture9* tex = nullptr;
  EXPECT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  tex->Release();
  // TestCooperativeLevel takes one entry per call and reports D3D_OK when the list is used up.
  // Present in between repeats the lost state without taking an entry, so the next test still gets
  // D3DERR_DEVICENOTRESET.
  script.cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
  script.validateResult = D3DERR_UNSUPPORTEDCOLOROPERATION;
  DWORD passes = 0;
  EXPECT_EQ(m_device->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION);
  // Shader creation is checked against the caps as they stand now, although the device already
  // exists: version 1.4 is refused and 1.1 accepted.
  script.caps.PixelShaderVersion = D3DPsVersion(1, 1);
  const DWORD ps14[] = {D3DPsVersion(1, 4), 0x0000FFFF};
  const DWORD ps11[] = {D3DPsVersion(1, 1), 0x0001FFFE, 0x00766F6D, 0x0000FFFF};
  IDirect3DPixelShader9* shader = nullptr;
  EXPECT_EQ(m_device->CreatePixelShader(ps14, &shader), D3DERR_INVALIDCALL);
  ASSERT_EQ(m_device->CreatePixelShader(ps11, &shader), D3D_OK);
  uint32_t count = 0;
  D3d9GetShaderTokens(shader, &count);
  // The count covers the whole ps11 array, from the version word to the closing 0x0000FFFF.
  EXPECT_EQ(count, 4u);
  shader->Release();
}

TEST(D3d9LibraryTest, EntryPointAndCreation) {
  // There is no fixture here, so the test resets the script itself.
  D3d9ScriptReset();
  auto create = reinterpret_cast<PFNDIRECT3DCREATE9>(D3d9LibraryLookup("Direct3DCreate9"));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(D3d9LibraryLookup("Direct3DCreate9Ex"), nullptr);
  EXPECT_EQ(create(32), nullptr);
  // This hides the entry point from lookups, but the pointer fetched earlier still works; making
  // creation itself fail takes createFails.
  D3d9GetScript().noEntryPoint = true;
  EXPECT_EQ(D3d9LibraryLookup("Direct3DCreate9"), nullptr);
  D3d9GetScript().createFails = true;
  EXPECT_EQ(create(D3D_SDK_VERSION), nullptr);
  // Clears both faults, or the creation below would return null.
  D3d9ScriptReset();
  IDirect3D9* d3d = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DDISPLAYMODE mode;
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 4u);
  // Alpha formats are no display formats, so they have no modes.
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
  ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 800u);
  // Mode indices count from 0, so with four modes index 4 is one past the end.
  EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 4, &mode), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                   D3DFMT_R5G6B5),
            D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                   D3DFMT_DXT1),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3d9Test, TheAdapterCanTakeTheDisplaysModes) {
  // SDL picks its video driver when video starts, so the variable must be set before the display
  // is queried.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(D3d9ScriptUseDisplay(), 1);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL is left as it was found";
  const D3d9Script& script = D3d9GetScript();
  ASSERT_FALSE(script.modes.empty());
  EXPECT_EQ(script.desktop.Format, D3DFMT_X8R8G8B8);
  EXPECT_GT(script.desktop.Width, 0u);
  EXPECT_EQ(script.desktop.RefreshRate, 60u) << "the dummy display names no rate";
  // m_d3d was created in SetUp, before the modes were replaced, and still reports the new ones.
  // Both colour formats offer the same number.
  UINT count = m_d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
  EXPECT_EQ(m_d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), count);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(m_d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
  EXPECT_EQ(Create(FullScreen(mode.Width, mode.Height, D3DFMT_X8R8G8B8, 60)), D3D_OK)
      << "a full-screen device in the display's own mode";
}

TEST_F(D3d9Test, PresentShowsTheBackBufferInItsWindow) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("d3d9", 0, 0, 64, 48, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  ASSERT_EQ(Create(Windowed(D3DFMT_UNKNOWN, window)), D3D_OK);
  EXPECT_EQ(m_params.BackBufferWidth, 64u);                 // the window's size
  EXPECT_EQ(m_params.BackBufferHeight, 48u);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040C0, 1.0f, 0);
  EXPECT_EQ(m_device->BeginScene(), D3D_OK);
  // The refused call is not counted: the journal shows one present after both.
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);   // inside a scene
  m_device->EndScene();
  EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(D3d9GetJournal().presents, 1u);
  EXPECT_EQ(D3d9GetJournal().windowPresents, 1u);
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  ASSERT_NE(shown, nullptr);
  uint32_t pixel = 0;
  SDL_LockSurface(shown);
  memcpy(&pixel, shown->pixels, 4);
  SDL_UnlockSurface(shown);
  uint8_t r, g, b;
  // Decoding through the surface's own format keeps the check independent of the window's channel
  // order.
  SDL_GetRGB(pixel, shown->format, &r, &g, &b);
  EXPECT_EQ(r, 0x20);
  EXPECT_EQ(g, 0x40);
  EXPECT_EQ(b, 0xC0);
  // The device presents into the window, so it goes before the window is destroyed; the null keeps
  // TearDown from releasing it again.
  m_device->Release();
  m_device = nullptr;
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
