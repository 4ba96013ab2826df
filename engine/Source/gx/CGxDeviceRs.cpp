// CGxDevice: render states. Setters store only changed values, journal the old value once per
// push level and list the state as dirty; the flush sends the dirty states whose value differs
// from the copy last sent.
#include "gx/CGxDevice.h"

#include "gx/GxInt.h"
#include "YErr.h"

#include <cstring>

using NQuillan::CImVector;

namespace {

// Indexed by blend mode number: mode 1 gives 224, modes 0 and 7 give 0. A mode added to the enum
// without an entry here gets 0, since the language zero-fills the rest of the array.
constexpr int32_t s_blendAlphaRef[GxBlends_Last] = {0, 224, 1, 1, 1, 1, 1, 0};

// States 14, 15, 16, 18 and 19, re-sent when master enables 0 to 4 change.
constexpr EGxRenderState s_masterEnableState[5] = {GxRs_Lighting, GxRs_Fog, GxRs_DepthTest, GxRs_DepthWrite,
                                                   GxRs_Culling};

// One text per texture stage, picked by which - GxRs_Texture0, so that the report names the state
// at fault.
const char* const s_textureIntText[4] = {
    "!value || which != GxRs_Texture0", "!value || which != GxRs_Texture1",
    "!value || which != GxRs_Texture2", "!value || which != GxRs_Texture3"};

// Copies the representation without converting the number: 1.0f gives 0x3F800000.
uint32_t Bits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof bits);
  return bits;
}

void SetWords(CGxStateValue& v, uint32_t w0, uint32_t w1, uint32_t w2) {
  v.m_v = CGxStateWords{w0, w1, w2, 0};
}

// A scalar fills all three compared words, as the setters do. The flush compares three words, so a
// default that filled just the first would differ from the same value set later.
CGxStateValue IntValue(int32_t value) {
  CGxStateValue v;
  SetWords(v, (uint32_t)value, (uint32_t)value, (uint32_t)value);
  return v;
}

// The cast carries the bit pattern through IntValue; the number itself is not rounded to an
// integer.
CGxStateValue FloatValue(float value) {
  return IntValue((int32_t)Bits(value));
}

// The three compared words (the fourth is never compared), as one 8- and one 4-byte compare.
bool IRsDiffers(const CGxStateValue& a, const CGxStateValue& b) {
  // memcpy lets the words be read as one 64-bit number without breaking alignment or aliasing
  // rules.
  uint64_t a01, b01;
  memcpy(&a01, a.m_u, 8);
  memcpy(&b01, b.m_u, 8);
  return a01 != b01 || a.m_u[2] != b.m_u[2];
}

// Relies on the four texture states having consecutive numbers.
bool IsTextureState(EGxRenderState which) {
  return which >= GxRs_Texture0 && which <= GxRs_Texture3;
}

// A pointer state takes no other value's bits as an address: a report that lets the caller go on
// (a debugger's "continue") must not leave a wild pointer for the back end to bind.
bool RefusesValue(EGxRenderState which, uint32_t bits) {
  // Zero bits pass, as they make a null pointer. The test is on bits, so -0.0f (0x80000000) is
  // refused for a pointer state while 0.0f is accepted.
  return bits && g_gxRsType[which] == GxRsType_Ptr;
}

}  // namespace

// ---- storing ---------------------------------------------------------------------------------
// A state number beyond the table is the array's index report, and nothing is stored.
bool CGxDevice::IRsValid(EGxRenderState which) const {
  // The cast turns a negative number into a large one, so one compare covers both ends. For a bad
  // number the comma expression calls CheckIndex for its report and then yields false.
  return (uint32_t)which < GxRenderStates_Last || (m_appRenderStates.CheckIndex((uint32_t)which), false);
}

// Every integer set that is not an ordinary state's: bad state numbers, pointer states (which
// take only 0 here) and the blend mode, which also sets the alpha reference.
void CGxDevice::IRsSetInt(EGxRenderState which, int32_t value) {
  // Must come first: the type table and the state table are both indexed by this number below.
  if (!IRsValid(which))
    return;
  if (g_gxRsType[which] == GxRsType_Ptr) {
    // A non-zero integer for a texture state is reported; for another pointer state it is dropped
    // without a report. Zero goes on and is stored as a null pointer.
    if (IsTextureState(which))
      YASSERTTEXT(!value, s_textureIntText[which - GxRs_Texture0]);
    if (value)
      return;
  }
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  uint32_t word = (uint32_t)value;
  // Testing the first word is enough here, because integer, float and colour sets write the same
  // word three times.
  if (rs.m_value.m_u[0] != word)
    IRsStore(which, rs, CGxStateWords{word, word, word, 0});
  // Runs even when the mode was already set, so an alpha reference changed by hand returns to the
  // table's value: setting mode 1 again makes it 224. The range test keeps an unknown mode from
  // reading past the table; such a mode is still stored.
  if (which == GxRs_BlendingMode && word < GxBlends_Last)
    RsSet(GxRs_AlphaRef, s_blendAlphaRef[word]);
}

