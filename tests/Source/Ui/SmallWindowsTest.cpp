// The duel messages and functions, the shown petition and its signers, and the tutorial flags:
// what each sends, raises and answers, with bodies cut short and counts a server can shape.
#include "Source/Ui/support/GameUiWorld.h"
#include "Source/Console/ConsoleFixture.h"

#include "DB/DBClient/DBCaches.h"
#include "Object/NameCache.h"
#include "Object/Petition.h"
#include "QorServices/ClientConnection.h"
#include "QorServices/ClientServices.h"
#include "QorServices/FriendList.h"
#include "Ui/CGDuelInfo.h"
#include "Ui/CGGuildRegistrarFrame.h"
#include "Ui/CGPetitionInfo.h"
#include "Ui/CGTabardFrame.h"
#include "Ui/CGTutorials.h"
#include "YStr.h"
#include "TestPeer.h"

using namespace gameui_test;
using testpeer::Bytes;
using testpeer::Writer;

namespace {

// The duel's GUID has two different low bytes, so that the byte order shows in the bodies sent:
// 0xD0E1 goes out as e1 d0 and six zeros.
constexpr uint64_t PLAYER = 0x11, RIVAL = 0x22, DUEL = 0xD0E1;

// Static, because the hooks and the tap are plain function pointers and their lambdas cannot
// capture the fixture.
std::vector<std::string> s_taps;
inline uint32_t s_guild = 0;

// Each test runs in a loaded interface with the player in the world. Tests call the message
// handlers directly and then read what came out through Events, Bodies and Errors. Each of these
// empties its list, so a check covers only what happened since the last one.
class SmallWindowsTest : public GameUiWorld {
protected:
  void SetUp() override {
    GameUiWorld::SetUp();
    // The caches are global; a name or petition left by another test would make a record known
    // that a test expects to wait for.
    g_nameCache.Clear();
    g_petitionCache.Clear();
    s_taps.clear();
    s_guild = 0;
    AddPlayer(PLAYER).name = "Me";
    GAMEUIHOOKS hooks   = {};
    hooks.ObjectName    = [](CGObject_C* o) { return Fake(o)->name.c_str(); };
    hooks.PlayerGuildId = [](CGObject_C*) { return s_guild; };
    GameUISetHooks(&hooks);
    GameUISetCallTap([](const char* call) {
      // The prefix is 22 characters long. Other tapped calls are dropped, so Errors lists only the
      // displayed errors.
      if (!strncmp(call, "CGGameUI::DisplayError", 22))
        s_taps.push_back(call);
    });
    // The handlers go on a connection of the test's own, which connects nowhere.
    m_connection = new ClientConnection;
    // This has to be current before the modules initialise below, since they put their handlers on
    // it.
    ClientServices::SetCurrentConnection(m_connection);
    // The tabard window's row as the client installs it.
    GAMEUIMODULEHOOKS tabard         = {};
    tabard.EnterWorld                = CGTabardFrame::OnEnterWorld;
    tabard.LeaveWorld                = CGTabardFrame::OnLeaveWorld;
    tabard.RegisterScriptFunctions   = CGGuildRegistrarFrame::RegisterScriptFunctions;
    tabard.UnregisterScriptFunctions = CGGuildRegistrarFrame::UnregisterScriptFunctions;
    tabard.CloseInteraction          = CGTabardFrame::CloseInteraction;
    // The hooks are in place before the interface initialises and enters the world, so the tabard
    // and registrar functions are there for the scripts it loads.
    GameUISetModuleHooks(GAMEUIMODULE_TABARD, &tabard);
    CGGameUI::Initialize();
    ASSERT_TRUE(CGGameUI::IsLoaded());
    CGGameUI::EnterWorld();
    CGDuelInfo::Initialize();
    CGDuelInfo::RegisterScriptFunctions();
    CGTutorials::Initialize();
    CGTutorials::RegisterScriptFunctions();
    // Whatever the loading raised and sent is thrown away, so that each test starts from empty
    // lists.
    Events();
    Sent();
  }
  void TearDown() override {
    CGTutorials::UnregisterScriptFunctions();
    CGTutorials::Shutdown();
    // The modules shut down while the connection that carries their handlers still exists; it is
    // taken out of ClientServices and deleted only afterwards.
    CGDuelInfo::UnregisterScriptFunctions();
    CGDuelInfo::Shutdown();
    FriendList::Destroy();
    CGGameUI::LeaveWorld();
    // The hooks stay until the world has been left, so that the tabard window's own OnLeaveWorld
    // can still run.
    GameUISetModuleHooks(GAMEUIMODULE_TABARD, nullptr);
    ClientServices::SetCurrentConnection(nullptr);
    delete m_connection;
    GameUISetCallTap(nullptr);
    g_nameCache.Clear();
    g_petitionCache.Clear();
    GameUiWorld::TearDown();
  }

