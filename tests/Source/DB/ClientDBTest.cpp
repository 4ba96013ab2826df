// The table set: the layouts of all 107 tables against the stated figures and layouts.txt, a
// round trip of every table, the start-up checks with their messages, the derived lookups, the
// start-up set from loose files and from an archive, and a missing file of each table.
#include "DB/DBClient/ClientDB.h"

#include "Common/ClientTables.h"
#include "DBTestFiles.h"
#include "DpkWrite.h"
#include "YErr.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- layouts -----------------------------------------------------------------------------------
struct STATED {
  const char* file;
  // A localised string counts as nine columns here: eight text slots and a flags word. In
  // Spell.dbc the last slot of m_Description is column 130 and its flags are column 131.
  uint32_t    columns;
  // Bytes of one row in the file, which is not always four times the columns, because a byte
  // column takes a single byte. SpellVisual.dbc has 16 columns of four bytes and 5 of one byte: 16
  // * 4 + 5 = 69.
  uint32_t    rowBytes;
  // True when records are found by their row number instead of by the value in column 0. Such a
  // record type carries an extra member for that number, which is not a column of the file.
  bool        rowNumbered;
};

// Every table as stated, in load order, and last the video hardware table of the shell.
const STATED s_stated[] = {
    {"GroundEffectTexture.dbc", 12, 48, false},
    {"GroundEffectDoodad.dbc", 3, 12, false},
    {"CameraShakes.dbc", 8, 32, false},
    {"CreatureDisplayInfo.dbc", 10, 40, false},
    {"CreatureDisplayInfoExtra.dbc", 19, 76, false},
    {"CreatureFamily.dbc", 7, 28, false},
    {"CreatureModelData.dbc", 14, 56, false},
    {"CreatureSoundData.dbc", 27, 108, false},
    {"CreatureType.dbc", 10, 40, false},
    {"CharStartOutfit.dbc", 41, 152, false},
    {"ChrClasses.dbc", 14, 56, false},
    {"ChrRaces.dbc", 25, 100, false},
    {"CinematicCamera.dbc", 7, 28, false},
    {"CinematicSequences.dbc", 10, 40, false},
    {"Faction.dbc", 23, 92, false},
    {"FactionGroup.dbc", 12, 48, false},
    {"FactionTemplate.dbc", 13, 52, false},
    {"ItemDisplayInfo.dbc", 25, 100, false},
    {"TabardBackgroundTextures.dbc", 3, 12, false},
    {"TabardEmblemTextures.dbc", 3, 12, false},
    {"PaperDollItemFrame.dbc", 3, 12, true},
    {"CharVariations.dbc", 6, 24, true},
    {"ItemSubClass.dbc", 28, 112, true},
    {"SkillLine.dbc", 19, 76, false},
    {"SkillLineAbility.dbc", 12, 48, false},
    {"Spell.dbc", 135, 540, false},
    {"SpellIcon.dbc", 2, 8, false},
    {"SpellRadius.dbc", 4, 16, false},
    {"SpellRange.dbc", 22, 88, false},
    {"SpellVisual.dbc", 21, 69, false},
    {"SpellVisualEffectName.dbc", 6, 24, false},
    {"SpellVisualKit.dbc", 19, 76, false},
    {"CharBaseInfo.dbc", 3, 6, true},
    {"ChrProficiency.dbc", 65, 260, false},
    {"Material.dbc", 3, 12, false},
    {"WeaponImpactSounds.dbc", 23, 92, false},
    {"SpellCastTimes.dbc", 4, 16, false},
    {"SpellDuration.dbc", 4, 16, false},
    {"SpellEffectNames.dbc", 10, 40, true},
    {"SpellAuraNames.dbc", 12, 48, true},
    {"SpellDispelType.dbc", 10, 40, false},
    {"AreaTrigger.dbc", 6, 24, false},
    {"SpellVisualAnimName.dbc", 2, 8, true},
    {"TerrainType.dbc", 6, 24, true},
    {"TerrainTypeSounds.dbc", 1, 4, false},
    {"AreaPOI.dbc", 18, 72, false},
    {"AreaTable.dbc", 22, 88, false},
    {"AttackAnimKits.dbc", 5, 20, false},
    {"AttackAnimTypes.dbc", 2, 8, false},
    {"SoundEntries.dbc", 34, 136, false},
    {"WeaponSwingSounds2.dbc", 4, 16, false},
    {"UISoundLookups.dbc", 3, 12, false},
    {"Languages.dbc", 10, 40, false},
    {"LanguageWords.dbc", 3, 12, false},
    {"Lock.dbc", 17, 68, false},
    {"LockType.dbc", 28, 112, false},
    {"VocalUISounds.dbc", 7, 28, false},
    {"Map.dbc", 13, 52, false},
    {"FootprintTextures.dbc", 2, 8, false},
    {"CharacterFacialHairStyles.dbc", 6, 24, true},
    {"CharacterCreateCameras.dbc", 6, 24, true},
    {"ZoneMusic.dbc", 16, 64, false},
    {"SpellEffectCameraShakes.dbc", 4, 16, false},
    {"HelmetGeosetVisData.dbc", 97, 388, false},
    {"StringLookups.dbc", 2, 8, false},
    {"GameObjectDisplayInfo.dbc", 12, 48, false},
    {"PageTextMaterial.dbc", 2, 8, false},
    {"ItemGroupSounds.dbc", 5, 20, false},
    {"FootstepTerrainLookup.dbc", 5, 20, false},
    {"Resistances.dbc", 12, 48, false},
    {"TaxiNodes.dbc", 14, 56, false},
    {"SheatheSoundLookups.dbc", 7, 28, false},
    {"TaxiPath.dbc", 4, 16, false},
    {"TaxiPathNode.dbc", 8, 32, false},
    {"SoundProviderPreferences.dbc", 26, 104, false},
    {"SoundSamplePreferences.dbc", 21, 84, false},
    {"DeathThudLookups.dbc", 5, 20, false},
    {"ItemClass.dbc", 12, 48, true},
    {"NPCSounds.dbc", 5, 20, false},
    {"AreaMIDIAmbiences.dbc", 5, 20, false},
    {"UnitBlood.dbc", 10, 40, false},
    {"UnitBloodLevels.dbc", 4, 16, false},
    {"SoundWaterType.dbc", 4, 16, false},
    {"SpellItemEnchantment.dbc", 23, 92, false},
    {"EmoteAnims.dbc", 3, 12, false},
    {"Emotes.dbc", 5, 20, false},
    {"EmotesText.dbc", 19, 76, false},
    {"EmotesTextData.dbc", 10, 40, false},
    {"SpellFocusObject.dbc", 10, 40, false},
    {"SpellVisualPrecastTransitions.dbc", 3, 12, false},
    {"SpellShapeshiftForm.dbc", 12, 48, false},
    {"QMOAreaTable.dbc", 23, 92, false},
    {"BankBagSlotPrices.dbc", 2, 8, false},
    {"TransportAnimation.dbc", 6, 24, false},
    {"SpellChainEffects.dbc", 8, 32, false},
    {"CharTextureVariationsV2.dbc", 8, 32, false},
    {"CharHairGeosets.dbc", 6, 24, false},
    {"WorldMapArea.dbc", 8, 32, false},
    {"WorldMapContinent.dbc", 8, 32, false},
    {"SoundCharacterMacroLines.dbc", 5, 20, false},
    {"WorldSafeLocs.dbc", 14, 56, false},
    {"QuestSort.dbc", 10, 40, false},
    {"QuestInfo.dbc", 10, 40, false},
    {"NamesProfanity.dbc", 2, 8, false},
    {"NamesReserved.dbc", 2, 8, false},
    {"ItemVisuals.dbc", 6, 24, false},
    {"ItemVisualEffects.dbc", 2, 8, false},
    {"VideoHardware.dbc", 19, 76, false},
};

