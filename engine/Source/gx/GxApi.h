// GxApi: the flat interface through which the engine talks to the one current graphics device.
// Each function validates its arguments, in argument order, and forwards to the device. A failed
// check is a fatal parameter error (the process ends with the check's text) or an assertion.
// Functions marked "timed" charge their time to the Gx activity. Main thread only.
#pragma once

#include "gx/CGxDevice.h"
#include "YErr.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t GX_SCRATCH_VERTEX_BYTES = sizeof(CGxVertexPNCT0T1) * Gx_MaxVertices;   // limit, exclusive
// Counted in bytes, not indices, as is the argument of GxScratchIndexBuffer.
constexpr uint32_t GX_SCRATCH_INDEX_BYTES  = sizeof(uint16_t) * Gx_MaxIndices;            // limit, exclusive
// 4 * 512 * 512 = 1048576 bytes, a texture of the largest size at four bytes a texel. The limit is
// inclusive because such a texture needs exactly this much.
constexpr uint32_t GX_SCRATCH_TEXEL_BYTES  = 4 * Gx_MaxTexWidth * Gx_MaxTexHeight;        // limit, inclusive
// With these two values the 257th format takes the list to room for 256 + 64 = 320.
constexpr uint32_t GX_FORMATLIST_RESERVE   = 256;
constexpr uint32_t GX_FORMATLIST_CHUNK     = 64;

// ---- the current device ----------------------------------------------------------------------
extern CGxDevice* g_theGxDevicePtr;

// ---- device and window -----------------------------------------------------------------------
TYGrowableArray<CGxFormat>* GxDevFormats(uint32_t api);   // null when no format was found
// Null means that a device already exists, the api is unknown or the set-up failed. In the first
// case the existing device is left alone and stays current.
CGxDevice*  GxDevCreate              (uint32_t api, OSWINDOWPROC windowProc, const CGxFormat* format);
CGxDevice*  GxDevCreateOnWindow      (uint32_t api, OsWindow* window, const CGxFormat* format);
// Accepts null and does nothing. Any other pointer than the current device ends the process.
void        GxDevDestroy             (CGxDevice* devicePtr);
int         GxDevSetFormat           (const CGxFormat* format);
const CGxFormat* GxDevFormat         ();
uint32_t    GxDevApi                 ();
int         GxDevWindowEvent         (uint32_t event, const NQuillan::CRect* rect, uintptr_t word);
// Answers null when there is no device; GxDevWindowVisible likewise answers 0.
OsWindow*   GxDevWindowHandle        ();
int         GxDevWindowRect          (NQuillan::CRect* rect);
int         GxDevWindowScreenRect    (NQuillan::CRect* rect);
int         GxDevWindowVisible       ();
void        GxDevSetTexLodShift      (uint32_t shift);
uint32_t    GxDevTexLodShift         ();
void        GxDevSetTex32Bit         (uint32_t flag);
uint32_t    GxDevTex32Bit            ();
void        GxDevSetGammaValue       (float gamma);
void        GxDevSetGammaRamp        (const CGxGammaRamp ramp);
// The caller supplies the whole ramp: a full CGxGammaRamp is copied into it, whatever the array's
// own size.
void        GxDevGetGammaRamp        (CGxGammaRamp ramp);
void        GxDevGetDesktopGammaRamp (CGxGammaRamp ramp);
int         GxDevOverride            (uint32_t override, uint32_t value);
// The texture may be null; otherwise it must have been made with the render-target flag.
void        GxDevSetRenderTarget     (uint32_t index, CGxTex* texture, uintptr_t word);
void        GxDevRequestCapture      ();
void        GxDevGetCapture          (uint32_t* width, uint32_t* height, const NQuillan::CImVector** pixels);
void        GxDevReleaseCapture      ();
int         GxDevReadColor           (const NQuillan::CiRect& rect, TYGrowableArray<NQuillan::CImVector>& pixels);
int         GxDevReadDepth           (const NQuillan::CiRect& rect, TYGrowableArray<float>& values);
// This and the three calls after it go through no current device, so they can run before one is
// created.
int         GxDevEnumMonitorModes    (TYGrowableArray<CGxMonitorMode>& modes);
int         GxDevDesktopMode         (CGxMonitorMode* mode);
int         GxDevDetectAdapter       (uint16_t* vendorId, uint16_t* deviceId, uint32_t* driverHi, uint32_t* driverLo);
int         GxDevInferAdapter        (uint16_t* adapterClass);
// Refers to the device's own record: it needs a current device and must not be kept beyond
// GxDevDestroy.
const CGxCaps& GxCaps                ();

