/*
 * Turns the client's customisation rows into lists by race and sex, answers counts, geosets and
 * texture names from them, and puts the chosen textures on a character.
 * CharCustomizationInitialize must run once the table readers are installed. Texture names are
 * kept as the readers' own pointers, so the tables must outlive the lists. Before that call and
 * after CharCustomizationDestroy the lists are empty, and the race check refuses lookups. Name and
 * geoset lookups wrap an index past the end of its list, so a large choice still lands on an
 * entry.
 */
#include "Common/ComponentCore/CharCustomization.h"

#include "Base/Status.h"
#include "Common/ClientTables.h"
#include "Services/SysMessage.h"
#include "YErr.h"
#include "YStr.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// ---- tables ----------------------------------------------------------------------------------
typedef std::vector<const char*> COLORS;       // texture names by colour; null: none
typedef std::vector<COLORS>      SECTIONVARS;  // by variation

// Names are indexed by section, variation and colour. The NPC range of a section starts as INT_MAX
// and -1, which means that it has no NPC variations.
struct CHARACTERVARIATIONS {
  SECTIONVARS sections[CHARTEXTURESECTION_NUM];
  int32_t     firstNPCVar[CHARTEXTURESECTION_NUM];
  int32_t     lastNPCVar[CHARTEXTURESECTION_NUM];
};

struct CHARACTERRACEVARIATIONS {
  CHARACTERVARIATIONS sex[UNITSEX_LAST];
};

// Choices that are not textures, by race and sex. Hair geosets are signed: a negative entry marks
// a row with flags.
struct VARIATIONS {
  uint32_t                             holds[NUM_TEXLAYERS] = {};
  std::vector<std::array<uint32_t, 3>> facialGeosets;
  std::vector<int32_t>                 hairGeosets;
};

std::vector<CHARACTERRACEVARIATIONS>          s_characterVariations;
std::vector<std::array<VARIATIONS, UNITSEX_LAST>> s_variations;

uint32_t           NoWorldFlags() { return 0; }
CHARWORLDFLAGSPROC s_worldFlags = NoWorldFlags;

