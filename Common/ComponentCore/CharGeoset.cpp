/*
 * Keeps, for a character model, the number each geoset section shows; the geoset id is section *
 * 100 + number. Worn items write requests into the groups of m_building.
 * CharCustomizationApplyGeosets compares those with m_applied and turns differences into section
 * numbers, which CharGeosetApply makes visible on the main and second model. Old geosets are
 * hidden as soon as a number changes but new ones appear only in CharGeosetApply, so a run of
 * changes must end with it. Hair, facial and helm functions write section numbers directly,
 * bypassing the item groups.
 */
#include "Common/ComponentCore/CharGeoset.h"

#include "Common/ClientTables.h"
#include "Common/ComponentCore/CharCustomization.h"
#include "YErr.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Starting number per section. A 0 leaves the section empty only where AllowsZero agrees; for
// sections 11, 13 and 14 CharGeosetSetSection raises it to 1.
constexpr uint32_t s_sectionDefault[NUM_CHARGEOSETS] = {1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
// The geoset section each item group drives.
constexpr uint32_t s_groupSection[NUM_ITEMGEOSETGROUPS] = {4, 5, 8, 9, 10, 11, 12, 13, 14};

// Groups fed by the display's four geoset columns; -1: none.
int32_t ColumnGroup(uint32_t type, uint32_t column) {
  static const int8_t s_map[][4] = {
    /* 4 */ {2, 4, -1, -1}, /* 5 */ {2, 4, 7, 6}, /* 7 */ {5, 3, 7, 8}, /* 8 */ {1, -1, -1, -1},
    /* 10 */ {0, -1, -1, -1}, /* 19 */ {6, -1, -1, -1}, /* 20 */ {2, 4, 7, -1},
  };
  // Rows are picked by position, not by type, so a new type needs both a row and a case. Type 5,
  // column 2 gives group 7.
  switch (type) {
    case 4:  return s_map[0][column];
    case 5:  return s_map[1][column];
    case 7:  return s_map[2][column];
    case 8:  return s_map[3][column];
    case 10: return s_map[4][column];
    case 19: return s_map[5][column];
    case 20: return s_map[6][column];
    default: return -1;
  }
}

// Settles which type wins a group that several ask for. With types 5 and 20 both on group 2, type
// 20 wins by 11 to 10, and type 5 takes over when 20 is unequipped.
int32_t Priority(uint32_t type, uint32_t group) {
  if (type == 5 && (group == 2 || group == 4 || group == 5))
    return 10;
  if (type == 20 && group == 2)
    return 11;
  return 0;
}

// These types claim group 4 even when their column is 0, which puts the group at 1 unless a higher
// priority already holds it.
bool Always(uint32_t type, uint32_t group) { return (type == 5 || type == 20) && group == 4; }

// Groups hidden while the deciding group's value is above 1.
uint32_t HideMask(uint32_t type, uint32_t group) {
  // Bit n stands for group n: 0x30 is groups 4 and 5, 0x7A is groups 1, 3, 4, 5 and 6. Equip and
  // unequip both read these masks, so a change here alters hiding and restoring together.
  uint32_t mask = 0;
  switch (type) {
    case 5:
    case 20:
      mask = group == 6 ? 0x30 : group == 7 ? 0x7A : 0;
      break;
    case 7:  mask = group == 7 ? 0x6A : 0; break;
    case 8:  mask = group == 1 ? 0x08 : 0; break;
    case 10: mask = group == 0 ? 0x04 : 0; break;
    case 19: mask = group == 6 ? 0x30 : 0; break;
    default: break;
  }
  // Groups 5 to 7 also hide group 8, whatever the type.
  if (group >= 5 && group <= 7)
    mask |= 1u << 8;
  return mask;
}

struct UNDERWEARAREA { uint32_t type, group, section; };
constexpr UNDERWEARAREA s_underwearArea[] = {{4, 4, 7}, {5, 6, 7}, {5, 4, 7}, {19, 6, 7}};

bool AllowsZero(uint32_t section) { return section == 8 || section == 9 || section == 10 || section == 12; }

CLIENTITEMDISPLAYROW Art(const ItemDisplayInfoRec* d) {
  CLIENTITEMDISPLAYROW row;
  ClientTables().ItemDisplay(d, &row);
  return row;
}

bool HasLegLowerTexture(const CLIENTITEMDISPLAYROW& d) { return d.m_Texture[6] && *d.m_Texture[6]; }

void ResetItems(CHARGEOSETITEMS* items) {
  memset(items, 0, sizeof *items);
  // Priority -1 lies below every result of Priority, so the first item to ask can take the group.
  // Value 1 stands for no request; only values above 1 count as an item's own geoset.
  for (CHARGEOSETGROUP& g : items->groups)
    g.priority = -1, g.value = 1;
}

// Covers 401 to 499 for section 4, for example. Geoset 0 lies outside section 0's range, so
// clearing the hair leaves it alone.
void ShowRange(HMODEL model, uint32_t section, int visible) {
  if (model)
    ModelSetGeosetRangeVisible(model, section * 100 + 1, section * 100 + 99, !visible);
}

void Show(HMODEL model, uint32_t id, int visible) {
  if (model)
    ModelSetGeosetVisible(model, id, !visible);
}

bool ItemTypeOk(uint32_t type) {
  YPARAMCHECK(type != INDEX_NON_EQUIP_TYPE, "itemInventoryType != INDEX_NON_EQUIP_TYPE");
  // The range is tested before type serves as a shift count. A type in range but outside
  // CHARGEOSET_ITEM_TYPES is refused without a warning.
  if (type >= INDEX_NUMSLOTS) {
    CharComponentBadParam("inventoryType < INDEX_NUMSLOTS");
    return false;
  }
  return (CHARGEOSET_ITEM_TYPES & 1u << type) != 0;
}

void UnderwearAreaRule(CHARGEOSETITEMS& items, uint32_t type, HTEXCOMPONENT component, bool equip) {
  for (const UNDERWEARAREA& a : s_underwearArea) {
    if (a.type != type)
      continue;
    const CHARGEOSETGROUP& g = items.groups[a.group];
    // Held when the group is hidden by other types only and has no number above 1. Unequipping
    // releases the piece without looking at the group.
    bool hold = (g.flags & GEOSETGROUP_HIDDEN) && !(g.hiddenBy & 1u << type) && g.value <= 1;
    if (equip && hold)
      TexComponentHoldPiece(component, type, a.section);
    else if (!equip)
      TexComponentReleasePiece(component, type, a.section);
  }
}

// The value a group shows once its deciding type is known: that type's request, or 1.
uint32_t DecidedValue(const CHARGEOSETGROUP& g) {
  return g.priority >= 0 && g.typeValue[g.type] ? g.typeValue[g.type] : 1;
}

}  // namespace