// ---- lights ------------------------------------------------------------------------------------
void        GxLightSet               (uint32_t whichLight, const CGxLight* light, NQuillan::C3Vector origin);
void        GxLightGet               (uint32_t whichLight, CGxLight* light);
void        GxLightEnable            (uint32_t whichLight, uint32_t enable);

// ---- render states ---------------------------------------------------------------------------
// A state of the wrong type or a value out of range is an assertion; the value is stored anyway.
// The float, integer and colour forms are inline (below): with a constant state their checks
// fold away and an unchanged value costs a compare.
inline void GxRsSet                  (EGxRenderState which, float value);
// The argument's type picks the form. Enumerators and bool promote to int and land here. A double
// or an unsigned value converts equally well to float and to int32_t, so the call is ambiguous and
// does not compile; write 1.0f, or cast.
inline void GxRsSet                  (EGxRenderState which, int32_t value);
inline void GxRsSet                  (EGxRenderState which, NQuillan::CImVector value);
// Defined out of line. A state number out of range is reported and the call dropped, where the
// three inline forms end the process.
void        GxRsSet                  (EGxRenderState which, void* value);
// The pointer type selects the form, and the caller must match it to the state's type, as no form
// checks this here.
void        GxRsGet                  (EGxRenderState which, float* value);
void        GxRsGet                  (EGxRenderState which, int32_t* value);
void        GxRsGet                  (EGxRenderState which, NQuillan::CImVector* value);
void        GxRsGet                  (EGxRenderState which, void** value);
void        GxRsPush                 ();
void        GxRsPop                  ();
void        GxRsSetDefaults          ();
uint32_t    GxRsStackOffset          ();
// enable is meant to be 0 or 1; another value is reported and passed on.
int         GxMasterEnableSet        (uint32_t state, uint32_t enable);
uint32_t    GxMasterEnable           (uint32_t state);

// ---- shaders ---------------------------------------------------------------------------------
void        GxVertexShaderSelect     (uint32_t shader);
// A null filename is reported and leaves *shader unwritten.
void        GxPixelShaderCreate      (CGxPixelShader** shader, const char* filename);
void        GxPixelShaderRelease     (CGxPixelShader** shader);
// p must come from this same shader. A null p is reported and changes nothing, so the result of
// GxShaderFindParam can be passed on, at the price of a report when the name is unknown.
void        GxShaderSetVector4       (CGxShader* shader, CGxShaderParam* p, const NQuillan::C4Vector& value);
void        GxShaderSetMatrix34      (CGxShader* shader, CGxShaderParam* p, const NQuillan::C34Matrix& value);
void        GxShaderSetMatrix44      (CGxShader* shader, CGxShaderParam* p, const NQuillan::C44Matrix& value);
// Starts a walk that goes on with GxShaderNextParam until null. It covers the shader's second
// parameter list only.
CGxShaderParam* GxShaderFirstParam   (CGxShader* shader);
CGxShaderParam* GxShaderNextParam    (CGxShader* shader, CGxShaderParam* param);
// The first parameter of the second list whose name matches in its first 32 characters.
CGxShaderParam* GxShaderFindParam    (CGxShader* shader, const char* name);

// ---- vertex formats, buffers, primitives -----------------------------------------------------
uint32_t    GxVertexSize             (uint32_t format);
int32_t     GxVertexMemberOffset     (uint32_t format, uint32_t member);
CGxBuf*     GxBufCreate              (uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
                                      GXBUFFILLCALLBACK fillCallback, void* fillArg);   // timed
void        GxBufLock                (CGxBuf* buf);                                     // timed
void        GxBufUnlock              ();                                                // timed
void        GxBufRenderBatches       (const CGxBatch* batches, uint32_t count);         // timed
void        GxBufRender              (const CGxBatch& batch);
void        GxBufDestroy             (CGxBuf** buf);
int         GxBufSetPoolSize         (uint32_t writeFreq, uint32_t format, uint32_t vertexSize, uint32_t indexSize);
CGxBuf*     GxBufShared              (uint32_t format);
void        GxPrimLockVertexPtrs     (uint32_t vertexCount, const NQuillan::C3Vector* pos, uint32_t posStride,
                                      const NQuillan::C3Vector* normal, uint32_t normalStride,
                                      const NQuillan::CImVector* color, uint32_t colorStride,
                                      const void* bone, uint32_t boneStride,
                                      const NQuillan::C2Vector* tex0, uint32_t tex0Stride,
                                      const NQuillan::C2Vector* tex1, uint32_t tex1Stride);   // timed
