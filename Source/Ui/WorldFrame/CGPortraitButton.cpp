/*
 * Fills UI texture regions with 64 x 64 portraits, either drawn from a unit's model or read from a
 * picture file, and keeps the results in three caches. A drawn portrait goes from the model into a
 * shared render target, is read back into the cache entry's pixels, gets its alpha from a round
 * mask file or an opaque fallback, and reaches the device through the texture's callback. When no
 * model can be drawn, a stock picture is shown instead. Player entries are redrawn when marked
 * dirty, while the other entries stay as they are until the caches are flushed. Console commands
 * edit the lights used for drawing.
 */
#include "Ui/CGPortraitButton.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleOutput.h"
#include "DB/DBClient/ClientDB.h"
#include "Frame/CSimpleTexture.h"
#include "Images/Tga.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "PXPFile/Pxp.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CiRect.h"
#include "Services/Camera.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "Ui/CGScriptEvents.h"
#include "gx/GxApi.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

constexpr uint32_t PORTRAIT_TEXELS = PORTRAIT_SIZE_SMALL * PORTRAIT_SIZE_SMALL;
constexpr const char* TEMP_PORTRAIT = "Interface\\CharacterFrame\\TempPortrait";

// One cache entry: the texture hands out the entry's own pixels.
struct PORTRAIT {
  uint8_t           dirty = 1;          // players only: drawn again at the next request
  HTEXTURE          texture = nullptr;
  // The address of this array is the texture's callback argument, so the entry must not move or be
  // freed while the texture can still ask for texels. FlushPortraits redirects the callback before
  // it frees an entry.
  uint32_t          pixels[PORTRAIT_TEXELS] = {};
};

std::unordered_map<uint64_t, std::unique_ptr<PORTRAIT>>    s_players;   // PLAYERPORTRAIT, by GUID
std::unordered_map<uint32_t, std::unique_ptr<PORTRAIT>>    s_units;     // UNITPORTRAIT, by display id
std::unordered_map<std::string, std::unique_ptr<PORTRAIT>> s_files;     // ITEMPORTRAIT, by name without case

std::unique_ptr<uint8_t[]> s_masks[2];   // 64 and 128
uint32_t                   s_blank[PORTRAIT_TEXELS];   // what a flushed entry's texture still held hands out
CGxTex*                    s_target = nullptr;   // the 64 x 64 render target portraits are drawn into

// Live settings: the console handlers and callers of Light() write here, and SetPortraitLights
// reads the table at each draw. A change does not mark anything dirty, so a portrait already
// cached keeps its old lighting until it is drawn again.
PORTRAITLIGHT s_lights[PORTRAIT_LIGHTS] = {
  {1, 1, {1.0f, 0.5f, 1.0f}, {0.25f, 0.75f, 1.0f}, {0.99f, 0.66f, 0.33f}, 0.33f, 3.0f},
  {1, 1, {-1.0f, -1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.02f, 0.53f, 0.68f}, 0.0f, 0.5f},
};

// ---- textures ------------------------------------------------------------------------------------
void PortraitTexels(EGxTexCommand command, uint32_t, uint32_t, uint32_t, uint32_t, void* userArg, uint32_t* stride,
                    const void** texels) {
  // Only the latch command wants data. The rows are tightly packed, 64 * 4 = 256 bytes each, and
  // userArg is either an entry's pixels or s_blank.
  if (command != GxTex_Latch)
    return;
  *stride = PORTRAIT_SIZE_SMALL * 4;
  *texels = userArg;
}

HTEXTURE CreatePortraitTexture(PORTRAIT* entry) {
  // Null without a device or when creation fails; the entry then keeps its pixels but has no
  // texture to show.
  if (!g_theGxDevicePtr)
    return nullptr;
  CGxTex* gxTex = nullptr;
  GxTexCreate(PORTRAIT_SIZE_SMALL, PORTRAIT_SIZE_SMALL, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0),
              entry->pixels, PortraitTexels, &gxTex);
  return gxTex ? TextureCreateFromGxTex(gxTex) : nullptr;
}

void ApplyMask(uint32_t* pixels) {
  // Replaces the alpha byte and keeps the colour: 0xFF102030 with a mask byte of 0x80 becomes
  // 0x80102030. The cast to uint32_t comes before the shift because a mask byte of 128 or more
  // shifted by 24 would not fit a signed int.
  const uint8_t* mask = CGPortraitButton::AlphaMask(PORTRAIT_SIZE_SMALL);
  for (uint32_t i = 0; i < PORTRAIT_TEXELS; ++i)
    pixels[i] = (pixels[i] & 0x00FFFFFFu) | (uint32_t)mask[i] << 24;
}