  // Fills a message and finalises it, so that a handler can read it from the start. An empty body
  // skips PutData, because data() of an empty container may be null. The message comes back so
  // that the call can stand as an argument.
  static CDataStore* Store(CDataStore* msg, const Bytes& body) {
    if (!body.empty())
      msg->PutData(body.data(), (uint32_t)body.size());
    msg->Finalize();
    return msg;
  }
  // The handler has to return 1 for every body, the short ones included, so the check sits here
  // and not in the tests.
  static void Duel(uint32_t id, const Bytes& body = {}) {
    CDataStore msg;
    EXPECT_EQ(CGDuelInfo::OnDuelMessage(nullptr, id, 0, Store(&msg, body)), 1);
  }
  static void Tutorials(const Bytes& body) {
    CDataStore msg;
    EXPECT_EQ(CGTutorials::OnTutorialFlags(nullptr, SMSG_TUTORIAL_FLAGS, 0, Store(&msg, body)), 1);
  }
  static std::string Errors() {
    std::string out;
    for (const std::string& t : s_taps)
      out += t + ";";
    s_taps.clear();
    return out;
  }
  // The bodies sent since the last call, each "id:hex;" (the id left out of the hex).
  static std::string Bodies() {
    std::string out;
    for (const std::vector<uint8_t>& m : s_world.sent) {
      // A sent message starts with its four-byte id, which is printed as a decimal number; the
      // rest follows as two hex digits a byte. Accepting the duel DUEL gives
      // "351:e1d0000000000000;".
      uint32_t id = 0;
      memcpy(&id, m.data(), 4);
      out += std::to_string(id) + ":";
      for (size_t i = 4; i < m.size(); ++i) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", m[i]);
        out += hex;
      }
      out += ";";
    }
    s_world.sent.clear();
    return out;
  }
  // Stores the record as an answer to a name query would. A shown petition that waits for this
  // name hears of it from the store itself.
  static void Name(uint64_t guid, const char* name) {
    NameCache record;
    record.m_guid = guid;
    YStrCopy(record.m_name, name, sizeof record.m_name);
    g_nameCache.StoreRecord(record, guid);
  }
  static void Petition(uint32_t id, uint64_t owner, bool charter, int32_t wanted) {
    CGPetition record;
    record.m_id      = (int32_t)id;
    record.m_creator = owner;
    YStrCopy(record.m_title, "Wolves", sizeof record.m_title);
    YStrCopy(record.m_body, "Sign here", sizeof record.m_body);
    // The first value carries the charter flag and the third the number of signatures wanted,
    // which GetPetitionInfo returns as its fourth result.
    record.m_values[0] = charter ? PETITION_FLAG_CHARTER : 0;
    record.m_values[2] = wanted;
    g_petitionCache.StoreRecord(record, (int32_t)id);
  }
  ConsoleCapture    m_console;
  ClientConnection* m_connection = nullptr;
  int ConsoleCount(const char* text) {
    int n = 0;
    for (const auto& l : m_console.lines)
      n += l.text == text;
    return n;
  }
};

