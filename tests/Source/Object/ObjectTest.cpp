// The cached records against the test peer's encoders (written from the layouts, apart from the
// client), and the unit, combat and seat helpers beside them.
#include "Object/Combat.h"
#include "Object/CreatureStats.h"
#include "Object/GameObjectStats.h"
#include "Object/GuildStats.h"
#include "Object/ItemStats.h"
#include "Object/NPCText.h"
#include "Object/NameCache.h"
#include "Object/PageTextCache.h"
#include "Object/PetNameCache.h"
#include "Object/Petition.h"
#include "Object/QuestCache.h"
#include "Object/Unit.h"

#include "Base/CDataStore.h"
#include "TestSupport.h"
#include "YErr.h"
#include "world/queries/Queries.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using testpeer::Bytes;

// A finalised store over bytes, as a message or a file entry gives them.
struct Store {
  // Finalize comes after the last PutData because the readers are meant to start on a finished
  // store. Tests that read more than one record keep the Store itself, so that its read position
  // carries over from one Read to the next.
  explicit Store(const Bytes& bytes) {
    store.PutData(bytes.data(), (uint32_t)bytes.size());
    store.Finalize();
  }
  CDataStore store;
};

// Writes the record into a new store and returns its bytes as a separate vector, which outlives
// the local store. The store isn't finalised, since nothing is read from it; only its buffer and
// size are taken. Comparing the result with the peer's encoder checks the written layout without
// going through the record's own reader.
template <class T>
Bytes Written(const T& record) {
  CDataStore store;
  record.Write(&store);
  const void* data = nullptr;
  // Only the buffer's address is wanted here, so the other two results are passed as null and the
  // length comes from Size().
  store.GetBufferParams(&data, nullptr, nullptr);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return Bytes(bytes, bytes + store.Size());
}

// Reads a record from bytes; true when it read cleanly and to the end.
template <class T>
bool ReadAll(T* record, const Bytes& bytes) {
  Store s(bytes);
  // A record that parses but leaves bytes behind counts as a failure too, so a reader that skips a
  // trailing field can't pass.
  return record->Read(&s.store) && s.store.IsRead();
}