// ---- geoset sets -----------------------------------------------------------------------------
CCharGeoset::~CCharGeoset() {
  if (m_charModel)
    HandleClose(m_charModel);
  if (m_secondModel)
    HandleClose(m_secondModel);
}

uint32_t CharGeosetSectionDefault(uint32_t section) {
  YPARAMCHECK(section < NUM_CHARGEOSETS, "section < NUM_CHARGEOSETS");
  return s_sectionDefault[section];
}

HCHARGEOSET CharGeosetCreate(HMODEL model) {
  if (!model)
    return nullptr;
  CCharGeoset* set = new CCharGeoset;
  // The set holds its own duplicate, which the destructor closes; the caller keeps its own handle.
  set->m_charModel = static_cast<HMODEL>(HandleDuplicate(model));
  ResetItems(&set->m_building);
  ResetItems(&set->m_applied);
  return static_cast<HCHARGEOSET>(HandleCreate(set));
}

// Records the number and hides what it replaces. With hide set the whole section is hidden first,
// which is needed when the model may show geosets the set has not recorded; otherwise only the
// recorded one is hidden. Number 0 in section 4 becomes 1, so 401, while in section 8 it stays 0
// and nothing shows.
void CharGeosetSetSection(HCHARGEOSET set, uint32_t section, uint32_t number, int hide) {
  YPARAMCHECK(set, "charGeoset");
  YPARAMCHECK(section < NUM_CHARGEOSETS, "section < NUM_CHARGEOSETS");
  YPARAMCHECK(number < 100, "geosetNumber < 100");
  if (hide)
    CharGeosetClearSection(set, section);
  if (number == 0 && !AllowsZero(section))
    number = 1;
  uint32_t& chosen = set->m_numbers[section];
  if (number == chosen)
    return;
  set->m_flags |= CHARGEOSET_CHANGED;
  if (!hide && chosen) {
    Show(set->m_charModel, section * 100 + chosen, 0);
    Show(set->m_secondModel, section * 100 + chosen, 0);
  }
  chosen = number;
}