void        GxPrimLockIndexPtr       (uint32_t primType, uint32_t indexCount, const uint16_t* indices);   // timed
void        GxPrimDrawElements       ();                                                // timed
void        GxPrimUnlockIndexPtr     ();                                                // timed
void        GxPrimIndexDraw          (uint32_t primType, uint32_t indexCount, const uint16_t* indices);
void        GxPrimUnlockVertexPtrs   ();                                                // timed
void        GxPrimBegin              (uint32_t primType);
void        GxPrimEnd                ();
void        GxPrimVertex             (const NQuillan::C3Vector& v);
void        GxPrimTexCoord           (uint32_t stage, const NQuillan::C2Vector& tc);
void        GxPrimNormal             (const NQuillan::C3Vector& n);
void        GxPrimColor              (NQuillan::CImVector c);
void        GxPrimPointSize          (float size);
void        GxPrimLineWidth          (float width);

// ---- scene, transforms, counters -------------------------------------------------------------
void        GxSceneSetClearColor     (NQuillan::CImVector color);
// Writes through the pointer and returns that same pointer, so it must not be null.
NQuillan::CImVector* GxSceneClearColor(NQuillan::CImVector* color);
void        GxSceneClear             (uint32_t mask);                                   // timed
void        GxScenePresent           (uint32_t flags);                                  // timed
// The arguments are fractions from 0 to 1, paired by axis. X and Y need a minimum below the
// maximum, while for Z the two may be equal; anything else ends the process.
void        GxXformSetViewport       (float minX, float maxX, float minY, float maxY, float minZ, float maxZ);
void        GxXformViewport          (float* minX, float* maxX, float* minY, float* maxY, float* minZ, float* maxZ);
void        GxXformSetProjection     (const NQuillan::C44Matrix& matrix);
void        GxXformProjection        (NQuillan::C44Matrix& matrix);
void        GxXformSetView           (const NQuillan::C44Matrix& matrix);
void        GxXformView              (NQuillan::C44Matrix& matrix);
// Computes view times projection from the current top of the view stack on each call; nothing is
// cached here.
void        GxXformViewProjection    (NQuillan::C44Matrix& matrix);
void        GxXformSetBones          (uint32_t numBones, const NQuillan::C34Matrix* matrices);
// Reads one of the bones last set. An index at or past their number is reported and leaves matrix
// unwritten.
void        GxXformBone              (uint32_t ndx, NQuillan::C34Matrix& matrix);
void        GxXformPush              (uint32_t xf);
// Pushes a level and replaces it with matrix, so one GxXformPop undoes both.
void        GxXformPush              (uint32_t xf, const NQuillan::C44Matrix& matrix);
void        GxXformPop               (uint32_t xf);
void        GxXformSetIdentity       (uint32_t xf);
// Meant for a level above the base, over a base still marked as identity. Otherwise it reports and
// sets the matrix anyway; the push that takes a matrix does both steps in one call.
void        GxXformSet               (uint32_t xf, const NQuillan::C44Matrix& matrix);
void        GxXformTranslate         (uint32_t xf, const NQuillan::C3Vector& v);
void        GxXformScale             (uint32_t xf, const NQuillan::C3Vector& v);
// Puts matrix on the right of the current top, so the order of successive calls matters.
void        GxXformMultiply          (uint32_t xf, const NQuillan::C44Matrix& matrix);
void        GxXformGet               (uint32_t xf, NQuillan::C44Matrix& matrix);
uint32_t    GxPerfCounterGet         (uint32_t counter);

// ---- textures --------------------------------------------------------------------------------
int         GxTexCreate              (uint32_t width, uint32_t height, EGxTexFormat format, CGxTexFlags flags,
                                      void* userArg, GXTEXCALLBACK userFunc, CGxTex** texId);
int         GxTexCreate              (const CGxTexParms& parms, CGxTex** texId);
int         GxTexCreateEx            (EGxTexTarget target, uint32_t width, uint32_t height, uint32_t createFlags,
                                      EGxTexFormat format, EGxTexFormat dataFormat, CGxTexFlags flags,
                                      void* userArg, GXTEXCALLBACK userFunc, CGxTex** texId);