std::string FileKey(const char* name) {
  // Lowers ASCII letters and turns slashes into backslashes, so "Interface/A.pxp" and
  // "interface\a.PXP" share one entry. The result serves only as a key; the file is opened under
  // the name the caller gave.
  std::string key(name);
  for (char& c : key)
    c = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c == '/' ? '\\' : c;
  return key;
}

PORTRAIT* Find(uint64_t guid) {
  // Looks up without inserting, so asking for an unknown player does not leave an empty entry
  // behind.
  auto it = s_players.find(guid);
  return it == s_players.end() ? nullptr : it->second.get();
}

// The 64 x 64 picture of a PXP file (mip 0 as 32-bit colour); another size counts as not opened.
bool ReadPortraitFile(const char* name, uint32_t* pixels) {
  CPXPFile file;
  if (!file.Open(name))
    return false;
  bool read = false;
  if (file.Width() != PORTRAIT_SIZE_SMALL || file.Height() != PORTRAIT_SIZE_SMALL) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "%s is %ux%u, not a %u x %u portrait", name, file.Width(), file.Height(),
                     PORTRAIT_SIZE_SMALL, PORTRAIT_SIZE_SMALL);
  } else {
    void*    texels   = nullptr;
    uint32_t rowBytes = 0;
    if (file.Lock(PIXEL_ARGB8888, 0, &texels, &rowBytes) && rowBytes >= PORTRAIT_SIZE_SMALL * 4) {
      // Copied row by row because a locked row may be longer than the 256 bytes the portrait
      // needs; the destination has no padding. On a failed read the caller's pixels are left
      // untouched.
      for (uint32_t y = 0; y < PORTRAIT_SIZE_SMALL; ++y)
        memcpy(pixels + y * PORTRAIT_SIZE_SMALL, static_cast<const uint8_t*>(texels) + (size_t)y * rowBytes,
               PORTRAIT_SIZE_SMALL * 4);
      file.Unlock(0);
      read = true;
    }
  }
  file.Close();
  return read;
}

// ---- masks ---------------------------------------------------------------------------------------
bool MaskFromTga(const char* name, uint32_t size, uint8_t* mask) {
  CTgaFile tga;
  if (!tga.Open(name))
    return false;
  bool read = false;
  if (tga.Width() != size || tga.Height() != size || tga.BytesPerPixel() != 1) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "%s is not an 8-bit %u x %u mask", name, size, size);
  } else if (tga.ReadImage(0) && tga.SetTopDown(true) && tga.GetImage() && tga.ImageBytes() >= (size_t)size * size) {
    memcpy(mask, tga.GetImage(), (size_t)size * size);
    read = true;
  }
  tga.Close();
  return read;
}

bool MaskFromPxp(const char* name, uint32_t size, uint8_t* mask) {
  CPXPFile file;
  if (!file.Open(name))
    return false;
  bool read = false;
  if (file.Width() != size || file.Height() != size) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "%s is not a %u x %u mask", name, size, size);
  } else {
    void*    texels   = nullptr;
    uint32_t rowBytes = 0;
    // Source rows are stepped by rowBytes and mask rows by size. With size 64 and rows of 256
    // bytes, the pixel at x = 3, y = 2 is read from byte 2 * 256 + 3 * 4 = 524 and stored in
    // mask[131].
    if (file.Lock(PIXEL_ARGB8888, 0, &texels, &rowBytes) && rowBytes >= size * 4) {
      // The first byte of each pixel.
      for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
          mask[y * size + x] = static_cast<const uint8_t*>(texels)[(size_t)y * rowBytes + x * 4];
      file.Unlock(0);
      read = true;
    }
  }
  file.Close();
  return read;
}

// ---- drawing -------------------------------------------------------------------------------------
uint8_t ColorByte(float c) {
  // Rounds, then clamps: 0.5 gives 127.5 and so 128, and 1.5 gives 383 and so 255. The clamp
  // matters because the console commands store colours without a range check, and an oversized
  // value would otherwise not fit the byte.
  const double v = std::round((double)c * 255.0);
  return (uint8_t)(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v);
}