void CGxDevice::IRsSetFloat(EGxRenderState which, float value) {
  uint32_t bits = Bits(value);
  // The order matters: RefusesValue indexes the type table, so the number has to be checked before
  // it.
  if (!IRsValid(which) || RefusesValue(which, bits))
    return;
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  // Compared as numbers, not as bits: -0.0f over 0.0f counts as no change, and a NaN is stored
  // each time because it equals nothing.
  if (rs.m_value.m_f[0] != value)
    IRsStore(which, rs, CGxStateWords{bits, bits, bits, 0});
}

// Works like the integer set on the packed 32-bit colour, but without the blend mode's side
// effect.
void CGxDevice::IRsSetColor(EGxRenderState which, CImVector value) {
  if (!IRsValid(which) || RefusesValue(which, value.Packed()))
    return;
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  uint32_t word = value.Packed();
  if (rs.m_value.m_u[0] != word)
    IRsStore(which, rs, CGxStateWords{word, word, word, 0});
}

// Takes no pointer state at all, not even with three zeros; a null goes through the pointer or
// integer set.
void CGxDevice::RsSet(EGxRenderState which, float v0, float v1, float v2) {
  if (!IRsValid(which) || g_gxRsType[which] == GxRsType_Ptr)
    return;
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  if (rs.m_value.m_f[0] == v0 && rs.m_value.m_f[1] == v1 && rs.m_value.m_f[2] == v2)
    return;
  IRsStore(which, rs, CGxStateWords{Bits(v0), Bits(v1), Bits(v2), 0});
}

void CGxDevice::RsSet(EGxRenderState which, void* value) {
  if (!IRsValid(which))
    return;
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  // A pointer covers at most the first two words, so the third is tested apart; left non-zero, it
  // would still count in the flush's compare.
  if (rs.m_value.m_p != value || rs.m_value.m_u[2] != 0) {
    // Low half first: address 0x123456780 is stored as the words 0x23456780, 0x1 and 0.
    uint64_t address = (uint64_t)(uintptr_t)value;
    IRsStore(which, rs, CGxStateWords{(uint32_t)address, (uint32_t)(address >> 32), 0, 0});
  }
  // Binding a render target whose contents are pending uploads them now.
  CGxTex* texId = static_cast<CGxTex*>(value);
  // Stands outside the compare above, so binding the same texture again still uploads what became
  // pending in between.
  if (IsTextureState(which) && texId && texId->m_flags.m_renderTarget && texId->m_needsUpdate)
    ITexUpload(texId);
}

// The getters read the application's copy, which holds the last value set or restored, whether or
// not it has been flushed.
void CGxDevice::RsGet(EGxRenderState which, int32_t& value) const {
  value = m_appRenderStates[which].m_value.m_i[0];
}

void CGxDevice::RsGet(EGxRenderState which, float& value) const {
  value = m_appRenderStates[which].m_value.m_f[0];
}

void CGxDevice::RsGet(EGxRenderState which, CImVector& value) const {
  value.Set(m_appRenderStates[which].m_value.m_u[0]);
}

void CGxDevice::RsGet(EGxRenderState which, void*& value) const {
  const CGxStateValue& v = m_appRenderStates[which].m_value;
  // Another state's bits are not handed out as an address; the caller gets null.
  value = g_gxRsType[which] == GxRsType_Ptr ? v.m_p : nullptr;
}

// For a state set with a single float, all three results are that float.
void CGxDevice::RsGet(EGxRenderState which, float& v0, float& v1, float& v2) const {
  const CGxStateValue& v = m_appRenderStates[which].m_value;
  v0 = v.m_f[0];
  v1 = v.m_f[1];
  v2 = v.m_f[2];
}

// ---- the stack -------------------------------------------------------------------------------
void CGxDevice::RsPush() {
  // A level is nothing more than the journal's length at the time of the push. No values are
  // copied here; the setters journal them as they change.
  if (!YASSERTTEXT(mStackOffsets.Count() < Gx_MaxRsStackDepth, "mStackOffsets.Count() < Gx_MaxRsStackDepth"))
    return;
  *mStackOffsets.Push() = m_pushedStates.Count();
}