// ---- name forms ----------------------------------------------------------------------------------
TEST(ObjectRecords, EmptyNameFormsRepeatTheFormBeforeThem) {
  // Each empty form takes the form before it, after that one has itself been filled: a lone "Wolf"
  // spreads to all four. An empty form with nothing before it stays empty, as the first two do in
  // the row that starts at "C".
  struct Row {
    testpeer::Names sent, held;
  } rows[] = {
      {{"A", "", "C", ""}, {"A", "A", "C", "C"}},
      {{"Wolf", "", "", ""}, {"Wolf", "Wolf", "Wolf", "Wolf"}},
      {{"", "", "C", ""}, {"", "", "C", "C"}},
      {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
  };
  for (const Row& row : rows) {
    testpeer::CreatureRecord sent;
    sent.names   = row.sent;
    sent.subName = "";
    sent.flags   = 0x200;
    sent.type    = 7;
    sent.family  = 3;
    CreatureStats_C record;
    ASSERT_TRUE(ReadAll(&record, testpeer::CreatureBytes(sent))) << row.sent[0];
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_STREQ(record.m_names.Get(i), row.held[i].c_str()) << row.sent[0] << " form " << i;
    ASSERT_NE(record.m_subName, nullptr) << "an empty sub name is held too";
    EXPECT_EQ(record.m_flags, 0x200u);
    EXPECT_EQ(record.m_creatureFamily, 3);
    // Writing doesn't bring the empty forms back. The bytes therefore differ from those received,
    // and the comparison needs a peer record that has the filled names in place of the sent ones.
    testpeer::CreatureRecord expanded = sent;
    expanded.names                    = row.held;
    EXPECT_EQ(Written(record), testpeer::CreatureBytes(expanded)) << "written as four texts";
  }
}

// Every record type is tried at three bodies: the longest text that fits, one character more, and
// a short text with its last byte missing. The first must read and the other two must fail, so
// both a limit that is too tight and one that is too loose show up.
TEST(ObjectRecords, TextsMustFitTheirFieldsWithTheirNul) {
  struct Row {
    const char*                            what;
    // One less than the field's size, because the NUL needs a place as well: a player name of 47
    // characters fills 48 bytes, and one of 48 characters is refused.
    size_t                                 longest;   // characters that still fit
    // Building and reading are kept apart so that one row can make the same message at several
    // text lengths. Each call of read starts from a fresh record, which keeps an earlier success
    // from hiding a failure.
    std::function<Bytes(const std::string&)> bytes;
    std::function<bool(const Bytes&)>        read;
  };
  auto creature = [](const std::string& t) {
    testpeer::CreatureRecord r;
    r.names = {t, "", "", ""};
    return testpeer::CreatureBytes(r);
  };
  // The names stay short and fixed, so the description alone decides whether the item is accepted.
  auto item = [](const std::string& t) {
    testpeer::ItemRecord r;
    r.names       = {"Sword", "", "", ""};
    r.description = t;
    return testpeer::ItemBytes(r);
  };
  auto quest = [](const std::string& t) {
    testpeer::QuestRecord q;
    q.title = t;
    return testpeer::QuestBytes(q);
  };
  auto petition = [](const std::string& t) {
    testpeer::PetitionRecord p;
    p.texts = {t};
    return testpeer::PetitionBytes(p);
  };
  const Row rows[] = {
      {"creature name", 255, creature, [](const Bytes& b) { CreatureStats_C r; return ReadAll(&r, b); }},
      {"item description", 127, item, [](const Bytes& b) { ItemStats_C r; return ReadAll(&r, b); }},
      {"NPC text", 1023, [](const std::string& t) { return testpeer::NpcTextBytes(t, 1); },
       [](const Bytes& b) { NPCText r; return ReadAll(&r, b); }},
      {"player name", 47, [](const std::string& t) { return testpeer::NameBytes(9, t, 1, 0, 0, 0); },
       [](const Bytes& b) { NameCache r; return ReadAll(&r, b); }},
      {"guild name", 23, [](const std::string& t) { return testpeer::GuildBytes(3, t, {1, 2, 3, 4, 5}); },
       [](const Bytes& b) { GuildStats_C r; return ReadAll(&r, b); }},
      {"quest title", 127, quest, [](const Bytes& b) { QuestCache r; return ReadAll(&r, b); }},
      {"page text", 499, [](const std::string& t) { return testpeer::PageTextBytes(t, 0); },
       [](const Bytes& b) { PageTextCache_C r; return ReadAll(&r, b); }},
      {"pet name", 47, [](const std::string& t) { return testpeer::PetNameBytes(1, t, 0); },
       [](const Bytes& b) { PetNameCache r; return ReadAll(&r, b); }},
      {"petition text", 63, petition, [](const Bytes& b) { CGPetition r; return ReadAll(&r, b); }},
  };
  for (const Row& row : rows) {
    EXPECT_TRUE(row.read(row.bytes(std::string(row.longest, 'x')))) << row.what;
    EXPECT_FALSE(row.read(row.bytes(std::string(row.longest + 1, 'x')))) << row.what;
    // The text is a single character here, so its length can't be the cause of the refusal; only
    // the missing byte can.
    Bytes cut = row.bytes("x");
    cut.pop_back();
    EXPECT_FALSE(row.read(cut)) << row.what << ": one byte short";
  }
}

TEST(ObjectRecords, AFailedReadKeepsTheRecordAndReadingAgainReplacesItsTexts) {
  testpeer::CreatureRecord first;
  first.names   = {"Boar", "Boars", "", ""};
  first.subName = "Tame";
  CreatureStats_C record;
  ASSERT_TRUE(ReadAll(&record, testpeer::CreatureBytes(first)));
  testpeer::CreatureRecord second;
  second.names   = {"Bear", "", "", ""};
  second.subName = "Wild";
  ASSERT_TRUE(ReadAll(&record, testpeer::CreatureBytes(second)));
  // The second record sends only its first form. Form 1 must therefore be "Bear", filled from form
  // 0, and not the "Boars" left from the first read.
  EXPECT_STREQ(record.m_names.Get(1), "Bear");
  EXPECT_STREQ(record.GetSubName(), "Wild");
  Bytes bad = testpeer::CreatureBytes(first);
  // Only the last two bytes are missing, so nearly the whole record can be parsed before the
  // failure shows. The name must still be "Bear" and not "Boar": a refused read may not leave the
  // record half replaced.
  bad.resize(bad.size() - 2);
  EXPECT_FALSE(ReadAll(&record, bad));
  EXPECT_STREQ(record.GetName(), "Bear");
}

// Short texts are held inside the record, long ones apart from it: either way a copy or a move
// keeps its own texts, and a text set from the record's own texts comes out whole.
TEST(ObjectRecords, ItemTextsSurviveCopiesMovesAndSettingFromThemselves) {
  // These are the longest texts the rows use, at the limits of their fields. Together with the
  // short rows they take the record through both ways of holding its texts.
  const std::string longForm(255, 'l'), longText(127, 'd');
  struct Row {
    const char*     what;
    testpeer::Names names;
    std::string     description;
  } rows[] = {
      {"short", {"Cap", "Caps", "", ""}, "Soft"},
      {"no description", {"Cap", "", "", ""}, ""},
      {"past the record's room", {std::string(40, 'a'), std::string(40, 'b'), "", ""}, longText},
      {"longest", {longForm, longForm + "", std::string(254, 'm'), longForm}, longText},
  };
  for (const Row& row : rows) {
    testpeer::ItemRecord sent;
    sent.names       = row.names;
    sent.description = row.description;
    ItemStats_C read;
    ASSERT_TRUE(ReadAll(&read, testpeer::ItemBytes(sent))) << row.what;
    // Taken before any copy or move, as the reference for all the records made from this one.
    const Bytes  want = Written(read);
    ItemStats_C  copy = read;
    ItemStats_C  moved(static_cast<ItemStats_C&&>(read));
    ItemStats_C  assigned;
    assigned = copy;
    // The record was moved from above and is now assigned again, so a moved-from record must still
    // be a valid target. The two changes after it must not show in the copies, which would happen
    // if they shared text storage.
    read     = copy;
    read.m_names.Set(0, "Changed");
    read.m_description.Set("Other");
    EXPECT_EQ(Written(copy), want) << row.what;
    EXPECT_EQ(Written(moved), want) << row.what;
    EXPECT_EQ(Written(assigned), want) << row.what;
    ItemStats_C moveAssigned;
    moveAssigned = static_cast<ItemStats_C&&>(assigned);
    EXPECT_EQ(Written(moveAssigned), want) << row.what;

    // Both expected texts are saved as strings first, because the Set calls below may replace the
    // storage that Get points into. In the "short" row form 3 is "Caps", filled from form 1, so
    // form2 is "aps".
    const std::string form1 = moved.m_names.Get(0), form2 = std::string(moved.m_names.Get(3)).substr(1);
    // The source lies in the record's own texts. Set has to take it over before it overwrites or
    // releases the old ones, and form 3 must still be whole when the next line reads it.
    moved.m_names.Set(1, moved.m_names.Get(0));
    moved.m_names.Set(2, moved.m_names.Get(3) + 1);
    EXPECT_EQ(moved.m_names.Get(1), form1) << row.what;
    EXPECT_EQ(moved.m_names.Get(2), form2) << row.what;
    // An empty description is returned as null, and adding 1 to a null pointer isn't allowed, so
    // that row skips this step. With "Soft" the new description is "oft".
    if (!row.description.empty()) {
      moved.m_description.Set(moved.GetDescription() + 1);
      EXPECT_EQ(std::string(moved.GetDescription()), row.description.substr(1)) << row.what;
    }
  }
}

// Several records in one store, as a counted answer holds them, with more bytes after them than
// one record can take: each read ends where its record does.
TEST(ObjectRecords, RecordsReadOneAfterAnotherFromOneStore) {
  testpeer::ItemRecord big;
  big.names       = {std::string(255, 'x'), std::string(255, 'y'), std::string(255, 'z'), std::string(255, 'w')};
  big.description = std::string(127, 'd');
  // Slot 103 is read into m_sheath. A value there shows that the reader got through to the highest
  // slot of a record whose texts are all at full length.
  big.slots[103]  = 7;
  const Bytes first = testpeer::ItemBytes(big), second = testpeer::CreatureBytes({{"Wolf", "", "", ""}, "Pack", 1, 2, 3});
  const Bytes third = testpeer::ItemBytes(testpeer::ItemRecord{{}, {"Cap", "", "", ""}, ""});
  Bytes       all   = first;
  all.insert(all.end(), second.begin(), second.end());
  all.insert(all.end(), third.begin(), third.end());
  // The filler has no zero byte, so a text read from it never meets its NUL. That makes the fourth
  // read below fail although plenty of bytes remain.
  all.insert(all.end(), 3000, 0xAB);
  Store           s(all);
  ItemStats_C     item;
  CreatureStats_C creature;
  ASSERT_TRUE(item.Read(&s.store));
  // A reader may look ahead in the store, but it must leave the position exactly at its record's
  // end, or the creature after it would start in the wrong place.
  EXPECT_EQ(s.store.Tell(), first.size());
  EXPECT_EQ(item.m_sheath, 7);
  ASSERT_TRUE(creature.Read(&s.store));
  EXPECT_EQ(s.store.Tell(), first.size() + second.size());
  EXPECT_STREQ(creature.GetSubName(), "Pack");
  // The same item object is used again. Its 127-character description from the first record must
  // give way to none, because the third record's is empty.
  ASSERT_TRUE(item.Read(&s.store));
  EXPECT_EQ(s.store.Tell(), all.size() - 3000);
  EXPECT_STREQ(item.GetName(), "Cap");
  EXPECT_EQ(item.GetDescription(), nullptr);
  // The rest is no record: the store fails as a field-by-field read would leave it.
  EXPECT_FALSE(item.Read(&s.store));
  // After a refused record the store itself is invalid, so a caller reading a list can't go on to
  // the next entry. The item keeps the values of its last good read.
  EXPECT_FALSE(s.store.IsValid());
  EXPECT_STREQ(item.GetName(), "Cap");
}

// ---- items and game objects -----------------------------------------------------------------------
TEST(ObjectRecords, EveryItemSlotHasItsMemberBothWays) {
  // Every slot gets a value of its own, 1000 plus its number, so two members that were swapped or
  // shifted by one can't pass unnoticed.
  testpeer::ItemRecord sent;
  for (uint32_t i = 0; i < 104; ++i)
    sent.slots[i] = 1000 + i;
  sent.names       = {"Axe", "Axes", "Axes!", "Axes?"};
  sent.description = "Sharp";
  ItemStats_C record;
  ASSERT_TRUE(ReadAll(&record, testpeer::ItemBytes(sent)));
  const ItemStats_C& r = record;
  // Pairs of slot number and member, widened to 64 bits so that members of different types compare
  // alike. The numbers leave out 2 to 5 and 96, which the loops below don't read either.
  const int64_t scalars[][2] = {
      {0, r.m_class},          {1, r.m_subClass},         {6, r.m_displayId},      {7, r.m_quality},
      {8, r.m_flags},          {9, r.m_value9},           {10, r.m_sellPrice},     {11, r.m_inventoryType},
      {12, r.m_allowedClasses}, {13, r.m_allowedRaces},   {14, r.m_itemLevel},     {15, r.m_requiredLevel},
      {16, r.m_requiredSkill}, {17, r.m_requiredSkillRank}, {18, r.m_uniqueCount}, {19, r.m_value19},
      {20, r.m_containerSlots}, {56, r.m_armor},          {62, r.m_delay},         {63, r.m_ammoType},
      {64, r.m_value64},       {95, r.m_bonding},         {97, r.m_value97},       {98, r.m_pageText},
      {99, r.m_pageMaterial},  {100, r.m_startQuest},     {101, r.m_lockId},       {102, r.m_value102},
      {103, r.m_sheath},
  };
  for (const auto& s : scalars)
    EXPECT_EQ(s[1], 1000 + s[0]) << "slot " << s[0];
  // By slot number the arrays lie one after another and aren't interleaved: the ten stat types
  // take slots 21 to 30 and the ten amounts 31 to 40, so m_statAmount[3] is slot 34 and holds
  // 1034.
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(r.m_statType[i], 1021 + (int32_t)i);
    EXPECT_EQ(r.m_statAmount[i], 1031 + (int32_t)i);
  }
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(r.m_damageMin[i], 1041 + (int32_t)i);
    EXPECT_EQ(r.m_damageMax[i], 1046 + (int32_t)i);
    EXPECT_EQ(r.m_damageSchool[i], 1051 + (int32_t)i);
    EXPECT_EQ(r.m_resistances[i], 1057 + (int32_t)i);
    EXPECT_EQ(r.m_spellId[i], 1065 + (int32_t)i);
    EXPECT_EQ(r.m_spellTrigger[i], 1070 + (int32_t)i);
    EXPECT_EQ(r.m_spellCharges[i], 1075 + (int32_t)i);
    EXPECT_EQ(r.m_spellCooldown[i], 1080 + (int32_t)i);
    EXPECT_EQ(r.m_spellCategory[i], 1085 + (int32_t)i);
    EXPECT_EQ(r.m_spellCategoryCooldown[i], 1090 + (int32_t)i);
  }
  EXPECT_STREQ(r.m_names.Get(3), "Axes?");
  EXPECT_STREQ(r.GetDescription(), "Sharp");
  EXPECT_EQ(Written(record), testpeer::ItemBytes(sent));
}