void SetPortraitLights() {
  // Every device light slot is written, not just the portrait ones. The slots past PORTRAIT_LIGHTS
  // receive a default-constructed light, which replaces whatever the scene had set there.
  for (uint32_t i = 0; i < Gx_MaxLights; ++i) {
    CGxLight light;
    if (i < PORTRAIT_LIGHTS) {
      const PORTRAITLIGHT& p = s_lights[i];
      light.m_flags          = (p.on ? CGxLight::F_Enabled : 0) | (p.omni ? CGxLight::F_Positional : 0);
      light.m_position       = C3Vector(p.position[0], p.position[1], p.position[2]);
      light.m_ambColor       = CImVector(255, ColorByte(p.ambient[0]), ColorByte(p.ambient[1]), ColorByte(p.ambient[2]));
      light.m_dirColor       = CImVector(255, ColorByte(p.directional[0]), ColorByte(p.directional[1]),
                                         ColorByte(p.directional[2]));
      light.m_ambIntensity   = p.ambientIntensity;
      light.m_dirIntensity   = p.directionalIntensity;
    }
    GxLightSet(i, &light, C3Vector(0.0f));
  }
}

// The render target, made once; null without a device that renders into textures.
CGxTex* PortraitTarget() {
  // The device test must stand before GxCaps, which is asked only when a device exists. A failed
  // attempt leaves s_target null, so the next request tries again.
  if (s_target || !g_theGxDevicePtr || !GxCaps().m_rttFormatArgb8888)
    return s_target;
  // A render target's callback is never asked for texels.
  GxTexCreate(PORTRAIT_SIZE_SMALL, PORTRAIT_SIZE_SMALL, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 1, 0),
              nullptr, [](EGxTexCommand, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t*, const void**) {},
              &s_target);
  return s_target;
}

// Draws the model through camera 0 into the target and reads the picture back.
void DrawPortrait(HMODEL model, HCAMERA camera, CGxTex* target, uint32_t* pixels) {
  // The caller passes a model, camera and target that are not null, and keeps ownership of them.
  // Projection, view, viewport and fog are saved here and put back at the end, since the rest of
  // the frame shares this device state. The lights are not restored.
  CGUnit_C::ResetModelPresentation(model);
  ModelSetMaterialColor(model, CImVector(0xFFFFFFFFu), 1);
  C44Matrix projection, view;
  float     viewport[6];
  GxXformProjection(projection);
  GxXformView(view);
  GxXformViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3], &viewport[4], &viewport[5]);
  const uint32_t fog = GxMasterEnable(GxMasterEnable_Fog);
  GxMasterEnableSet(GxMasterEnable_Fog, 0);
  const float aspect = 1.0f;   // the target is square
  ModelSetAnimation(model, 0, 13);
  ModelClearBoneTracks(model, 1);
  ModelUpdateCameras(model, NQuillan::C34Matrix::Identity());
  // Read only after the animation is set and ModelUpdateCameras has run, so that position and
  // target belong to the pose being drawn. The vector t - p, from camera to target, is handed to
  // ModelSetWorldPosition below.
  const C3Vector p = camera->m_position.m_value, t = camera->m_target.m_value;
  NQuillan::CRect rect;
  rect.t = 0.0f, rect.l = 0.0f, rect.b = 1.0f, rect.r = aspect;
  CameraSetupWorldProjection(camera, rect);
  // The target is selected before the viewport and the clear, so both apply to the portrait and
  // not to the screen.
  GxDevSetRenderTarget(0, target, 0);
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxSceneClear(3);
  SetPortraitLights();
  ModelSetCallback(model, nullptr, nullptr, 1);
  ModelSetWorldPosition(model, C3Vector(0.0f), 0.0f, C3Vector(0.0f, 0.0f, 1.0f), 1.0f, p, t - p);
  CStatus status;
  ModelDraw(model, &status, 0);
  TYGrowableArray<CImVector> read;
  // The picture must be fetched before the clear that follows and before the target is released,
  // as either would lose it.
  GxDevReadColor(NQuillan::CiRect(0, 0, (int32_t)PORTRAIT_SIZE_SMALL, (int32_t)PORTRAIT_SIZE_SMALL), read);
  GxSceneClear(3);
  GxDevSetRenderTarget(0, nullptr, 0);
  // Texels the read did not deliver become 0, which also keeps the index inside the array when
  // fewer than 64 * 64 came back. The mask is applied afterwards and sets the alpha of these
  // texels too.
  for (uint32_t i = 0; i < PORTRAIT_TEXELS; ++i)
    pixels[i] = i < read.Count() ? read.Data()[i].Packed() : 0u;
  ApplyMask(pixels);
  GxXformSetProjection(projection);
  GxXformSetView(view);
  GxXformSetViewport(viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]);
  GxMasterEnableSet(GxMasterEnable_Fog, fog);
}

