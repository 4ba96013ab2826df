// CharGeoset: which geoset of each kind a character model shows. Ids in a model are
// section * 100 + number; the character's own choices (hair, facial hair) and the geosets that
// worn items ask for meet here, with priorities between items and rules by which one item hides
// or reduces the geosets of another. Changes collect until they are applied to the model (and an
// optional second model that must look the same).
#pragma once

#include "Common/ComponentCore/TexComponent.h"
#include "Model/Model.h"

#include <cstdint>

struct ItemDisplayInfoRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NUM_CHARGEOSETS          = 15;
constexpr uint32_t NUM_ITEMGEOSETGROUPS     = 9;
constexpr uint32_t INDEX_NON_EQUIP_TYPE     = 0;
// Inventory types that carry geosets: 4, 5, 7, 8, 10, 19, 20.
constexpr uint32_t CHARGEOSET_ITEM_TYPES    = 0x1805B0;

// CCharGeoset::m_flags
constexpr uint32_t CHARGEOSET_CHANGED       = 0x1;
constexpr uint32_t CHARGEOSET_SCALP         = 0x2;

// CHARGEOSETGROUP::flags
constexpr uint32_t GEOSETGROUP_HIDDEN       = 0x1;
constexpr uint32_t GEOSETGROUP_REDUCED      = 0x2;

// ---- types -----------------------------------------------------------------------------------
struct CHARGEOSETGROUP {
  int32_t  priority;                       // -1: no item
  uint32_t value;                          // the number to show
  uint32_t type;                           // inventory type of the deciding item
  uint32_t hiddenBy;                       // bit t: an item of type t hides the group
  uint32_t flags;                          // GEOSETGROUP_*
  uint32_t typeValue[INDEX_NUMSLOTS];      // what each type last asked for; 0: nothing
};

struct CHARGEOSETITEMS {
  CHARGEOSETGROUP groups[NUM_ITEMGEOSETGROUPS];
};

class CCharGeoset : public CHandleObject {
public:
                      ~CCharGeoset() override;

  HMODEL              m_charModel   = nullptr;
  HMODEL              m_secondModel = nullptr;
  uint32_t            m_numbers[NUM_CHARGEOSETS] = {};   // 0: none chosen
  uint32_t            m_flags       = 0;
  CHARGEOSETITEMS     m_building;
  CHARGEOSETITEMS     m_applied;
};

typedef CCharGeoset* HCHARGEOSET;

// ---- geoset sets -----------------------------------------------------------------------------
HCHARGEOSET CharGeosetCreate                 (HMODEL model);
void        CharGeosetSetGeoset              (HCHARGEOSET set, uint32_t section, uint32_t number);
void        CharGeosetSetSection             (HCHARGEOSET set, uint32_t section, uint32_t number, int hide);
void        CharGeosetClearSection           (HCHARGEOSET set, uint32_t section);
void        CharGeosetApply                  (HCHARGEOSET set);
void        CharGeosetSetSecondModel         (HCHARGEOSET set, HMODEL model);
void        CharGeosetApplyToModel           (HCHARGEOSET set, int apply, HMODEL model);
uint32_t    CharGeosetSectionDefault         (uint32_t section);

// ---- the character's geosets -----------------------------------------------------------------
void        CharCustomizationSetGeosets      (HCHARGEOSET set, uint32_t facial1, uint32_t facial2, uint32_t facial3,
                                              uint32_t section7);
void        CharCustomizationSetHairGeoset   (HCHARGEOSET set, uint32_t race, uint32_t sex, uint32_t hairStyle);
void        CharCustomizationResetItemGeosets(HCHARGEOSET set);
void        CharCustomizationEquipItem       (HCHARGEOSET set, const ItemDisplayInfoRec* displayRec,
                                              uint32_t inventoryType, HTEXCOMPONENT component, uint32_t race,
                                              int defer);
void        CharCustomizationUnequipItem     (HCHARGEOSET set, const ItemDisplayInfoRec* displayRec,
                                              uint32_t inventoryType, HTEXCOMPONENT component);
void        CharCustomizationApplyGeosets    (HCHARGEOSET set, int mergeOnly);
void        ComponentSetHelmGeosets          (HCHARGEOSET set, const ItemDisplayInfoRec* helmDisplayRec, uint32_t race,
                                              const uint32_t* preferredGeosets, uint32_t numPreferredGeosets);
void        ComponentSetPreferredGeosets     (HCHARGEOSET set, const uint32_t* geosets, uint32_t numPreferredGeosets);