// Translates a record type's column kind into the letter the layouts use, so that the two
// descriptions of a table, which are kept separately, can be compared member by member.
char KindLetter(DBCOLKIND kind) {
  switch (kind) {
    case DBCOL_INT:       return 'i';
    case DBCOL_FLOAT:     return 'f';
    case DBCOL_STRING:    return 's';
    case DBCOL_BYTE:      return 'b';
    case DBCOL_LOCSTRING: return 'L';
  }
  // Reached only by a value outside the five kinds above.
  return '?';
}

// Three descriptions of each table have to agree: the stated row above, the layout that the test
// files are written from, and the record type that the client loads into. A column added to one of
// them must be added to the others, or this test names the file through SCOPED_TRACE.
TEST(ClientDBLayouts, TheStatedFiguresMatchTheRecordTypesAndLayoutsTxt) {
  // The extra one is VideoHardware.dbc, which has a layout but is not among the client's own
  // tables. It must stay last, since the index i below is also the client's table number.
  ASSERT_EQ(sizeof(s_stated) / sizeof(s_stated[0]), CLIENTDB_NUM_TABLES + 1);
  EXPECT_EQ(DbcBuiltinLayouts().size(), CLIENTDB_NUM_TABLES + 1);
  // The number just past the last table gives null instead of reading beyond the list.
  EXPECT_EQ(ClientDBGetTableInfo(CLIENTDB_NUM_TABLES), nullptr);
  for (uint32_t i = 0; i < CLIENTDB_NUM_TABLES + 1; ++i) {
    const STATED& s = s_stated[i];
    SCOPED_TRACE(s.file);
    const DbcLayout* layout = DbcFindLayout(s.file);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->columns, s.columns);
    EXPECT_EQ(layout->rowBytes, s.rowBytes);
    // VideoHardware.dbc has no record type to compare with; the info pointer for this index would
    // be null.
    if (i == CLIENTDB_NUM_TABLES)
      continue;
    const DBRECORDINFO* info = ClientDBGetTableInfo(i);
    EXPECT_EQ(std::string(info->fileName), std::string("DBFilesClient\\") + s.file);
    EXPECT_EQ(info->numColumns, s.columns);
    EXPECT_EQ(info->rowSize, s.rowBytes);
    // A negative offset means that the record has no row number member, so the sign alone tells
    // the two sorts of table apart.
    EXPECT_EQ(info->rowIndexOffset >= 0, s.rowNumbered);
    // Cuts the four characters of ".dbc": "Spell.dbc" becomes "Spell", and the type has to be
    // called "SpellRec".
    std::string base = std::string(s.file).substr(0, strlen(s.file) - 4);
    EXPECT_EQ(std::string(info->typeName), base + "Rec");
    // Field by field: same kinds, lengths and names (the layout drops the "m_").
    ASSERT_EQ(layout->fields.size(), info->numMembers);
    for (uint32_t m = 0; m < info->numMembers; ++m) {
      const DbcField& f = layout->fields[m];
      // The layouts tell signed and unsigned integers apart while the record types have one
      // integer kind, so both compare as 'i'.
      char            k = f.kind == DBCK_UINT ? 'i' : f.kind;
      EXPECT_EQ(k, KindLetter(info->columns[m].kind)) << f.name;
      EXPECT_EQ(f.count, info->columns[m].count) << f.name;
    }
  }
}