void CharGeosetSetGeoset(HCHARGEOSET set, uint32_t section, uint32_t number) {
  CharGeosetSetSection(set, section, number, 0);
}

void CharGeosetClearSection(HCHARGEOSET set, uint32_t section) {
  YPARAMCHECK(set, "charGeoset");
  YPARAMCHECK(section < NUM_CHARGEOSETS, "section < NUM_CHARGEOSETS");
  ShowRange(set->m_charModel, section, 0);
  ShowRange(set->m_secondModel, section, 0);
  set->m_numbers[section] = 0;
  set->m_flags |= CHARGEOSET_CHANGED;
}

void CharGeosetApply(HCHARGEOSET set) {
  YPARAMCHECK(set, "charGeoset");
  YPARAMCHECK(set->m_charModel, "m_charModel");
  if (!(set->m_flags & CHARGEOSET_CHANGED))
    return;
  // The changed flag is dropped only after both models are done, so they stay alike.
  for (HMODEL model : {set->m_charModel, set->m_secondModel}) {
    if (!model)
      continue;
    for (uint32_t s = 0; s < NUM_CHARGEOSETS; ++s)
      if (set->m_numbers[s])
        Show(model, s * 100 + set->m_numbers[s], 1);
    if (set->m_flags & CHARGEOSET_SCALP)
      Show(model, 1, 1);
    Show(model, 0, 1);
    ModelMergeGeosets(model);
  }
  set->m_flags &= ~CHARGEOSET_CHANGED;
}

void CharGeosetSetSecondModel(HCHARGEOSET set, HMODEL model) {
  YPARAMCHECK(set, "charGeoset");
  HMODEL old          = set->m_secondModel;
  // Duplicated before the old handle closes, so passing the current second model again is fine.
  // This does not mark the set changed; the new model gets its geosets at the first
  // CharGeosetApply after a change.
  set->m_secondModel  = model ? static_cast<HMODEL>(HandleDuplicate(model)) : nullptr;
  if (old)
    HandleClose(old);
}

void CharGeosetApplyToModel(HCHARGEOSET set, int apply, HMODEL model) {
  YPARAMCHECK(set, "charGeoset");
  // Item changes are folded into the numbers first, because the loop below reads m_applied and
  // m_numbers. Only the item sections of the given model are touched, so its hair and facial
  // geosets stay as they were.
  CharCustomizationApplyGeosets(set, apply ? 0 : 1);
  if (!model)
    return;
  for (uint32_t i = 0; i < NUM_ITEMGEOSETGROUPS; ++i) {
    uint32_t section = s_groupSection[i];
    ShowRange(model, section, 0);
    if (!(set->m_applied.groups[i].flags & GEOSETGROUP_HIDDEN) && set->m_numbers[section])
      Show(model, section * 100 + set->m_numbers[section], 1);
  }
  ModelMergeGeosets(model);
}

// ---- the character's geosets -----------------------------------------------------------------
void CharCustomizationSetGeosets(HCHARGEOSET set, uint32_t facial1, uint32_t facial2, uint32_t facial3,
                                 uint32_t section7) {
  YPARAMCHECK(set, "charGeoset");
  CharGeosetSetSection(set, 1, facial1, 1);
  CharGeosetSetSection(set, 2, facial2, 1);
  CharGeosetSetSection(set, 3, facial3, 1);
  CharGeosetSetSection(set, 7, section7, 1);
  CharGeosetSetSection(set, 4, s_sectionDefault[4], 1);
  CharGeosetSetSection(set, 5, s_sectionDefault[5], 1);
  for (uint32_t s = 8; s < NUM_CHARGEOSETS; ++s)
    CharGeosetSetSection(set, s, s_sectionDefault[s], 1);
  CharCustomizationResetItemGeosets(set);
}