TEST(ObjectRecords, AnEmptyItemDescriptionIsNoneAndIsWrittenEmpty) {
  testpeer::ItemRecord sent;
  sent.names = {"Rock", "", "", ""};
  ItemStats_C record;
  ASSERT_TRUE(ReadAll(&record, testpeer::ItemBytes(sent)));
  EXPECT_EQ(record.GetDescription(), nullptr);
  // The description must still be written as an empty text, or the peer's layout wouldn't match.
  // The names are set to their filled forms because the record writes those.
  sent.names = {"Rock", "Rock", "Rock", "Rock"};
  EXPECT_EQ(Written(record), testpeer::ItemBytes(sent));
}

TEST(ObjectRecords, GameObjectRecordsRoundTrip) {
  testpeer::GameObjectRecord sent;
  sent.type      = 7;
  sent.displayId = 40;
  // The names are given in filled form already, so the bytes written can equal the bytes sent.
  // Negative data values check that the sign is kept.
  sent.names     = {"Chair", "Chairs", "Chairs", "Chairs"};
  for (int32_t i = 0; i < 10; ++i)
    sent.data[i] = -i;
  GameObjectStats_C record;
  ASSERT_TRUE(ReadAll(&record, testpeer::GameObjectBytes(sent)));
  EXPECT_EQ(record.m_type, 7);
  EXPECT_EQ(record.m_data[9], -9);
  EXPECT_STREQ(record.GetName(), "Chair");
  EXPECT_EQ(Written(record), testpeer::GameObjectBytes(sent));
}

