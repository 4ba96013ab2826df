/*
 * Holds a tabard design as five numbers and keeps a dressed character model, image file names and
 * emblem textures in step with them. A new model loads the guild's stored design or rolls a random
 * one, then builds a texture component that ApplyDesign repaints after each accepted change.
 * Scripts reach the frame through small Lua wrappers that check their arguments and turn 1-based
 * indices into 0-based ones before calling the methods. The two emblem texel buffers are static,
 * so they are shared by all frames of this type and hold whatever SetEmblemTexture last read.
 */
#include "Ui/CGTabardModelFrame.h"

#include "Common/ComponentCore/CharCustomization.h"
#include "Common/ComponentCore/TexComponent.h"
#include "DB/DBClient/DBCaches.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "PXPFile/Pxp.h"
#include "Quillan/CRandom.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "gx/GxApi.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <cmath>
#include <cstdlib>

namespace {

// Filled by RegisterScriptMethods and emptied by UnregisterScriptMethods; s_class points at it, so
// the class can be named before its methods are registered.
FrameScript_MethodHash s_methods;
const FrameScript_Class s_class = {"TabardModel", &s_methods, CGCharacterModelBase::ScriptClass()};

// The emblem images' white-on-alpha texels, kept for the program's run.
uint32_t s_upperEmblem[UPPER_EMBLEM_TEXTURE_WIDTH * UPPER_EMBLEM_TEXTURE_HEIGHT];
uint32_t s_lowerEmblem[LOWER_EMBLEM_TEXTURE_WIDTH * LOWER_EMBLEM_TEXTURE_HEIGHT];

// Gives null when no player is active, when its object is not found, or when the object is not a
// player, so callers need a single null test.
CGPlayer_C* ActivePlayer() {
  uint64_t    guid   = ClntObjMgrGetActivePlayer();
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}

// Looks the guild up by the id in the player's own fields. A null result means there is no record
// to use now; CanSave passes a callback to learn of a later arrival, OnModelCreated passes none.
const GuildStats_C* PlayerGuild(CGPlayer_C* player, DBCACHECALLBACKPROC callback) {
  return g_guildInfoCache.GetRecord((int32_t)player->PlayerWord(PF_GUILDID), nullptr, callback, nullptr);
}

// Ignores the record it is told about and signals the event, so that a script can ask CanSave
// again now that the guild may be in the cache.
void OnGuildArrived(uint32_t, const uint64_t*, void*, bool) {
  CGScriptEvents::SignalEvent(TABARD_CANSAVE_CHANGED);
}

// The stored design in the designer's order; false when any value lies outside its count (a
// guild without a design stores -1).
bool StoredDesign(const GuildStats_C& guild, int32_t values[TABARDVARS_NUMVARS]) {
  // The values are written before they are tested, so on false the array may hold unusable numbers
  // and the caller must replace all five, as OnModelCreated does.
  values[TABARDVARS_EMBLEM_STYLE]     = guild.m_emblemStyle;
  values[TABARDVARS_EMBLEM_COLOR]     = guild.m_emblemColor;
  values[TABARDVARS_BORDER_STYLE]     = guild.m_borderStyle;
  values[TABARDVARS_BORDER_COLOR]     = guild.m_borderColor;
  values[TABARDVARS_BACKGROUND_COLOR] = guild.m_background;
  for (uint32_t i = 0; i < TABARDVARS_NUMVARS; ++i)
    if (values[i] < 0 || values[i] >= TABARD_VARIATIONS[i])
      return false;
  return true;
}

// The texel source handed to GxTexCreate, with the emblem buffer as userArg. It passes out the
// buffer's own address without copying, which works because the buffers are static and outlive the
// call that made the texture.
void EmblemTexels(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t, void* userArg, uint32_t* stride,
                  const void** texels) {
  // Only the latch command wants texels. The stride is in bytes at four per texel, so a width of
  // 64 would give 256.
  if (command != GxTex_Latch)
    return;
  *stride = width * 4;
  *texels = userArg;
}

CGTabardModelFrame* This(lua_State* L) { return static_cast<CGTabardModelFrame*>(FrameScript_GetObjectThis(L, &s_class)); }

int Script_Save(lua_State* L) {
  This(L)->Save();
  return 0;
}

int Script_CanSave(lua_State* L) {
  if (This(L)->CanSave())
    lua_pushnumber(L, 1);
  else
    lua_pushnil(L);
  return 1;
}

// The script's 1..5 becomes 0..4 here: 2.9 passes the range test, is cut to 2 and arrives as index
// 1.
int Script_CycleVariation(lua_State* L) {
  CGTabardModelFrame* frame = This(L);
  if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3))
    FrameScript_Error("Usage: CycleVariation(variationIndex, delta)");
  const double index = lua_tonumber(L, 2), delta = lua_tonumber(L, 3);
  // Truncated toward zero; anything outside 1..5 (NaN included) is refused before the cast.
  if (!(index >= 1.0 && index < (double)TABARDVARS_NUMVARS + 1.0))
    FrameScript_Error("Invalid variationIndex in CycleVariation");
  // The fraction is dropped toward zero, so -0.5 becomes no step at all. The test below is written
  // so that NaN fails it too, and its limit lies under 2^31, which keeps the cast to int32_t
  // defined.
  const double d = std::trunc(delta);
  if (!(std::fabs(d) < 1e9))
    return 0;   // at or beyond any count: nothing changes
  frame->CycleVariation((uint32_t)index - 1, (int32_t)d);
  return 0;
}