// ---- a round trip of every table ---------------------------------------------------------------
struct MemSource {
  // Borrowed, so the bytes must outlive every read made through this source.
  const Bytes* bytes;
  // Offset of the next unread byte. ReadMem never moves it past the end.
  size_t       pos;
};

// Serves as the loader's read function over a buffer in memory. It may return fewer bytes than
// asked for, and returns 0 once the buffer is used up.
uint32_t ReadMem(void* source, void* buffer, uint32_t bytes) {
  MemSource* m = static_cast<MemSource*>(source);
  // With 10 bytes in the buffer, pos at 8 and 4 asked for, this gives 2. Since pos never exceeds
  // the size, the unsigned subtraction cannot wrap.
  size_t     n = std::min<size_t>(bytes, m->bytes->size() - m->pos);
  memcpy(buffer, m->bytes->data() + m->pos, n);
  m->pos += n;
  return (uint32_t)n;
}

// Column c of row r holds a value no other column holds.
uint32_t IntOf(uint32_t r, uint32_t c)      { return (r + 1) * 1000 + c; }
// A quarter has an exact binary form and these sums are small, so the values can be compared with
// plain equality after the round trip. Column 31 of row 1 holds 2031.25.
float    FloatOf(uint32_t r, uint32_t c)    { return (float)IntOf(r, c) + 0.25f; }
// Has to stay below 256 to remain distinct. The highest byte column is number 19 in
// SpellVisual.dbc, so row 2 gives 2 * 100 + 19 + 1 = 220. A fourth row would wrap. The added 1
// keeps the first value from being 0.
uint8_t  ByteOf(uint32_t r, uint32_t c)     { return uint8_t(r * 100 + c + 1); }
std::string TextOf(uint32_t r, uint32_t c)  { return "r" + std::to_string(r) + "c" + std::to_string(c); }

// Writes the file from the layout alone, while ExpectDistinctRecord reads it back by the record
// type. A column that the two place differently therefore shows up as a wrong value. Column 0
// doubles as the id where a table has one, so the ids run 1000, 2000, 3000.
Bytes DistinctRows(const DbcLayout& layout, uint32_t rows) {
  DbcWriter w(layout);
  for (uint32_t r = 0; r < rows; ++r) {
    DbcRow& row = w.AddRow();
    for (uint32_t c = 0; c < layout.columns; ++c) {
      switch (layout.columnKinds[c]) {
        case DBCK_FLOAT:  row.Float(c, FloatOf(r, c)); break;
        case DBCK_BYTE:   row.Byte(c, ByteOf(r, c)); break;
        case DBCK_STRING: row.String(c, TextOf(r, c)); break;
        // Takes both integer kinds, and also the flags word that ends each localised string, whose
        // eight slots are string columns of their own.
        default:          row.Int(c, IntOf(r, c)); break;
      }
    }
  }
  return w.Build();
}

// Walks the record as its description says and compares every column with what was written.
void ExpectDistinctRecord(const DBRECORDINFO& info, const uint8_t* record, uint32_t r) {
  // Counts file columns and not members: an array moves it on by its length and a localised string
  // by nine. It must advance in exactly the order in which DistinctRows numbered the columns.
  uint32_t column = 0;
  for (uint32_t m = 0; m < info.numMembers; ++m) {
    const DBCOLUMN& d = info.columns[m];
    for (uint32_t e = 0; e < d.count; ++e) {
      // Steps by the size in memory, which differs from the size in the file for strings: the
      // record holds a pointer to the text.
      const uint8_t* p = record + d.offset + e * DBMemBytesOf(d.kind);
      switch (d.kind) {
        case DBCOL_INT: {
          uint32_t v;
          // Copied out instead of read through a cast pointer, so the check assumes nothing about
          // the alignment or the declared type of the member.
          memcpy(&v, p, 4);
          EXPECT_EQ(v, IntOf(r, column)) << "column " << column;
          ++column;
          break;
        }
        case DBCOL_FLOAT: {
          float v;
          memcpy(&v, p, 4);
          EXPECT_EQ(v, FloatOf(r, column)) << "column " << column;
          ++column;
          break;
        }
        case DBCOL_BYTE:
          EXPECT_EQ(*p, ByteOf(r, column)) << "column " << column;
          ++column;
          break;
        case DBCOL_STRING: {
          const char* v;
          memcpy(&v, p, sizeof v);
          EXPECT_STREQ(v, TextOf(r, column).c_str());
          ++column;
          break;
        }
        case DBCOL_LOCSTRING: {
          const DBLOCSTRING* loc = reinterpret_cast<const DBLOCSTRING*>(p);
          // The column moves on together with the slot, so after the loop it already stands on the
          // flags word.
          for (int32_t slot = 0; slot < DB_NUM_LOCALES; ++slot, ++column)
            EXPECT_STREQ(loc->m_text[slot], TextOf(r, column).c_str());
          EXPECT_EQ(loc->m_flags, IntOf(r, column)) << "flags, column " << column;
          ++column;
          break;
        }
      }
    }
  }
  // Catches a description that ends early, which the comparisons above would pass over without
  // notice.
  EXPECT_EQ(column, info.numColumns);
}