// ---- duel ------------------------------------------------------------------------------------
TEST_F(SmallWindowsTest, DuelRequests) {
  // The requester has to be an object in view, since the event and the popup carry its name.
  Add(RIVAL).name = "Rival";
  Duel(SMSG_DUEL_REQUESTED, Writer().U64(DUEL).U64(RIVAL).Get());
  EXPECT_EQ(Events(), "DUEL_REQUESTED(Rival);");
  EXPECT_EQ(CGDuelInfo::GetDuelGUID(), DUEL);
  EXPECT_EQ(Eval("DuelPopup:IsShown(), DuelPopupText:GetText()"), "1,Rival has challenged you to a duel.");
  EXPECT_EQ(Eval("AcceptDuel()"), "");
  EXPECT_EQ(Bodies(), "351:e1d0000000000000;");

  // The player's own request is accepted at once with the error and no event.
  Duel(SMSG_DUEL_REQUESTED, Writer().U64(DUEL + 1).U64(PLAYER).Get());
  EXPECT_EQ(Errors(), "CGGameUI::DisplayError(ERR_DUEL_REQUESTED);");
  EXPECT_EQ(Bodies(), "351:e2d0000000000000;");
  // Only the absence of this event is checked, because displaying an error can raise an event of
  // its own, as the cancelled duel below does with UI_INFO_MESSAGE.
  EXPECT_EQ(Events().find("DUEL_REQUESTED"), std::string::npos);

  // A requester out of view raises nothing; a short body changes nothing.
  Duel(SMSG_DUEL_REQUESTED, Writer().U64(DUEL + 2).U64(0x99).Get());
  EXPECT_EQ(Events(), "");
  // Only 12 of the 16 bytes arrive, so the GUID stays as it was. It is DUEL + 2, since the request
  // from out of view was recorded although it raised nothing.
  Duel(SMSG_DUEL_REQUESTED, Writer().U64(7).U32(1).Get());
  EXPECT_EQ(CGDuelInfo::GetDuelGUID(), DUEL + 2);
}

TEST_F(SmallWindowsTest, IgnoredRequesterIsDeclinedSilently) {
  Add(RIVAL).name = "Rival";
  FriendList::Initialize();
  CDataStore ignore;
  // The list's body is a count byte followed by that many GUIDs, here one.
  FriendList::HandleMessage(nullptr, SMSG_IGNORE_LIST, 0, Store(&ignore, Writer().U8(1).U64(RIVAL).Get()));
  ASSERT_TRUE(FriendList::IsIgnored(RIVAL));
  Sent();
  Duel(SMSG_DUEL_REQUESTED, Writer().U64(DUEL).U64(RIVAL).Get());
  // Declining sends 352, the same message as CancelDuel, and the duel is not recorded.
  EXPECT_EQ(Bodies(), "352:e1d0000000000000;");
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(CGDuelInfo::GetDuelGUID(), 0u);
}

TEST_F(SmallWindowsTest, DuelCompleteAndBounds) {
  // Without a duel: nothing.
  Duel(SMSG_DUEL_COMPLETE, Writer().U8(0).Get());
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Eval("AcceptDuel()"), "");
  // Accepting without a duel still sends the message, with a zero GUID.
  EXPECT_EQ(Bodies(), "351:0000000000000000;");

  Add(RIVAL).name = "Rival";
  Duel(SMSG_DUEL_REQUESTED, Writer().U64(DUEL).U64(RIVAL).Get());
  // Both messages come without a body. The events they raise are dropped, so that the next check
  // sees those of the completion alone.
  Duel(SMSG_DUEL_OUTOFBOUNDS);
  Duel(SMSG_DUEL_INBOUNDS);
  Events();
  Duel(SMSG_DUEL_COMPLETE, Writer().U8(0).Get());
  EXPECT_EQ(Errors(), "CGGameUI::DisplayError(ERR_DUEL_CANCELLED);");
  EXPECT_EQ(Events(), "UI_INFO_MESSAGE(Duel cancelled.);DUEL_FINISHED();");
  EXPECT_EQ(CGDuelInfo::GetDuelGUID(), 0u);

  Duel(SMSG_DUEL_REQUESTED, Writer().U64(DUEL).U64(RIVAL).Get());
  Events();
  // A completion byte of 1 ends the duel without the cancelled error that 0 brings.
  Duel(SMSG_DUEL_COMPLETE, Writer().U8(1).Get());
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Events(), "DUEL_FINISHED();");
  EXPECT_EQ(Eval("CancelDuel()"), "");
  // The zero GUID shows that this kind of completion forgot the duel too.
  EXPECT_EQ(Bodies(), "352:0000000000000000;");
  EXPECT_EQ(Eval("H_call(StartDuelUnit)"), "false,Usage: StartDuelUnit(\"unit\")");
}