int         GxTexCreateEx            (const CGxTexParmsEx& parms, CGxTex** texId);
// The corners are given X before Y here, while CGxTex builds its rectangles with the height before
// the width. Take care when moving values from one form to the other.
void        GxTexUpdate              (CGxTex* texId, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int uploadNow);
void        GxTexUpdate              (CGxTex* texId, const NQuillan::CiRect* rect, int uploadNow);
int         GxTexNeedsUpdate         (CGxTex* texId);
void        GxTexSetUserFunc         (CGxTex* texId, GXTEXCALLBACK userFunc, void* userArg);
void        GxTexSetFlags            (CGxTex* texId, CGxTexFlags flags);
void        GxTexGetFlags            (CGxTex* texId, CGxTexFlags* flags);
void        GxTexSetDataFormat       (CGxTex* texId, EGxTexFormat dataFormat);
void        GxTexDestroy             (CGxTex* texId);
void        GxTexParms               (CGxTex* texId, CGxTexParms* parms);
void        GxTexParmsEx             (CGxTex* texId, CGxTexParmsEx* parms);
void        GxTexSize                (CGxTex* texId, uint32_t* width, uint32_t* height);
uint32_t    GxTexFormatToBlitFormat  (uint32_t texFormat);
uint32_t    GxBlitFormatToTexFormat  (uint32_t blitFormat);

// ---- scratch buffers: shared by every caller, valid until the next request -----------------
// A growable byte buffer that never shrinks. A request no larger than the count returns it as it
// is; a larger one grows the allocation to the request rounded up to the growth chunk: the
// largest power of two not above the request, fixed at 256 bytes once a growth reaches 256.
class CGxScratchBuffer {
public:
  // A first request for 100 bytes grows in steps of 64 and allocates 128. One for 300 then grows
  // in steps of 256 and allocates 512, and 600 takes it to 768. A later request for 50 changes
  // nothing.
  uint8_t*          Request              (uint32_t nBytes);
  // The largest request so far, not the latest one.
  uint32_t          Count                () const { return m_bytes.Count(); }
  uint32_t          Allocated            () const { return m_bytes.Allocated(); }

private:
  // Its data may move when it grows, which is why a pointer from Request lasts only until the next
  // one.
  TYGrowableArray<uint8_t> m_bytes;
};

void*       GxScratchVertexBuffer    (uint32_t nBytes);
// Takes bytes although it returns indices: 300 indices need a request for 600.
uint16_t*   GxScratchIndexBuffer     (uint32_t nBytes);
void*       GxScratchTexelBuffer     (uint32_t nBytes);

// =================================================================================================
// Inline render-state setters
// =================================================================================================

// The reports behind the inline setters, with the checks' texts.
[[noreturn]] void GxRsSetFatal      ();   // after YErrSetFatalLocation
// Being called does not mean the value is wrong: this function decides, and may return without a
// report.
void        GxRsCheckFloat           (EGxRenderState which, float value);
void        GxRsCheckInt             (EGxRenderState which, int32_t value);
void        GxRsCheckColor           (EGxRenderState which);

// What the float and integer forms accept without a report: the states of their type, within
// their range. A value outside goes to the reporting checks, which decide and hold the texts.
struct CGxRsRange {
  // Both ends are inclusive. Each entry carries a float and an integer pair, and the pair of the
  // type the state does not take is left empty, with its minimum above its maximum.
  float             minF, maxF;
  int32_t           minI, maxI;
};

namespace NGxRsRange {
// The largest finite float, so the range from -F to F leaves out only the infinities and NaN.
constexpr float   F = 3.402823466e38f;
constexpr int32_t I = 0x7FFFFFFF;
// With a minimum of 1 and a maximum of 0, any number fails one side or the other: 0 is below 1,
// and 1 is above 0. The range test thus doubles as the type test and needs no branch of its own.
constexpr CGxRsRange None = {1.0f, 0.0f, 1, 0};   // another type: no value passes
// The integer pair stays empty, so an integer given to a float state goes to GxRsCheckInt and is
// reported there as a mismatch.
constexpr CGxRsRange Float(float lo, float hi) { return {lo, hi, 1, 0}; }
constexpr CGxRsRange Int(int32_t lo, int32_t hi) { return {1.0f, 0.0f, lo, hi}; }
// The lowest int32_t is written as -I - 1 because negating it, or writing its magnitude as a
// positive int, would not fit the type.
constexpr CGxRsRange AnyInt = Int(-I - 1, I);
constexpr CGxRsRange AnyFloat = Float(-F, F);
}  // namespace NGxRsRange