// Parses each table from memory through ClientDBParseTable, without files or global tables, so a
// failure here lies in the parsing or in a description and not in how files are found.
TEST(ClientDBRoundTrip, EveryTableReadsBackEveryColumn) {
  constexpr uint32_t ROWS = 3;
  for (uint32_t i = 0; i < CLIENTDB_NUM_TABLES; ++i) {
    const DBRECORDINFO& info = *ClientDBGetTableInfo(i);
    SCOPED_TRACE(info.fileName);
    // The name carries the "DBFilesClient\" directory here, while the layout test looks up the
    // bare file name. DbcFindLayout has to accept both.
    const DbcLayout* layout = DbcFindLayout(info.fileName);
    ASSERT_NE(layout, nullptr);
    Bytes        file = DistinctRows(*layout, ROWS);
    MemSource    source{&file, 0};
    DBTABLEDATA  table;
    DBLOADSTATUS status;
    ASSERT_EQ(ClientDBParseTable(info, ReadMem, &source, file.size(), &table, &status), DBLOAD_OK);
    ASSERT_EQ(table.numRecords, (int32_t)ROWS);
    for (uint32_t r = 0; r < ROWS; ++r) {
      // recordSize is the size in memory and rowSize the size in the file; stepping through the
      // records with the latter would land inside them.
      const uint8_t* record = static_cast<const uint8_t*>(table.records) + r * info.recordSize;
      ExpectDistinctRecord(info, record, r);
      // The key for a row-numbered table. In the other tables it is replaced below by the id from
      // column 0, so row 1 is found under 1 in the first case and under 2000 in the second.
      int32_t key = (int32_t)r;
      if (info.rowIndexOffset >= 0)
        EXPECT_EQ(memcmp(record + info.rowIndexOffset, &key, 4), 0);
      else
        key = (int32_t)IntOf(r, 0);
      // The index holds pointers into the record array and not copies, so the addresses themselves
      // must match.
      EXPECT_EQ(table.recordsById[key], record);
    }
    // The largest key and not the number of records: with three rows it is 2 for a row-numbered
    // table and 3000 for the others.
    EXPECT_EQ(table.maxID, info.rowIndexOffset >= 0 ? (int32_t)ROWS - 1 : (int32_t)IntOf(ROWS - 1, 0));
    ClientDBFreeTable(&table);
  }
}

// The byte columns and the members after them, through the typed records.
TEST(ClientDBRoundTrip, ByteColumnsAndTheMembersAfterThem) {
  // Each file gets two rows, so the ids are 1000 and 2000, or 0 and 1 in the row-numbered
  // CharBaseInfo.dbc. An expected value such as 2014 reads as row 1, column 14.
  DBFilesDir files;
  for (const char* file : {"SpellVisual.dbc", "CharBaseInfo.dbc", "CharStartOutfit.dbc", "Spell.dbc"})
    files.Put(file, DistinctRows(*DbcFindLayout(file), 2));
  QorClientDB<SpellVisualRec>     visual;
  QorClientDB<CharBaseInfoRec>    base;
  QorClientDB<CharStartOutfitRec> outfit;
  QorClientDB<SpellRec>           spell;
  visual.Load();
  base.Load();
  outfit.Load();
  spell.Load();
  const SpellVisualRec* v = visual.GetRecord(2000);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_Kit[4], 2005);
  EXPECT_EQ(v->m_Column14, 2014);
  EXPECT_EQ(v->m_Column15, ByteOf(1, 15));
  EXPECT_EQ(v->m_Column19, ByteOf(1, 19));
  // The five byte columns before it put this integer at file offset 15 * 4 + 5 = 65. It comes out
  // right only if each of them was read as one byte.
  EXPECT_EQ(v->m_Column20, 2020);
  // Found by row number, since this table has no id column; its first column is already the race.
  const CharBaseInfoRec* b = base.GetRecord(1);
  EXPECT_EQ(b->m_RaceID, ByteOf(1, 0));
  EXPECT_EQ(b->m_ClassID, ByteOf(1, 1));
  EXPECT_EQ(b->m_ProficiencyID, 2002);
  EXPECT_EQ(b->m_RowIndex, 1);
  const CharStartOutfitRec* o = outfit.GetRecord(1000);
  // The last of four byte columns, holding 0 * 100 + 4 + 1 = 5. The item ids start right after it
  // in column 5.
  EXPECT_EQ(o->m_OutfitID, ByteOf(0, 4));
  EXPECT_EQ(o->m_ItemID[0], 1005);
  // Column 40, the last of the 41, so the whole row after the byte columns is in step.
  EXPECT_EQ(o->m_InventoryType[11], 1040);
  const SpellRec* s = spell.GetRecord(2000);
  EXPECT_EQ(s->m_Speed, FloatOf(1, 31));
  EXPECT_EQ(s->m_EffectRealPointsPerLevel[2], FloatOf(1, 67));
  EXPECT_STREQ(s->m_Name[0], "r1c105");
  EXPECT_STREQ(s->m_Description[7], "r1c130");
  // The flags follow the eighth text slot: slot 7 is column 130, so this is column 131 of row 1.
  EXPECT_EQ(s->m_Description.m_flags, 2131u);
  EXPECT_EQ(s->m_Column134, 2134);
}

