// PlayerName: unit names over heads. See PlayerName.h.
#include "Game/GameClient/PlayerName.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Gxu/GxuFont.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Quillan/CMath.h"
#include "Ui/CGWorldFrame.h"
#include "YErr.h"
#include "YMem.h"

#include <cmath>
#include <cstdlib>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

constexpr float    NAME_FONT_HEIGHT   = 0.99f;
constexpr uint32_t NAME_FONT_FLAGS    = 4;
constexpr float    NAME_TEXT_HEIGHT   = 0.2f;
constexpr float    NAME_BLOCK_SIZE    = 100000.0f;
constexpr uint32_t NAME_VJUST         = 2;
constexpr uint32_t NAME_HJUST         = 1;
constexpr uint32_t NAME_STRING_FLAGS  = 0xC8;
constexpr uint32_t NAME_BONE          = 22;
constexpr uint32_t NAME_BONE_MOUNTED  = 23;
constexpr uint32_t UNITFLAG_MOUNTED   = 0x2000;
constexpr uint32_t RENDER_MODES       = 4;
constexpr float    BILLBOARD_MIN_XY   = 5.6843419e-14f;   // (2^-22)^2: f is vertical below it

struct CVARINFO {
  uint32_t word;
  uint32_t bit;
};
// Rows 0 to 3 lie in word 0, for the active player's own unit, and rows 4 to 7 in word 1, for
// other units. Row 5, for example, is bit 0x2 of word 1. No entry of s_flagVars uses row 3.
constexpr CVARINFO s_cvarInfo[] = {{0, 0x1}, {0, 0x2}, {0, 0x4}, {0, 0x8},
                                   {1, 0x1}, {1, 0x2}, {1, 0x4}, {1, 0x8}};

// A console variable that switches one name part; row indexes s_cvarInfo and reaches the change
// callback as its argument.
struct FLAGVAR {
  const char* name;
  const char* help;
  uint32_t    row;
};
constexpr FLAGVAR s_flagVars[] = {
    {"UnitNamePlayerName", "Toggles showing your name in worldname", 0},
    {"UnitNamePlayerGuild", "Toggles showing your guild in worldname", 1},
    {"UnitNamePlayerTitle", "Toggles showing your title in worldname", 2},
    {"UnitNameUnitName", "Toggles showing units' names in worldname", 4},
    {"UnitNameUnitGuild", "Toggles showing units' guilds in worldname", 5},
    {"UnitNameUnitTitle", "Toggles showing units' titles in worldname", 6},
    {"UnitNameUnitSummonedBy", "Toggles showing units' owners in worldname", 7},
};

// PlayerNameCreate links each display here and the destructor unlinks it, so walks over the list
// meet live displays only.
TYList<CPlayerName, &CPlayerName::m_link> s_displays;
CGxFont*                                  s_nameFont;
CVar*                                     s_unitShowMode;
// All bits start set, so no part is switched off until a variable clears its bit.
uint32_t                                  s_partFlags[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
int                                       s_enabled      = 1;
uint32_t                                  s_frame;
uint32_t                                  s_count;

// Mode 0 (no names) outside the world, where the variable is not registered.
int32_t RenderMode() { return s_unitShowMode ? s_unitShowMode->m_intValue : 0; }

void BuildText(CPlayerName* d) {
  GxuFontDestroyString(&d->m_nameString);
  char     text[PLAYERNAME_TEXT_BYTES] = "";
  bool     own   = d->m_unitPtr->GetGUID() == ClntObjMgrGetActivePlayer();
  int      parts = d->m_unitPtr->BuildNameText(s_partFlags[own ? 0 : 1], text, sizeof text);
  // The lift grows with the number of parts, so a name of three parts is raised three times as far
  // as a name of one.
  d->m_lift      = (float)parts * PLAYERNAME_LIFT_PER_PART;
  // Cleared before the early return, so a unit with no text is not rebuilt every frame.
  d->m_flags &= ~PLAYERNAME_FLAG_TEXT;
  if (!s_nameFont || !text[0])
    return;
  C3Vector origin(0.0f, 0.0f, 0.0f);
  GxuFontCreateString(s_nameFont, text, NAME_TEXT_HEIGHT, &origin, NAME_BLOCK_SIZE, NAME_BLOCK_SIZE, 0.0f,
                      &d->m_nameString, NAME_VJUST, NAME_HJUST, NAME_STRING_FLAGS, &d->m_color, 1.0f);
}

// Pending colour and text requests are carried out here, only when the name is about to be drawn,
// so a burst of requests costs one rebuild.
void DrawName(CPlayerName* d, const C3Vector& at) {
  d->m_flags |= PLAYERNAME_FLAG_SHOWN;
  if (d->m_flags & PLAYERNAME_FLAG_COLOR) {
    d->m_flags &= ~PLAYERNAME_FLAG_COLOR;
    d->m_unitPtr->GetReactionColor(&d->m_color);
    // A string about to be rebuilt is skipped, since BuildText creates the new one with m_color,
    // which is already fresh.
    if (d->m_nameString && !(d->m_flags & PLAYERNAME_FLAG_TEXT))
      GxuFontSetStringColor(d->m_nameString, d->m_color);
  }
  if (d->m_flags & PLAYERNAME_FLAG_TEXT)
    BuildText(d);
  if (!d->m_nameString)
    return;
  // Without a world frame the view counts as straight up, and the billboard then reuses its last
  // horizontal row.
  C3Vector forward(0.0f, 0.0f, 1.0f);
  if (CGWorldFrame::GetWorldFrame())
    CGWorldFrame::GetActiveCameraForward(&forward);
  C44Matrix world;
  PlayerNameBillboard(forward, &d->m_billboardRow, &world);
  world.d0 = at.x, world.d1 = at.y, world.d2 = at.z + d->m_lift;
  GxuFontRenderStringWithMatrix(d->m_nameString, &world);
}

void ShowWorldTexts(CPlayerName* d, uint32_t hidden) {
  for (HWORLDTEXT text : d->m_worldText)
    WorldTextSetHidden(text, hidden);
  // The flag records the state so that PlayerNameUpdate and PlayerNameHideUndrawn switch the texts
  // only on a change.
  d->m_flags = hidden ? d->m_flags | PLAYERNAME_FLAG_HIDDEN : d->m_flags & ~PLAYERNAME_FLAG_HIDDEN;
}

}  // namespace