// Sections whose variation index is chosen together.
constexpr uint32_t s_sectionGroup[CHARTEXTURESECTION_NUM] = {0, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
constexpr uint32_t NUM_SECTION_GROUPS                    = 4;

// The upper bound also limits how far a table value can grow a list.
bool IndexOk(int32_t value) { return value >= 0 && value <= CHARCUSTOMIZATION_MAX_INDEX; }

void ReportSkipped(const char* table, int32_t row) {
  SysMessagePrintf(1, COMPONENT_MSG_CATEGORY, "%s row %d: index past %d skipped", table, row,
                   CHARCUSTOMIZATION_MAX_INDEX);
}

// ---- build steps -----------------------------------------------------------------------------
void SizeRaces() {
  // One entry more than the highest id, so ids index directly. Without races RaceMaxID is -1 and
  // the lists end up empty.
  uint32_t numRaces = (uint32_t)(ClientTables().RaceMaxID() + 1);
  s_characterVariations.assign(numRaces, {});
  s_variations.assign(numRaces, {});
  for (CHARACTERRACEVARIATIONS& race : s_characterVariations)
    for (CHARACTERVARIATIONS& sex : race.sex)
      for (uint32_t s = 0; s < CHARTEXTURESECTION_NUM; ++s)
        sex.firstNPCVar[s] = INT_MAX, sex.lastNPCVar[s] = -1;
}

void LoadTextureVariations() {
  uint32_t numRaces = (uint32_t)s_characterVariations.size();
  // Runs backwards so that of several rows for one slot the lowest row is written last and wins. A
  // row without a name does not write, so it cannot clear a name.
  for (int32_t i = ClientTables().NumTextureVariations() - 1; i >= 0; --i) {
    CLIENTTEXTUREVARIATIONROW rec;
    if (!ClientTables().TextureVariation(i, &rec))
      continue;
    YASSERTTEXT((uint32_t)rec.m_RaceID < numRaces, "rec->m_RaceID < numRaces");
    YASSERTTEXT((uint32_t)rec.m_SexID < UNITSEX_LAST, "rec->m_SexID < UNITSEX_LAST");
    YASSERTTEXT((uint32_t)rec.m_SectionID < CHARTEXTURESECTION_NUM,
                "rec->m_SectionID < CHARTEXTURESECTION_NUM");
    if ((uint32_t)rec.m_RaceID >= numRaces || (uint32_t)rec.m_SexID >= UNITSEX_LAST ||
        (uint32_t)rec.m_SectionID >= CHARTEXTURESECTION_NUM)
      continue;
    if (!IndexOk(rec.m_VariationID) || !IndexOk(rec.m_ColorIndex)) {
      ReportSkipped("CharTextureVariationsV2.dbc", i);
      continue;
    }
    CHARACTERVARIATIONS& sexVar  = s_characterVariations[rec.m_RaceID].sex[rec.m_SexID];
    uint32_t             section = (uint32_t)rec.m_SectionID;
    SECTIONVARS&         vars    = sexVar.sections[section];
    if (vars.size() < (size_t)rec.m_VariationID + 1)
      vars.resize((size_t)rec.m_VariationID + 1);
    COLORS& colors = vars[rec.m_VariationID];
    if (colors.size() < (size_t)rec.m_ColorIndex + 1)
      colors.resize((size_t)rec.m_ColorIndex + 1, nullptr);
    // NPC rows with variations 10 and 12 give the range 10 to 12, which
    // CharCustomizationGetNumFaces counts as three.
    if (rec.m_IsNPC) {
      sexVar.firstNPCVar[section] = std::min(sexVar.firstNPCVar[section], rec.m_VariationID);
      sexVar.lastNPCVar[section]  = std::max(sexVar.lastNPCVar[section], rec.m_VariationID);
    } else {
      YASSERTTEXT((sexVar.firstNPCVar[section] == -1) || (rec.m_VariationID < sexVar.firstNPCVar[section]),
                  "( sexVar.firstNPCVar[rec->m_SectionID] == -1 ) || "
                  "( rec->m_VariationID < sexVar.firstNPCVar[rec->m_SectionID] )");
    }
    // A nameless row has still grown the lists, so its colour counts as a choice and its name
    // stays null.
    if (rec.m_TextureName && *rec.m_TextureName)
      colors[rec.m_ColorIndex] = rec.m_TextureName;
  }
}

// Gives the sections of a group the same number of variations and colours, so one index means the
// same choice in each. If the hair sections had 5, 4 and 5 variations, variation 4 would wrap to 0
// in the middle one; widened to 5, it finds an empty slot instead.
void WidenGroups() {
  for (size_t r = s_characterVariations.size(); r-- > 0;) {
    for (CHARACTERVARIATIONS& sexVar : s_characterVariations[r].sex) {
      for (uint32_t g = 0; g < NUM_SECTION_GROUPS; ++g) {
        size_t variations = 0, colors = 0;
        for (uint32_t s = 0; s < CHARTEXTURESECTION_NUM; ++s) {
          if (s_sectionGroup[s] != g)
            continue;
          variations = std::max(variations, sexVar.sections[s].size());
          for (const COLORS& c : sexVar.sections[s])
            colors = std::max(colors, c.size());
        }
        for (uint32_t s = 0; s < CHARTEXTURESECTION_NUM; ++s) {
          if (s_sectionGroup[s] != g)
            continue;
          sexVar.sections[s].resize(variations);
          for (COLORS& c : sexVar.sections[s])
            c.resize(colors, nullptr);
        }
      }
    }
  }
}

void LoadHairGeosets() {
  for (int32_t i = ClientTables().NumHairGeosets() - 1; i >= 0; --i) {
    CLIENTHAIRGEOSETROW rec;
    if (!ClientTables().HairGeoset(i, &rec))
      continue;
    YASSERTTEXT(rec.m_VariationID >= 0, "rec->m_VariationID >= 0");
    if ((uint32_t)rec.m_RaceID >= s_variations.size() || (uint32_t)rec.m_SexID >= UNITSEX_LAST ||
        !IndexOk(rec.m_VariationID)) {
      ReportSkipped("CharHairGeosets.dbc", i);
      continue;
    }
    std::vector<int32_t>& list = s_variations[rec.m_RaceID][rec.m_SexID].hairGeosets;
    if (list.size() < (size_t)rec.m_VariationID + 1)
      list.resize((size_t)rec.m_VariationID + 1, 0);
    // The sign carries the flag: geoset 5 with flags is stored as -5.
    // CharCustomizationGetHairGeosetEntry returns it signed, CharCustomizationGetHairGeoset
    // without the sign. Styles that no row names stay 0.
    list[rec.m_VariationID] = rec.m_Flags ? -rec.m_GeosetID : rec.m_GeosetID;
  }
}

void LoadLayerHolds() {
  for (int32_t i = ClientTables().NumVariations() - 1; i >= 0; --i) {
    CLIENTVARIATIONROW rec;
    if (!ClientTables().Variation(i, &rec))
      continue;
    if ((uint32_t)rec.m_SexID >= UNITSEX_LAST || (uint32_t)rec.m_RaceID >= s_variations.size())
      continue;
    // The row holds four values, so NUM_TEXLAYERS must not exceed 4. The backward loop again lets
    // the lowest row win.
    for (uint32_t l = 0; l < NUM_TEXLAYERS; ++l)
      s_variations[rec.m_RaceID][rec.m_SexID].holds[l] = (uint32_t)rec.m_TextureHoldLayer[l];
  }
}

// Sizes the lists in a first pass and fills them in a second. Unlike the other loaders it runs
// forwards, so of two rows for one style the last wins.
void LoadFacialGeosets() {
  int32_t numRecords = ClientTables().NumFacialHairStyles();
  // Sex is tested against UNITSEX_NONE, so only male and female rows are kept.
  auto    skipped    = [](const CLIENTFACIALHAIRROW* rec) {
    return (uint32_t)rec->m_RaceID >= s_variations.size() || (uint32_t)rec->m_SexID >= UNITSEX_NONE;
  };
  CLIENTFACIALHAIRROW row;
  const CLIENTFACIALHAIRROW* rec = &row;
  for (int32_t i = 0; i < numRecords; ++i) {
    if (!ClientTables().FacialHairStyle(i, &row) || skipped(rec))
      continue;
    if (!IndexOk(rec->m_VariationID)) {
      ReportSkipped("CharacterFacialHairStyles.dbc", i);
      continue;
    }
    auto& list = s_variations[rec->m_RaceID][rec->m_SexID].facialGeosets;
    if (list.size() < (size_t)rec->m_VariationID + 1)
      list.resize((size_t)rec->m_VariationID + 1, {0, 0, 0});
  }
  for (int32_t i = 0; i < numRecords; ++i) {
    if (!ClientTables().FacialHairStyle(i, &row) || skipped(rec) || !IndexOk(rec->m_VariationID))
      continue;
    auto& list = s_variations[rec->m_RaceID][rec->m_SexID].facialGeosets;
    YASSERTTEXT(rec->m_VariationID < (int)list.size(), "rec->m_VariationID < (int)facialGeosets.Count()");
    // Column 2 goes before column 1, and each value is raised by 1, so -1 in the table becomes 0:
    // {4, 7, 2} is stored as {5, 3, 8}. Styles without a row stay {0, 0, 0}.
    list[rec->m_VariationID] = {(uint32_t)(rec->m_Geoset[0] + 1), (uint32_t)(rec->m_Geoset[2] + 1),
                                (uint32_t)(rec->m_Geoset[1] + 1)};
  }
}

// ---- lookups ---------------------------------------------------------------------------------
bool Check(uint32_t race, uint32_t sex) {
  if (!CharComponentCheckRace(race))
    return false;
  if (sex >= UNITSEX_LAST) {
    CharComponentBadParam("sexID < UNITSEX_LAST");
    return false;
  }
  return true;
}

// No bounds test here: callers must have passed Check with the same race and sex.
const CHARACTERVARIATIONS& Vars(uint32_t race, uint32_t sex) { return s_characterVariations[race].sex[sex]; }
const VARIATIONS&          Variations(uint32_t race, uint32_t sex) { return s_variations[race][sex]; }

// Never returns null. Indices wrap: with 10 colours, colour 12 reads entry 2. A missing name, or a
// list without entries, gives an empty string.
const char* NameAt(const CHARACTERVARIATIONS& var, uint32_t section, uint32_t variation, uint32_t color) {
  const SECTIONVARS& vars = var.sections[section];
  if (vars.empty())
    return "";
  const COLORS& colors = vars[variation % vars.size()];
  if (colors.empty())
    return "";
  const char* name = colors[color % colors.size()];
  return name ? name : "";
}

// Variation 0 holds the player colours and variation 1 the NPC ones. An NPC count is given only
// when there are exactly two variations. The sizes are those after WidenGroups, so empty slots
// count too.
void SkinCounts(const CHARACTERVARIATIONS& var, uint32_t* player, uint32_t* npc) {
  const SECTIONVARS& skin = var.sections[CHARTEXTURESECTION_SKIN];
  *player = skin.empty() ? 0 : (uint32_t)skin[0].size();
  *npc    = skin.size() == 2 ? (uint32_t)skin[1].size() : 0;
}

CGxTexFlags SkinFlags() {
  EGxTexFilter filter = s_worldFlags() & WORLD_RENDER_TRILINEAR ? GxTex_LinearMipLinear : GxTex_LinearMipNearest;
  return CGxTexFlags(filter, 0, 0, 0, 0, 0, 0);
}

// Loads a texture file and puts it on the model; a file that fails leaves the model as it was.
void ReplaceWithFile(HMODEL model, uint32_t replaceableId, const char* name, CGxTexFlags flags) {
  CStatus  status;
  HTEXTURE texture = TextureCreate(name, &status, flags, 0);
  if (!texture)
    return;
  // A handle alone is not enough: one status entry of severity 2 or more also counts as failure.
  bool failed = false;
  for (const STATUSENTRY* e = status.Head(); e; e = status.Next(e))
    failed |= e->severity >= 2;
  if (!failed)
    ModelReplaceTexture(model, replaceableId, texture, 0);
  HandleClose(texture);
}

// Variation and colour of the base skin.
void SkinChoice(uint32_t race, uint32_t sex, uint32_t skinColor, int npc, uint32_t* variation, uint32_t* color) {
  // NPC colours are numbered after the player ones: with 10 player colours, 12 with npc set is
  // variation 1, colour 2. Without npc it stays variation 0, colour 12, which NameAt wraps.
  uint32_t player = 0, npcCount = 0;
  SkinCounts(Vars(race, sex), &player, &npcCount);
  *variation = npc && skinColor >= player ? 1 : 0;
  *color     = *variation ? skinColor - player : skinColor;
}

}  // namespace