// ---- start-up: the sample set and the checks -----------------------------------------------------
Bytes Rows(const char* file, const std::string& text) {
  // Builds a table file from lines of "Column=value" text. A column left out of a line is 0 where
  // it is a number: several rows below rely on that for subClassID. Empty text gives a table
  // without rows.
  DbcWriter   w = TableWriter(file);
  std::string error;
  // Not an ASSERT, because that returns without a value and does not compile in a function that
  // returns one. Bad text is reported as a failure and the file is built from whatever was parsed.
  EXPECT_TRUE(DbcParseRows(text, &w, &error)) << file << ": " << error;
  return w.Build();
}

// Resistances.dbc with the ids given and class `physical` marked physical.
Bytes DamageClasses(std::vector<int> ids, int physical) {
  // The ids are written in the order given and need not be consecutive, which some start-up cases
  // depend on. A value of physical that matches no id, such as -1, marks none of them.
  std::string text;
  for (int id : ids)
    text += "ID=" + std::to_string(id) + (id == physical ? " Flags=1" : "") + "\n";
  return Rows("Resistances.dbc", text);
}

// The tables are globals shared by every test in the program, so each test here starts from
// unloaded tables and must leave them unloaded.
class ClientDBStartUp : public testing::Test {
protected:
  void SetUp() override { YErrSetNoLogs(1); }
  void TearDown() override {
    // Runs even when an ASSERT has left the test early. It must also cope with tables that were
    // never loaded or were destroyed already, since several tests end in that state.
    ClientDBDestroy();
    YErrSetNoLogs(0);
  }

  DBFilesDir m_files;
};

struct STARTUP {
  const char*                                 name;
  // Files that replace those of the sample set, by bare name. They are put back after the case, so
  // each name used here must exist in the sample set.
  std::map<std::string, Bytes>                files;
  // A regular expression, searched for in what the dying process writes to its error output. That
  // is why brackets and parentheses from the asserted source text are escaped in the rows below.
  const char*                                 message;   // null: start-up passes
  // Called only when message is null, and must then be set, since calling an empty std::function
  // throws.
  std::function<void()>                       check;
};

