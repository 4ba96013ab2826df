// d3d9: the interfaces, records and constants of the Direct3D 9 layer, as the graphics device
// calls them. The library behind them is a software device of the project's own: it keeps
// every surface, texture and buffer in memory, validates and records every call, clears and
// presents its back buffer, and draws nothing (Direct3D9/D3d9Script.h scripts its adapter and
// reads its records). The program reaches it as "d3d9.dll" through the run-time library table
// and its entry point "Direct3DCreate9".
#pragma once

#include <cstdint>

// ---- basic types -----------------------------------------------------------------------------
typedef int32_t  HRESULT;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t  INT;
// Fixed at 32 bits, since a plain long is 64 bits wide on some platforms and would change the
// layout of RECT.
typedef int32_t  LONG;
// An integer, not a bool: it takes four bytes in the records, and any value other than zero counts
// as true.
typedef int32_t  BOOL;
typedef uint16_t WORD;
typedef uint32_t D3DCOLOR;         // 0xAARRGGBB
// The device window: an SDL_Window, or null for a device without a window.
typedef struct SDL_Window* HWND;

// The first character lands in the lowest byte, so 'D','X','T','1' gives 0x31545844. The step
// through uint8_t keeps a negative char from spreading its sign over the higher bytes.
constexpr uint32_t MakeFourCc(char a, char b, char c, char d) {
  return (uint32_t)(uint8_t)a | (uint32_t)(uint8_t)b << 8 | (uint32_t)(uint8_t)c << 16 | (uint32_t)(uint8_t)d << 24;
}

// ---- results ---------------------------------------------------------------------------------
constexpr HRESULT  D3D_OK                              = 0;
// The failure codes have the top bit set, which makes them negative once cast to HRESULT;
// D3dFailed relies on that.
constexpr HRESULT  E_FAIL                              = (HRESULT)0x80004005;
constexpr HRESULT  E_OUTOFMEMORY                       = (HRESULT)0x8007000E;
constexpr HRESULT  D3DERR_WRONGTEXTUREFORMAT           = (HRESULT)0x88760818;
constexpr HRESULT  D3DERR_UNSUPPORTEDCOLOROPERATION    = (HRESULT)0x88760819;
constexpr HRESULT  D3DERR_UNSUPPORTEDCOLORARG          = (HRESULT)0x8876081A;
constexpr HRESULT  D3DERR_UNSUPPORTEDALPHAOPERATION    = (HRESULT)0x8876081B;
constexpr HRESULT  D3DERR_UNSUPPORTEDALPHAARG          = (HRESULT)0x8876081C;
constexpr HRESULT  D3DERR_TOOMANYOPERATIONS            = (HRESULT)0x8876081D;
constexpr HRESULT  D3DERR_CONFLICTINGTEXTUREFILTER     = (HRESULT)0x8876081E;
constexpr HRESULT  D3DERR_UNSUPPORTEDFACTORVALUE       = (HRESULT)0x8876081F;
constexpr HRESULT  D3DERR_UNSUPPORTEDTEXTUREFILTER     = (HRESULT)0x88760822;
constexpr HRESULT  D3DERR_DRIVERINTERNALERROR          = (HRESULT)0x88760827;
constexpr HRESULT  D3DERR_OUTOFVIDEOMEMORY             = (HRESULT)0x8876017C;
// A lost device can't be reset yet: the caller keeps polling TestCooperativeLevel until it answers
// D3DERR_DEVICENOTRESET, and only then calls Reset.
constexpr HRESULT  D3DERR_DEVICELOST                   = (HRESULT)0x88760868;
constexpr HRESULT  D3DERR_DEVICENOTRESET               = (HRESULT)0x88760869;
constexpr HRESULT  D3DERR_NOTAVAILABLE                 = (HRESULT)0x8876086A;
constexpr HRESULT  D3DERR_INVALIDCALL                  = (HRESULT)0x8876086C;

// Tests the sign instead of comparing with D3D_OK, so a positive result also counts as success.
constexpr bool D3dFailed(HRESULT hr)    { return hr < 0; }
constexpr bool D3dSucceeded(HRESULT hr) { return hr >= 0; }

constexpr uint32_t D3D_SDK_VERSION     = 31;
constexpr uint32_t D3DADAPTER_DEFAULT  = 0;