// ---- shared checks ---------------------------------------------------------------------------
void CharComponentBadParam(const char* condition) {
  SysMessagePrintf(1, COMPONENT_MSG_CATEGORY, "CHARCOMPONENTBADPARAM|%s", condition);
}

bool CharComponentCheckRace(uint32_t race) {
  if (race == 0) {
    CharComponentBadParam("raceID != 0");
    return false;
  }
  // The list size is tested as well because the lists may be empty while the readers are
  // installed, before Initialize or after Destroy. It also refuses when RaceMaxID is -1, which the
  // cast turns into the largest number.
  if (race > (uint32_t)ClientTables().RaceMaxID() || race >= s_characterVariations.size()) {
    CharComponentBadParam("raceID <= (uint)g_chrRacesDB.GetMaxID()");
    return false;
  }
  return true;
}

// ---- build -----------------------------------------------------------------------------------
void CharCustomizationSetWorldFlagsProc(CHARWORLDFLAGSPROC proc) {
  s_worldFlags = proc ? proc : NoWorldFlags;
}

// The order matters: SizeRaces creates the entries the loaders index, and WidenGroups needs the
// texture rows read. Calling this again rebuilds from scratch, since SizeRaces replaces the lists.
void CharCustomizationInitialize() {
  SizeRaces();
  LoadTextureVariations();
  WidenGroups();
  LoadHairGeosets();
  LoadLayerHolds();
  LoadFacialGeosets();
}