TEST_F(SmallWindowsTest, DuelWinnerLine) {
  // The script keeps the text of the latest system line in a global, which Eval can then read.
  FrameScript_ExecuteString("H_onEvent = function() if event == 'CHAT_MSG_SYSTEM' then line = arg1 end end", "t");
  struct {
    uint8_t     kind;
    const char* want;
  } rows[] = {{0, "Ann has defeated Bob in a duel"}, {3, "Ann has fled from Bob in a duel"}};
  for (const auto& r : rows) {
    Duel(SMSG_DUEL_WINNER, Writer().U8(r.kind).Str("Ann").Str("Bob").Get());
    EXPECT_EQ(Eval("line"), r.want);
  }
  // A format that does not take two strings, or a name past 47 bytes, adds no line.
  FrameScript_ExecuteString("line = nil DUEL_WINNER_KNOCKOUT = '%d wins'", "t");
  // The line was set to nil just before, so the text from the loop above cannot pass for a new
  // one.
  Duel(SMSG_DUEL_WINNER, Writer().U8(0).Str("Ann").Str("Bob").Get());
  EXPECT_EQ(Eval("line"), "nil");
  FrameScript_ExecuteString("DUEL_WINNER_KNOCKOUT = '%s beat %s'", "t");
  // The format takes two strings again, which leaves the 48-character name as the one reason for
  // no line.
  Duel(SMSG_DUEL_WINNER, Writer().U8(0).Str(std::string(48, 'x')).Str("Bob").Get());
  EXPECT_EQ(Eval("line"), "nil");
}

// ---- petitions -------------------------------------------------------------------------------
TEST_F(SmallWindowsTest, PetitionShownWhenRecordAndNamesAreKnown) {
  // All cached: shown at once.
  Petition(5, RIVAL, true, 9);
  Name(RIVAL, "Rival");
  Name(0x31, "Ann");
  // The first argument is the id of the record in the cache; the second is the GUID that signing
  // sends back.
  CGPetitionInfo::SetPetition(5, 0xAB);
  uint64_t signers[] = {0x31};
  uint32_t values[]  = {7};
  CGPetitionInfo::SetSigners(1, signers, values);
  EXPECT_EQ(Events(), "PETITION_SHOW();");
  EXPECT_EQ(ConsoleCount("Petition shown"), 1);
  EXPECT_EQ(Eval("GetPetitionInfo()"), "charter,Wolves,Sign here,9,Rival,nil");
  EXPECT_EQ(Eval("PetitionFrame:IsShown(), PetitionFrameTitle:GetText(), PetitionFrameName1:GetText(), "
                 "PetitionFrameCount:GetText()"),
            "1,Wolves,Ann,1 / 9");
  // Names are counted from 1; an index past the end or 0 gives nil and no error.
  EXPECT_EQ(Eval("GetNumPetitionNames(), GetPetitionNameInfo(1), GetPetitionNameInfo(2), GetPetitionNameInfo(0)"),
            "1,Ann,nil,nil");
  EXPECT_EQ(Eval("H_call(GetPetitionNameInfo, 'x')"), "false,Usage: GetPetitionNameInfo(index)");

  // Another petition closes this one; its names wait for the cache.
  CGPetitionInfo::SetPetition(6, 0xAC);
  EXPECT_EQ(Events(), "PETITION_CLOSED();");
  EXPECT_EQ(Eval("PetitionFrame:IsShown()"), "nil");
  // The new petition's record has not come yet, so its fields are nil and the wanted count 0.
  EXPECT_EQ(Eval("GetPetitionInfo()"), "nil,nil,nil,0,nil,nil");
  uint64_t unknown[] = {0x41, 0x42};
  uint32_t zero[]    = {0, 0};
  CGPetitionInfo::SetSigners(2, unknown, zero);
  EXPECT_EQ(CGPetitionInfo::GetNamesAwaited(), 2u);
  // The record alone is not enough, nor is the first of the two names. The window shows once, when
  // the last missing part arrives.
  Petition(6, PLAYER, false, 0);
  EXPECT_EQ(Events(), "");
  Name(0x41, "Cy");
  EXPECT_EQ(Events(), "");
  Name(0x42, "Di");
  EXPECT_EQ(Events(), "PETITION_SHOW();");
  // For the player's own petition the last value is 1 and the owner's name nil; the rival's gave
  // "Rival" and nil.
  EXPECT_EQ(Eval("GetPetitionInfo()"), "petition,Wolves,Sign here,0,nil,1");

  // The number is cut to a whole 3, and leaving it out means 1. It goes as a single byte after the
  // eight of the GUID.
  Eval("SignPetition(3.9)");
  Eval("SignPetition()");
  EXPECT_EQ(Bodies(), "434:ac0000000000000003;434:ac0000000000000001;");
  // Offering needs a target.
  Eval("OfferPetition()");
  EXPECT_EQ(Bodies(), "");
}