// Indexed by EGxRenderState, so the order must follow that enumeration, and an entry put in the
// wrong place shifts all that follow. Leaving one out still compiles: the last entry becomes all
// zeros, which lets 0 through as a float and as an integer. The bounds are inclusive, hence the
// Last - 1, and must agree with the cases in GxRsCheckFloat and GxRsCheckInt.
inline constexpr CGxRsRange g_gxRsRange[GxRenderStates_Last] = {
    NGxRsRange::Float(0, 16), NGxRsRange::None, NGxRsRange::None, NGxRsRange::None,               // 0 .. 3
    NGxRsRange::Float(0, 128), NGxRsRange::AnyInt, NGxRsRange::None, NGxRsRange::Int(0, GxBlends_Last - 1),
    NGxRsRange::Int(0, 255), NGxRsRange::Int(0, GxFogStyles_Last - 1), NGxRsRange::AnyFloat,
    NGxRsRange::AnyFloat,                                                                         // 8 .. 11
    NGxRsRange::AnyFloat, NGxRsRange::None, NGxRsRange::AnyInt, NGxRsRange::AnyInt,               // 12 .. 15
    NGxRsRange::AnyInt, NGxRsRange::Int(0, GxCmps_Last - 1), NGxRsRange::AnyInt, NGxRsRange::AnyInt,
    NGxRsRange::AnyInt, NGxRsRange::AnyInt, NGxRsRange::AnyInt, NGxRsRange::AnyInt,               // 20 .. 23
    NGxRsRange::Int(0, GxTexBlends_Last - 1), NGxRsRange::Int(0, GxTexBlends_Last - 1),
    NGxRsRange::Int(0, GxTexBlends_Last - 1), NGxRsRange::Int(0, GxTexBlends_Last - 1),           // 24 .. 27
    NGxRsRange::Float(-2, 2), NGxRsRange::Float(-2, 2), NGxRsRange::Float(-2, 2), NGxRsRange::Float(-2, 2),
    NGxRsRange::Int(0, GxTexGens_Last - 1), NGxRsRange::Int(0, GxTexGens_Last - 1),
    NGxRsRange::Int(0, GxTexGens_Last - 1), NGxRsRange::Int(0, GxTexGens_Last - 1),               // 32 .. 35
    NGxRsRange::Int(0, GxTS_Proj), NGxRsRange::Int(0, GxTS_Proj), NGxRsRange::Int(0, GxTS_Proj),
    NGxRsRange::Int(0, GxTS_Proj),                                                                // 36 .. 39
    NGxRsRange::None, NGxRsRange::None};                                                          // 40, 41

// Must run before the tables are indexed with the state. The cast to unsigned turns a negative
// number into a huge one, so a single comparison covers both ends. As a macro it records the line
// of the setter that uses it, and the do-while makes it one statement.
#define GX_RS_CHECK_STATE(which)                                                                  \
  do {                                                                                            \
    if ((uint32_t)(which) >= GxRenderStates_Last) {                                               \
      YErrSetFatalLocation(__FILE__, __LINE__);                                                   \
      GxRsSetFatal();                                                                             \
    }                                                                                             \
  } while (0)

inline void GxRsSet(EGxRenderState which, float value) {
  GX_RS_CHECK_STATE(which);
  const CGxRsRange& range = g_gxRsRange[which];
  // Written as a negated inside test so that NaN, for which both comparisons are false, goes to
  // the check. Testing value < minF || value > maxF instead would let NaN pass unreported.
  if (!(value >= range.minF && value <= range.maxF))
    GxRsCheckFloat(which, value);
  // Also reached after a report, since GxRsCheckFloat can return. A polygon offset of 20 against
  // the limit of 16 is reported and still sent to the device.
  g_theGxDevicePtr->RsSet(which, value);
}

inline void GxRsSet(EGxRenderState which, int32_t value) {
  GX_RS_CHECK_STATE(which);
  const CGxRsRange& range = g_gxRsRange[which];
  // Integers have no NaN, so the plain outside test is enough. An alpha reference of 300 exceeds
  // 255 and goes to GxRsCheckInt, while 255 itself passes directly.
  if (value < range.minI || value > range.maxI)
    GxRsCheckInt(which, value);
  g_theGxDevicePtr->RsSet(which, value);
}

inline void GxRsSet(EGxRenderState which, NQuillan::CImVector value) {
  GX_RS_CHECK_STATE(which);
  // Any colour value is valid, so only the state's type is tested, against g_gxRsType rather than
  // the range table, where colour states have no range. A mismatch is reported and the colour
  // still forwarded.
  if (g_gxRsType[which] != GxRsType_Color)
    GxRsCheckColor(which);
  g_theGxDevicePtr->RsSet(which, value);
}