// ---- the handle ------------------------------------------------------------------------------------
void* CPlayerName::operator new(size_t bytes) { return YMemAlloc(bytes, "HPLAYERNAME", YERR_KIND_TYPE, YMEM_ZEROFILL); }
void  CPlayerName::operator delete(void* ptr) { YMemFree(ptr, "HPLAYERNAME", YERR_KIND_TYPE, 0); }

CPlayerName::~CPlayerName() {
  GxuFontDestroyString(&m_nameString);
  // The geoset is removed from the model it was added to, which may no longer be the unit's.
  if (m_model && m_geosetId != -1)
    ModelRemoveCustomGeoset(m_model, (uint32_t)m_geosetId);
  // Closes the model handle kept since PlayerNameCreate; this comes after the geoset's removal,
  // which still needs the model.
  if (m_model)
    HandleClose(m_model);
  for (uint32_t i = PLAYERNAME_WORLDTEXTS; i-- > 0;) {
    if (m_worldText[i])
      HandleClose(m_worldText[i]);
    m_worldText[i] = nullptr;
  }
  s_displays.Unlink(this);
  --s_count;
}

// ---- start-up and shut-down --------------------------------------------------------------------------
void PlayerNameInitialize() {
  PlayerNameShutdown();
  const char* file = nullptr;
  // Without a script context or a non-empty font name s_nameFont stays null, and BuildText then
  // makes no strings.
  if (FrameScript_HasContext() && FrameScript_GetGlobalString("UNIT_NAME_FONT", &file) && file && *file)
    GxuFontCreate(file, &s_nameFont, NAME_FONT_HEIGHT, NAME_FONT_FLAGS);
  s_unitShowMode = CVarRegister("UnitNameRenderMode",
                                "sets unitname mode (0=none,1=lockedunits/lockedplayers, "
                                "2=playersalways+lockedunits, 3=all units always",
                                0, "2", nullptr, CATEGORY_GRAPHICS, false, nullptr);
  for (const FLAGVAR& v : s_flagVars)
    CVarRegister(v.name, v.help, 0, "1", PlayerNameFlagsChanged, CATEGORY_GRAPHICS, false,
                 reinterpret_cast<void*>((uintptr_t)v.row));
}

void PlayerNameShutdown() {
  if (s_nameFont)
    GxuFontDestroy(&s_nameFont);
  s_nameFont     = nullptr;
  s_unitShowMode = nullptr;
}

// While this is off, PlayerNameUpdate leaves names undrawn but still updates the world texts.
void PlayerNameSetEnabled(int enabled) { s_enabled = enabled; }