void CharCustomizationSetHairGeoset(HCHARGEOSET set, uint32_t race, uint32_t sex, uint32_t hairStyle) {
  YPARAMCHECK(set, "charGeoset");
  if (!CharCustomizationGetNumHairStyles(race, sex))
    return;
  // Entry -5 gives hair geoset 5 plus the scalp, geoset 1. Clearing section 0 hides both and marks
  // the set changed, so the flag set afterwards takes effect at the next CharGeosetApply.
  int32_t entry = CharCustomizationGetHairGeosetEntry(race, sex, hairStyle);
  CharGeosetSetSection(set, 0, (uint32_t)std::abs(entry) % 100, 1);
  set->m_flags = entry < 0 ? set->m_flags | CHARGEOSET_SCALP : set->m_flags & ~CHARGEOSET_SCALP;
}

void CharCustomizationResetItemGeosets(HCHARGEOSET set) {
  YPARAMCHECK(set, "charGeoset");
  // With both copies reset, CharCustomizationApplyGeosets would find no difference, so the
  // sections are set directly here.
  ResetItems(&set->m_building);
  ResetItems(&set->m_applied);
  for (uint32_t section : s_groupSection)
    CharGeosetSetSection(set, section, 0, 0);
}

// Enters the item's requests, then works out hiding and held texture pieces. Unequip the old item
// of a type first: a column of 0 does not erase that type's earlier request. With defer set only
// m_building and the component change, and CharCustomizationApplyGeosets must follow.
void CharCustomizationEquipItem(HCHARGEOSET set, const ItemDisplayInfoRec* d, uint32_t t, HTEXCOMPONENT component,
                                uint32_t race, int defer) {
  YPARAMCHECK(set, "charGeoset");
  YPARAMCHECK(d, "displayInfoRec");
  if (!ItemTypeOk(t) || !CharComponentCheckRace(race))
    return;
  CLIENTRACEROW raceRec;
  if (ClientTables().Race((int32_t)race, &raceRec) && raceRec.m_Flags & 0x2 && t == 8)
    return;
  CLIENTITEMDISPLAYROW item = Art(d);
  CHARGEOSETGROUP* groups = set->m_building.groups;
  for (uint32_t k = 0; k < 4; ++k) {
    int32_t g = ColumnGroup(t, k);
    if (g < 0)
      continue;
    CHARGEOSETGROUP& group = groups[g];
    int32_t          v     = item.m_GeosetGroup[k];
    // The stored number is v + 1 and must stay within two digits, so 98 is the highest column
    // value, giving 99. Stored 0 is left to mean that the type asks for nothing.
    if (v < 0 || v > 98)
      v = 0;
    if (v)
      group.typeValue[t] = (uint32_t)v + 1;
    int32_t priority = Priority(t, (uint32_t)g);
    // Equal priority passes, so among equals the item equipped last wins.
    if (priority < group.priority)
      continue;
    group.priority = priority;
    if (v || Always(t, (uint32_t)g)) {
      group.value = (uint32_t)v + 1;
      group.type  = t;
    }
  }
  bool legLower = HasLegLowerTexture(item);
  if (t == 8 && legLower) {
    groups[3].flags |= GEOSETGROUP_HIDDEN;
    groups[3].hiddenBy |= 1u << 8;
  } else if (t == 7 && !(groups[3].flags & GEOSETGROUP_HIDDEN) && legLower) {
    groups[3].flags |= GEOSETGROUP_HIDDEN;
    groups[3].hiddenBy |= 1u << 7;
  }
  for (uint32_t j = 0; j < NUM_ITEMGEOSETGROUPS; ++j) {
    if (groups[j].value <= 1)
      continue;
    uint32_t bit = 1u << groups[j].type;
    // Group 1 is reduced, not hidden: section 5 then shows number 1 whatever its items ask for.
    if (j == 7) {
      groups[1].flags |= GEOSETGROUP_REDUCED;
      groups[1].hiddenBy |= bit;
    }
    uint32_t hidden = HideMask(t, j);
    for (uint32_t h = 0; h < NUM_ITEMGEOSETGROUPS; ++h)
      if (hidden & 1u << h)
        groups[h].flags |= GEOSETGROUP_HIDDEN, groups[h].hiddenBy |= bit;
  }
  if (component) {
    if (groups[7].value > 1)
      TexComponentHoldPiece(component, 8, 8);
    // Held only while group 2 has its own visible geoset and group 0 has none; each equip decides
    // this afresh, so the other branch releases it.
    if (groups[2].value > 1 && !(groups[2].flags & (GEOSETGROUP_HIDDEN | GEOSETGROUP_REDUCED)) && groups[0].value <= 1)
      TexComponentHoldPiece(component, 10, 1);
    else
      TexComponentReleasePiece(component, 10, 1);
    UnderwearAreaRule(set->m_building, t, component, true);
  }
  if (!defer)
    CharCustomizationApplyGeosets(set, 0);
}

