// The world's video variables.
#include "WorldClient/WorldVideo.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Services/GfxSingletonManager.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "Model/Model.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <cstdio>

namespace {

// Binds a table of console variables to callbacks that turn the typed text into a number, check
// it, and accept it with true or refuse it with false. Accepted values go to CWorld, g_worldScene,
// the model code or the graphics device, while some callbacks only check the range and store
// nothing themselves. The on/off settings share the word CWorld::renderFlags, where two bits are
// inverted: a set bit means the feature is off. Registration walks the table once and hands each
// row to the console.
constexpr float DISTCULL_MAX = 888.8889f;

void Say(const char* text) { ConsoleWrite(text, CONSOLE_COLOR_DEFAULT); }

// A value in lo .. hi, else the message and a refusal.
bool InRange(float v, float lo, float hi, const char* message) {
  // Both ends are inclusive. A NaN fails both comparisons, so it is refused like a number out of
  // range.
  if (v >= lo && v <= hi)
    return true;
  Say(message);
  return false;
}

float ScanFloat(const char* value) {
  float v = 0.0f;
  // The sentinel lies far below the lower bound of every range its callers check, so null or
  // unreadable text is refused by InRange with the ordinary range message and needs no error path
  // of its own.
  if (!value || sscanf(value, "%f", &v) != 1)
    return -1e30f;
  return v;
}

void SetFlag(uint32_t flag, bool on) {
  if (on)
    CWorld::renderFlags |= flag;
  else
    CWorld::renderFlags &= ~flag;
}

// The device pointer is tested first, so the caps are read only once a device exists. Without one,
// pixel shaders count as unsupported.
bool PixelShadersSupported() { return g_theGxDevicePtr && GxCaps().m_pixelShaderTarget >= 0; }

// ---- switches ----------------------------------------------------------------------------------------
bool Lod(CVar*, const char*, const char* value, void*) {
  bool on = YStrToInt(value) != 0;
  SetFlag(WRF_LOD, on);
  Say(on ? "Terrain LOD enabled." : "Terrain LOD disabled.");
  return true;
}

// The bit is inverted: WRF_NOFULLALPHA set means off. Switching on runs in full each time, even if
// already on. Switching off acts and prints only if the bit was still clear, so a second "0" is
// accepted silently.
bool FullAlpha(CVar*, const char*, const char* value, void*) {
  if (YStrToInt(value)) {
    CWorld::renderFlags &= ~WRF_NOFULLALPHA;
    MapSetDoodadLayerMode(1);
    Say("Full alpha on doodads enabled.");
  } else if (!(CWorld::renderFlags & WRF_NOFULLALPHA)) {
    CWorld::renderFlags |= WRF_NOFULLALPHA;
    MapSetDoodadLayerMode(0);
    Say("Full alpha on doodads disabled.");
  }
  return true;
}

// Follows the same pattern as FullAlpha, with an inverted bit. A repeated "1" recreates the doodad
// models again, while a repeated "0" skips that work.
bool DoodadAnim(CVar*, const char*, const char* value, void*) {
  if (YStrToInt(value)) {
    CWorld::renderFlags &= ~WRF_NODOODADANIM;
    MapRecreateDoodadModels();
    Say("Doodad animation enabled.");
  } else if (!(CWorld::renderFlags & WRF_NODOODADANIM)) {
    CWorld::renderFlags |= WRF_NODOODADANIM;
    MapRecreateDoodadModels();
    Say("Doodad animation disabled.");
  }
  return true;
}

bool MapShadows(CVar*, const char*, const char* value, void*) {
  bool on = YStrToInt(value) != 0;
  SetFlag(WRF_SHADOWS, on);
  Say(on ? "Terrain shadows enabled." : "Terrain shadows disabled.");
  return true;
}

// Refuses every value, "0" and "1" alike, and prints nothing.
bool LightMaps(CVar*, const char*, const char*, void*) { return false; }

bool Trilinear(CVar*, const char*, const char* value, void*) {
  bool on = YStrToInt(value) != 0;
  SetFlag(WRF_TRILINEAR, on);
  Say(on ? "Trilinear filtering enabled upon restart." : "Trilinear filtering disabled upon restart.");
  return true;
}

// Only switching on depends on the hardware; switching off works without a device. A refused "1"
// returns before the flag is touched, so the bit keeps its previous state.
bool ShaderSwitch(const char* value, uint32_t flag, const char* unsupported, const char* on, const char* off) {
  if (YStrToInt(value)) {
    if (!PixelShadersSupported()) {
      Say(unsupported);
      return false;
    }
    CWorld::renderFlags |= flag;
    Say(on);
    return true;
  }
  CWorld::renderFlags &= ~flag;
  Say(off);
  return true;
}

bool Specular(CVar*, const char*, const char* value, void*) {
  return ShaderSwitch(value, WRF_SPECULAR, "Specular unsupported on current API/HW.", "Specular enabled",
                      "Specular disabled.");
}

bool PixelShaders(CVar*, const char*, const char* value, void*) {
  return ShaderSwitch(value, WRF_PIXELSHADERS, "Pixel shaders unsupported on current API/HW.", "Pixel shaders enabled.",
                      "Pixel shaders disabled.");
}

// ---- distances and thresholds ---------------------------------------------------------------------------
bool LodDist(CVar*, const char*, const char* value, void*) {
  float v = ScanFloat(value);
  if (!InRange(v, 50.0f, 250.0f, "Lod distance must be in range 50.0f - 250.0f."))
    return false;
  // The setter's own result is passed on, so a distance inside the range can still be refused
  // here.
  return CWorld::SetLodDistance(v);
}

bool TextureLodDist(CVar*, const char*, const char* value, void*) {
  float v = ScanFloat(value);
  if (!InRange(v, 80.0f, 777.0f, "Texure Lod distance must be in range 80.0f - 777.0f."))
    return false;
  return CWorld::SetTextureLodDistance(v);
}

bool SmallCull(CVar*, const char*, const char* value, void*) {
  float v = ScanFloat(value);
  if (!InRange(v, 0.001f, 2.0f, "SmallCull must be in range 0.001 - 2.0."))
    return false;
  g_worldScene.smallCull = v;
  return true;
}

bool DistCull(CVar*, const char*, const char* value, void*) {
  float v = YStrToFloat(value);
  // The test is written as a negated "inside" check so that a NaN is refused too; "v < 1 || v >
  // max" would let it through.
  if (!(v >= 1.0f && v <= DISTCULL_MAX)) {
    // Formats the limit from the constant, so the message follows if DISTCULL_MAX changes. InRange
    // takes fixed text and could not do that.
    ConsolePrintf("DistCull must be in range 1.0 - %f.", CONSOLE_COLOR_DEFAULT, (double)DISTCULL_MAX);
    return false;
  }
  g_worldScene.distCull = v;
  return true;
}

// A pure range check: the accepted number is not passed on to the world or the device from here.
bool MaxLights(CVar*, const char*, const char* value, void*) {
  int32_t v = YStrToInt(value);
  if (v < 1 || v > 8) {
    ConsolePrintf("MaxLights must be in range 1 - %i.", CONSOLE_COLOR_DEFAULT, 8);
    return false;
  }
  return true;
}

// Shared by the two terrain mip settings. It validates and prints but applies nothing, which
// matches the messages announcing the change for the next restart.
bool MipLevel(const char* value, const char* changed, const char* range) {
  int32_t v = YStrToInt(value);
  if (v < 0 || v > 1) {
    Say(range);
    return false;
  }
  Say(changed);
  return true;
}

bool ShadowLevel(CVar*, const char*, const char* value, void*) {
  return MipLevel(value, "Shadow mip level changed upon restart.", "Shadow mip level must be in range 0 - 1.");
}

bool AlphaLevel(CVar*, const char*, const char* value, void*) {
  return MipLevel(value, "Alpha mip level changed upon restart.", "Alpha mip level must be in range 0 - 1.");
}

bool TexLodBias(CVar*, const char*, const char* value, void*) {
  float v = YStrToFloat(value);
  if (!InRange(v, -1.0f, 1.0f, "TexLodBias must be in range -1.0 - 1.0."))
    return false;
  // The world and the models each hold their own bias, so both setters must be called to keep
  // terrain and model textures in step.
  CWorld::SetTexLodBias(v);
  ModelSetTexLodBias(v);
  return true;
}

bool DetailDensity(CVar*, const char*, const char* value, void*) {
  int32_t v = YStrToInt(value);
  if (v < 1 || v > 128) {
    Say("Detail Doodad Density must be in range 1 - 128.");
    return false;
  }
  // The cast is sound because values below 1 were refused above; a negative number would otherwise
  // turn into a huge unsigned density.
  CWorld::SetDetailDoodadDensity((uint32_t)v);
  return true;
}

bool FarClip(CVar*, const char*, const char* value, void*) {
  float v = YStrToFloat(value);
  // The smallest far distance, 177, is well above the largest near distance, 1.0, that NearClip
  // accepts. The two callbacks can therefore run in either order without comparing their values,
  // and near stays below far.
  if (!InRange(v, 177.0f, 777.0f, "FarClip must be in range 177.0 - 777.0."))
    return false;
  CWorld::SetFarClip(v);
  return true;
}

bool NearClip(CVar*, const char*, const char* value, void*) {
  float v = YStrToFloat(value);
  if (!InRange(v, 0.01f, 1.0f, "NearClip must be in range 0.01 - 1.0"))
    return false;
  CWorld::SetNearClip(v);
  return true;
}

// Only validates: the angle is not stored in the world or the scene here.
bool Fov(CVar*, const char*, const char* value, void*) {
  return InRange(YStrToFloat(value), 1.0f, 179.0f, "Fov must be in range 1.0 - 179.0.");
}

bool ParticleDensity(CVar*, const char*, const char* value, void*) {
  float v = YStrToFloat(value);
  if (!InRange(v, 0.3f, 1.0f, "Value must be between 0.3 and 1.0."))
    return false;
  SetParticleDensity(v);
  return true;
}

bool UnitDrawDist(CVar*, const char*, const char* value, void*) {
  float v = YStrToFloat(value);
  if (!InRange(v, 20.0f, 150.0f, "Value must be between 20 and 150."))
    return false;
  g_worldScene.unitDrawDist = v;
  return true;
}

bool WaterLod(CVar*, const char*, const char* value, void*) {
  int32_t v = YStrToInt(value);
  if (v < 0 || v > 1) {
    Say("Water LOD must be between 0 and 1");
    return false;
  }
  return true;
}

bool BaseMip(CVar*, const char*, const char* value, void*) {
  int32_t v = YStrToInt(value);
  if (v < 0 || v > 1) {
    Say("BaseMip must be 0 or 1");
    return false;
  }
  // The shift goes to the device at once if there is one. Without a device the value is still
  // accepted.
  if (g_theGxDevicePtr)
    GxDevSetTexLodShift((uint32_t)v);
  Say("Set upon game restart");
  return true;
}

// Checks twice: first against the fixed range 1 to 16, then against what the device offers. With a
// device maximum of 8, "16" passes the first test and fails the second, printing "max anisotropy
// is 8, not set".
bool Anisotropic(CVar*, const char*, const char* value, void*) {
  int32_t v = YStrToInt(value);
  if (v < 1 || v > 16) {
    Say("Anisotropy must be between 1 and 16 inclusive");
    return false;
  }
  // Without a device the limit is 1, so "1" is accepted and anything higher is refused.
  int32_t max = g_theGxDevicePtr ? (int32_t)GxCaps().m_maxTexAnisotropy : 1;
  if (v > max) {
    ConsolePrintf("max anisotropy is %d, not set", CONSOLE_COLOR_DEFAULT, max);
    return false;
  }
  // A level of 1 means no anisotropy, so the flag is set from 2 upward. The flag and the level are
  // written together and only after both checks, so they cannot disagree after a refusal.
  SetFlag(WRF_ANISOTROPIC, v >= 2);
  Say(v >= 2 ? "anisotropic enabled, set upon game restart" : "anisotropic disabled, set upon game restart");
  CWorld::SetAnisotropy((uint32_t)v);
  return true;
}

struct WorldVideoVar {
  const char*     name;
  const char*     help;
  // The default as text, because it is in the same form a user would type and the callback would
  // parse.
  const char*     value;
  CVARHANDLERPROC callback;
};

// Each default satisfies its own callback, even without a graphics device, except lightMaps, whose
// callback accepts nothing. Keep this when editing a range or a default: textureLodDist,
// unitDrawDist and particleDensity sit exactly on their upper bounds, so lowering one of those
// bounds makes the default invalid.
const WorldVideoVar s_vars[] = {
    {"lod", "Video option: Toggle Lod", "1", Lod},
    {"fullAlpha", "Video option: Toggle full alpha", "0", FullAlpha},
    {"doodadAnim", "Video option: Toggle doodad anim", "1", DoodadAnim},
    {"mapShadows", "Video option: Toggle map shadows", "1", MapShadows},
    {"lightMaps", "Video option: Toggle light maps", "1", LightMaps},
    {"lodDist", "Video option: Set Lod distance", "100.0", LodDist},
    {"SmallCull", "Object size culling", "0.04", SmallCull},
    {"DistCull", "Object distance culling", "500", DistCull},
    {"MaxLights", "Max number of hardware lights", "4", MaxLights},
    {"shadowLevel", "Terrain shadow map mip level", "1", ShadowLevel},
    {"alphaLevel", "Terain alpha map mip level", "0", AlphaLevel},
    {"texLodBias", "Texture LOD Bias", "0.5", TexLodBias},
    {"trilinear", "Enable Trilinear texture filtering", "0", Trilinear},
    {"detailDensity", "Detail doodad density", "16", DetailDensity},
    {"farclip", "Far clip plane distance", "350", FarClip},
    {"nearclip", "Near clip plane distance", "0.1", NearClip},
    {"fov", "Field of view angle", "90", Fov},
    {"specular", "Specularity", "0", Specular},
    {"pixelShaders", "Use pixel shaders", "0", PixelShaders},
    {"particleDensity", "Video option: Particle density", "1.0", ParticleDensity},
    {"unitDrawDist", "Unit draw distance", "150.0", UnitDrawDist},
    {"waterLOD", "Water geometry LOD", "0", WaterLod},
    {"baseMip", "base mipmap level", "0", BaseMip},
    {"anisotropic", "Anisotropic texture filtering", "1", Anisotropic},
    {"textureLodDist", "Video option: texture detail", "777.0", TextureLodDist},
};
// Adding or removing a row fails the build until this count is changed as well.
static_assert(sizeof(s_vars) / sizeof(s_vars[0]) == 25);

}  // namespace

// Passes pointers to string literals in the static table, which stay valid for the whole run.
void WorldVideoRegisterVariables() {
  for (const WorldVideoVar& v : s_vars)
    CVarRegister(v.name, v.help, CVAR_SAVED, v.value, v.callback, CATEGORY_GRAPHICS, false, nullptr);
}