// Drops the lists and the name pointers in them, not the strings; the race check then refuses
// lookups until the next Initialize.
void CharCustomizationDestroy() {
  s_characterVariations.clear();
  s_characterVariations.shrink_to_fit();
  s_variations.clear();
  s_variations.shrink_to_fit();
}

// ---- counts ----------------------------------------------------------------------------------
void CharCustomizationGetNumSkinColors(uint32_t race, uint32_t sex, uint32_t* player, uint32_t* npc) {
  YPARAMCHECK(player && npc, "numSkinColors");
  *player = *npc = 0;
  if (!Check(race, sex))
    return;
  const CHARACTERVARIATIONS& var = Vars(race, sex);
  YASSERTTEXT(!var.sections[CHARTEXTURESECTION_SKIN].empty(),
              "var.NumVariations(CHARTEXTURESECTION_SKIN) > 0");
  SkinCounts(var, player, npc);
}

void CharCustomizationGetNumFaces(uint32_t race, uint32_t sex, uint32_t* player, uint32_t* npc) {
  YPARAMCHECK(player && npc, "numFaces");
  *player = *npc = 0;
  if (!Check(race, sex))
    return;
  const CHARACTERVARIATIONS& var = Vars(race, sex);
  YASSERTTEXT(var.sections[CHARTEXTURESECTION_FACEUPPER].size() == var.sections[CHARTEXTURESECTION_FACELOWER].size(),
              "var.NumVariations(CHARTEXTURESECTION_FACEUPPER) == var.NumVariations(CHARTEXTURESECTION_FACELOWER)");
  // Player faces come first, then the NPC range: 13 variations with NPC ones from 10 to 12 give 10
  // player and 3 NPC faces. Without NPC rows the 13 are all for players.
  uint32_t count = (uint32_t)var.sections[CHARTEXTURESECTION_FACEUPPER].size();
  int32_t  first = var.firstNPCVar[CHARTEXTURESECTION_FACEUPPER];
  int32_t  last  = var.lastNPCVar[CHARTEXTURESECTION_FACEUPPER];
  bool     hasNpc = last >= 0 && first != INT_MAX;
  *player = hasNpc ? std::min(count, (uint32_t)first) : count;
  *npc    = hasNpc ? (uint32_t)(last - first + 1) : 0;
}