// ---- formats, device and resource types ------------------------------------------------------
enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN     = 0,
  D3DFMT_A8R8G8B8    = 21,
  D3DFMT_X8R8G8B8    = 22,
  D3DFMT_R5G6B5      = 23,
  D3DFMT_X1R5G5B5    = 24,
  D3DFMT_A1R5G5B5    = 25,
  D3DFMT_A4R4G4B4    = 26,
  D3DFMT_A2R10G10B10 = 35,
  D3DFMT_D32         = 71,
  D3DFMT_D24S8       = 75,
  D3DFMT_D24X8       = 77,
  D3DFMT_D16         = 80,
  // The format of 16-bit indices in an index buffer, not a pixel format.
  D3DFMT_INDEX16     = 101,
  // The DXT formats use their character code as value and store 4 x 4 texel blocks, so sizes and
  // pitches are counted in blocks: a 2 x 2 level still takes one whole block.
  D3DFMT_DXT1        = MakeFourCc('D', 'X', 'T', '1'),
  D3DFMT_DXT3        = MakeFourCc('D', 'X', 'T', '3'),
  D3DFMT_DXT5        = MakeFourCc('D', 'X', 'T', '5')
};

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// The numbers are Direct3D's own, so the gaps in this and the other enumerations stay open;
// renumbering would change what a value means.
enum D3DRESOURCETYPE : uint32_t {
  D3DRTYPE_SURFACE = 1, D3DRTYPE_TEXTURE = 3, D3DRTYPE_VERTEXBUFFER = 6, D3DRTYPE_INDEXBUFFER = 7
};

// Resources in D3DPOOL_DEFAULT have to be released before Reset and made again afterwards, while
// managed and system memory ones outlive it.
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };

enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DBACKBUFFER_TYPE : uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };

// ---- usages, pools, locks, creation ----------------------------------------------------------
constexpr DWORD D3DUSAGE_RENDERTARGET       = 0x001;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL       = 0x002;
// A promise by the caller not to read the buffer back through a lock.
constexpr DWORD D3DUSAGE_WRITEONLY          = 0x008;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x010;
// Belongs with D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE, which are meant for dynamic resources, and
// does not go together with D3DPOOL_MANAGED.
constexpr DWORD D3DUSAGE_DYNAMIC            = 0x200;
constexpr DWORD D3DUSAGE_AUTOGENMIPMAP      = 0x400;

constexpr DWORD D3DLOCK_READONLY            = 0x0010;
constexpr DWORD D3DLOCK_NOSYSLOCK           = 0x0800;
// The caller promises to leave alone any data that earlier draws may still use, so the lock need
// not wait for them.
constexpr DWORD D3DLOCK_NOOVERWRITE         = 0x1000;
// Gives up the whole old content, so everything that later draws need must be written again.
constexpr DWORD D3DLOCK_DISCARD             = 0x2000;

// Without this flag Direct3D 9 may switch the x87 unit of the calling thread to single precision,
// which changes the results of double arithmetic elsewhere in the program.
constexpr DWORD D3DCREATE_FPU_PRESERVE               = 0x02;
// A device is created with one kind of vertex processing, so this flag and the hardware one
// exclude each other.
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING  = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING  = 0x40;

// Has to be asked for at creation or Reset if the back buffer is to be locked later.
constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER   = 0x1;
constexpr UINT  D3DPRESENT_INTERVAL_DEFAULT          = 0x0;
constexpr UINT  D3DPRESENT_INTERVAL_ONE              = 0x1;
// Uses the top bit, so the interval must stay in an unsigned type. It presents without waiting for
// the vertical retrace.
constexpr UINT  D3DPRESENT_INTERVAL_IMMEDIATE        = 0x80000000;

constexpr DWORD D3DSGR_NO_CALIBRATION       = 0x0;
// The clear flags combine: target and depth together are 0x3. Stencil may be added only when the
// depth format has stencil bits, as D3DFMT_D24S8 does.
constexpr DWORD D3DCLEAR_TARGET             = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER            = 0x2;
constexpr DWORD D3DCLEAR_STENCIL            = 0x4;