void Show(CSimpleTexture* region, PORTRAIT* entry) { region->SetTexture(entry->texture); }

// ---- console commands ----------------------------------------------------------------------------
void Invalid(const char* text) { ConsoleWrite(text, CONSOLE_COLOR_ERROR); }

// The index comes from typed text and may be negative, so the sign is tested before the cast to
// unsigned. The initial -1 in the handlers is therefore rejected as well.
PORTRAITLIGHT* LightArg(int index) { return index >= 0 && (uint32_t)index < PORTRAIT_LIGHTS ? &s_lights[index] : nullptr; }

int PLightInfo(const char*, const char* arguments) {
  int            index = -1;
  PORTRAITLIGHT* light = arguments && sscanf(arguments, "%d", &index) == 1 ? LightArg(index) : nullptr;
  if (!light) {
    Invalid("Invalid index");
    return 1;
  }
  ConsolePrintf("Portrait light %d(%s) is %s", CONSOLE_COLOR_DEFAULT, index, light->omni ? "omni" : "directional",
                light->on ? "on" : "off");
  ConsolePrintf("%s: (%.2f, %.2f, %.2f)", CONSOLE_COLOR_DEFAULT, light->omni ? "Position" : "Direction",
                light->position[0], light->position[1], light->position[2]);
  ConsolePrintf("Ambient intensity: %.2f, RGB: (%.2f, %.2f, %.2f)", CONSOLE_COLOR_DEFAULT, light->ambientIntensity,
                light->ambient[0], light->ambient[1], light->ambient[2]);
  ConsolePrintf("Directional intensity: %.2f, RGB: (%.2f, %.2f, %.2f)", CONSOLE_COLOR_DEFAULT,
                light->directionalIntensity, light->directional[0], light->directional[1], light->directional[2]);
  return 1;
}

// "%d %d": a flag of the light.
template <int32_t PORTRAITLIGHT::*FIELD>
int PLightFlag(const char*, const char* arguments) {
  int            index = -1, value = 0;
  PORTRAITLIGHT* light = arguments && sscanf(arguments, "%d %d", &index, &value) == 2 ? LightArg(index) : nullptr;
  if (!light) {
    Invalid("Invalid syntax");
    return 1;
  }
  // Any number other than 0 is stored as 1, so "0 5" switches the flag of light 0 on. The member
  // pointer is a template argument, which gives each command its own function with the plain
  // handler signature.
  light->*FIELD = value != 0;
  return 1;
}

// "%d %f %f %f": a vector or colour of the light.
template <float (PORTRAITLIGHT::*FIELD)[3]>
int PLightVector(const char*, const char* arguments) {
  int            index = -1;
  // Parsed into a local array first, so an incomplete line changes nothing: "0 1 2" yields three
  // values instead of four and is refused before the light is touched.
  float          v[3];
  PORTRAITLIGHT* light =
    arguments && sscanf(arguments, "%d %f %f %f", &index, &v[0], &v[1], &v[2]) == 4 ? LightArg(index) : nullptr;
  if (!light) {
    Invalid("Invalid syntax");
    return 1;
  }
  for (int i = 0; i < 3; ++i)
    (light->*FIELD)[i] = v[i];
  return 1;
}

// "%d %f": an intensity of the light.
template <float PORTRAITLIGHT::*FIELD>
int PLightIntensity(const char*, const char* arguments) {
  int            index = -1;
  float          value = 0.0f;
  PORTRAITLIGHT* light = arguments && sscanf(arguments, "%d %f", &index, &value) == 2 ? LightArg(index) : nullptr;
  if (!light) {
    Invalid("Invalid syntax");
    return 1;
  }
  // Stored as typed, with no limit on range or sign.
  light->*FIELD = value;
  return 1;
}