// ---- quests, guilds, petitions ------------------------------------------------------------------------
TEST(ObjectRecords, QuestListsAreCompactedWhenWritten) {
  testpeer::QuestRecord sent;
  sent.head[0] = 12;
  sent.title   = "Rats";
  // An id of 0 marks an unused entry. The gaps stand at the start and in the middle of the lists,
  // with a different count beside each used id, so that compacting ids without their counts would
  // show.
  sent.rewards = {{{0, 1}, {7, 2}, {0, 1}, {9, 3}}};
  sent.choices = {{{5, 1}, {0, 1}, {6, 4}, {0, 1}, {0, 1}, {0, 1}}};
  sent.objectives[0].target = (int32_t)0x80000010;
  sent.objectives[1].target = 16;
  QuestCache record;
  ASSERT_TRUE(ReadAll(&record, testpeer::QuestBytes(sent)));
  // The counts stop at the first empty entry: the choices 5, 0, 6 give 1, and the rewards, which
  // begin with 0, give 0. Once written and read again the gaps are gone and both counts are 2.
  EXPECT_EQ(record.GetNumChoices(), 1u);
  EXPECT_EQ(record.GetNumRewards(), 0u);
  QuestCache reloaded;
  ASSERT_TRUE(ReadAll(&reloaded, Written(record)));
  EXPECT_EQ(reloaded.GetNumChoices(), 2u);
  EXPECT_EQ(reloaded.m_choices[1].m_itemId, 6);
  EXPECT_EQ(reloaded.m_choices[1].m_count, 4) << "counts stay beside their ids";
  EXPECT_EQ(reloaded.GetNumRewards(), 2u);
  EXPECT_EQ(reloaded.m_rewards[1].m_count, 3);
  bool gameObject = false;
  // The top bit tells a game object from a creature and isn't part of the entry: 0x80000010 and 16
  // both give entry 16, and only the flag differs.
  EXPECT_EQ(QuestCache::ObjectiveEntry(reloaded.m_objectives[0].m_target, &gameObject), 16);
  EXPECT_TRUE(gameObject);
  EXPECT_EQ(QuestCache::ObjectiveEntry(reloaded.m_objectives[1].m_target, &gameObject), 16);
  EXPECT_FALSE(gameObject);
  QuestCache fresh;
  EXPECT_EQ(fresh.m_rewards[0].m_count, 1);
  EXPECT_EQ(fresh.m_choices[5].m_count, 1);
}