// Withdraws the type's requests and lets the remaining items decide each group again. Nothing
// reaches the section numbers here; the caller follows with CharCustomizationApplyGeosets.
void CharCustomizationUnequipItem(HCHARGEOSET set, const ItemDisplayInfoRec* d, uint32_t t,
                                  HTEXCOMPONENT component) {
  YPARAMCHECK(set, "charGeoset");
  YPARAMCHECK(d, "displayInfoRec");
  if (!ItemTypeOk(t))
    return;
  CHARGEOSETGROUP* groups   = set->m_building.groups;
  // Saved before the loop overwrites it, to tell later whether this unequip took group 2 back to
  // 1.
  uint32_t         wasGroup2 = groups[2].value;
  uint32_t         bit       = 1u << t;
  for (uint32_t j = 0; j < NUM_ITEMGEOSETGROUPS; ++j) {
    CHARGEOSETGROUP& group = groups[j];
    group.typeValue[t]     = 0;
    int32_t best = -1;
    for (uint32_t u = 0; u < INDEX_NUMSLOTS; ++u) {
      // Equal priority is skipped here, so among equals the lowest type wins, not the one equipped
      // last.
      if (!group.typeValue[u] || Priority(u, j) <= best)
        continue;
      best       = Priority(u, j);
      group.type = u;
    }
    group.priority = best;
    if (best >= 0) {
      group.value = group.typeValue[group.type];
    } else {
      group.value = 1;
      if (j == 7) {
        groups[1].flags &= ~GEOSETGROUP_REDUCED;
        groups[1].hiddenBy &= ~bit;
        groups[1].value = DecidedValue(groups[1]);
      }
    }
    // Only this type's bit is removed; a group reappears once no type's bit is left in hiddenBy.
    uint32_t hidden = HideMask(t, j);
    for (uint32_t h = 0; h < NUM_ITEMGEOSETGROUPS; ++h) {
      CHARGEOSETGROUP& g = groups[h];
      if (!(hidden & 1u << h) || !(g.flags & GEOSETGROUP_HIDDEN))
        continue;
      g.hiddenBy &= ~bit;
      g.value = DecidedValue(g);
      if (!g.hiddenBy)
        g.flags &= ~GEOSETGROUP_HIDDEN;
    }
  }
  if (t == 8 && HasLegLowerTexture(Art(d))) {
    groups[3].flags &= ~GEOSETGROUP_HIDDEN;
    groups[3].hiddenBy &= ~(1u << 8);
    groups[3].value = groups[3].typeValue[7];
  }
  if (!component)
    return;
  if (groups[7].value <= 1)
    TexComponentReleasePiece(component, 8, 8);
  if (wasGroup2 > 1 && groups[2].value == 1 && !(groups[2].flags & GEOSETGROUP_HIDDEN) && groups[0].value <= 1)
    TexComponentReleasePiece(component, 10, 1);
  UnderwearAreaRule(set->m_building, t, component, false);
}