uint32_t CharCustomizationGetNumHairColors(uint32_t race, uint32_t sex) {
  if (!Check(race, sex))
    return 0;
  // The colours of the first style stand for every style, as WidenGroups gave them equal lengths.
  const SECTIONVARS& hair = Vars(race, sex).sections[6];
  return hair.empty() ? 0 : (uint32_t)hair[0].size();
}

uint32_t CharCustomizationGetNumHairStyles(uint32_t race, uint32_t sex) {
  return Check(race, sex) ? (uint32_t)Variations(race, sex).hairGeosets.size() : 0;
}

int32_t CharCustomizationGetHairGeosetEntry(uint32_t race, uint32_t sex, uint32_t hairStyle) {
  if (!Check(race, sex))
    return 0;
  const std::vector<int32_t>& list = Variations(race, sex).hairGeosets;
  return list.empty() ? 0 : list[hairStyle % list.size()];
}

uint32_t CharCustomizationGetHairGeoset(uint32_t race, uint32_t sex, uint32_t hairStyle) {
  return (uint32_t)std::abs(CharCustomizationGetHairGeosetEntry(race, sex, hairStyle));
}

uint32_t CharCustomizationGetNumFacialHairStyles(uint32_t race, uint32_t sex) {
  return Check(race, sex) ? (uint32_t)Variations(race, sex).facialGeosets.size() : 0;
}

// Returns 1 after filling geosets, in the order LoadFacialGeosets stored them. On 0 the array is
// left unwritten.
int CharCustomizationGetFacialHair(uint32_t race, uint32_t sex, uint32_t style, uint32_t geosets[3]) {
  YPARAMCHECK(geosets, "geosets");
  if (!Check(race, sex))
    return 0;
  const auto& list = Variations(race, sex).facialGeosets;
  if (list.empty())
    return 0;
  const std::array<uint32_t, 3>& g = list[style % list.size()];
  geosets[0] = g[0], geosets[1] = g[1], geosets[2] = g[2];
  return 1;
}