// ---- displays --------------------------------------------------------------------------------------
HPLAYERNAME PlayerNameCreate(CGUnit_C* unit) {
  if (!YASSERTTEXT(unit, "unitPtr"))
    return nullptr;
  CPlayerName* d = new CPlayerName;
  if (!YASSERTTEXT(d, "desc"))
    return nullptr;
  // Counted and linked before the model is checked, because the destructor on the failure path
  // always unlinks and counts down.
  ++s_count;
  d->m_color      = CImVector(PLAYERNAME_DEFAULT_COLOR);
  d->m_unitPtr    = unit;
  d->m_lastTick   = OsGetTickCount();
  d->m_frameStamp = s_frame;
  s_displays.Link(d);
  HMODEL model = unit->GetModel(nullptr);
  if (!model) {
    d->m_unitPtr = nullptr;
    delete d;
    return nullptr;
  }
  C3Vector pivot(0.0f, 0.0f, 0.0f);
  ModelGetBonePivot(model, (unit->GetUnitFlags() & UNITFLAG_MOUNTED) ? NAME_BONE_MOUNTED : NAME_BONE, &pivot);
  uint32_t id = (uint32_t)-1;
  // The display is the callback's argument, so the geoset must not outlive it; the destructor
  // removes it.
  ModelAddCustomGeoset(model, pivot, PlayerNameGeosetCallback, d, &id);
  d->m_geosetId = (int32_t)id;
  d->m_model    = model;
  return static_cast<HPLAYERNAME>(HandleCreate(d));
}

void PlayerNameRelease(HPLAYERNAME display) {
  if (display)
    HandleClose(display);
}

// Only marks the text; the rebuild waits for the next DrawName, which a name that is not shown
// does not reach.
void PlayerNameUpdateText(HPLAYERNAME display) {
  if (display)
    display->m_flags |= PLAYERNAME_FLAG_TEXT;
}

void PlayerNameUpdateColor(HPLAYERNAME display) {
  if (display)
    display->m_flags |= PLAYERNAME_FLAG_COLOR;
}

void PlayerNameSetPivot(HPLAYERNAME display, const C3Vector& pivot) {
  if (!display || !display->m_unitPtr || display->m_geosetId == -1)
    return;
  if (!YASSERTTEXT(display->m_unitPtr->CharModel(), "charModel"))
    return;
  // A unit that rebuilt its model releases this display; until then the old model keeps the geoset.
  if (display->m_unitPtr->CharModel() != display->m_model)
    return;
  ModelSetCustomGeosetPosition(display->m_model, (uint32_t)display->m_geosetId, pivot);
}

HWORLDTEXT PlayerNameAddWorldText(HPLAYERNAME display, uint32_t type, const char* text, const CImVector* color) {
  if (ClntObjMgrGetMode() != 0)
    return nullptr;
  if (!YASSERTTEXT(type < NUM_WORLDTEXTTYPES, "type < NUM_WORLDTEXTTYPES") || !display)
    return nullptr;
  // The first free slot takes the text; with all slots in use nothing is created. The display
  // keeps the handle and closes it when the text is done or the display is destroyed, so the
  // caller must not close the returned one.
  for (HWORLDTEXT& slot : display->m_worldText) {
    if (slot)
      continue;
    slot = WorldTextCreate(type, text, color);
    return slot;
  }
  return nullptr;
}

void PlayerNameUpdateWorldText(HPLAYERNAME display) {
  if (!display)
    return;
  uint32_t now     = OsGetTickCount();
  // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x00000010 gives
  // 32 ms, or 0.032 seconds.
  int32_t  elapsed = (int32_t)(now - display->m_lastTick);
  if (elapsed < 0)
    elapsed = 0;   // a clock that stepped back ages nothing
  float     seconds = (float)elapsed * 0.001f;
  C44Matrix matrix;
  if (CGWorldFrame* frame = CGWorldFrame::GetWorldFrame())
    matrix = frame->m_viewProj;
  for (uint32_t i = PLAYERNAME_WORLDTEXTS; i-- > 0;) {
    HWORLDTEXT& text = display->m_worldText[i];
    if (!text)
      continue;
    WorldTextUpdate(text, seconds, matrix, &display->m_position);
    if (WorldTextIsDone(text)) {
      HandleClose(text);
      text = nullptr;
    }
  }
  display->m_lastTick = now;
}

// ---- the frame -------------------------------------------------------------------------------------
void PlayerNameNextFrame() { ++s_frame; }

// Must run after the frame's geoset callbacks have stamped their displays and before the next
// PlayerNameNextFrame, or displays that were updated would count as undrawn.
void PlayerNameHideUndrawn() {
  for (CPlayerName* d = s_displays.Head(); d; d = s_displays.Next(d))
    if (d->m_frameStamp != s_frame && !(d->m_flags & PLAYERNAME_FLAG_HIDDEN))
      ShowWorldTexts(d, 1);
}

void PlayerNameRenderAll() {
  for (CPlayerName* d = s_displays.Head(); d; d = s_displays.Next(d))
    for (uint32_t i = PLAYERNAME_WORLDTEXTS; i-- > 0;)
      WorldTextRender(d->m_worldText[i]);
}

uint32_t PlayerNameGetRenderMode() { return (uint32_t)RenderMode(); }

void PlayerNameRebuildAll() {
  for (CPlayerName* d = s_displays.Head(); d; d = s_displays.Next(d))
    d->m_flags |= PLAYERNAME_FLAG_TEXT;
}