TEST(ObjectRecords, GuildTabardValuesOfMinusOneRoundTrip) {
  Bytes        sent = testpeer::GuildBytes(4, "Knights", {-1, 2, -1, 4, -1});
  GuildStats_C record;
  ASSERT_TRUE(ReadAll(&record, sent));
  EXPECT_EQ(record.m_emblemStyle, -1);
  // Two of the five values are set, yet the guild counts as having no tabard. The values of -1
  // must also come back unchanged when written.
  EXPECT_FALSE(record.HasTabard());
  EXPECT_EQ(Written(record), sent);
}

TEST(ObjectRecords, PetitionTextCounts) {
  struct Row {
    // The count in the message is kept apart from the number of texts that follow, so the two can
    // disagree. Eleven texts are all present in their row, so it is the limit of ten that refuses
    // them; -1 must not pass as a count either.
    int32_t count;
    size_t  texts;
    bool    reads;
  } rows[] = {{0, 0, true}, {10, 10, true}, {11, 11, false}, {-1, 0, false}};
  for (const Row& row : rows) {
    testpeer::PetitionRecord sent;
    sent.id        = 5;
    sent.creator   = 0x77;
    sent.title     = "Charter";
    sent.values[0] = 1;
    sent.value13   = 0xBEEF;
    sent.textCount = row.count;
    sent.texts.assign(row.texts, "sig");
    sent.value18   = 0x12345678;
    CGPetition record;
    EXPECT_EQ(ReadAll(&record, testpeer::PetitionBytes(sent)), row.reads) << row.count;
    if (!row.reads)
      continue;
    EXPECT_EQ(record.m_value18, 0x12345678u) << "value 18 follows the texts";
    EXPECT_EQ(record.m_value13, 0xBEEF);
    EXPECT_TRUE(record.IsCharter());
    EXPECT_EQ(Written(record), testpeer::PetitionBytes(sent));
  }
}