void CharCustomizationGetTextureLayerHolds(uint32_t race, uint32_t sex, uint32_t* holds,
                                           uint32_t numTextureLayerHolds) {
  YPARAMCHECK(holds, "textureLayerHolds");
  YASSERTTEXT(numTextureLayerHolds == NUM_TEXLAYERS, "numTextureLayerHolds == NUM_TEXLAYERS");
  // Zeroed first, so a refused race or a wrong count still leaves defined values; holds must have
  // room for numTextureLayerHolds entries.
  for (uint32_t l = 0; l < numTextureLayerHolds; ++l)
    holds[l] = 0;
  if (!Check(race, sex) || numTextureLayerHolds != NUM_TEXLAYERS)
    return;
  for (uint32_t l = 0; l < NUM_TEXLAYERS; ++l)
    holds[l] = Variations(race, sex).holds[l];
}

int CharCustomizationGetUnderwearTexture(uint32_t race, uint32_t sex, uint32_t skinColor, uint32_t underwearSection,
                                         int npc, char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  YPARAMCHECK(underwearSection < 2, "underwearSection < 2");
  buffer[0] = 0;
  if (!Check(race, sex))
    return 0;
  const CHARACTERVARIATIONS& var = Vars(race, sex);
  uint32_t player = 0, npcCount = 0;
  SkinCounts(var, &player, &npcCount);
  // The NPC variation is used only if there are NPC colours; otherwise an NPC gets the player one.
  uint32_t variation = npc && npcCount ? 1 : 0;
  uint32_t count     = variation ? npcCount : player;
  const SECTIONVARS& vars = var.sections[underwearSection == 0 ? 2 : 1];
  if (!count || variation >= vars.size() || vars[variation].empty())
    return 0;
  const COLORS& colors = vars[variation];
  // With 10 colours in each variation, NPC colour 12 wraps to 2, which is also the entry
  // SkinChoice picks.
  const char*   name   = colors[(skinColor % count) % colors.size()];
  if (!name || !*name)
    return 0;
  YStrCopy(buffer, name, size);
  return 1;
}

// The result is the table's own string or an empty one, never null. It must not be used once the
// tables are freed.
const char* CharCustomizationGetTextureName(uint32_t race, uint32_t sex, uint32_t section, uint32_t variation,
                                            uint32_t color) {
  if (!Check(race, sex) || section >= CHARTEXTURESECTION_NUM)
    return "";
  return NameAt(Vars(race, sex), section, variation, color);
}

// ---- dressing --------------------------------------------------------------------------------
HTEXTURE CharCustomizationSetBaseTextures(HMODEL model, uint32_t race, uint32_t sex, uint32_t skinColor, int npc) {
  YPARAMCHECK(model, "characterModel");
  if (!Check(race, sex))
    return nullptr;
  uint32_t variation = 0, color = 0;
  SkinChoice(race, sex, skinColor, npc, &variation, &color);
  const CHARACTERVARIATIONS& var = Vars(race, sex);
  CGxTexFlags flags = SkinFlags();
  const char* extra = NameAt(var, 3, variation, color);
  if (*extra)
    ReplaceWithFile(model, REPLACEABLE_SKIN_EXTRA, extra, flags);
  const char* skin = NameAt(var, CHARTEXTURESECTION_SKIN, variation, color);
  if (!*skin)
    return nullptr;
  HTEXTURE body = TextureCreateNamedEx(skin, TEXCOMPONENT_SIZE, TEXCOMPONENT_SIZE, GxTex_Argb1555, GxTex_Argb8888,
                                       flags);
  YASSERT(body);
  // The model gets the texture and the handle is returned still open, so closing it falls to the
  // caller.
  ModelReplaceTexture(model, REPLACEABLE_BODY, body, 0);
  return body;
}