TEST_F(SmallWindowsTest, ClosedPetitionSendsAndRaisesNothing) {
  EXPECT_EQ(Eval("ClosePetition()"), "");
  Eval("SignPetition(1)");
  Eval("OfferPetition()");
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(Bodies(), "");
  // A record answer for a petition that was closed meanwhile shows nothing.
  CGPetitionInfo::SetPetition(8, 0xAD);
  Eval("ClosePetition()");
  // The close event comes even though the petition was never shown, since one was already set.
  EXPECT_EQ(Events(), "PETITION_CLOSED();");
  Petition(8, RIVAL, false, 0);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(ConsoleCount("Petition shown"), 0);
}

TEST_F(SmallWindowsTest, CanSignPetition) {
  uint64_t nine[9];
  uint32_t values[9] = {};
  for (uint64_t i = 0; i < 9; ++i)
    nine[i] = 0x50 + i;
  // The rows tell the rules apart: a charter needs a free place among its 9 and a player without a
  // guild, a plain petition does not mind the guild, and nobody signs their own or signs twice.
  struct {
    const char* name;
    bool        charter;
    uint64_t    owner;
    uint32_t    signers;
    bool        playerSigned;
    uint32_t    guild;
    const char* want;
  } rows[] = {
      {"charter with room", true, RIVAL, 8, false, 0, "1"},
      {"charter at 9 of 9", true, RIVAL, 9, false, 0, "nil"},
      {"charter, in a guild", true, RIVAL, 1, false, 4, "nil"},
      {"petition, in a guild", false, RIVAL, 1, false, 4, "1"},
      {"own petition", false, PLAYER, 0, false, 0, "nil"},
      {"already signed", false, RIVAL, 3, true, 0, "nil"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // All rows use id 9, so the old record has to go before one with another owner or kind takes
    // its place.
    g_petitionCache.Clear();
    Petition(9, r.owner, r.charter, 9);
    s_guild = r.guild;
    // Set in both cases, because the array is shared by the rows and would keep the player's GUID.
    nine[0] = r.playerSigned ? PLAYER : 0x50;
    CGPetitionInfo::SetPetition(9, 0xAE);
    CGPetitionInfo::SetSigners(r.signers, nine, values);
    EXPECT_EQ(Eval("CanSignPetition()"), r.want);
  }
  // Without a record any petition can be signed.
  CGPetitionInfo::SetPetition(10, 0xAF);
  CGPetitionInfo::SetSigners(0, nine, values);
  EXPECT_EQ(Eval("CanSignPetition()"), "1");
}

// ---- the windows of the interface ------------------------------------------------------------
TEST_F(SmallWindowsTest, RegistrarAndTabardWindowsFollowTheirEvents) {
  // The fourth value is the price; the window shows it as 1000.
  const uint32_t entry[GUILD_REGISTRAR_OFFER_VALUES] = {1, 0, 0, 1000, 1};
  Add(0x77).name = "Registrar";
  CGGuildRegistrarFrame::Open(0x77, entry);
  EXPECT_EQ(Eval("GuildRegistrarFrame:IsShown(), GuildRegistrarFrameCost:GetText()"), "1,1000");
  EXPECT_EQ(CGGameUI::GetInteractNPC(), 0x77u);
  // Ending the interaction closes the window.
  CGGameUI::CloseInteraction();
  EXPECT_EQ(Eval("GuildRegistrarFrame:IsShown()"), "nil");
  EXPECT_EQ(CGGuildRegistrarFrame::GetRegistrarGUID(), 0u);

  CGTabardFrame::Open(0x77);
  EXPECT_EQ(CGGameUI::GetInteractNPC(), 0x77u);
  EXPECT_EQ(Eval("TabardFrame:IsShown(), TabardFrameCost:GetText(), TabardFrameModel ~= nil"), "1,100000,true");
  CGGameUI::CloseInteraction();
  EXPECT_EQ(Eval("TabardFrame:IsShown()"), "nil");
  EXPECT_EQ(CGTabardFrame::GetNPC(), 0u);
  // Nothing was read in between, so this one string also fixes the order: each window closes
  // before the next opens.
  EXPECT_EQ(Events(), "GUILD_REGISTRAR_SHOW();GUILD_REGISTRAR_CLOSED();OPEN_TABARD_FRAME();CLOSE_TABARD_FRAME();");
}

// ---- tutorials -------------------------------------------------------------------------------
TEST_F(SmallWindowsTest, TutorialFlags) {
  // Before any flags, a reset only sends 243.
  EXPECT_EQ(Eval("ResetTutorials()"), "");
  EXPECT_EQ(Bodies(), "243:;");
  EXPECT_EQ(CGTutorials::GetNumBits(), 0u);

  // Two little-endian words make 64 flags. The 5 sets bits 0 and 2, and the top bit of the second
  // word is bit 32 + 31 = 63.
  Tutorials(Writer().U32(0x00000005).U32(0x80000000).Get());
  EXPECT_EQ(CGTutorials::GetNumBits(), 64u);
  EXPECT_TRUE(CGTutorials::IsBitSet(0) && CGTutorials::IsBitSet(2) && CGTutorials::IsBitSet(63));
  // Bit 64 is one past the end and reads as not set.
  EXPECT_FALSE(CGTutorials::IsBitSet(1) || CGTutorials::IsBitSet(64));
  // Clearing the tutorials sets every flag: a set bit means that the tutorial is done with.
  Eval("ClearTutorials()");
  EXPECT_EQ(Bodies(), "242:;");
  for (uint32_t bit = 0; bit < 64; ++bit)
    EXPECT_TRUE(CGTutorials::IsBitSet(bit)) << bit;

  // 7 bytes keep the last three as a partial word; past 1,024 bytes the flags stay as they were.
  Tutorials(Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
  // 7 * 8 = 56 flags. The three bytes of 0xFF are bits 32 to 55, so 55 is the last one set and 56
  // is out of range.
  EXPECT_EQ(CGTutorials::GetNumBits(), 56u);
  EXPECT_TRUE(CGTutorials::IsBitSet(55));
  EXPECT_FALSE(CGTutorials::IsBitSet(56));
  Eval("ClearTutorials()");
  // Setting all flags must not spill into the unused byte of the partial word.
  EXPECT_FALSE(CGTutorials::IsBitSet(56));
  Tutorials(Bytes(2000, 0));
  EXPECT_EQ(CGTutorials::GetNumBits(), 56u);
  // An empty body is accepted, unlike the oversized one, and leaves no flags at all.
  Tutorials(Bytes{});
  EXPECT_EQ(CGTutorials::GetNumBits(), 0u);
}

TEST_F(SmallWindowsTest, TriggerTutorialTokens) {
  EXPECT_EQ(Eval("H_call(TriggerTutorial, 'looting')"), "true");
  EXPECT_EQ(Eval("H_call(TriggerTutorial, 'GROUPING')"), "true");
  // A token has to match as a whole, though its case may differ: the start of a known one is
  // refused.
  EXPECT_EQ(Eval("H_call(TriggerTutorial, 'LOOT')"), "false,Unknown tutorial token");
  EXPECT_EQ(Eval("H_call(TriggerTutorial)"), "false,Usage: TriggerTutorial(\"tutorial\")");
  EXPECT_EQ(Bodies(), "");
}

}  // namespace
