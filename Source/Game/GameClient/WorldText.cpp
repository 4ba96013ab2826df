// WorldText: the floating combat texts. See WorldText.h.
#include "Game/GameClient/WorldText.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Gxu/GxuFont.h"
#include "Quillan/CRect.h"
#include "Services/TextBlock.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/SmartScreenRects.h"
#include "YErr.h"
#include "YMem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// Runs timed texts that rise, grow, fade and are placed on the screen over a point in the world.
// WorldTextCreateFonts must come first: it fills the parameter table from the console variables
// and makes one font per type. WorldTextCreate copies a table row into a new text. Each
// WorldTextUpdate then sets the height, rebuilding the string if it changed, advances the clock,
// and sets colour and position, and WorldTextRender draws the result. A text is done once its
// elapsed time exceeds its total.
constexpr float    INTERFACE_WIDTH  = 0.8f;
constexpr float    INTERFACE_HEIGHT = 0.6f;
constexpr float    INCHES_PER_UNIT  = 0.027777778f;   // 36 world inches to a unit
constexpr float    MIN_HEIGHT       = 0.001f;
constexpr float    FLASH_END        = 0.33f;
constexpr uint32_t FLASH_COLOR      = 0xFFFF0000;
constexpr uint32_t TYPE3_FADEOUT    = 900;

// A window of progress with one hump of the given height, as a multiple of the type's rise.
struct BOUNCEROW {
  float start, end, amplitude;
};
// The first window starts at -0.33 so that progress 0 falls in its middle: the text begins at the
// top of a hump of 1.5 times the rise and drops to the base by 0.33. Two smaller hops follow, and
// after 0.66 it rests.
constexpr BOUNCEROW s_bounce[] = {{-0.33f, 0.33f, 1.5f}, {0.33f, 0.5f, 0.2f}, {0.5f, 0.66f, 0.1f}};

struct CRITROW {
  float startProgress, endProgress, startFactor, endFactor;
};
// Multiples of endHeight: the text swells from a tenth to double size in the first tenth of its
// life, shrinks to normal by 0.2 and stays there.
constexpr CRITROW s_critHeights[] = {{0.0f, 0.1f, 0.1f, 2.0f}, {0.1f, 0.2f, 2.0f, 1.0f}, {0.2f, 1.0f, 1.0f, 1.0f}};
// Alpha factors: in over the first tenth, full until half time, then out.
constexpr CRITROW s_critFades[]   = {{0.0f, 0.1f, 0.0f, 1.0f}, {0.1f, 0.5f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f, 0.0f}};

struct CVARROW {
  const char* name;
  const char* value;
  const char* help;
};
// Indexes both s_cvarRows and the array given to FillTypes, so the order here must match the rows
// below.
enum { CV_HEIGHT, CV_OUTLINE, CV_FADEIN, CV_TOTAL, CV_ASCEND, CV_SPACING, CV_CONE, CV_COUNT };
constexpr CVARROW s_cvarRows[CV_COUNT] = {
    {"DamageFontHeight", "0.035", "Height to use for drawing damage text"},
    {"DamageFontOutline", "1", "outline the damage text"},
    {"DamageFontFadeInTime", "200", "Fadein time for damage text"},
    {"DamageFontTotalTime", "1200", "Total time to draw damage text"},
    {"DamageFontAscendDistance", "7", "world inches to make the damage text rise"},
    {"DamageFontCharSpacing", "-0.001", "character spacing for damage text"},
    {"DamageFontConeAngle", "0", ""},
};

TYList<CWorldText, &CWorldText::m_link> s_worldTexts;
HTEXTFONT                               s_worldTextFontHandles[NUM_WORLDTEXTTYPES];
// All zero until FillTypes runs. WorldTextCreate refuses such a row because its totalTime is 0.
WORLDTEXTPARAMS                         s_params[NUM_WORLDTEXTTYPES];
uint32_t                                s_fontFlags[NUM_WORLDTEXTTYPES];
float                                   s_fontHeights[NUM_WORLDTEXTTYPES];
uint32_t                                s_count;

uint32_t NonNegative(int32_t value) { return value < 0 ? 0u : (uint32_t)value; }