struct COMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
};
// RegisterCommands walks this table, so a new command needs just a row here. The templates above
// supply handlers for further light fields.
const COMMAND s_commands[] = {
  {"PLightInfo", PLightInfo},
  {"PLightEnable", PLightFlag<&PORTRAITLIGHT::on>},
  {"PLightOmni", PLightFlag<&PORTRAITLIGHT::omni>},
  {"PLightDirPos", PLightVector<&PORTRAITLIGHT::position>},
  {"PLightAmbColor", PLightVector<&PORTRAITLIGHT::ambient>},
  {"PLightDirColor", PLightVector<&PORTRAITLIGHT::directional>},
  {"PLightAmbIntens", PLightIntensity<&PORTRAITLIGHT::ambientIntensity>},
  {"PLightDirIntens", PLightIntensity<&PORTRAITLIGHT::directionalIntensity>},
};

}  // namespace

// ---- commands and lights ---------------------------------------------------------------------
void CGPortraitButton::RegisterCommands() {
  for (const COMMAND& c : s_commands)
    ConsoleCommandRegister(c.name, c.handler, CATEGORY_DEFAULT, nullptr);
}

// Hands out the live entry, not a copy: writing through it affects the next portrait drawn. Null
// for an index out of range.
PORTRAITLIGHT* CGPortraitButton::Light(uint32_t index) { return index < PORTRAIT_LIGHTS ? &s_lights[index] : nullptr; }

// Neither file: every byte 255 (opaque).
const uint8_t* CGPortraitButton::AlphaMask(uint32_t size) {
  const bool small = size == PORTRAIT_SIZE_SMALL;
  if (!YASSERTTEXT(small || size == PORTRAIT_SIZE_LARGE, "!\"Unknown portrait size\""))
    return nullptr;
  // Each size is loaded at first use and then kept; FlushPortraits does not drop it. The caller
  // gets size * size bytes that still belong to s_masks. The opaque fallback is kept in the same
  // way, so missing files are not looked for again.
  std::unique_ptr<uint8_t[]>& mask = s_masks[small ? 0 : 1];
  if (mask)
    return mask.get();
  mask.reset(new uint8_t[(size_t)size * size]);
  const char* tga = small ? "Interface\\CharacterFrame\\TempPortraitAlphaMaskSmall.tga"
                          : "Interface\\CharacterFrame\\TempPortraitAlphaMask.tga";
  const char* pxp = small ? "Interface\\CharacterFrame\\TempPortraitAlphaMaskSmall.pxp"
                          : "Interface\\CharacterFrame\\TempPortraitAlphaMask.pxp";
  if (!MaskFromTga(tga, size, mask.get()) && !MaskFromPxp(pxp, size, mask.get()))
    memset(mask.get(), 255, (size_t)size * size);
  return mask.get();
}

// ---- portraits -------------------------------------------------------------------------------
void CGPortraitButton::RenderUnitPortrait(CSimpleTexture* region, CGUnit_C* unit) {
  if (!region || !unit)
    return;
  const uint64_t guid      = unit->GetGUID();
  const bool     player    = unit->IsA(TYPE_PLAYER);
  const uint32_t displayId = unit->UnitWord(UF_DISPLAYID);
  PORTRAIT*      cached    = player ? Find(guid) : nullptr;
  if (player && cached && !cached->dirty) {
    Show(region, cached);
    return;
  }
  // Units other than players share one picture per display id, and there is no dirty test for
  // them.
  if (!player)
    if (auto it = s_units.find(displayId); it != s_units.end()) {
      Show(region, it->second.get());
      return;
    }
  HMODEL   model  = unit->IsModelReady() && (unit->m_displayFlags & UNITDISP_READY) ? unit->GetModelCopy(0) : nullptr;
  HCAMERA  camera = model ? ModelGetCamera(model, 0) : nullptr;
  CGxTex*  target = camera ? PortraitTarget() : nullptr;
  // Reached when the model is not ready, has no camera 0, or there is no render target. Nothing is
  // cached and a dirty flag stays set, so a later request tries the real drawing again.
  if (!target) {
    if (camera)
      HandleClose(camera);
    if (model)
      HandleClose(model);
    // The low byte is passed as race and the third byte as sex: 0x00010502 gives race 2 and sex 1.
    // Because the GUID goes along, a player drawn earlier still shows the old portrait rather than
    // a stock one.
    const uint32_t bytes0 = unit->UnitWord(UF_BYTES_0);
    if (player)
      SetPortraitTexture(region, bytes0 & 0xFF, (bytes0 >> 16) & 0xFF, guid);
    else
      region->SetTexture(TEMP_PORTRAIT, false);
    return;
  }
  // For a player, the first request creates the entry with dirty at 1 and draws it, the second
  // draws again and clears the flag, and the third returns early with the cached texture.
  PORTRAIT* entry = cached;
  if (player && !entry)
    entry = (s_players[guid] = std::make_unique<PORTRAIT>()).get();   // stays dirty: drawn once more
  else if (player)
    entry->dirty = 0;
  else
    entry = (s_units[displayId] = std::make_unique<PORTRAIT>()).get();
  DrawPortrait(model, camera, target, entry->pixels);
  HandleClose(camera);
  HandleClose(model);
  // An existing texture keeps its handle; its pixels were overwritten in place, so the device has
  // to be told that the whole 64 x 64 area changed. Otherwise the texture is made now, after the
  // pixels are complete.
  if (entry->texture) {
    if (CGxTex* gxTex = TextureGetGxTex(entry->texture, 0, nullptr))
      GxTexUpdate(gxTex, 0, 0, (int32_t)PORTRAIT_SIZE_SMALL, (int32_t)PORTRAIT_SIZE_SMALL, 1);
  } else {
    entry->texture = CreatePortraitTexture(entry);
  }
  Show(region, entry);
}