bool PlayerNameFlagsChanged(CVar*, const char*, const char* newValue, void* arg) {
  uintptr_t row = reinterpret_cast<uintptr_t>(arg);
  if (!YASSERTTEXT(row < sizeof s_cvarInfo / sizeof s_cvarInfo[0],
                   "index < (sizeof(s_cvarInfo) / sizeof(s_cvarInfo[0]))"))
    return true;
  const CVARINFO& info = s_cvarInfo[row];
  uint32_t        old  = s_partFlags[info.word];
  // A null or non-numeric value counts as off. Setting row 5 to "0" turns word 1 from 0xFFFFFFFF
  // into 0xFFFFFFFD, and only such a real change marks the texts for rebuilding.
  bool            on   = newValue && strtol(newValue, nullptr, 10) != 0;
  s_partFlags[info.word] = on ? old | info.bit : old & ~info.bit;
  if (s_partFlags[info.word] != old)
    PlayerNameRebuildAll();
  return true;
}

void PlayerNameGeosetCallback(HMODEL, const C34Matrix& bone, void* arg) {
  if (!YASSERTTEXT(arg, "param"))
    return;
  // The bone's three-column rows gain a fourth column of 0, 0, 0, 1; row d carries the position.
  C44Matrix m(bone.a0, bone.a1, bone.a2, 0.0f, bone.b0, bone.b1, bone.b2, 0.0f, bone.c0, bone.c1, bone.c2, 0.0f,
              bone.d0, bone.d1, bone.d2, 1.0f);
  PlayerNameUpdate(static_cast<HPLAYERNAME>(arg), m);
}

void PlayerNameUpdate(HPLAYERNAME d, const C44Matrix& bone) {
  if (!d || !YASSERTTEXT(d->m_unitPtr, "m_unitPtr"))
    return;
  // An update means the display is in use again this frame, so texts hidden by
  // PlayerNameHideUndrawn come back.
  if (d->m_flags & PLAYERNAME_FLAG_HIDDEN)
    ShowWorldTexts(d, 0);
  d->m_frameStamp = s_frame;
  C3Vector at(bone.d0, bone.d1, bone.d2);
  uint32_t mode = (uint32_t)RenderMode();
  // A negative mode turns into a large unsigned number and is skipped like 4 and above; the shown
  // flag and the icon then keep their last state.
  if (s_enabled && mode < RENDER_MODES) {
    uint32_t shown = d->m_unitPtr->IsNameShown(mode) ? 1 : 0;
    // Compared before DrawName sets the flag, so the unit hears only of changes.
    if (shown != ((d->m_flags & PLAYERNAME_FLAG_SHOWN) ? 1u : 0u))
      d->m_unitPtr->SetInteractIconVisible((int)shown);
    if (shown)
      DrawName(d, at);
    else
      d->m_flags &= ~PLAYERNAME_FLAG_SHOWN;
  }
  // Stored first because PlayerNameUpdateWorldText passes m_position on to the texts.
  d->m_position = at;
  PlayerNameUpdateWorldText(d);
}

// Builds a rotation whose third row is the view direction, first row a horizontal perpendicular
// and second row their cross product. For f = (1, 0, 0) the rows are (0, -1, 0), (0, 0, 1) and (1,
// 0, 0).
void PlayerNameBillboard(const C3Vector& f, C3Vector* lastRow, C44Matrix* out) {
  double lsq = (double)f.x * f.x + (double)f.y * f.y + (double)f.z * f.z;
  (void)YASSERTTEXT(lsq >= 0.0, "x >= .0f");
  double   len = std::sqrt(lsq);
  C3Vector third = len > 0.0 ? C3Vector((float)(f.x / len), (float)(f.y / len), (float)(f.z / len)) : C3Vector(0.0f, 0.0f, 1.0f);
  float    xy = f.x * f.x + f.y * f.y;
  // Looking almost straight up or down leaves no usable horizontal direction, so the row from the
  // last call is kept and the name does not spin.
  if (xy >= BILLBOARD_MIN_XY) {
    float x = f.y, y = -f.x;
    NQuillan::CMath::NormalizeXY(x, y);
    *lastRow = C3Vector(x, y, 0.0f);
  }
  C3Vector first  = *lastRow;
  C3Vector second(first.y * third.z - first.z * third.y, first.z * third.x - first.x * third.z,
                  first.x * third.y - first.y * third.x);
  *out = C44Matrix(first.x, first.y, first.z, 0.0f, second.x, second.y, second.z, 0.0f, third.x, third.y, third.z, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f);
}

uint32_t PlayerNameGetPartFlags(uint32_t word) { return word < 2 ? s_partFlags[word] : 0; }
uint32_t PlayerNameGetFrame() { return s_frame; }
uint32_t PlayerNameCount() { return s_count; }