void CharCustomizationApplyGeosets(HCHARGEOSET set, int mergeOnly) {
  YPARAMCHECK(set, "charGeoset");
  const CHARGEOSETGROUP* now  = set->m_building.groups;
  const CHARGEOSETGROUP* then = set->m_applied.groups;
  bool same = true;
  // A value change inside a hidden group does not count, since nothing of it shows. The group is
  // picked up when its hidden flag clears.
  for (uint32_t i = 0; i < NUM_ITEMGEOSETGROUPS && same; ++i) {
    uint32_t mask = GEOSETGROUP_HIDDEN | GEOSETGROUP_REDUCED;
    same = (now[i].flags & mask) == (then[i].flags & mask) &&
           ((now[i].flags & GEOSETGROUP_HIDDEN) || now[i].value == then[i].value);
  }
  if (!same) {
    for (uint32_t i = 0; i < NUM_ITEMGEOSETGROUPS; ++i) {
      bool hiddenNow = now[i].flags & GEOSETGROUP_HIDDEN, reducedNow = now[i].flags & GEOSETGROUP_REDUCED;
      if (hiddenNow && (then[i].flags & GEOSETGROUP_HIDDEN))
        continue;
      if (reducedNow && (then[i].flags & GEOSETGROUP_REDUCED))
        continue;
      if (hiddenNow)
        CharGeosetClearSection(set, s_groupSection[i]);
      else
        CharGeosetSetSection(set, s_groupSection[i], reducedNow ? 1 : now[i].value % 100, 0);
    }
    set->m_applied = set->m_building;
  }
  // With mergeOnly set, replaced geosets are already hidden but the new ones wait for a later
  // CharGeosetApply.
  if (!mergeOnly)
    CharGeosetApply(set);
}

void ComponentSetHelmGeosets(HCHARGEOSET set, const ItemDisplayInfoRec* helm, uint32_t race,
                             const uint32_t* preferred, uint32_t numPreferred) {
  YPARAMCHECK(set, "charGeoset");
  YPARAMCHECK(helm, "displayInfoRec");
  YPARAMCHECK(!preferred || numPreferred == NUM_CHARGEOSETS, "!preferredGeosets || numPreferredGeosets == NUM_CHARGEOSETS");
  CLIENTHELMETVISROW row;
  // Without a visibility row for this helm the sections stay as they are.
  if (!ClientTables().HelmetGeosetVis(Art(helm).m_HelmetGeosetVisID, &row))
    return;
  const CLIENTHELMETVISROW* rec = &row;
  if (race >= sizeof rec->m_DefaultFlags / sizeof rec->m_DefaultFlags[0])
    return CharComponentBadParam("raceID < (sizeof(helmData->m_DefaultFlags) / sizeof(helmData->m_DefaultFlags[0]))");
  // Each section ends in one of three ways: number 1 if the default bit is set or no preference
  // exists, the preferred number if its bit is set, or else hidden. With only bit 7 (0x80) in the
  // preferred flags, preferred[7] = 702 shows number 2.
  for (uint32_t i : {0u, 1u, 2u, 3u, 7u}) {
    CharGeosetClearSection(set, i);
    uint32_t bit = 1u << i;
    if (!preferred || (uint32_t)rec->m_DefaultFlags[race] & bit || preferred[i] == 0)
      CharGeosetSetSection(set, i, 1, 0);
    else if ((uint32_t)rec->m_PreferredFlags[race] & bit)
      CharGeosetSetSection(set, i, preferred[i] % 100, 0);
  }
}

void ComponentSetPreferredGeosets(HCHARGEOSET set, const uint32_t* geosets, uint32_t numPreferredGeosets) {
  YPARAMCHECK(set, "charGeoset");
  YPARAMCHECK(geosets, "preferredGeosets");
  YPARAMCHECK(numPreferredGeosets == NUM_CHARGEOSETS, "numPreferredGeosets == NUM_CHARGEOSETS");
  // Accepts full ids or bare numbers, as 702 and 2 both give 2; a 0 becomes 1 in these sections.
  // CharGeosetApply must follow to show them.
  for (uint32_t i : {0u, 1u, 2u, 3u, 7u})
    CharGeosetSetSection(set, i, geosets[i] % 100, 0);
}
