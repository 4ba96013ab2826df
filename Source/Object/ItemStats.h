// ItemStats_C: the server's description of one item entry: 104 values in wire order, of which
// four are the name forms and one the description. Stats, damage and spells are arrays whose
// wire form interleaves them element by element.
#pragma once

#include "Object/NameForms.h"

#include <cstdint>

class CDataStore;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t ITEMSTATS_STATS       = 10;
constexpr uint32_t ITEMSTATS_DAMAGES     = 5;
constexpr uint32_t ITEMSTATS_RESISTANCES = 5;    // schools 1 to 5
constexpr uint32_t ITEMSTATS_SPELLS      = 5;
constexpr uint32_t ITEMSTATS_DESC_CHARS  = 128;  // a description of at most 127 characters

constexpr uint32_t ITEM_FLAG_CONJURED    = 0x2;
constexpr uint32_t ITEM_FLAG_OPENABLE    = 0x4;
constexpr uint32_t ITEM_FLAG_APPLY       = 0x200;
constexpr uint32_t ITEM_FLAG_CHARTER     = 0x2000;

// ---- ItemStats_C -----------------------------------------------------------------------------
struct ItemStats_C {
  static constexpr uint32_t FILE_RECORD_SIZE = 416;
  static constexpr uint32_t FILE_VERSION     = 5;

  bool                  Read (CDataStore* store);      // false (unchanged) when the store fails
  void                  Write(CDataStore* store) const;
  const char*           GetName() const                        { return m_names.Get(0); }
  // Null when the item has none.
  const char*           GetDescription() const                 { return m_description.m_str; }

  int32_t               m_class                 = 0;   // 2: weapon
  int32_t               m_subClass              = 0;
  CNameForms            m_names;                        // slots 2-5
  int32_t               m_displayId             = 0;
  int32_t               m_quality               = 0;
  uint32_t              m_flags                 = 0;    // ITEM_FLAG_*
  int32_t               m_value9                = 0;
  int32_t               m_sellPrice             = 0;    // copper per item
  int32_t               m_inventoryType         = 0;    // 0: not equippable
  uint32_t              m_allowedClasses        = 0;    // bit (class - 1)
  uint32_t              m_allowedRaces          = 0;    // bit (race - 1)
  int32_t               m_itemLevel             = 0;
  int32_t               m_requiredLevel         = 0;
  int32_t               m_requiredSkill         = 0;
  int32_t               m_requiredSkillRank     = 0;
  int32_t               m_uniqueCount           = 0;
  int32_t               m_value19               = 0;
  int32_t               m_containerSlots        = 0;
  int32_t               m_statType[ITEMSTATS_STATS]             = {};   // slots 21-30
  int32_t               m_statAmount[ITEMSTATS_STATS]           = {};   // slots 31-40
  int32_t               m_damageMin[ITEMSTATS_DAMAGES]          = {};   // slots 41-45
  int32_t               m_damageMax[ITEMSTATS_DAMAGES]          = {};   // slots 46-50
  int32_t               m_damageSchool[ITEMSTATS_DAMAGES]       = {};   // slots 51-55
  int32_t               m_armor                 = 0;
  int32_t               m_resistances[ITEMSTATS_RESISTANCES]    = {};
  int32_t               m_delay                 = 0;    // milliseconds
  int32_t               m_ammoType              = 0;
  int32_t               m_value64               = 0;
  int32_t               m_spellId[ITEMSTATS_SPELLS]             = {};   // slots 65-69
  int32_t               m_spellTrigger[ITEMSTATS_SPELLS]        = {};   // slots 70-74: 0 use, 1 equip, 2 proc
  int32_t               m_spellCharges[ITEMSTATS_SPELLS]        = {};   // slots 75-79
  int32_t               m_spellCooldown[ITEMSTATS_SPELLS]       = {};   // slots 80-84, ms; < 0 the spell's
  int32_t               m_spellCategory[ITEMSTATS_SPELLS]       = {};   // slots 85-89
  int32_t               m_spellCategoryCooldown[ITEMSTATS_SPELLS] = {}; // slots 90-94
  int32_t               m_bonding               = 0;
  CRecordStringT<ITEMSTATS_DESC_CHARS> m_description;   // slot 96; null: none
  int32_t               m_value97               = 0;
  int32_t               m_pageText              = 0;    // first page (page text cache)
  int32_t               m_pageMaterial          = 0;
  int32_t               m_startQuest            = 0;
  int32_t               m_lockId                = 0;
  int32_t               m_value102              = 0;
  int32_t               m_sheath                = 0;
};