// The factor of the first row whose window [start, end) holds q; 1 when none does.
float CritFactor(const CRITROW (&rows)[3], float q, const char* text) {
  for (const CRITROW& row : rows) {
    if (!YASSERTTEXT(row.startProgress <= row.endProgress, text))
      continue;
    // The windows are half open, so a shared border belongs to the later row. For the heights, q
    // 0.05 gives 0.1 + 0.5 * 1.9 = 1.05.
    if (row.startProgress <= q && q < row.endProgress)
      return row.startFactor +
             (q - row.startProgress) / (row.endProgress - row.startProgress) * (row.endFactor - row.startFactor);
  }
  return 1.0f;
}

bool HasShadow(const WORLDTEXTPARAMS& p) { return p.shadowOffset.x != 0.0f || p.shadowOffset.y != 0.0f; }

void Rise(const CWorldText* t, C3Vector* p) {
  const WORLDTEXTPARAMS& params = t->m_params;
  // Never divides by 0, since WorldTextCreate rejects a total of 0.
  float q = (float)std::max<uint32_t>(t->m_elapsed, 1) / (float)t->m_totalTime;
  if (!(params.flags & WORLDTEXT_FLAG_BOUNCE)) {
    p->z += (float)(params.rise * q);
    return;
  }
  for (const BOUNCEROW& row : s_bounce) {
    // Both ends are included here and the first match wins. At a shared border the sine is about 0
    // in either row, so the text does not jump.
    if (!(row.start <= q && q <= row.end))
      continue;
    double f = row.end == row.start ? 1.0 : ((double)q - row.start) / ((double)row.end - row.start);
    // The cube narrows the hump, so the text leaves the base slowly and spends less time near the
    // peak than with a plain sine.
    double s = std::sin(std::numbers::pi * f);
    p->z += (float)(params.rise * row.amplitude * s * s * s);
    return;
  }
}

void BuildString(CWorldText* t) {
  // The old string goes first, whatever happens next. Without text or a font no new one is made.
  GxuFontDestroyString(&t->m_string);
  HTEXTFONT handle = s_worldTextFontHandles[t->m_type];
  CGxFont*  font   = handle ? TextBlockGetFontPtr(handle) : nullptr;
  if (!t->m_text[0] || !font)
    return;
  // Turns an interface height into a fraction of the screen height: 0.021 / 0.6 = 0.035.
  float fh = t->m_curHeight / INTERFACE_HEIGHT;
  GxuFontGetTextExtent(font, t->m_text, (uint32_t)strlen(t->m_text), fh, &t->m_width, 0.0f, 0);
  t->m_height = GxuFontGetWrappedTextHeight(font, t->m_text, fh, t->m_width, 0.0f, 0);
  // Only a placeholder. Place sets the real position and UpdateColor the real colour, which is why
  // WorldTextUpdate calls UpdateHeight before either.
  C3Vector  origin(0.0f, 0.0f, 0.0f);
  CImVector color = t->m_params.color;
  GxuFontCreateString(font, t->m_text, fh, &origin, t->m_width, t->m_height, 0.0f, &t->m_string, GxVJ_Bottom,
                      GxHJ_Left, 0, &color, 1.0f);
  if (t->m_string && HasShadow(t->m_params))
    GxuFontSetStringShadow(t->m_string, &t->m_params.shadowColor, &t->m_params.shadowOffset);
}