void CGxDevice::RsPop() {
  if (!YASSERTTEXT(mStackOffsets.Count() > 0, "mStackOffsets.Count() > 0"))
    return;
  // With offsets {0, 3} and five journal entries, this pop restores entries 4 and 3, cuts the
  // journal to 3 and leaves offsets {0}.
  uint32_t topOfStk = mStackOffsets.Data()[mStackOffsets.Count() - 1];
  uint32_t count    = m_pushedStates.Count();
  if (count > topOfStk) {
    // Reserves for the worst case, every entry naming a state that is not yet dirty, because the
    // loop writes through a raw pointer without growing the list.
    m_dirtyStates.ReserveMore(count - topOfStk);
    CGxAppRenderState*          app     = m_appRenderStates.Data();
    const CGxPushedRenderState* journal = m_pushedStates.Data();
    EGxRenderState*             dirty   = m_dirtyStates.End();
    // Newest entry first, so if a state occurs twice the oldest value is the one that stays.
    for (uint32_t ndx = count; ndx-- > topOfStk;) {
      const CGxPushedRenderState& pushed = journal[ndx];
      CGxAppRenderState&          rs     = app[pushed.m_which];
      // A state already dirty is in the list and needs no second entry; its value is still
      // restored below.
      if (!rs.m_dirty) {
        *dirty++   = pushed.m_which;
        rs.m_dirty = 1;
      }
      rs.m_value      = pushed.m_value;
      // The depth goes back with the value, so that the state's journal mark again fits the level
      // being returned to.
      rs.m_stackDepth = pushed.m_stackDepth;
    }
    // Until this call the list does not count the entries written through the raw pointer.
    m_dirtyStates.SetEnd(dirty);
  }
  // A journal shorter than the level's offset: the walk above found nothing to restore.
  YASSERTTEXT(topOfStk <= count, "topOfStk_ == ndx_ + 1");
  m_pushedStates.Shrink(topOfStk);
  mStackOffsets.Shrink(mStackOffsets.Count() - 1);
}

// ---- defaults --------------------------------------------------------------------------------
void CGxDevice::IRsSetDefaultValues() {
  // Writes the values straight into the table, without journal entries or dirty marks; a flush
  // sends them once something else lists the states.
  CGxAppRenderState* rs = m_appRenderStates.Data();
  rs[GxRs_MatDiffuse].m_value = IntValue((int32_t)0xFFFFFFFF);
  rs[GxRs_FogEnd].m_value     = FloatValue(1.0f);
  rs[GxRs_FogColor].m_value   = IntValue((int32_t)0xFFFF0000);
  rs[GxRs_Lighting].m_value   = IntValue(1);
  rs[GxRs_Fog].m_value        = IntValue(1);
  rs[GxRs_DepthTest].m_value  = IntValue(1);
  rs[GxRs_DepthWrite].m_value = IntValue(1);
  rs[GxRs_Culling].m_value    = IntValue(1);
  // The stage is added to the state number, so the four colour operations must be numbered
  // consecutively.
  for (uint32_t stage = 0; stage < 4; ++stage)
    rs[GxRs_ColorOp0 + stage].m_value = IntValue(GxTexBlend_Modulate);
}

// States 4 and 18 keep their values.
void CGxDevice::RsSetDefaults() {
  // Goes through the ordinary setters, so values that already match cost nothing, and inside a
  // push level the matching RsPop undoes the changes.
  RsSet(GxRs_PolygonOffset, 0.0f);
  RsSet(GxRs_MatDiffuse, CImVector(0xFFFFFFFFu));
  RsSet(GxRs_MatEmissive, CImVector(0u));
  RsSet(GxRs_MatSpecular, CImVector(0u));
  RsSet(GxRs_NormalizeNormals, 0);
  RsSet(GxRs_SceneAmbient, CImVector(0u));
  // Also sets the alpha reference from the blend table, which is why that state has no line of its
  // own.
  RsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  RsSet(GxRs_FogMode, (int32_t)GxFog_Linear);
  RsSet(GxRs_FogStart, 0.0f);
  RsSet(GxRs_FogEnd, 1.0f);
  RsSet(GxRs_FogDensity, 0.0f);
  RsSet(GxRs_FogColor, CImVector(0xFFFF0000u));
  RsSet(GxRs_Lighting, 1);
  RsSet(GxRs_Fog, 1);
  RsSet(GxRs_DepthTest, 1);
  RsSet(GxRs_DepthFunc, (int32_t)GxCmp_LEqual);
  RsSet(GxRs_Culling, 1);
  for (uint32_t stage = 0; stage < 4; ++stage) {
    // The cast selects the pointer overload.
    RsSet((EGxRenderState)(GxRs_Texture0 + stage), (void*)nullptr);
    RsSet((EGxRenderState)(GxRs_ColorOp0 + stage), (int32_t)GxTexBlend_Modulate);
    RsSet((EGxRenderState)(GxRs_LodBias0 + stage), 0.0f);
    RsSet((EGxRenderState)(GxRs_TexGen0 + stage), (int32_t)GxTexGen_Disable);
    RsSet((EGxRenderState)(GxRs_TexTransform0 + stage), (int32_t)GxTS_PassThru);
  }
  RsSet(GxRs_PixelShader, (void*)nullptr);
  RsSet(GxRs_VertexShader, (void*)nullptr);
}