// ---- flexible vertex formats -----------------------------------------------------------------
constexpr DWORD D3DFVF_XYZ                  = 0x002;
// The bits say which parts a vertex has, while their order in memory is fixed: position, normal,
// diffuse, specular, texture coordinates.
constexpr DWORD D3DFVF_NORMAL               = 0x010;
constexpr DWORD D3DFVF_DIFFUSE              = 0x040;
constexpr DWORD D3DFVF_SPECULAR             = 0x080;
// These four bits hold a number, not flags. For 0x252 (position, normal, diffuse, two sets) the
// mask gives 0x200 and the shift gives 2; combining D3DFVF_TEX1 with D3DFVF_TEX2 would mean three
// sets.
constexpr DWORD D3DFVF_TEXCOUNT_MASK        = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT       = 8;
constexpr DWORD D3DFVF_TEX1                 = 0x100;
constexpr DWORD D3DFVF_TEX2                 = 0x200;

// ---- capabilities ------------------------------------------------------------------------------
constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
constexpr DWORD D3DCAPS2_FULLSCREENGAMMA       = 0x00020000;
constexpr DWORD D3DCAPS2_CANAUTOGENMIPMAP      = 0x40000000;
// The bit for an operation is 1 shifted left by its D3DTEXTUREOP value less one: D3DTOP_MODULATE
// is 4, which gives 0x8, and D3DTOP_ADD is 7, which gives 0x40.
constexpr DWORD D3DTEXOPCAPS_DISABLE           = 0x00000001;
constexpr DWORD D3DTEXOPCAPS_SELECTARG1        = 0x00000002;
constexpr DWORD D3DTEXOPCAPS_SELECTARG2        = 0x00000004;
constexpr DWORD D3DTEXOPCAPS_MODULATE          = 0x00000008;
constexpr DWORD D3DTEXOPCAPS_ADD               = 0x00000040;
constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR     = 0x00000200;
constexpr DWORD D3DPTFILTERCAPS_MINFANISOTROPIC = 0x00000400;
constexpr DWORD D3DPTFILTERCAPS_MIPFLINEAR     = 0x00020000;
constexpr DWORD D3DPRASTERCAPS_FOGTABLE        = 0x00000100;
constexpr DWORD D3DPRASTERCAPS_MIPMAPLODBIAS   = 0x00002000;
constexpr DWORD D3DPRASTERCAPS_WFOG            = 0x00100000;
constexpr DWORD D3DPRASTERCAPS_DEPTHBIAS       = 0x04000000;

// Shader versions: 0xFFFF0000 | major << 8 | minor for pixel shaders, 0xFFFE0000 for vertex ones.
constexpr DWORD D3DPsVersion(uint32_t major, uint32_t minor) { return 0xFFFF0000u | major << 8 | minor; }
// Version 2.0 gives 0xFFFE0200. Versions of one kind can be compared as plain numbers because the
// major part lies above the minor; the high word makes such a comparison useless between pixel and
// vertex versions.
constexpr DWORD D3DVsVersion(uint32_t major, uint32_t minor) { return 0xFFFE0000u | major << 8 | minor; }

// ---- render, sampler and texture stage states ------------------------------------------------
enum D3DRENDERSTATETYPE : uint32_t {
  D3DRS_ZENABLE               = 7,
  D3DRS_FILLMODE              = 8,
  D3DRS_ZWRITEENABLE          = 14,
  D3DRS_ALPHATESTENABLE       = 15,
  D3DRS_SRCBLEND              = 19,
  D3DRS_DESTBLEND             = 20,
  D3DRS_CULLMODE              = 22,
  D3DRS_ZFUNC                 = 23,
  D3DRS_ALPHAREF              = 24,
  D3DRS_ALPHAFUNC             = 25,
  D3DRS_ALPHABLENDENABLE      = 27,
  D3DRS_FOGENABLE             = 28,
  D3DRS_FOGCOLOR              = 34,
  // Table fog is computed per pixel, D3DRS_FOGVERTEXMODE per vertex; for vertex fog this state has
  // to be D3DFOG_NONE.
  D3DRS_FOGTABLEMODE          = 35,
  // Fog start, end and density and both depth biases are floats. SetRenderState takes a DWORD, so
  // callers pass the bit pattern of the float, not a converted integer: 1.0f travels as
  // 0x3F800000.
  D3DRS_FOGSTART              = 36,
  D3DRS_FOGEND                = 37,
  D3DRS_FOGDENSITY            = 38,
  D3DRS_LIGHTING              = 137,
  D3DRS_AMBIENT               = 139,
  D3DRS_FOGVERTEXMODE         = 140,
  D3DRS_LOCALVIEWER           = 142,
  D3DRS_NORMALIZENORMALS      = 143,
  D3DRS_DIFFUSEMATERIALSOURCE = 145,
  D3DRS_AMBIENTMATERIALSOURCE = 147,
  D3DRS_SLOPESCALEDEPTHBIAS   = 175,
  D3DRS_DEPTHBIAS             = 195
};
// Sizes the renderStates array of D3d9DeviceState, so a state added above must have a number below
// 256; the highest now is 195.
constexpr uint32_t D3DRS_COUNT = 256;          // render states the device stores