// A race or sex outside the tables (server fields) gets the plain placeholder.
void CGPortraitButton::SetPortraitTexture(CSimpleTexture* region, uint32_t race, uint32_t sex, uint64_t guid) {
  if (!region)
    return;
  // A cached portrait wins even when it is dirty. GUID 0 means no particular player and skips the
  // lookup.
  if (PORTRAIT* entry = guid ? Find(guid) : nullptr; entry && entry->texture) {
    Show(region, entry);
    return;
  }
  const ChrRacesRec* rec = race != 0 && race <= (uint32_t)g_chrRacesDB.GetMaxID() && sex < UNITSEX_LAST
                               ? g_chrRacesDB.GetRecord((int32_t)race)
                               : nullptr;
  if (!rec || !rec->m_ClientFileString) {
    region->SetTexture(TEMP_PORTRAIT, false);
    return;
  }
  char name[64];
  // Sex 0 selects "Male" and any other value "Female"; with the race string "Orc" and sex 1 the
  // name ends in "TemporaryPortrait-Female-Orc".
  YStrPrintf(name, sizeof name, "Interface\\CharacterFrame\\TemporaryPortrait-%s-%s", sex ? "Female" : "Male",
             rec->m_ClientFileString);
  region->SetTexture(name, false);
}

// A file that does not open leaves its entry without a texture, and it is not read again.
void CGPortraitButton::SetFilePortrait(CSimpleTexture* region, const char* name) {
  if (!region || !name || !*name)
    return;
  // The lookup inserts an empty slot for a new name, and an empty slot means the file was never
  // tried. The reference lets the entry be filled in without a second lookup.
  std::unique_ptr<PORTRAIT>& slot = s_files[FileKey(name)];
  if (!slot) {
    slot = std::make_unique<PORTRAIT>();
    if (ReadPortraitFile(name, slot->pixels)) {
      ApplyMask(slot->pixels);
      slot->texture = CreatePortraitTexture(slot.get());
    }
  }
  Show(region, slot.get());
}

void CGPortraitButton::UpdateDirtyPortraits() {
  uint64_t guid = 0;
  while (TakeDirty(&guid)) {
    // Marked before the event goes out, so a handler that asks for the portrait at once gets a
    // fresh drawing. The event is sent for GUIDs without a cached player portrait too.
    if (PORTRAIT* entry = Find(guid))
      entry->dirty = 1;
    CGScriptEvents::SignalUnitEvent(guid, UNIT_PORTRAIT_UPDATE);
  }
}

void CGPortraitButton::FlushPortraits() {
  // A texture that outlives its entry (a region still shows it) no longer reads the entry's pixels.
  auto release = [](auto& cache) {
    for (auto& [key, entry] : cache) {
      if (!entry->texture)
        continue;
      // The callback has to be switched to s_blank before clear() frees the entry, or a texture
      // still held by a region would read freed memory at its next latch. Closing the handle gives
      // up the cache's own hold.
      if (CGxTex* gxTex = TextureGetGxTex(entry->texture, 0, nullptr))
        GxTexSetUserFunc(gxTex, PortraitTexels, s_blank);
      HandleClose(entry->texture);
    }
    cache.clear();
  };
  release(s_players);
  release(s_units);
  release(s_files);
  if (s_target)
    GxTexDestroy(s_target);
  // Reset so that PortraitTarget makes a new target at the next drawing instead of returning the
  // destroyed one.
  s_target = nullptr;
  FreeDirtyList();
}
