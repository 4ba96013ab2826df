#include "Object/ItemStats.h"

#include "Base/CDataStore.h"

#include <cstring>

namespace {

// Walks the record in wire order: num for each 32-bit value, names and desc at their places.
template <class R, class NUM, class NAMES, class DESC>
void WalkWire(R& r, NUM num, NAMES names, DESC desc) {
  num(r.m_class), num(r.m_subClass);
  names();
  num(r.m_displayId), num(r.m_quality), num(r.m_flags), num(r.m_value9), num(r.m_sellPrice);
  num(r.m_inventoryType), num(r.m_allowedClasses), num(r.m_allowedRaces), num(r.m_itemLevel);
  num(r.m_requiredLevel), num(r.m_requiredSkill), num(r.m_requiredSkillRank), num(r.m_uniqueCount);
  num(r.m_value19), num(r.m_containerSlots);
  for (uint32_t i = 0; i < ITEMSTATS_STATS; ++i)
    num(r.m_statType[i]), num(r.m_statAmount[i]);
  for (uint32_t i = 0; i < ITEMSTATS_DAMAGES; ++i)
    num(r.m_damageMin[i]), num(r.m_damageMax[i]), num(r.m_damageSchool[i]);
  num(r.m_armor);
  for (auto& resistance : r.m_resistances)
    num(resistance);
  num(r.m_delay), num(r.m_ammoType), num(r.m_value64);
  for (uint32_t i = 0; i < ITEMSTATS_SPELLS; ++i) {
    num(r.m_spellId[i]), num(r.m_spellTrigger[i]), num(r.m_spellCharges[i]);
    num(r.m_spellCooldown[i]), num(r.m_spellCategory[i]), num(r.m_spellCategoryCooldown[i]);
  }
  num(r.m_bonding);
  desc();
  num(r.m_value97), num(r.m_pageText), num(r.m_pageMaterial), num(r.m_startQuest), num(r.m_lockId);
  num(r.m_value102), num(r.m_sheath);
}

}  // namespace

// The first walk checks that every field fits and notes where the runs of numbers between the
// texts lie in the reader; the second hands the fields out, so a failed read leaves the record as
// it was.
bool ItemStats_C::Read(CDataStore* store) {
  constexpr uint32_t NUMBERS = 104 - NAMEFORMS_COUNT - 1;   // the slots less the texts
  static_assert(NUMBERS * 4 + NAMEFORMS_COUNT * NAMEFORMS_CHARS + ITEMSTATS_DESC_CHARS <= RECORDREADER_BYTES,
                "the longest record fits the reader");
  CRecordReader     in(store);
  const uint8_t*    runs[3] = {};   // before the names, between them and the description, after it
  uint32_t          taken = 0, run = 0;
  CNameForms::TEXTS names;
  const char*       text   = nullptr;
  uint32_t          length = 0;
  auto              takeRun = [&] {
    runs[taken++] = in.Take(run * 4);
    run           = 0;
  };
  WalkWire(
      *this, [&](auto&) { ++run; },
      [&] {
        takeRun();
        CNameForms::ReadTexts(&in, &names);
      },
      [&] {
        takeRun();
        text = in.GetString(ITEMSTATS_DESC_CHARS, &length);
      });
  takeRun();
  if (!in.Finish())
    return false;
  const uint8_t* next = runs[0];
  WalkWire(
      *this,
      [&](auto& v) {
        static_assert(sizeof v == 4, "every slot is 32 bits");
        memcpy(&v, next, sizeof v);
        next += sizeof v;
      },
      [&] {
        m_names.Assign(names);
        next = runs[1];
      },
      [&] {
        if (length)
          m_description.Set(text, length);
        else
          m_description.Set(nullptr);
        next = runs[2];
      });
  return true;
}

void ItemStats_C::Write(CDataStore* store) const {
  WalkWire(
      *this, [&](const auto& v) { store->Put(v); }, [&] { m_names.Write(store); },
      [&] { store->Put(m_description.Get()); });
}