// Lua makes its own copy of a pushed string, so the local buffer may end with this call.
int PushName(lua_State* L, CGTabardModelFrame::FILEKIND kind, const char* suffix) {
  char name[TABARD_NAME_CHARS];
  This(L)->GetFileName(kind, suffix, name, sizeof name);
  lua_pushstring(L, name);
  return 1;
}

int Script_GetUpperBackgroundFileName(lua_State* L) { return PushName(L, CGTabardModelFrame::FILE_BACKGROUND, "_TU"); }
int Script_GetLowerBackgroundFileName(lua_State* L) { return PushName(L, CGTabardModelFrame::FILE_BACKGROUND, "_TL"); }
int Script_GetUpperEmblemFileName(lua_State* L)     { return PushName(L, CGTabardModelFrame::FILE_EMBLEM, "_TU"); }
int Script_GetLowerEmblemFileName(lua_State* L)     { return PushName(L, CGTabardModelFrame::FILE_EMBLEM, "_TL"); }

// The self argument is at stack position 1, so the texture's name is at 2. The code after each
// error call relies on that call not returning.
int EmblemTexture(lua_State* L, bool upper) {
  CGTabardModelFrame* frame = This(L);
  if (lua_type(L, 2) != LUA_TSTRING)
    FrameScript_Error(upper ? "Usage: GetUpperEmblemTexture(textureName)" : "Usage: GetLowerEmblemTexture(textureName)");
  CSimpleRegion*  region  = SimpleFrameRegistry_GetTexture(lua_tostring(L, 2), 0);
  CSimpleTexture* texture = static_cast<CSimpleTexture*>(region);
  if (!texture)
    FrameScript_Error(upper ? "Invalid texture name in GetUpperEmblemTexture" : "Invalid texture name in GetLowerEmblemTexture");
  frame->SetEmblemTexture(texture, upper);
  return 0;
}

int Script_GetUpperEmblemTexture(lua_State* L) { return EmblemTexture(L, true); }
int Script_GetLowerEmblemTexture(lua_State* L) { return EmblemTexture(L, false); }

const FrameScript_Method METHODS[] = {
  {"Save", Script_Save},
  {"CanSave", Script_CanSave},
  {"CycleVariation", Script_CycleVariation},
  {"GetUpperBackgroundFileName", Script_GetUpperBackgroundFileName},
  {"GetLowerBackgroundFileName", Script_GetLowerBackgroundFileName},
  {"GetUpperEmblemFileName", Script_GetUpperEmblemFileName},
  {"GetLowerEmblemFileName", Script_GetLowerEmblemFileName},
  {"GetUpperEmblemTexture", Script_GetUpperEmblemTexture},
  {"GetLowerEmblemTexture", Script_GetLowerEmblemTexture},
};
// Adding or dropping a row above stops the build until this count is changed with it.
static_assert(sizeof METHODS / sizeof METHODS[0] == 9);

}  // namespace

// ---- life ------------------------------------------------------------------------------------
CGTabardModelFrame::CGTabardModelFrame(CSimpleFrame* parent)
    : CGCharacterModelBase(parent), m_tabardVars{0, 0, 0, 0, 0}, m_texComponent(nullptr) {}

// The frame owns one handle on its texture component and gives it up here; null means that no
// model was dressed.
CGTabardModelFrame::~CGTabardModelFrame() {
  if (m_texComponent)
    HandleClose(m_texComponent);
  m_texComponent = nullptr;
}

CSimpleFrame* CGTabardModelFrame::Create(CSimpleFrame* parent) { return new CGTabardModelFrame(parent); }

const FrameScript_Class* CGTabardModelFrame::GetScriptClass() { return &s_class; }

// Gives the shared buffer itself, not a copy. It is all zeros until an emblem image has been read,
// and a later SetEmblemTexture on another frame changes what it shows.
const uint32_t* CGTabardModelFrame::EmblemPixels(bool upper) { return upper ? s_upperEmblem : s_lowerEmblem; }