enum D3DSAMPLERSTATETYPE : uint32_t {
  D3DSAMP_ADDRESSU      = 1,
  D3DSAMP_ADDRESSV      = 2,
  D3DSAMP_MAGFILTER     = 5,
  D3DSAMP_MINFILTER     = 6,
  D3DSAMP_MIPFILTER     = 7,
  // A float passed as its bit pattern, like the float render states.
  D3DSAMP_MIPMAPLODBIAS = 8,
  D3DSAMP_MAXANISOTROPY = 10
};
constexpr uint32_t D3DSAMP_COUNT = 16;

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
  D3DTSS_COLOROP               = 1,
  D3DTSS_COLORARG1             = 2,
  D3DTSS_COLORARG2             = 3,
  D3DTSS_ALPHAOP               = 4,
  // Two values in one: the low word picks the coordinate set and the high word one of the
  // D3DTSS_TCI modes. Set 1 with camera space normals is 0x10001.
  D3DTSS_TEXCOORDINDEX         = 11,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24
};
constexpr uint32_t D3DTSS_COUNT = 33;
// Sizes the per-stage arrays of D3d9DeviceState, so valid stages run from 0 to 7. An adapter may
// offer fewer through MaxSimultaneousTextures.
constexpr uint32_t D3D_MAXSTAGES = 8;          // texture stages and samplers

constexpr DWORD D3DTSS_TCI_PASSTHRU                    = 0x00000;
constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL           = 0x10000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION         = 0x20000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;

// The count says how many transformed coordinates go on to the rasterizer. D3DTTFF_PROJECTED is
// added to it and divides by the last of them: three coordinates with projection are 0x103.
enum D3DTEXTURETRANSFORMFLAGS : uint32_t {
  D3DTTFF_DISABLE = 0, D3DTTFF_COUNT1 = 1, D3DTTFF_COUNT2 = 2, D3DTTFF_COUNT3 = 3, D3DTTFF_COUNT4 = 4,
  D3DTTFF_PROJECTED = 0x100
};

enum D3DTEXTUREFILTERTYPE : uint32_t {
  D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3
};
enum D3DTEXTUREADDRESS : uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3 };

enum D3DTEXTUREOP : uint32_t {
  D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4, D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6, D3DTOP_ADD = 7, D3DTOP_BLENDTEXTUREALPHA = 13
};

enum D3DBLEND : uint32_t {
  D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3, D3DBLEND_INVSRCCOLOR = 4, D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6, D3DBLEND_DESTALPHA = 7, D3DBLEND_INVDESTALPHA = 8, D3DBLEND_DESTCOLOR = 9
};

enum D3DCMPFUNC : uint32_t {
  D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4, D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8
};

enum D3DFOGMODE : uint32_t { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
// Names the winding that is thrown away, not the one that is kept.
enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFILLMODE : uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DMATERIALCOLORSOURCE : uint32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };

enum D3DTRANSFORMSTATETYPE : uint32_t {
  // Texture matrices follow on from D3DTS_TEXTURE0, one per stage, so stage 3 uses 19 and the last
  // stage 23.
  D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_TEXTURE0 = 16, D3DTS_WORLD = 256
};

// Draw calls count primitives, not indices. Ten triangles read 30 indices as a list but 12 as a
// strip or fan, since each triangle after the first adds one.
enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_POINTLIST = 1, D3DPT_LINELIST = 2, D3DPT_LINESTRIP = 3, D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5, D3DPT_TRIANGLEFAN = 6
};