TEST(ObjectRecords, FixedTextRecordsRoundTrip) {
  // Both halves of the GUID are set and differ, so a lost or swapped half changes the written
  // bytes.
  Bytes name = testpeer::NameBytes(0x0000000500000007ull, "Tess", 2, 1, 9, 4);
  NameCache n;
  ASSERT_TRUE(ReadAll(&n, name));
  EXPECT_EQ(n.m_value6, 4);
  EXPECT_EQ(Written(n), name);
  Bytes   page = testpeer::PageTextBytes("Once upon", 8);
  PageTextCache_C p;
  ASSERT_TRUE(ReadAll(&p, page));
  EXPECT_EQ(Written(p), page);
  Bytes        pet = testpeer::PetNameBytes(3, "Rex", 11);
  PetNameCache pn;
  ASSERT_TRUE(ReadAll(&pn, pet));
  EXPECT_EQ(Written(pn), pet);
  Bytes   text = testpeer::NpcTextBytes("Greetings", -3);
  NPCText t;
  ASSERT_TRUE(ReadAll(&t, text));
  EXPECT_EQ(Written(t), text);
}

// ---- helpers -------------------------------------------------------------------------------------------
TEST(ObjectHelpers, StandStateChanges) {
  // State 0 may change to every other state but not to itself, state 7 only back to 0, and a chair
  // state only to 0 or 8. The loops cover each target state, so a newly allowed change would be
  // noticed.
  for (uint32_t to = 0; to < UNIT_NUMSTANDSTATES; ++to) {
    EXPECT_EQ(CanChangeStandState(0, to), to ? 1u : 0u) << "0 to " << to;
    EXPECT_EQ(CanChangeStandState(7, to), to == 0 ? 1u : 0u) << "7 to " << to;
    for (uint32_t chair = UNIT_FIRSTCHAIRSIT; chair <= UNIT_LASTCHAIRSIT; ++chair)
      EXPECT_EQ(CanChangeStandState(chair, to), to == 0 || to == 8 ? 1u : 0u) << chair << " to " << to;
  }
  ReportCapture reports(1);
  EXPECT_EQ(CanChangeStandState(9, 0), 0u) << "the server's state out of range";
  EXPECT_EQ(reports.Reports().size(), 0u);
  // The old state comes from the server and is refused quietly, while a new state out of range is
  // the caller's error and is reported. The hook answers that report's dialog, so it has to be in
  // place before the call.
  YErrSetDialogHook([](const YERRDIALOG*) { return YERR_ANSWER_NONE; });
  EXPECT_EQ(CanChangeStandState(0, 9), 0u);
  ASSERT_EQ(reports.Reports().size(), 1u);
  EXPECT_EQ(reports.Reports()[0].text, "newState < UNIT_NUMSTANDSTATES");
  YErrSetDialogHook(nullptr);
}

TEST(ObjectHelpers, CombatVictims) {
  COMBATVICTIM victim = {};
  // The low half is passed first: 0x11 and 0x22 make 0x0000002200000011. Setting GUID 0 leaves the
  // former victim in place, so this call can't be used to clear it.
  CombatSetVictim(&victim, 0x11, 0x22);
  EXPECT_EQ(CombatGetVictim(&victim), 0x0000002200000011ull);
  CombatSetVictim(&victim, 0, 0);
  EXPECT_EQ(CombatGetVictim(&victim), 0x0000002200000011ull) << "GUID 0 stores nothing";
  COMBATVICTIMCHECKED checked = {};
  CombatSetVictimChecked(&checked, 5, 6);
  EXPECT_EQ(checked.m_set, 1u);
  EXPECT_EQ(GetMemberQword0(&checked), 0x0000000600000005ull);
}

}  // namespace