void CGTabardModelFrame::RegisterScriptMethods() {
  FrameScript_RegisterMethods(METHODS, sizeof METHODS / sizeof METHODS[0], &s_methods);
}

void CGTabardModelFrame::UnregisterScriptMethods() { FrameScript_UnregisterMethods(&s_methods); }

// ---- the tabard ------------------------------------------------------------------------------
void CGTabardModelFrame::OnModelCreated(HMODEL model) {
  if (!model)
    return;
  // Done ahead of the player test, so it applies to a model that stays undressed for want of a
  // player.
  ModelSetGeosetVisible(model, TABARD_HIDDEN_GEOSET, 1);
  CGPlayer_C* player = ActivePlayer();
  if (!player)
    return;
  // The former model's component goes first. If a later step returns early, the pointer stays null
  // and ApplyDesign does nothing.
  if (m_texComponent)
    HandleClose(m_texComponent);
  m_texComponent = nullptr;
  // Nothing waits for a guild record that is not there yet: the design is rolled instead. Since
  // this runs for each new model, a design the user has been cycling is replaced as well.
  const GuildStats_C* guild = PlayerGuild(player, nullptr);
  if (!guild || !StoredDesign(*guild, m_tabardVars)) {
    NQuillan::CRandom random(0);
    random.Seed(OsGetAsyncTimeMs());
    for (uint32_t i = 0; i < TABARDVARS_NUMVARS; ++i)
      m_tabardVars[i] = (int32_t)random.Roll((uint32_t)TABARD_VARIATIONS[i]);
  }
  const uint32_t bytes0 = player->UnitWord(UF_BYTES_0);
  // The race is the lowest byte and the sex the third: 0x00010204 gives race 4 and sex 1, and the
  // byte between is not used here.
  const uint32_t race = bytes0 & 0xFF, sex = (bytes0 >> 16) & 0xFF, skin = player->PlayerWord(PF_BYTES) & 0xFF;
  HTEXTURE base = CharCustomizationSetBaseTextures(model, race, sex, skin, 0);
  if (!base)
    return;
  m_texComponent = TexComponentCreate(base, race, sex, skin, 0, 0);
  // The player's own component is copied before ApplyDesign sets the tabard, so that the frame's
  // design is the last thing written and not the one the player wears.
  if (m_texComponent && player->m_texComponent)
    ComponentCopy(m_texComponent, player->m_texComponent);
  ApplyDesign();
  // The base handle was needed to create the component and is released here, whether or not that
  // creation succeeded.
  HandleClose(base);
}

// Pushes the five numbers into the component. Without one the call is harmless, and the numbers
// still feed the file names and Save.
void CGTabardModelFrame::ApplyDesign() {
  if (!m_texComponent)
    return;
  const int32_t* v = m_tabardVars;
  ComponentSetTabard(m_texComponent, v[TABARDVARS_BACKGROUND_COLOR], v[TABARDVARS_EMBLEM_STYLE],
                     v[TABARDVARS_EMBLEM_COLOR], v[TABARDVARS_BORDER_STYLE], v[TABARDVARS_BORDER_COLOR]);
  // The sections are marked dirty before the update is asked for, as the update is what acts on
  // the marks.
  m_texComponent->m_dirty |= TEXCOMPONENT_ALL_SECTIONS;
  CStatus status;
  TexComponentUpdate(&status, m_texComponent, 1);
}

void CGTabardModelFrame::CycleVariation(uint32_t index, int32_t delta) {
  if (index >= TABARDVARS_NUMVARS)
    return;
  const int32_t count = TABARD_VARIATIONS[index];
  // A step as large as the count or larger is dropped, not wrapped: with a count of 10, a delta of
  // 12 changes nothing.
  if (std::abs(delta) >= count)
    return;
  // Adding the count keeps the sum positive, as % would otherwise give a negative result. With a
  // count of 10, 0 stepped by -1 is 9 % 10 = 9, and 9 stepped by 3 is 22 % 10 = 2.
  m_tabardVars[index] = (m_tabardVars[index] + delta + count) % count;
  ApplyDesign();
}