void UpdateHeight(CWorldText* t, uint32_t e) {
  const WORLDTEXTPARAMS& p = t->m_params;
  e                        = std::min(e, p.totalTime);
  float height;
  if (p.flags & WORLDTEXT_FLAG_CRITICAL) {
    float q = (float)e / (float)t->m_totalTime;
    height  = CritFactor(s_critHeights, q, "s_critHeights[i].startProgress <= s_critHeights[i].endProgress") *
             p.endHeight;
  } else if (e < p.enlargeTime) {
    height = p.startHeight + ((float)e / (float)p.enlargeTime) * (p.endHeight - p.startHeight);
  } else if (p.shrinkTime <= e && e < t->m_totalTime) {
    // Runs back from endHeight to startHeight. With heights 0.02 and 0.04, shrinkTime 600 and a
    // total of 800, time 700 gives 0.02 + 100 / 200 * 0.02 = 0.03.
    height = p.startHeight + ((float)(t->m_totalTime - e) / (float)(t->m_totalTime - p.shrinkTime)) *
                                 (p.endHeight - p.startHeight);
  } else {
    height = p.endHeight;
  }
  if (height <= MIN_HEIGHT)
    height = MIN_HEIGHT;
  // Building a string is needed only when the height changes. The flag marks that a height has
  // been set before, so the first call is not skipped.
  if ((t->m_stateFlags & WORLDTEXT_STATE_HEIGHT) && height == t->m_curHeight)
    return;
  t->m_stateFlags |= WORLDTEXT_STATE_HEIGHT;
  t->m_curHeight = height;
  // BuildString uses the type as an index into the font handles.
  if (!YASSERTTEXT((uint32_t)t->m_type < NUM_WORLDTEXTTYPES, "worldTextType < NUM_WORLDTEXTTYPES"))
    return;
  BuildString(t);
}

// The min keeps a factor above 1 from overflowing the byte. 127 at 0.5 gives 63.
uint8_t Scaled(uint8_t value, double f) { return (uint8_t)std::min<double>(value, std::trunc(value * f)); }

// Works out separate alphas for text and shadow, then the colour, and applies both to the string.
// Critical texts follow s_critFades and ignore the fade times.
void UpdateColor(CWorldText* t, uint32_t now) {
  if (!YASSERTTEXT(t->m_string, "string"))
    return;
  const WORLDTEXTPARAMS& p           = t->m_params;
  uint8_t                textAlpha   = 255;
  uint8_t                shadowAlpha = p.shadowColor.a;
  uint32_t               e           = std::min(t->m_elapsed, p.totalTime);
  t->m_elapsed                       = e;
  float q                            = (float)e / (float)t->m_totalTime;
  if (p.flags & WORLDTEXT_FLAG_CRITICAL) {
    double f    = CritFactor(s_critFades, q, "s_critFades[i].startProgress <= s_critFades[i].endProgress");
    textAlpha   = (uint8_t)std::min(255.0, std::trunc(255.0 * f));
    shadowAlpha = Scaled(shadowAlpha, f);
  } else if (now < p.fadeInTime) {
    double r    = (double)e / (double)p.fadeInTime;
    textAlpha   = (uint8_t)std::min(255.0, std::trunc(255.0 * r));
    shadowAlpha = Scaled(shadowAlpha, r);
  } else if (now >= p.fadeOutTime) {
    // When fading would start at the very end there is no span to divide by, and m stays 0, so the
    // text is opaque to its last moment. With a total of 1200, fade-out at 900 and now 1050, m is
    // 0.5 and the alpha 127.
    double m =
        t->m_totalTime == p.fadeOutTime ? 0.0 : (double)(now - p.fadeOutTime) / (double)(t->m_totalTime - p.fadeOutTime);
    textAlpha   = (uint8_t)std::trunc(255.0 - std::clamp(255.0 * m, 0.0, 255.0));
    shadowAlpha = (uint8_t)std::trunc(shadowAlpha - std::clamp(shadowAlpha * m, 0.0, (double)shadowAlpha));
  }
  CImVector color = p.color;
  // Blends from red to the type's colour over the first third of the life. Half way there, the
  // green of a white text is 127. The alpha of 255 is replaced below.
  if ((p.flags & WORLDTEXT_FLAG_FLASH) && q >= 0.0f && q < FLASH_END) {
    CImVector flash(FLASH_COLOR);
    double    f = std::min(q / FLASH_END, 1.0f);
    auto      mix = [f](uint8_t from, uint8_t to) { return (uint8_t)std::trunc(from + (to - from) * f); };
    color         = CImVector(255, mix(flash.r, p.color.r), mix(flash.g, p.color.g), mix(flash.b, p.color.b));
  }
  color.a             = textAlpha;
  CImVector shadow    = p.shadowColor;
  shadow.a            = shadowAlpha;
  GxuFontSetStringColor(t->m_string, color);
  if (HasShadow(p))
    GxuFontSetStringShadow(t->m_string, &shadow, &p.shadowOffset);
}