// ---- the flush -------------------------------------------------------------------------------
void CGxDevice::IRsForceSend(EGxRenderState which) {
  if (!IRsValid(which))
    return;
  // The state is listed even if it is dirty already. A double entry does no harm: the flush clears
  // the mark at the first one and skips the second.
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  *m_dirtyStates.Push() = which;
  rs.m_dirty = 1;
  // No word equals its own complement, so the flush's compare finds a difference: a value of 1
  // leaves 0xFFFFFFFE here. The mask keeps the unused fourth word at 0.
  m_hwRenderStates.Data()[which].m_value.m_v = ~rs.m_value.m_v & CGxStateWords{~0u, ~0u, ~0u, 0};
}

void CGxDevice::IRsSync(int force) {
  if (force)
    for (uint32_t which = 0; which < GxRenderStates_Last; ++which)
      IRsForceSend((EGxRenderState)which);
  // Taken after the forced sends, since these append to the dirty list and may move its storage.
  CGxAppRenderState* app = m_appRenderStates.Data();
  CGxStateBom*       hw  = m_hwRenderStates.Data();
  const EGxRenderState* dirty = m_dirtyStates.Data();
  for (uint32_t i = m_dirtyStates.Count(); i-- > 0;) {
    EGxRenderState which = dirty[i];
    CGxAppRenderState& rs = app[which];
    // Skips second entries for a state that this loop has already handled.
    if (!rs.m_dirty)
      continue;
    // A state changed and set back between two flushes, say 1 to 0 to 1, is listed but not sent.
    if (IRsDiffers(rs.m_value, hw[which].m_value))
      IRsSendToHw(which);
    // Updated after the send, so during IRsSendToHw the table still holds the value sent before.
    hw[which].m_value = rs.m_value;
    rs.m_dirty = 0;
  }
  m_dirtyStates.Shrink(0);
  // Looks at the bound pixel shader even when that state was not dirty, because constants can
  // change while the same shader stays bound. It comes after the loop, so the shader itself has
  // been sent by then.
  CGxPixelShader* shader = static_cast<CGxPixelShader*>(app[GxRs_PixelShader].m_value.m_p);
  if (shader && shader->m_constantsChanged)
    ShaderConstantsFlush(shader, 0);
}

// ---- master enables --------------------------------------------------------------------------
int CGxDevice::MasterEnableSet(uint32_t masterEnable, uint32_t enable) {
  if (masterEnable >= GxMasterEnables_Last)
    return 0;
  uint32_t bit = 1u << masterEnable;
  // Just the lowest bit of enable counts: 1 and 3 switch on, 0 and 2 switch off.
  m_appLights.m_masterEnables = (enable & 1) ? m_appLights.m_masterEnables | bit : m_appLights.m_masterEnables & ~bit;
  // The render state's own value has not changed, so without a forced send the flush would see no
  // difference. Enable 2, for example, re-sends GxRs_DepthTest.
  if (masterEnable < 5)
    IRsForceSend(s_masterEnableState[masterEnable]);
  return 1;
}

uint32_t CGxDevice::MasterEnable(uint32_t masterEnable) const {
  // A number out of range reads as off.
  return masterEnable < GxMasterEnables_Last ? (m_appLights.m_masterEnables >> masterEnable) & 1 : 0;
}

// Compares one enable bit of two words, with masked bits counting as off. With both words 0x1FF,
// mask1 0x4, mask2 0 and bit 2, the application side is 0 and the hardware side 1: the flag
// becomes 0 and the result is 1.
int CGxDevice::MasterEnableChanged(uint32_t appWord, uint32_t hwWord, uint32_t mask1, uint32_t mask2, uint32_t bit,
                                   uint32_t* flag) {
  uint32_t app = ((appWord & ~mask1) >> bit) & 1;
  uint32_t hw  = ((hwWord & ~mask2) >> bit) & 1;
  *flag = app;
  return app != hw;
}