enum D3DLIGHTTYPE : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// ---- records -----------------------------------------------------------------------------------
struct RECT {
  LONG              left;
  LONG              top;
  // Right and bottom lie just outside the rectangle, so the width is right - left: {0, 0, 64, 32}
  // covers 64 x 32 pixels.
  LONG              right;
  LONG              bottom;
};

struct D3DDISPLAYMODE {
  UINT              Width;
  UINT              Height;
  UINT              RefreshRate;
  D3DFORMAT         Format;
};

struct D3DADAPTER_IDENTIFIER9 {
  char              Driver[512];
  char              Description[512];
  char              DeviceName[32];
  int64_t           DriverVersion;     // high word: product and version, low word: sub-version and build
  uint32_t          VendorId;
  uint32_t          DeviceId;
  uint32_t          SubSysId;
  uint32_t          Revision;
};

// What the device of an adapter can do: the members the graphics device reads.
struct D3DCAPS9 {
  D3DDEVTYPE        DeviceType;
  UINT              AdapterOrdinal;
  DWORD             Caps2;
  DWORD             DevCaps;
  DWORD             RasterCaps;
  DWORD             TextureFilterCaps;
  DWORD             TextureOpCaps;
  DWORD             MaxTextureWidth;
  DWORD             MaxTextureHeight;
  DWORD             MaxAnisotropy;
  DWORD             MaxSimultaneousTextures;
  DWORD             MaxVertexIndex;
  // A limit on one draw call; larger meshes have to be split.
  DWORD             MaxPrimitiveCount;
  DWORD             PixelShaderVersion;   // D3DPsVersion
  DWORD             VertexShaderVersion;
};

// CreateDevice and Reset take this record through a pointer that isn't const, so callers must
// allow for its members having changed on return.
struct D3DPRESENT_PARAMETERS {
  UINT              BackBufferWidth;
  UINT              BackBufferHeight;
  D3DFORMAT         BackBufferFormat;
  UINT              BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD             MultiSampleQuality;
  D3DSWAPEFFECT     SwapEffect;
  HWND              hDeviceWindow;
  BOOL              Windowed;
  BOOL              EnableAutoDepthStencil;
  // Matters only while EnableAutoDepthStencil is set.
  D3DFORMAT         AutoDepthStencilFormat;
  DWORD             Flags;
  // Has to be 0 for a windowed device, which runs at the rate of the desktop.
  UINT              FullScreen_RefreshRateInHz;
  UINT              PresentationInterval;
};

struct D3DSURFACE_DESC {
  D3DFORMAT         Format;
  D3DRESOURCETYPE   Type;
  DWORD             Usage;
  D3DPOOL           Pool;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD             MultiSampleQuality;
  // For a texture level this is the size of that level, not of the whole texture.
  UINT              Width;
  UINT              Height;
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT         Format;
  D3DRESOURCETYPE   Type;
  DWORD             Usage;
  D3DPOOL           Pool;
  UINT              Size;
  DWORD             FVF;
};

struct D3DINDEXBUFFER_DESC {
  D3DFORMAT         Format;
  D3DRESOURCETYPE   Type;
  DWORD             Usage;
  D3DPOOL           Pool;
  UINT              Size;
};

struct D3DLOCKED_RECT {
  // Bytes from one row to the next, which may exceed width times pixel size, so row y starts at
  // pBits plus y * Pitch. In DXT formats a row is a row of blocks, four texels high.
  INT               Pitch;
  void*             pBits;
};

struct D3DVIEWPORT9 {
  DWORD             X;
  DWORD             Y;
  DWORD             Width;
  DWORD             Height;
  float             MinZ;
  float             MaxZ;
};

// Direct3D multiplies row vectors from the left, so the first index is the row and a translation
// sits in m[3][0] to m[3][2].
struct D3DMATRIX {
  float             m[4][4];
};

struct D3DVECTOR {
  float             x, y, z;
};

struct D3DCOLORVALUE {
  float             r, g, b, a;
};

struct D3DMATERIAL9 {
  D3DCOLORVALUE     Diffuse;
  D3DCOLORVALUE     Ambient;
  D3DCOLORVALUE     Specular;
  D3DCOLORVALUE     Emissive;
  float             Power;
};