// Keeps the text whole inside the interface area, its margins included.
float ClampAxis(float value, float half, float limit) {
  // The upper bound is applied last and so wins when the text is too large to fit. With half 0.1
  // and limit 0.8, 0.05 becomes 0.1 and 0.75 becomes 0.7.
  float v = std::max(value, half);
  return v >= limit - half ? limit - half : v;
}

void Place(CWorldText* t, const C44Matrix& matrix, const C3Vector& base) {
  C3Vector p(base.x, base.y, base.z + t->m_params.baseLift);
  Rise(t, &p);
  NQuillan::C2Vector screen;
  // WorldTextRender skips the text while m_behind is set. It is worked out anew on each placement,
  // so the text returns once the point is in view again.
  t->m_behind = !CGWorldFrame::WorldToScreen(p, &screen, matrix, false, true);
  if (t->m_behind)
    return;
  float halfW = 0.5f * t->m_width, halfH = 0.5f * t->m_height;
  float x     = ClampAxis(screen.x, halfW + t->m_params.marginX, INTERFACE_WIDTH);
  float y     = ClampAxis(screen.y, halfH + t->m_params.marginY, INTERFACE_HEIGHT);
  // Top, left, bottom, right, with y growing upwards.
  NQuillan::CRect rect(y + halfH, x - halfW, y - halfH, x + halfW);
  SmartScreenRectsPlaceRect(WORLDTEXT_SRECT_GRID, &rect);
  // The centre is read back from rect rather than from x and y, as the placement works on the
  // rectangle. Dividing by the interface size maps 0.4 across to 0.5.
  float    nx = (rect.l + rect.r) * 0.5f * (1.0f / INTERFACE_WIDTH);
  float    ny = (rect.t + rect.b) * 0.5f / INTERFACE_HEIGHT;
  C3Vector position(nx - 0.5f * t->m_width, ny, 0.0f);
  GxuFontSetStringPosition(t->m_string, &position);
}

WORLDTEXTPARAMS BaseParams(float d, float charSpacing) {
  // Zeroing leaves enlargeTime and shrinkTime at 0, which satisfies the time order that
  // WorldTextCreate checks.
  WORLDTEXTPARAMS p = {};
  p.shadowOffset    = C2Vector(0.001f, -0.001f);
  p.shadowColor     = CImVector(0x7F000000u);
  p.charSpacing     = charSpacing;
  p.reserved        = 1.0f;
  p.baseLift        = 0.2777778f;
  p.marginY         = 0.03f;
  p.startHeight     = d;
  p.endHeight       = d;
  return p;
}

void FillTypes(const CVar* const* cv) {
  float    h     = cv[CV_HEIGHT]->m_floatValue;
  // BuildString divides by 0.6 again, so a text at height d is drawn at the size h its font was
  // made for.
  float    d     = 0.6f * h;
  // The default of 7 inches becomes about 0.194 units.
  float    a     = cv[CV_ASCEND]->m_floatValue * INCHES_PER_UNIT;
  // Negative console values count as 0. A total of 500 with a fade-in of 2000 ends up as 900 and
  // 900 after the limits below.
  uint32_t total = NonNegative(cv[CV_TOTAL]->m_intValue);
  uint32_t in    = NonNegative(cv[CV_FADEIN]->m_intValue);
  // Console values that would break the time order are brought into it.
  total = std::max(total, TYPE3_FADEOUT);
  in    = std::min(in, total);
  struct ROW {
    float    rise;
    uint32_t total, in, out, color;
    float    lift, start, end;
    uint32_t flags, fontFlags;
    float    fontHeight;
  };
  // One row per type, in type order. The last row's total is the largest uint32_t, which the
  // elapsed time can reach but not exceed, so such a text is never done by itself.
  const ROW rows[NUM_WORLDTEXTTYPES] = {
      {a, 800, 0, 800, 0xFFFFFFFF, 0.2777778f, d, d, 0x48, 4, h},
      {a, 800, 0, 800, 0xFFFFFFFF, 0.2777778f, d, d, 0x48, 4, h},
      {0.0f, 800, 0, 800, 0xFFFFFFFF, 0.2777778f, 0.0f, 1.5f * d, 0x10, 4, 1.5f * h},
      {a, total, in, TYPE3_FADEOUT, 0xFF00FF00, 0.2777778f, d, d, 0x08, 0, h},
      {a, 800, 0, 800, 0xFFFFFFFF, 0.2777778f, d, d, 0x48, 4, h},
      {2.0f * a, 6000, 500, 400, 0x8094008B, 0.0f, d, d, 0, 0, h},
      {0.0f, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFF8040, 0.2777778f, d, d, 0, 0, h},
  };
  for (uint32_t i = 0; i < NUM_WORLDTEXTTYPES; ++i) {
    const ROW&       r = rows[i];
    WORLDTEXTPARAMS& p = s_params[i];
    // The common defaults come first, because the row's values then overwrite some of them.
    p                  = BaseParams(d, cv[CV_SPACING]->m_floatValue);
    p.rise = r.rise, p.totalTime = r.total, p.fadeInTime = r.in, p.fadeOutTime = r.out;
    p.color = CImVector(r.color), p.baseLift = r.lift, p.startHeight = r.start, p.endHeight = r.end;
    p.flags = r.flags;
    s_fontFlags[i]   = r.fontFlags;
    s_fontHeights[i] = r.fontHeight;
  }
}

}  // namespace