// Writes a path without its extension, which SetEmblemTexture adds. A kind outside the three cases
// leaves the buffer as it was.
void CGTabardModelFrame::GetFileName(FILEKIND kind, const char* suffix, char* buffer, size_t size) const {
  const int32_t* v = m_tabardVars;
  switch (kind) {
    case FILE_BACKGROUND:
      // Numbers are padded to two digits: background 7 with "_TU" ends in Background_07_TU_U.
      YStrPrintf(buffer, size, "Textures\\GuildEmblems\\Background_%02d%s_U", v[TABARDVARS_BACKGROUND_COLOR], suffix);
      break;
    case FILE_EMBLEM:
      // Style comes before colour: style 3, colour 12 and "_TL" end in Emblem_03_12_TL_U.
      YStrPrintf(buffer, size, "Textures\\GuildEmblems\\Emblem_%02d_%02d%s_U", v[TABARDVARS_EMBLEM_STYLE],
                 v[TABARDVARS_EMBLEM_COLOR], suffix);
      break;
    case FILE_BORDER:
      YStrPrintf(buffer, size, "Textures\\GuildEmblems\\Border_%02d_%02d%s_U", v[TABARDVARS_BORDER_STYLE],
                 v[TABARDVARS_BORDER_COLOR], suffix);
      break;
  }
}

// True only for a player of guild rank 0 whose guild record has -1 in all five design fields.
// While the record is missing the answer is 0, and OnGuildArrived signals when to ask again.
int CGTabardModelFrame::CanSave() {
  CGPlayer_C* player = ActivePlayer();
  if (!player)
    return 0;
  const GuildStats_C* guild = PlayerGuild(player, OnGuildArrived);
  if (!guild || player->PlayerWord(PF_GUILDRANK) != 0)
    return 0;
  return guild->m_emblemStyle == -1 && guild->m_emblemColor == -1 && guild->m_borderStyle == -1 &&
         guild->m_borderColor == -1 && guild->m_background == -1;
}

void CGTabardModelFrame::Save() {
  CGPlayer_C* player = ActivePlayer();
  if (!player)
    return;
  const int32_t* v = m_tabardVars;
  // The order here differs from the one ComponentSetTabard takes: the background goes last, not
  // first. Both calls pick values by their named index, which keeps the two orders apart.
  player->SaveTabardDesign(v[TABARDVARS_EMBLEM_STYLE], v[TABARDVARS_EMBLEM_COLOR], v[TABARDVARS_BORDER_STYLE],
                           v[TABARDVARS_BORDER_COLOR], v[TABARDVARS_BACKGROUND_COLOR], CGGameUI::GetInteractNPC());
}

// An image of another size is taken as one that did not open: the buffer keeps what it held.
void CGTabardModelFrame::SetEmblemTexture(CSimpleTexture* region, bool upper) {
  const uint32_t width  = upper ? UPPER_EMBLEM_TEXTURE_WIDTH : LOWER_EMBLEM_TEXTURE_WIDTH;
  const uint32_t height = upper ? UPPER_EMBLEM_TEXTURE_HEIGHT : LOWER_EMBLEM_TEXTURE_HEIGHT;
  uint32_t*      buffer = upper ? s_upperEmblem : s_lowerEmblem;
  char           name[TABARD_NAME_CHARS], file[TABARD_NAME_CHARS];
  GetFileName(FILE_EMBLEM, upper ? "_TU" : "_TL", name, sizeof name);
  YStrPrintf(file, sizeof file, "%s.PXP", name);
  CPXPFile image;
  if (image.Open(file)) {
    void*    pixels   = nullptr;
    uint32_t rowBytes = 0;
    // The copy below reads exactly width by height texels, so the size must match before the
    // pixels are locked.
    if (image.Width() != width || image.Height() != height) {
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "%s is %ux%u, not %ux%u: the emblem is not read", file, image.Width(),
                       image.Height(), width, height);
    } else if (image.Lock(PIXEL_ARGB8888, 0, &pixels, &rowBytes) && rowBytes >= width * 4) {
      for (uint32_t y = 0; y < height; ++y) {
        // Rows are found through rowBytes, which may be larger than width * 4. The inner loop
        // keeps a texel's alpha and makes its colour white: 0x80123456 becomes 0x80FFFFFF.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + (size_t)y * rowBytes);
        for (uint32_t x = 0; x < width; ++x)
          buffer[y * width + x] = (row[x] & 0xFF000000u) | 0x00FFFFFFu;
      }
      image.Unlock(0);
    }
    image.Close();
  }
  // Without a device the buffer has still been refreshed for EmblemPixels, but the region keeps
  // its present texture.
  if (!g_theGxDevicePtr)
    return;
  CGxTex* gxTex = nullptr;
  // Runs even if no image was read, in which case the texture shows the buffer's earlier content.
  GxTexCreate(width, height, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), buffer, EmblemTexels, &gxTex);
  HTEXTURE texture = gxTex ? TextureCreateFromGxTex(gxTex) : nullptr;
  region->SetTexture(texture);
  // The handle made here is released once the region has been given the texture.
  if (texture)
    HandleClose(texture);
}