struct D3DLIGHT9 {
  D3DLIGHTTYPE      Type;
  D3DCOLORVALUE     Diffuse;
  D3DCOLORVALUE     Specular;
  D3DCOLORVALUE     Ambient;
  D3DVECTOR         Position;
  D3DVECTOR         Direction;
  float             Range;
  float             Falloff;
  float             Attenuation0;
  float             Attenuation1;
  float             Attenuation2;
  // The inner cone angle of a spot light, with Phi as the outer one, both in radians; other light
  // types ignore them.
  float             Theta;
  float             Phi;
};
// One word for the type, 12 for three colours, 6 for two vectors and 7 single floats make 26. The
// data array of D3d9Record has the same length, so a light that grows stops the build here.
static_assert(sizeof(D3DLIGHT9) == 26 * 4, "26 words");

// Each table maps an 8-bit level to a 16-bit output. A ramp that changes nothing holds i * 257,
// which takes 255 to 65535.
struct D3DGAMMARAMP {
  WORD              red[256];
  WORD              green[256];
  WORD              blue[256];
};

// ---- interfaces ------------------------------------------------------------------------------
// Every object counts the references its callers hold; Release returns the count left and frees
// the object at 0 (or once the device no longer holds it bound).
class IUnknown {
public:
  virtual uint32_t  AddRef               () = 0;
  virtual uint32_t  Release              () = 0;

protected:
  // Protected and not virtual here and in the interfaces below, so delete through an interface
  // pointer doesn't compile and callers have to use Release.
  ~IUnknown() = default;
};