// Works like CharCustomizationSetBaseTextures, but loads the body texture from skinName, so
// skinColor and npc choose just the extra texture. Returns null, with the body left as it was,
// when no texture is created.
HTEXTURE CharCustomizationSetBaseTexturesByName(HMODEL model, const char* skinName, uint32_t race, uint32_t sex,
                                                uint32_t skinColor, int npc) {
  YPARAMCHECK(model, "characterModel");
  YPARAMCHECK(skinName, "skinName");
  if (!Check(race, sex))
    return nullptr;
  uint32_t variation = 0, color = 0;
  SkinChoice(race, sex, skinColor, npc, &variation, &color);
  CGxTexFlags flags = SkinFlags();
  const char* extra = NameAt(Vars(race, sex), 3, variation, color);
  if (*extra)
    ReplaceWithFile(model, REPLACEABLE_SKIN_EXTRA, extra, flags);
  CStatus  status;
  HTEXTURE body = TextureCreate(skinName, &status, flags, 0);
  if (body)
    ModelReplaceTexture(model, REPLACEABLE_BODY, body, 0);
  return body;
}

void CharCustomizationAddFace(HMODEL model, HTEXCOMPONENT component, uint32_t race, uint32_t sex, uint32_t face,
                              uint32_t skinColor, int npc) {
  YPARAMCHECK(model, "characterModel");
  YPARAMCHECK(component, "texComponent");
  if (!Check(race, sex))
    return;
  const CHARACTERVARIATIONS& var = Vars(race, sex);
  uint32_t p = 0, n = 0, pf = 0, nf = 0;
  SkinCounts(var, &p, &n);
  CharCustomizationGetNumFaces(race, sex, &pf, &nf);
  uint32_t faces = pf, colors = p;
  // NPC faces and colours are numbered from 100. With 10 player and 3 NPC faces, face 100 becomes
  // 10 and 102 becomes 12, and the total to wrap by is 13. Without npc the same 102 wraps by 10 to
  // 2.
  if (npc) {
    if (face >= 100)
      face = face - 100 + pf;
    if (skinColor >= 100)
      skinColor = skinColor - 100 + p;
    faces  = pf + nf;
    colors = p + n;
  }
  if (!faces || !colors)
    return;
  face %= faces;
  skinColor %= colors;
  const SECTIONVARS& upperVars = var.sections[CHARTEXTURESECTION_FACEUPPER];
  if (upperVars.empty())
    return;
  uint32_t    variation = face % (uint32_t)upperVars.size();
  const char* upper     = NameAt(var, CHARTEXTURESECTION_FACEUPPER, variation, skinColor);
  const char* lower     = NameAt(var, CHARTEXTURESECTION_FACELOWER, variation, skinColor);
  TexComponentSetHeadTextures(component, upper, lower, 0);
}

void CharCustomizationAddHair(HMODEL model, HTEXCOMPONENT component, uint32_t race, uint32_t sex, uint32_t hairStyle,
                              uint32_t hairColor) {
  YPARAMCHECK(model, "characterModel");
  YPARAMCHECK(component, "texComponent");
  if (!Check(race, sex))
    return;
  const CHARACTERVARIATIONS& var = Vars(race, sex);
  if (var.sections[8].empty())
    return;
  uint32_t variation = hairStyle % (uint32_t)var.sections[8].size();
  TexComponentSetHeadTextures(component, NameAt(var, 8, variation, hairColor), NameAt(var, 7, variation, hairColor),
                              2);
  // Sections 7 and 8 go to the head of the texture component, while section 6 is a file put on the
  // model itself. Without a name the model keeps its present hair texture.
  const char* hair = NameAt(var, 6, variation, hairColor);
  if (*hair)
    ReplaceWithFile(model, REPLACEABLE_HAIR, hair, CGxTexFlags(GxTex_LinearMipNearest, 0, 0, 0, 0, 0, 0));
}

void CharCustomizationAddFacialHair(HMODEL model, HTEXCOMPONENT component, uint32_t race, uint32_t sex,
                                    uint32_t facialHair, uint32_t hairColor) {
  YPARAMCHECK(model, "characterModel");
  YPARAMCHECK(component, "texComponent");
  if (!Check(race, sex))
    return;
  const CHARACTERVARIATIONS& var = Vars(race, sex);
  if (var.sections[10].empty())
    return;
  // Wraps like the hair: with 9 variations, facialHair 11 reads 2. WidenGroups gave section 9 the
  // same length, so both textures belong to one style.
  uint32_t variation = facialHair % (uint32_t)var.sections[10].size();
  TexComponentSetHeadTextures(component, NameAt(var, 10, variation, hairColor), NameAt(var, 9, variation, hairColor),
                              1);
}