// Each case swaps in one bad or unusual file, starts up, and restores the sample file, so a single
// difference explains the outcome.
TEST_F(ClientDBStartUp, ChecksOfTheTablesThatCodeTakesForGranted) {
  // Weapon subclass 1 marked unarmed by flag 4. Adding a plain "classID=2" row, which is subclass
  // 0, makes a set that passes: numbers 0 and 1 without a gap and exactly one unarmed. Most cases
  // below start from that pair and break one rule. The newline at the end matters, as further rows
  // are appended directly.
  const char* weapons = "classID=2 subClassID=1 flags=4\n";
  const STARTUP rows[] = {
    {"the sample set", {}, nullptr, [] {
       EXPECT_EQ(ClientDBGetPhysicalDamageClass(), 0);
       EXPECT_STREQ(ClientDBGetDamageClassRec(2)->m_Name[0], "Fire");
       // The six classes are numbered 0 to 5, so this is the first number without a record.
       EXPECT_EQ(ClientDBGetDamageClassRec(6), nullptr);
       EXPECT_EQ(ClientDBGetNumWeaponSubclasses(), 2u);
       EXPECT_EQ(ClientDBGetUnarmedWeaponSubclass(), 1);
       EXPECT_EQ(ClientDBGetWeaponParrySeq(0), 1);
       EXPECT_EQ(ClientDBGetItemSubClass(2, 1), ClientDBGetItemSubClass(2, 1));
       EXPECT_STREQ(ClientDBGetItemSubClass(2, 1)->m_verboseName[0], "Unarmed");
       EXPECT_STREQ(ClientDBGetStringLookup(3), "Interface\\Icons");
       EXPECT_EQ(g_spellAuraNamesDB.GetNumRecords(), 89);
       // No row of the sample set is marked as a default. Start-up accepts that and leaves both
       // pointers null.
       EXPECT_EQ(ClientDBGetDefaultOutdoorProviderPrefs(), nullptr);
       EXPECT_EQ(ClientDBGetDefaultIndoorProviderPrefs(), nullptr);
     }},
    {"only class 5 physical", {{"Resistances.dbc", DamageClasses({0, 1, 2, 3, 4, 5}, 5)}}, nullptr,
     [] { EXPECT_EQ(ClientDBGetPhysicalDamageClass(), 5); }},
    {"only class 2 physical", {{"Resistances.dbc", DamageClasses({0, 1, 2, 3, 4, 5}, 2)}},
     "Error, nonphysical damage types in DamageClass table are not contiguous!", {}},
    {"ids 0, 1, 2, 3, 5, 6", {{"Resistances.dbc", DamageClasses({0, 1, 2, 3, 5, 6}, 0)}},
     "Error, the DamageClass table isn't numbered consecutively!", {}},
    {"5 damage classes", {{"Resistances.dbc", DamageClasses({0, 1, 2, 3, 4}, 0)}},
     "Error, the DamageClass table doesn't have the right # of entries!", {}},
    {"an empty Resistances.dbc", {{"Resistances.dbc", Rows("Resistances.dbc", "")}},
     "Error, the DamageClass table doesn't have the right # of entries!", {}},
    {"two physical classes", {{"Resistances.dbc", Rows("Resistances.dbc", "ID=0 Flags=1\nID=1 Flags=1\nID=2\nID=3\nID=4\nID=5")}},
     "Error, two physical damage types found in DamageClass table!", {}},
    {"no physical class", {{"Resistances.dbc", DamageClasses({0, 1, 2, 3, 4, 5}, -1)}},
     "Error, no physical damage class found in DamageClass table!", {}},
    {"two weapon classes", {{"ItemClass.dbc", Rows("ItemClass.dbc", "ClassID=2 Flags=1\nClassID=4 Flags=1")}},
     "!\"Error, only one entry in the ItemClass can be a weapon!\"", {}},
    {"no weapon class", {{"ItemClass.dbc", Rows("ItemClass.dbc", "ClassID=2")}},
     "!\"Error, at least one entry in the ItemClass has to be a weapon!\"", {}},
    {"weapon subclasses 0, 1, 3",
     {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2\nclassID=2 subClassID=3")}},
     "!\"Error, weapon subclasses in the ItemSubClass table have to be contiguous!\"", {}},
    {"no unarmed subclass", {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", "classID=2\nclassID=2 subClassID=1")}},
     "!\"Error, there has to be one weapon subclass that's marked as unarmed!\"", {}},
    {"two unarmed subclasses", {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2 flags=4")}},
     "!\"Error, only one weapon subclass can be unarmed!\"", {}},
    {"parry sequence 4", {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2 weaponParrySeq=4")}},
     nullptr, [] { EXPECT_EQ(ClientDBGetWeaponParrySeq(0), 4); }},
    {"parry sequence -1 (compared signed)",
     {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2 weaponParrySeq=-1")}}, nullptr,
     [] { EXPECT_EQ(ClientDBGetWeaponParrySeq(0), -1); }},
    {"parry sequence 5", {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2 weaponParrySeq=5")}},
     "s_weaponSubClasses\\[i\\]->m_weaponParrySeq <= NUM_WEAPONPARRYSEQS", {}},
    {"ready sequence 7", {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2 weaponReadySeq=7")}},
     "s_weaponSubClasses\\[i\\]->m_weaponReadySeq <= NUM_WEAPONREADYSEQS", {}},
    {"attack sequence 7", {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2 weaponAttackSeq=7")}},
     "s_weaponSubClasses\\[i\\]->m_weaponAttackSeq <= NUM_WEAPONATTACKSEQS", {}},
    {"item class 16", {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2\nclassID=16")}},
     "rec->m_classID < NUM_ITEMCLASSES", {}},
    {"a negative subclass", {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2\nclassID=4 subClassID=-1")}},
     "s_itemSubClassList\\[rec->m_classID\\].Count\\(\\) > \\(uint\\)rec->m_subClassID", {}},
    {"a subclass number past the largest",
     {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2\nclassID=4 subClassID=65536")}},
     "Error, item subclass 65536 of item class 4 in the ItemSubClass table is out of range!", {}},
    {"a weapon subclass of 2^31 - 1",
     {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2\nclassID=2 subClassID=2147483647")}},
     "Error, item subclass 2147483647 of item class 2 in the ItemSubClass table is out of range!", {}},
    {"rows of a negative class are in no list",
     {{"ItemSubClass.dbc", Rows("ItemSubClass.dbc", std::string(weapons) + "classID=2\nclassID=-1 subClassID=0")}}, nullptr,
     [] { EXPECT_EQ(ClientDBGetItemSubClass(2, 0)->m_classID, 2); }},
    {"two outdoor defaults", {{"SoundProviderPreferences.dbc", Rows("SoundProviderPreferences.dbc", "ID=1 Flags=1\nID=2 Flags=1")}},
     "!s_defaultOutdoorProviderPrefs", {}},
    {"two indoor defaults", {{"SoundProviderPreferences.dbc", Rows("SoundProviderPreferences.dbc", "ID=1 Flags=2\nID=2 Flags=2")}},
     "!s_defaultIndoorProviderPrefs", {}},
    {"flags 3 are the outdoor default only",
     {{"SoundProviderPreferences.dbc", Rows("SoundProviderPreferences.dbc", "ID=1 Flags=3\nID=2 Flags=2\nID=3")}}, nullptr,
     [] {
       // Row 1 has both bits set and counts as outdoor only. If it also counted as indoor, row 2
       // would be a second indoor default and start-up would end.
       EXPECT_EQ(ClientDBGetDefaultOutdoorProviderPrefs()->m_ID, 1);
       EXPECT_EQ(ClientDBGetDefaultIndoorProviderPrefs()->m_ID, 2);
     }},
    {"flags 3 and no indoor row",
     {{"SoundProviderPreferences.dbc", Rows("SoundProviderPreferences.dbc", "ID=1 Flags=3")}}, nullptr,
     [] { EXPECT_EQ(ClientDBGetDefaultIndoorProviderPrefs(), nullptr); }},
  };
  // Kept to restore files after each case. Its keys include the "DBFilesClient\" directory, which
  // the file helper's names leave out.
  std::map<std::string, Bytes> sample;
  std::string                  error;
  ASSERT_TRUE(DbcSampleSet(&sample, &error)) << error;
  m_files.PutSampleSet();
  for (const STARTUP& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [file, bytes] : row.files)
      m_files.Put(file, bytes);
    if (row.message) {
      // The statement runs in a child process, so the tables of this process stay unloaded and
      // there is nothing to destroy afterwards.
      EXPECT_DEATH(ClientDBInitialize(), row.message);
    } else {
      ClientDBInitialize();
      row.check();
      // The next case starts up again in this same process and needs unloaded tables, without
      // defaults or a physical class remembered from this one.
      ClientDBDestroy();
    }
    for (const auto& [file, bytes] : row.files)
      m_files.Put(file, sample["DBFilesClient\\" + file]);
  }
}

TEST_F(ClientDBStartUp, ItemSubClassListsHaveHoles) {
  // Here the weapon class is 1, not 2, which shows that it is taken from the flag in
  // ItemClass.dbc. Class 2 has its subclass 3 before its subclass 0, so the place in a list must
  // come from the number and not from the row order.
  m_files.PutSampleSet({
    {"ItemClass.dbc", Rows("ItemClass.dbc", "ClassID=1 Flags=1\nClassID=2")},
    {"ItemSubClass.dbc", Rows("ItemSubClass.dbc", "classID=1 flags=6 weaponReadySeq=3 weaponAttackSeq=5\n"
                                                  "classID=2 subClassID=3 displayName=\"Three\"\nclassID=2")},
  });
  ClientDBInitialize();
  ASSERT_NE(ClientDBGetItemSubClass(2, 3), nullptr);
  EXPECT_STREQ(ClientDBGetItemSubClass(2, 3)->m_displayName[0], "Three");
  EXPECT_EQ(ClientDBGetItemSubClass(2, 0)->m_subClassID, 0);
  // The list of class 2 has four places, for 0 to 3. Places 1 and 2 have no row and stay null.
  EXPECT_EQ(ClientDBGetItemSubClass(2, 1), nullptr);
  // One past the end of the list also gives null, so a caller cannot tell a hole from a number
  // that is too large.
  EXPECT_EQ(ClientDBGetItemSubClass(2, 4), nullptr);
  // Classes run from 0 to 15. The next line asks with -1 as an unsigned number, which must be
  // refused in the same way.
  EXPECT_EQ(ClientDBGetItemSubClass(16, 0), nullptr);
  EXPECT_EQ(ClientDBGetItemSubClass(0xFFFFFFFF, 0), nullptr);
  // The rows of class 2 are not counted, as that class is not the weapon class in this set.
  EXPECT_EQ(ClientDBGetNumWeaponSubclasses(), 1u);
  EXPECT_EQ(ClientDBGetUnarmedWeaponSubclass(), 0);
  EXPECT_EQ(ClientDBGetWeaponReadySeq(0), 3);
  EXPECT_EQ(ClientDBGetWeaponAttackSeq(0), 5);
  // The row has flags 6, which is 2 + 4. The 4 marks it unarmed and the getter returns only the 2,
  // neither the whole value nor a plain 1.
  EXPECT_EQ(ClientDBGetWeaponSubclassFlag(0), 2);
  // Unlike ClientDBGetItemSubClass, the weapon getters end the program on a number out of range,
  // so callers have to check against the number of weapon subclasses first.
  EXPECT_DEATH(ClientDBGetWeaponParrySeq(1), "subclassID < s_weaponSubClasses.Count\\(\\)");
}

TEST_F(ClientDBStartUp, StringLookups) {
  m_files.PutSampleSet({{"StringLookups.dbc", Rows("StringLookups.dbc", "ID=0 String=\"zero\"\nID=8 String=\"eight\"")}});
  ClientDBInitialize();
  EXPECT_STREQ(ClientDBGetStringLookup(0), "zero");
  EXPECT_STREQ(ClientDBGetStringLookup(8), "eight");
  // Within the range of lookups but without a row, so null. The limit itself is 10, as the last
  // line shows.
  EXPECT_EQ(ClientDBGetStringLookup(9), nullptr);
  // Negative numbers pass the upper limit check and come back as null instead of ending the
  // program.
  EXPECT_EQ(ClientDBGetStringLookup(-1), nullptr);
  EXPECT_DEATH(ClientDBGetStringLookup(10), "lookup < NUM_STRINGLOOKUPS");
}

TEST_F(ClientDBStartUp, DestroyLeavesEveryTableUnloaded) {
  // Needs the global state to be unset at this point, which holds because the earlier tests of
  // this fixture destroy their tables.
  EXPECT_DEATH(ClientDBGetPhysicalDamageClass(), "s_physicalDamageClassID != 0xffffffff");
  m_files.PutSampleSet();
  ClientDBInitialize();
  EXPECT_EQ(g_resistancesDB.GetNumRecords(), 6);
  ClientDBDestroy();
  EXPECT_EQ(g_resistancesDB.GetNumRecords(), 0);
  // An empty table reports -1, so that even id 0 counts as beyond the largest id.
  EXPECT_EQ(g_resistancesDB.GetMaxID(), -1);
  EXPECT_EQ(g_resistancesDB.GetRecord(0), nullptr);
  // The derived lists point at records inside the tables, so they have to be emptied along with
  // them.
  EXPECT_EQ(ClientDBGetNumWeaponSubclasses(), 0u);
  EXPECT_EQ(ClientDBGetItemSubClass(2, 0), nullptr);
  ClientDBInitialize();   // and it comes back
  EXPECT_EQ(ClientDBGetPhysicalDamageClass(), 0);
}

// The shared character code reads the races through the readers that start-up installs and
// destroy removes.
TEST_F(ClientDBStartUp, TheSharedCodeReadsTheTablesWhileTheyAreLoaded) {
  m_files.PutSampleSet(
    {{"ChrRaces.dbc", Rows("ChrRaces.dbc", "ID=1 Flags=2 ClientPrefix=\"Hu\"\nID=4 ClientPrefix=\"Ni\"\n")}});
  // Before start-up the shared code gets a reader without races, and -1 tells it so.
  EXPECT_EQ(ClientTables().RaceMaxID(), -1);
  ClientDBInitialize();
  EXPECT_EQ(&ClientTables(), ClientDBSharedTables());
  EXPECT_EQ(ClientTables().RaceMaxID(), 4);
  CLIENTRACEROW row;
  // The values are copied into the caller's row, and the result says whether the race exists. Race
  // 2 falls in the gap between ids 1 and 4 and gives false.
  ASSERT_TRUE(ClientTables().Race(1, &row));
  EXPECT_EQ(row.m_Flags, 2);
  EXPECT_STREQ(row.m_ClientPrefix, "Hu");
  EXPECT_FALSE(ClientTables().Race(2, &row));
  ClientDBDestroy();
  // The reader must be taken out when the tables go, or the shared code would go on asking tables
  // that are no longer loaded.
  EXPECT_NE(&ClientTables(), ClientDBSharedTables());
  EXPECT_EQ(ClientTables().RaceMaxID(), -1);
  EXPECT_FALSE(ClientTables().Race(1, &row));
}

TEST_F(ClientDBStartUp, EachMissingFileEndsStartUp) {
  m_files.PutSampleSet();
  std::map<std::string, Bytes> set;
  std::string                  error;
  ASSERT_TRUE(DbcSampleSet(&set, &error));
  for (uint32_t i = 0; i < CLIENTDB_NUM_TABLES; ++i) {
    std::string name = ClientDBGetTableInfo(i)->fileName;
    // Drops the directory: "DBFilesClient\Spell.dbc" becomes "Spell.dbc" for the file helper,
    // while the full name remains the key into the set.
    std::string file = name.substr(name.find('\\') + 1);
    SCOPED_TRACE(file);
    m_files.Remove(file);
    // Two backslashes in the string are one literal backslash to the regular expression. The file
    // name is used as it is; its dot matches any character, including the dot.
    std::string message = "Unable to open DBFilesClient\\\\" + file;
    EXPECT_DEATH(ClientDBInitialize(), message);
    // Put back before the next round, so that exactly one file is missing each time and the
    // message can be tied to it.
    m_files.Put(file, set[name]);
  }
}

// No loose files are put down here, and a missing file ends start-up, so getting through
// ClientDBInitialize means that the archive supplied every table.
TEST_F(ClientDBStartUp, TheSampleSetLoadsFromAnArchive) {
  std::map<std::string, Bytes> set;
  std::string                  error;
  ASSERT_TRUE(DbcSampleSet(&set, &error)) << error;
  CDpkWriter writer;
  // Stored under the full name with its directory, the same name that start-up asks for.
  for (const auto& [name, bytes] : set)
    writer.Add(name, bytes, DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 0x02);
  // Declared before the archive is opened and destroyed at the end of the test, after the archive
  // has been closed.
  TempDir     dir;
  std::string path = dir.File("dbc.DPK");
  ASSERT_TRUE(writer.Write(path, &error)) << error;
  YFileDisableArchiveDiskCheck();
  ANYARCHIVE* archive = nullptr;
  ASSERT_TRUE(YFileOpenAnyArchive(path.c_str(), 0, 0, &archive));
  ClientDBInitialize();   // the loose base directory is empty
  EXPECT_EQ(g_spellAuraNamesDB.GetNumRecords(), 89);
  EXPECT_STREQ(ClientDBGetStringLookup(1), "Interface\\Cursor\\Cursor.mdx");
  ClientDBDestroy();
  YFileCloseAnyArchive(archive);
}

}  // namespace