class IDirect3DSurface9 : public IUnknown {
public:
  virtual HRESULT   GetDesc              (D3DSURFACE_DESC* desc) = 0;
  // A null rect locks the whole surface. Each successful lock needs its UnlockRect, and pBits is
  // not to be used after it.
  virtual HRESULT   LockRect             (D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT   UnlockRect           () = 0;

protected:
  ~IDirect3DSurface9() = default;
};

class IDirect3DTexture9 : public IUnknown {
public:
  virtual DWORD     GetLevelCount        () = 0;
  // Level 0 is the full size, and each further level halves both sides but never below 1: level 5
  // of a 64 x 16 texture is 2 x 1.
  virtual HRESULT   GetLevelDesc         (UINT level, D3DSURFACE_DESC* desc) = 0;
  // The surface comes back with a reference for the caller, who must release it separately from
  // the texture.
  virtual HRESULT   GetSurfaceLevel      (UINT level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT   LockRect             (UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT   UnlockRect           (UINT level) = 0;

protected:
  ~IDirect3DTexture9() = default;
};

class IDirect3DVertexBuffer9 : public IUnknown {
public:
  // Offset and size are in bytes, and 0 for both means the whole buffer. The data pointer ends
  // with Unlock.
  virtual HRESULT   Lock                 (UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT   Unlock               () = 0;
  virtual HRESULT   GetDesc              (D3DVERTEXBUFFER_DESC* desc) = 0;

protected:
  ~IDirect3DVertexBuffer9() = default;
};

class IDirect3DIndexBuffer9 : public IUnknown {
public:
  virtual HRESULT   Lock                 (UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT   Unlock               () = 0;
  virtual HRESULT   GetDesc              (D3DINDEXBUFFER_DESC* desc) = 0;

protected:
  ~IDirect3DIndexBuffer9() = default;
};

// Adds nothing to the reference count: to callers a shader is a handle to pass to SetPixelShader.
class IDirect3DPixelShader9 : public IUnknown {
protected:
  ~IDirect3DPixelShader9() = default;
};

class IDirect3DVertexShader9 : public IUnknown {
protected:
  ~IDirect3DVertexShader9() = default;
};

// A frame normally runs from BeginScene through states and draws to EndScene and then Present.
// States stay set from one draw to the next, so a caller has to undo whatever later draws should
// not inherit.
class IDirect3DDevice9 : public IUnknown {
public:
  // Device life and frames.
  virtual HRESULT   TestCooperativeLevel () = 0;
  // Callers first let go of their default pool resources and of surfaces obtained from the device.
  // States return to their defaults, so everything the program relies on must be set again.
  virtual HRESULT   Reset                (D3DPRESENT_PARAMETERS* params) = 0;
  virtual HRESULT   Present              (const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) = 0;
  // Hands out a reference, as GetRenderTarget and GetDepthStencilSurface do; one that is kept
  // stands in the way of Reset.
  virtual HRESULT   GetBackBuffer        (UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) = 0;
  // Returns nothing, so a caller can't learn from it whether the ramp took effect.
  virtual void      SetGammaRamp         (UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) = 0;
  virtual HRESULT   BeginScene           () = 0;
  virtual HRESULT   EndScene             () = 0;
  // A count of 0 with null rects clears the whole viewport, not necessarily the whole target.
  virtual HRESULT   Clear                (DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
  // Resources.
  virtual HRESULT   CreateTexture        (UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle) = 0;
  virtual HRESULT   CreateVertexBuffer   (UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                          IDirect3DVertexBuffer9** buffer, void* sharedHandle) = 0;
  virtual HRESULT   CreateIndexBuffer    (UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DIndexBuffer9** buffer, void* sharedHandle) = 0;
  // No length is passed: the stream is bounded by its end token, which is why the assembler closes
  // each stream with D3DSIO_END.
  virtual HRESULT   CreatePixelShader    (const DWORD* function, IDirect3DPixelShader9** shader) = 0;
  // Render targets.
  virtual HRESULT   SetRenderTarget      (DWORD index, IDirect3DSurface9* surface) = 0;
  virtual HRESULT   GetRenderTarget      (DWORD index, IDirect3DSurface9** surface) = 0;
  virtual HRESULT   GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
  // States.
  virtual HRESULT   SetTransform         (D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT   SetViewport          (const D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT   GetViewport          (D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT   SetMaterial          (const D3DMATERIAL9* material) = 0;
  virtual HRESULT   SetLight             (DWORD index, const D3DLIGHT9* light) = 0;
  virtual HRESULT   LightEnable          (DWORD index, BOOL enable) = 0;
  virtual HRESULT   SetRenderState       (D3DRENDERSTATETYPE state, DWORD value) = 0;
  // Null unbinds the stage. A bound texture is held by the device, so it can outlive the caller's
  // last Release.
  virtual HRESULT   SetTexture           (DWORD stage, IDirect3DTexture9* texture) = 0;
  virtual HRESULT   SetTextureStageState (DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT   SetSamplerState      (DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
  virtual HRESULT   ValidateDevice       (DWORD* passes) = 0;
  // Drawing.
  virtual HRESULT   DrawIndexedPrimitive (D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                          UINT numVertices, UINT startIndex, UINT primCount) = 0;
  virtual HRESULT   SetFVF               (DWORD fvf) = 0;
  virtual HRESULT   SetVertexShader      (IDirect3DVertexShader9* shader) = 0;
  // Offset and stride are in bytes, and the stride should match the vertex size that the format
  // describes.
  virtual HRESULT   SetStreamSource      (UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
  virtual HRESULT   SetIndices           (IDirect3DIndexBuffer9* buffer) = 0;
  virtual HRESULT   SetPixelShader       (IDirect3DPixelShader9* shader) = 0;
  // Counts registers of four floats each: start 3 and count 2 fill c3 and c4 and read 8 floats.
  virtual HRESULT   SetPixelShaderConstantF(UINT startRegister, const float* data, UINT count) = 0;

protected:
  ~IDirect3DDevice9() = default;
};

class IDirect3D9 : public IUnknown {
public:
  virtual UINT      GetAdapterCount      () = 0;
  virtual HRESULT   GetAdapterIdentifier (UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
  virtual UINT      GetAdapterModeCount  (UINT adapter, D3DFORMAT format) = 0;
  // The index runs from 0 to one less than GetAdapterModeCount returns for the same format, since
  // modes are listed separately by format.
  virtual HRESULT   EnumAdapterModes     (UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) = 0;
  virtual HRESULT   GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  // Asks whether checkFormat can be used for this resource type and usage while the display is in
  // adapterFormat. A depth format is asked for as a surface with D3DUSAGE_DEPTHSTENCIL.
  virtual HRESULT   CheckDeviceFormat    (UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                          D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
  virtual HRESULT   GetDeviceCaps        (UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
  virtual HRESULT   CreateDevice         (UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                          D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) = 0;

protected:
  ~IDirect3D9() = default;
};

// The library's entry point "Direct3DCreate9": null for an SDK version other than D3D_SDK_VERSION.
typedef IDirect3D9* (*PFNDIRECT3DCREATE9)(uint32_t sdkVersion);