// ---- the handle ------------------------------------------------------------------------------------
void* CWorldText::operator new(size_t bytes) { return YMemAlloc(bytes, "HWORLDTEXT", YERR_KIND_TYPE, YMEM_ZEROFILL); }
void  CWorldText::operator delete(void* ptr) { YMemFree(ptr, "HWORLDTEXT", YERR_KIND_TYPE, 0); }

// Undoes the link and the count made in WorldTextCreate.
CWorldText::~CWorldText() {
  GxuFontDestroyString(&m_string);
  s_worldTexts.Unlink(this);
  --s_count;
}

// ---- fonts -----------------------------------------------------------------------------------------
void WorldTextCreateFonts() {
  const CVar* cv[CV_COUNT];
  for (uint32_t i = 0; i < CV_COUNT; ++i)
    cv[i] = CVarRegister(s_cvarRows[i].name, s_cvarRows[i].help, 0, s_cvarRows[i].value, nullptr, CATEGORY_DEFAULT,
                         false, nullptr);
  // The variables have no change callback and are read only here, so a new console value takes
  // effect at the next call of this function.
  FillTypes(cv);
  // Without a script context or a font name the parameters are still filled, but no fonts are made
  // and the texts get no string.
  const char* fontName = FrameScript_HasContext() ? FrameScript_GetText("DAMAGE_TEXT_FONT", -1, 0) : nullptr;
  if (!fontName || !*fontName)
    return;
  for (uint32_t i = 0; i < NUM_WORLDTEXTTYPES; ++i) {
    // A font that is still held is kept rather than overwritten, so WorldTextReleaseFonts has to
    // run before fonts are made anew.
    if (!YASSERTTEXT(!s_worldTextFontHandles[i], "!s_worldTextFontHandles[i]"))
      continue;
    s_worldTextFontHandles[i] = TextBlockGenerateFont(fontName, s_fontFlags[i], s_fontHeights[i]);
  }
}

void WorldTextReleaseFonts() {
  for (HTEXTFONT& font : s_worldTextFontHandles) {
    if (font)
      HandleClose(font);
    // Cleared so that WorldTextCreateFonts can fill the slot again.
    font = nullptr;
  }
}

// Frees the strings only. The texts stay linked and counted until their destructors run.
void WorldTextShutdown() {
  for (CWorldText* t = s_worldTexts.Head(); t; t = s_worldTexts.Next(t))
    GxuFontDestroyString(&t->m_string);
}

