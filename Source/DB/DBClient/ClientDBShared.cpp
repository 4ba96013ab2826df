// The readers of Common/ClientTables.h over the client's tables: each row is copied out of its
// record, so the shared code depends on the columns it reads and never on a record's layout.
#include "DB/DBClient/ClientDB.h"

#include "Common/ClientTables.h"

#include <cstring>

namespace {

// Arrays are copied whole: each one of a row has the size of its record's.
#define SAME_ARRAY(Rec, Row, m) static_assert(sizeof(Rec::m) == sizeof(Row::m), #Rec "::" #m)
// The memcpy calls in the readers take their byte count from the row's array, so a row array
// larger than its record's would read past the record. These checks stop the build instead. They
// compare sizes in bytes only, not element types or the meaning of each slot.
SAME_ARRAY(HelmetGeosetVisDataRec, CLIENTHELMETVISROW, m_DefaultFlags);
SAME_ARRAY(HelmetGeosetVisDataRec, CLIENTHELMETVISROW, m_PreferredFlags);
SAME_ARRAY(ItemDisplayInfoRec, CLIENTITEMDISPLAYROW, m_Texture);
SAME_ARRAY(ItemDisplayInfoRec, CLIENTITEMDISPLAYROW, m_GeosetGroup);
SAME_ARRAY(CharVariationsRec, CLIENTVARIATIONROW, m_TextureHoldLayer);
SAME_ARRAY(CharacterFacialHairStylesRec, CLIENTFACIALHAIRROW, m_Geoset);
#undef SAME_ARRAY

// Races are read by id, so the bound is the highest id and not a record count. An id without a
// record makes Race return false, which a walk over the ids must treat as a gap rather than the
// end.
int32_t RaceMaxID() { return g_chrRacesDB.GetMaxID(); }

bool Race(int32_t id, CLIENTRACEROW* row) {
  const ChrRacesRec* rec = g_chrRacesDB.GetRecord(id);
  // A failed lookup returns before the row is written, so the caller's row keeps its old contents.
  if (!rec)
    return false;
  *row = {rec->m_Flags, rec->m_ClientPrefix};
  return true;
}

int32_t NumTextureVariations() { return g_charTextureVariationsV2DB.GetNumRecords(); }

// Takes a position in the table, not a record id, and pairs with NumTextureVariations. The row is
// filled by position, so the values must stay in the order of the row's fields.
bool TextureVariation(int32_t index, CLIENTTEXTUREVARIATIONROW* row) {
  const CharTextureVariationsV2Rec* rec = g_charTextureVariationsV2DB.GetRecordByIndex(index);
  if (!rec)
    return false;
  *row = {rec->m_RaceID,     rec->m_SexID, rec->m_SectionID,  rec->m_VariationID,
          rec->m_ColorIndex, rec->m_IsNPC, rec->m_TextureName};
  return true;
}

int32_t NumHairGeosets() { return g_charHairGeosetsDB.GetNumRecords(); }

bool HairGeoset(int32_t index, CLIENTHAIRGEOSETROW* row) {
  const CharHairGeosetsRec* rec = g_charHairGeosetsDB.GetRecordByIndex(index);
  if (!rec)
    return false;
  *row = {rec->m_RaceID, rec->m_SexID, rec->m_VariationID, rec->m_GeosetID, rec->m_Flags};
  return true;
}

int32_t NumVariations() { return g_charVariationsDB.GetNumRecords(); }

bool Variation(int32_t index, CLIENTVARIATIONROW* row) {
  const CharVariationsRec* rec = g_charVariationsDB.GetRecordByIndex(index);
  if (!rec)
    return false;
  // Set field by field because a braced list cannot copy one array into another.
  row->m_RaceID = rec->m_RaceID;
  row->m_SexID  = rec->m_SexID;
  memcpy(row->m_TextureHoldLayer, rec->m_TextureHoldLayer, sizeof row->m_TextureHoldLayer);
  return true;
}

int32_t NumFacialHairStyles() { return g_characterFacialHairStylesDB.GetNumRecords(); }

bool FacialHairStyle(int32_t index, CLIENTFACIALHAIRROW* row) {
  const CharacterFacialHairStylesRec* rec = g_characterFacialHairStylesDB.GetRecordByIndex(index);
  if (!rec)
    return false;
  row->m_RaceID      = rec->m_RaceID;
  row->m_SexID       = rec->m_SexID;
  row->m_VariationID = rec->m_VariationID;
  memcpy(row->m_Geoset, rec->m_Geoset, sizeof row->m_Geoset);
  return true;
}

// Looks up by id like Race, but no maximum id is offered for this table.
bool HelmetGeosetVis(int32_t id, CLIENTHELMETVISROW* row) {
  const HelmetGeosetVisDataRec* rec = g_helmetGeosetVisDataDB.GetRecord(id);
  if (!rec)
    return false;
  memcpy(row->m_DefaultFlags, rec->m_DefaultFlags, sizeof row->m_DefaultFlags);
  memcpy(row->m_PreferredFlags, rec->m_PreferredFlags, sizeof row->m_PreferredFlags);
  return true;
}

// The caller already holds the record, so there is no lookup and no failure result; rec must not
// be null.
void ItemDisplay(const ItemDisplayInfoRec* rec, CLIENTITEMDISPLAYROW* row) {
  memcpy(row->m_Texture, rec->m_Texture, sizeof row->m_Texture);
  memcpy(row->m_GeosetGroup, rec->m_GeosetGroup, sizeof row->m_GeosetGroup);
  row->m_Flags             = rec->m_Flags;
  // Only the id is copied. Whether it has a record shows in the result of HelmetGeosetVis.
  row->m_HelmetGeosetVisID = rec->m_HelmetGeosetVisID;
}

// Filled by position: the four count and maximum readers share one signature, so swapping two of
// them would still compile.
constexpr CLIENTTABLES s_shared = {
  RaceMaxID,     Race,          NumTextureVariations, TextureVariation, NumHairGeosets,  HairGeoset,
  NumVariations, Variation,     NumFacialHairStyles,  FacialHairStyle,  HelmetGeosetVis, ItemDisplay,
};

}  // namespace

// The table has static storage, so the pointer stays valid and is not the caller's to free. The
// readers consult the client's tables on each call and keep no copy.
const CLIENTTABLES* ClientDBSharedTables() { return &s_shared; }