// ---- texts -----------------------------------------------------------------------------------------
HWORLDTEXT WorldTextCreate(uint32_t type, const char* text, const CImVector* color) {
  if (!YASSERTTEXT(type < NUM_WORLDTEXTTYPES, "type < NUM_WORLDTEXTTYPES"))
    return nullptr;
  const WORLDTEXTPARAMS& params = s_params[type];
  // The later divisions and unsigned subtractions rely on this order of times, so a row that
  // breaks it yields no text at all.
  if (!YASSERTTEXT(params.fadeInTime <= params.totalTime, "params->fadeInTime <= params->totalTime") ||
      !YASSERTTEXT(params.fadeOutTime <= params.totalTime, "params->fadeOutTime <= params->totalTime") ||
      !YASSERTTEXT(params.totalTime, "worldTextPtr->totalTime") ||
      !YASSERTTEXT(params.enlargeTime <= params.shrinkTime, "params->enlargeTime <= params->shrinkTime") ||
      !YASSERTTEXT(params.shrinkTime <= params.totalTime, "params->shrinkTime <= worldTextPtr->totalTime"))
    return nullptr;
  CWorldText* t = new CWorldText;
  if (!YASSERTTEXT(t, "worldTextPtr"))
    return nullptr;
  s_worldTexts.Link(t);
  ++s_count;
  t->m_type      = (int32_t)type;
  t->m_totalTime = params.totalTime;
  // A copy, so refilling the table does not alter a living text, and the caller's colour below
  // changes this text alone.
  t->m_params    = params;
  if (color)
    t->m_params.color = *color;
  if (text && *text) {
    strncpy(t->m_text, text, sizeof t->m_text - 1);
    // strncpy writes no terminator when it cuts a long text.
    t->m_text[sizeof t->m_text - 1] = '\0';
  }
  return static_cast<HWORLDTEXT>(HandleCreate(t));
}

void WorldTextUpdate(HWORLDTEXT text, float seconds, const C44Matrix& matrix, const C3Vector* basePosition) {
  if (!text || !YASSERTTEXT(basePosition, "object || basePosition"))
    return;
  // Returning before the clock moves means that a hidden text does not age.
  if (text->m_hidden)
    return;
  UpdateHeight(text, text->m_elapsed);
  if (!text->m_string)
    return;
  // seconds come from whole milliseconds through a float: the bias, above the float's rounding,
  // keeps 0.132 s at 132 ms instead of 131.
  double ms = std::isfinite(seconds) && seconds > 0.0f ? (double)seconds * 1000.0 : 0.0;
  // Up to 1000 ms the bias is 0.001; beyond that a millionth of the value takes over, as the
  // float's error grows with it. A zero, negative or non-finite time still truncates to 0 ms.
  ms += std::max(1e-3, ms * 1e-6);
  // The step is capped before the cast, as converting a double that is out of range is undefined,
  // and the 64-bit sum cannot wrap. The next line saturates it.
  uint64_t elapsed = (uint64_t)text->m_elapsed + (uint64_t)std::min(ms, 4294967295.0);
  text->m_elapsed  = (uint32_t)std::min<uint64_t>(elapsed, 0xFFFFFFFFu);
  // At exactly the total the text is still updated. One millisecond later it keeps its last look
  // and WorldTextIsDone turns true.
  if (text->m_elapsed > text->m_totalTime)
    return;
  UpdateColor(text, text->m_elapsed);
  Place(text, matrix, *basePosition);
}

// A null handle counts as done.
bool WorldTextIsDone(HWORLDTEXT text) { return !text || text->m_elapsed > text->m_totalTime; }

void WorldTextSetHidden(HWORLDTEXT text, uint32_t hidden) {
  if (text)
    text->m_hidden = hidden;
}

void WorldTextRender(HWORLDTEXT text) {
  if (!text || text->m_hidden || text->m_behind || !text->m_string)
    return;
  GxuFontRenderString(text->m_string);
}

void WorldTextGetColor(uint32_t type, CImVector* color) {
  if (!YASSERTTEXT(type < NUM_WORLDTEXTTYPES, "type < NUM_WORLDTEXTTYPES") || !YASSERTTEXT(color, "color"))
    return;
  *color = s_params[type].color;
}

// Points into the live table, so the values change when WorldTextCreateFonts runs again.
const WORLDTEXTPARAMS* WorldTextGetParams(uint32_t type) {
  return type < NUM_WORLDTEXTTYPES ? &s_params[type] : nullptr;
}

uint32_t WorldTextCount() { return s_count; }
