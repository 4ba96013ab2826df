// The chat frame over the shipped interface and a fake world: what SendChatMessage sends and
// refuses, garbling by language, the filter's mask across lines, the chat log, lines held on the
// loading screen and waiting for names, text emotes, and chat lines a hostile server can shape.
// Then the quest and spell text expansion.
#include "Source/Ui/support/GameUiWorld.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "Source/DB/DBTestFiles.h"
#include "Ui/CGChatFrame.h"
#include "Ui/QuestTextParser.h"

#include <cctype>

using namespace gameui_test;

namespace {

constexpr uint64_t PLAYER = 0x42;
// 0x51 is 81 in decimal, the form in which Bob's GUID shows up in the expected strings such as
// "81:1" and "5@81".
constexpr uint64_t BOB    = 0x51;
constexpr uint32_t ORCISH = 1, COMMON = 7;

// The state behind the chat hooks. The hooks are lambdas without captures, so what they read and
// write has to live outside the fixture, and SetUp resets it for each test.
struct CHATWORLD {
  uint32_t skill   = 0;     // in Orcish; Common is the default and known at 300
  uint32_t health  = 100;
  uint32_t bytes2  = 0;
  // One "guid:kind" entry for each talk animation asked for, in order.
  std::vector<std::string> talk;
};
CHATWORLD s_chat;

// Builds small language, word, profanity and emote tables, fills the name cache, installs the
// hooks and then enters the world. Tests feed received lines in through Line or OnChatMessage and
// read the outcome with Events; what the client sends is read with Chat.
class ChatFrameTest : public GameUiWorld {
protected:
  void SetUp() override {
    GameUiWorld::SetUp();
    s_chat = CHATWORLD();
    std::filesystem::create_directories(m_dir.File("DBFilesClient"));
    DbcWriter languages = TableWriter("Languages.dbc");
    languages.AddRow().Int("ID", ORCISH).String("Name", "Orcish");
    languages.AddRow().Int("ID", COMMON).String("Name", "Common");
    Put("Languages.dbc", languages.Build());
    DbcWriter words = TableWriter("LanguageWords.dbc");
    int id = 1;
    // Garbling picks its replacement by word length, so the list covers several lengths. The run
    // of a's is the longest entry and bounds what a 25-letter word can turn into.
    for (const char* w : {"ko", "lok", "zug", "throm", "kagg", "mogrosh", "lokthar", "aaaaaaaaaaaaaaaaaa"})
      words.AddRow().Int("ID", id++).Int("LanguageID", ORCISH).String("Word", w);
    Put("LanguageWords.dbc", words.Build());
    DbcWriter profanity = TableWriter("NamesProfanity.dbc");
    id = 1;
    // [[:<:]] and [[:>:]] match the start and end of a word, so "bad" is masked as a word of its
    // own. "x*" can match nothing at all, which tests that the scan still moves on.
    for (const char* p : {"[[:<:]]bad[[:>:]]", "[[:<:]]foo[[:>:]]", "x*"})
      profanity.AddRow().Int("ID", id++).String("Name", p);
    Put("NamesProfanity.dbc", profanity.Build());
    DbcWriter emotes = TableWriter("EmotesText.dbc");
    // Cases: 0 other at other, 1 at me, 2 mine, 4 no target, 8 female.
    emotes.AddRow().Int("ID", 5).String("Name", "WAVE").Int("EmoteID", 3).Int("EmoteText", 0, 10).Int("EmoteText", 1, 11)
        .Int("EmoteText", 2, 12).Int("EmoteText", 4, 14).Int("EmoteText", 6, 16).Int("EmoteText", 8, 18);
    Put("EmotesText.dbc", emotes.Build());
    DbcWriter texts = TableWriter("EmotesTextData.dbc");
    for (auto [tid, text] : std::vector<std::pair<int, const char*>>{
             {10, "%s waves at %s."}, {11, "%s waves at you."}, {12, "You wave at %s."}, {14, "%s waves."},
             {16, "You wave."}, {18, "%s waves at %s, smiling."}})
      texts.AddRow().Int("ID", tid).String("Text", text);
    Put("EmotesTextData.dbc", texts.Build());
    // The tables are loaded after the files are written, since loading reads them from disk.
    g_languagesDB.Load();
    g_languageWordsDB.Load();
    g_namesProfanityDB.Load();
    g_emotesTextDB.Load();
    g_emotesTextDataDB.Load();
    g_nameCache.Clear();
    // Gender 1 is female and 0 male, as the $G rows further down show: Ann and Eve are female, Bob
    // is male until a test stores him again.
    Name(PLAYER, "Ann", 1);
    Name(BOB, "Bob", 0);

    CHATFRAMEHOOKS hooks = {};
    // The skill is written in either case, also when the answer is false. Common is known at 300
    // whatever the test sets; Orcish counts as known once s_chat.skill is above 0.
    hooks.KnowsLanguage  = [](uint32_t language, uint32_t* skill) {
      *skill = language == COMMON ? 300 : s_chat.skill;
      return language == COMMON || s_chat.skill > 0;
    };
    hooks.DefaultLanguage   = [] { return (int32_t)COMMON; };
    hooks.PlayerHealth      = [] { return s_chat.health; };
    hooks.PlayerBytes2      = [] { return s_chat.bytes2; };
    hooks.PlayTalkAnimation = [](CGObject_C* o, uint32_t kind) {
      s_chat.talk.push_back(std::to_string(Fake(o)->guid) + ":" + std::to_string(kind));
    };
    CGChatFrame::SetHooks(&hooks);
    QUESTTEXTHOOKS names = {};
    names.UnitName       = [](CGObject_C* o) { return Fake(o)->name.c_str(); };
    QuestTextParserSetHooks(&names);
    AddPlayer(PLAYER).name = "Ann";
    CGGameUI::Initialize();   // enters the world: chat is no longer held
    ASSERT_TRUE(CGGameUI::IsLoaded());
    // Both results are thrown away: they hold what entering the world raised and sent, which would
    // otherwise appear in the first check of the test.
    Events();
    Sent();
  }
  void TearDown() override {
    // The log is closed by a script call, so this has to come before the base class takes the
    // scripts down.
    FrameScript_Execute("ChatFrameLog(0)");
    CGChatFrame::SetHooks(nullptr);
    QuestTextParserSetHooks(nullptr);
    g_nameCache.Clear();
    // The unary plus turns each lambda into a plain function pointer. Without it the lambdas have
    // different types and the list has no common element type.
    for (auto unload : {+[] { g_languagesDB.Unload(); }, +[] { g_languageWordsDB.Unload(); },
                        +[] { g_namesProfanityDB.Unload(); }, +[] { g_emotesTextDB.Unload(); },
                        +[] { g_emotesTextDataDB.Unload(); }})
      unload();
    GameUiWorld::TearDown();
  }

  static void FrameScript_Execute(const char* code) { FrameScript_ExecuteString(code, "test"); }

  void Put(const std::string& file, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the rescan looks at the directory.
    std::ofstream(m_dir.File("DBFilesClient/" + file), std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    YFileRescanBaseDir();
  }
  // Storing a record does more than fill the cache: chat lines waiting for this GUID are shown at
  // once. Tests use it to let a name arrive late.
  static void Name(uint64_t guid, const char* name, uint32_t gender, uint32_t race = 2, uint32_t cls = 1) {
    NameCache record;
    record.m_guid   = guid;
    YStrCopy(record.m_name, name, sizeof record.m_name);
    record.m_gender = gender;
    record.m_race   = race;
    record.m_value5 = cls;
    g_nameCache.StoreRecord(record, guid);
  }
  // The 149 bodies sent since the last call: "type,language,target|text;".
  std::string Chat() {
    std::string out;
    for (const std::vector<uint8_t>& m : s_world.sent) {
      uint32_t head[3] = {};
      // Anything below 12 bytes cannot hold the message id, type and language read next.
      if (m.size() < 12)
        continue;
      memcpy(head, m.data(), 12);
      if (head[0] != 149)
        continue;
      std::string rest((const char*)m.data() + 12, m.size() - 12);
      // Each terminating zero becomes '|', so the end of every string can be seen: a whisper reads
      // "Bob|psst|", a plain line "hello|".
      std::replace(rest.begin(), rest.end(), '\0', '|');
      out += std::to_string(head[1]) + "," + std::to_string(head[2]) + "," + rest + ";";
    }
    // Clears messages of other kinds too, so a call reports nothing from before the previous one.
    s_world.sent.clear();
    return out;
  }
  // The body is taken by value and merely borrowed by the message, so it is gone when this
  // returns. A line that has to wait must therefore hold its own copy of the text.
  static int Line(std::vector<uint8_t> body) {
    CDataStore msg;
    msg.SetBorrowed(body.data(), (uint32_t)body.size());
    return CGChatFrame::OnChatMessage(150, &msg);
  }
};

// A chat line body: type, language, (channel,) GUID, text, tag.
std::vector<uint8_t> SayBody(uint8_t type, uint32_t language, uint64_t guid, const std::string& text, uint8_t tag = 0) {
  // The text starts at byte 13, after 1 byte of type, 4 of language and 8 of GUID; the terminator
  // and the tag follow it. There is no channel name, so this layout does not fit a channel line.
  std::vector<uint8_t> b{type};
  b.insert(b.end(), (uint8_t*)&language, (uint8_t*)&language + 4);
  b.insert(b.end(), (uint8_t*)&guid, (uint8_t*)&guid + 8);
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  b.push_back(tag);
  return b;
}

// ---- sending --------------------------------------------------------------------------------------
TEST_F(ChatFrameTest, SendChatMessageSendsOrRefusesWithTheUsageTexts) {
  // Type and language words match in any case: 'yell' is sent as 4 and 'orcish' as 1, and a
  // language left out goes as the default 7. A whisper puts its target before the text. Empty text
  // succeeds without sending, while nil is a usage error.
  struct Row {
    const char* call;
    const char* result;   // H_call's answer
    const char* sent;
  } const rows[] = {
      {"'hello'", "true", "0,7,hello|;"},
      {"'hello', 'yell', 'orcish'", "true", "4,1,hello|;"},
      {"'psst', 'WHISPER', nil, 'Bob'", "true", "5,7,Bob|psst|;"},
      {"'psst', 'WHISPER', nil, ''", "false,Whisper message missing target player!", ""},
      {"'hi', 'SHOUT'", "false,Unknown chat type", ""},
      {"'hi', 'SAY', 'Elvish'", "false,Unknown language", ""},
      {"'hi', 'CHANNEL'", "false,Channel send missing channel number", ""},
      {"'hi', 'CHANNEL', nil, '3'", "false,Channel not found", ""},
      {"''", "true", ""},
      {"nil", "false,Usage: SendChatMessage(text [,type] [,language] [,targetPlayer])", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Eval(std::string("H_call(SendChatMessage, ") + r.call + ")"), r.result) << r.call;
    EXPECT_EQ(Chat(), r.sent) << r.call;
  }
}

// What the player types in the chat window's edit box, by its leading command.
TEST_F(ChatFrameTest, TheEditBoxSendsWhatIsTyped) {
  // The command chooses the type: none is 0, /y 4, /w 5 with the next word as target, /p 1 and /e
  // 7.
  struct Row {
    const char* typed;
    const char* sent;
  } const rows[] = {
      {"hello there", "0,7,hello there|;"},
      {"/y Charge!", "4,7,Charge!|;"},
      {"/w Bob psst", "5,7,Bob|psst|;"},
      {"/p on my way", "1,7,on my way|;"},
      {"/e dances", "7,7,dances|;"},
  };
  for (const Row& r : rows) {
    // The script sets the global 'this' by hand, because the handler is called directly here and
    // not by the edit box itself.
    EXPECT_EQ(Eval(std::string("H_call(function() ChatFrame_OpenChat(); this = ChatFrameEditBox; "
                               "ChatFrameEditBox:SetText('") + r.typed + "'); ChatFrameEditBox_OnEnterPressed() end)"),
              "true") << r.typed;
    EXPECT_EQ(Chat(), r.sent) << r.typed;
    EXPECT_EQ(Eval("ChatFrameEditBox:IsShown()"), "nil") << "the box closes after sending";
  }
}

// The same call toggles, depending on the flag the PlayerBytes2 hook reports. Unlike an empty SAY,
// which sends nothing, an empty AFK is sent both times: with the default text when going away,
// with an empty one when coming back.
TEST_F(ChatFrameTest, AwayWhileNotAwayShowsTheMarkFirstThenSendsTheDefaultText) {
  EXPECT_EQ(Eval("H_call(SendChatMessage, '', 'AFK')"), "true");
  EXPECT_EQ(Events(), "CHAT_MSG_SYSTEM(You are now AFK.);");
  EXPECT_EQ(Chat(), "19,7,Away from Keyboard|;");
  // The test sets the away bit itself; sending the message does not change what the hook returns.
  s_chat.bytes2 = 0x04;
  EXPECT_EQ(Eval("H_call(SendChatMessage, '', 'AFK')"), "true");
  EXPECT_EQ(Events(), "CHAT_MSG_SYSTEM(You are no longer AFK.);");
  EXPECT_EQ(Chat(), "19,7,|;") << "clearing sends the empty text";
}

TEST_F(ChatFrameTest, TheDeadMayWhisperButNotSay) {
  s_chat.health = 0;
  // The call still answers true: being dead is reported to the player as a UI error, not raised as
  // a script error.
  EXPECT_EQ(Eval("H_call(SendChatMessage, 'help', 'SAY')"), "true");
  EXPECT_EQ(Events(), "UI_ERROR_MESSAGE(Chat while dead.);");
  EXPECT_EQ(Chat(), "");
  EXPECT_EQ(Eval("H_call(SendChatMessage, 'help', 'WHISPER', nil, 'Bob')"), "true");
  EXPECT_EQ(Chat(), "5,7,Bob|help|;");
}

TEST_F(ChatFrameTest, LanguageFunctionsWalkTheKnownLanguages) {
  EXPECT_EQ(Eval("GetNumLaguages()"), "1");
  EXPECT_EQ(Eval("GetLanguageByIndex(1)"), "Common");
  // Indices start at 1, and one outside the list gives an empty string and no error.
  EXPECT_EQ(Eval("GetLanguageByIndex(0)"), "");
  EXPECT_EQ(Eval("GetDefaultLanguage()"), "Common");
  EXPECT_EQ(Eval("H_call(GetLanguageByIndex, 'x')"), "false,Usage: GetLanguageByIndex(index)");
  // One point of skill makes Orcish known. It takes index 1 ahead of Common, so an index does not
  // stay with its language as languages are learned.
  s_chat.skill = 1;
  EXPECT_EQ(Eval("GetNumLaguages()"), "2");
  EXPECT_EQ(Eval("GetLanguageByIndex(1)"), "Orcish");
}

TEST_F(ChatFrameTest, DoEmoteFindsTheEmoteByItsCommandAndSendsTheTarget) {
  // Static because the hook cannot capture. It outlives the test, hence the reset on the next
  // line.
  static std::string s_emotes;
  s_emotes               = "";
  CHATFRAMEHOOKS hooks   = {};
  hooks.DoEmote          = [](const EmotesTextRec* emote, uint64_t target) {
    s_emotes += std::to_string(emote->m_ID) + "@" + std::to_string(target) + ";";
  };
  // Replaces the fixture's hooks as a whole: in this test DoEmote is the only one set.
  CGChatFrame::SetHooks(&hooks);
  Add(BOB);
  CGGameUI::Target(BOB);
  EXPECT_EQ(Eval("H_call(DoEmote, 'Wave')"), "true");
  EXPECT_EQ(Eval("H_call(DoEmote, 'juggle')"), "true");
  EXPECT_EQ(Eval("H_call(DoEmote)"), "false,Usage: DoEmote(\"emote\"[, \"target\"])");
  // 5 is the ID of the WAVE row, found from 'Wave' in another case, and 81 is the targeted Bob.
  EXPECT_EQ(s_emotes, "5@81;") << "an unknown emote does nothing";
}

// ---- garbling and the filter -------------------------------------------------------------------
std::string Translate(uint32_t language, uint32_t comprehension, const std::string& text) {
  char buffer[256];
  CGChatFrame::TranslateText(language, comprehension, text.c_str(), buffer, sizeof buffer, 0);
  return buffer;
}

TEST_F(ChatFrameTest, GarblingReplacesWordsByLengthAndKeepsTheRest) {
  // \xC3\xA9 is an accented e in UTF-8. Its two bytes must come through unchanged, and they end a
  // word like any other byte that is not an ASCII letter.
  const std::string line = "Hello there, friend! \xC3\xA9t\xC3\xA9 ok";
  EXPECT_EQ(Translate(ORCISH, 300, line), line) << "comprehension 300 understands all";
  EXPECT_EQ(Translate(0, 0, line), line) << "language 0 is never garbled";
  std::string garbled = Translate(ORCISH, 0, line);
  EXPECT_NE(garbled, line);
  EXPECT_EQ(garbled, Translate(ORCISH, 0, line)) << "the same word is always the same";
  EXPECT_NE(garbled.find(", "), std::string::npos);
  EXPECT_NE(garbled.find("! \xC3\xA9"), std::string::npos) << "bytes of 0x80 and above are no letters";
  // The replacement takes over the capital of "Hello", although the words in the table are all
  // lower case.
  EXPECT_TRUE(isupper((unsigned char)garbled[0])) << garbled;
  // 25 letters are more than any word in the table has, so a shorter word must stand in. The
  // result may be neither empty nor read from past the list.
  std::string longWord = Translate(ORCISH, 0, std::string(25, 'q'));
  EXPECT_LE(longWord.size(), 18u);
  EXPECT_GE(longWord.size(), 1u);
  for (char c : longWord)
    EXPECT_TRUE(isalpha((unsigned char)c)) << longWord;
  // Four bytes leave room for three characters and the terminator, so the replacement has to be
  // cut to fit.
  char small[4];
  CGChatFrame::TranslateText(ORCISH, 0, "abcdefgh", small, sizeof small, 0);
  EXPECT_LE(strlen(small), 3u);
}

// The mask draws on "!@#$%^&*" and goes on where it stopped: "bad" takes !@#, "foo" takes $%^, the
// next "bad" takes &* and wraps to !, the last one @#$. The first expectation assumes that the
// position stands at the start when the test begins.
TEST_F(ChatFrameTest, TheMaskContinuesAcrossLinesAndAnEmptyMatchEnds) {
  CGChatFrame::AddChatMessage("a bad day", CHATTYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
  CGChatFrame::AddChatMessage("foo fighters", CHATTYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
  // "x*" matches the empty string everywhere and masks nothing, and the scan still ends.
  EXPECT_EQ(Events(), "CHAT_MSG_SYSTEM(a !@# day);CHAT_MSG_SYSTEM($%^ fighters);");
  // A second match in a line is searched for after the first; one at the end is found too.
  CGChatFrame::AddChatMessage("bad,bad", CHATTYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Events(), "CHAT_MSG_SYSTEM(&*!,@#$);");
  CGChatFrame::SetFilter(0);
  CGChatFrame::AddChatMessage("bad", CHATTYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Events(), "CHAT_MSG_SYSTEM(bad);");
  // SetUp does not touch the filter, so it is switched on again here for the tests that follow.
  CGChatFrame::SetFilter(1);
}

// ---- the log -------------------------------------------------------------------------------------
TEST_F(ChatFrameTest, TheLogCarriesSystemLinesAsTheyStandAndFormatsTheSender) {
  // A system prefix with %s in it shows that this string is written as it stands and not used as a
  // format.
  FrameScript_SetGlobalString("CHAT_SYSTEM_GET", "%s-sys: ");
  EXPECT_EQ(Eval("ChatFrameLog(1)"), "1");
  CGChatFrame::AddChatMessage("Welcome", CHATTYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
  CGChatFrame::AddChatMessage("psst", CHATTYPE_WHISPER, "Bob", COMMON, nullptr, nullptr, nullptr);
  // Orcish is not the default language, so its name is put before the text; the Common whisper
  // above carries no such mark.
  CGChatFrame::AddChatMessage("lok", CHATTYPE_SAY, "Bob", ORCISH, nullptr, nullptr, nullptr);
  // Percent signs in both the name and the text must reach the file unchanged. Either one used as
  // a format would read arguments that are not there.
  CGChatFrame::AddChatMessage("%n%s", CHATTYPE_SAY, "%s", 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Eval("ChatFrameLog(0)"), "nil");
  // Sent after the log was closed, so the word must not turn up in the file.
  CGChatFrame::AddChatMessage("after", CHATTYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
  std::string log = ReadFile("QORChatLog.txt");
  EXPECT_NE(log.find("%s-sys: Welcome"), std::string::npos) << log;
  EXPECT_NE(log.find("Bob whispers: psst"), std::string::npos) << log;
  EXPECT_NE(log.find("Bob says: [Orcish] "), std::string::npos) << log;
  EXPECT_NE(log.find("%s says: %n%s"), std::string::npos) << log;
  EXPECT_EQ(log.find("after"), std::string::npos);
  EXPECT_EQ(Eval("ChatFrameLog()"), "nil");
}

// ---- lines received --------------------------------------------------------------------------------
// The chat window's own text of each kind, from the shipped strings: channel notices are shown by
// their key, not as the key.
TEST_F(ChatFrameTest, TheChatWindowWordsChannelNoticesJoinsAndLists) {
  // The arguments are type, text, sender, language and channel. For a notice the text is a key;
  // one without a string of its own, like NO_SUCH_KEY, is shown bare after the channel.
  const struct { const char* call; const char* line; } rows[] = {
      {"'CHANNEL_NOTICE', 'YOU_JOINED', '', nil, '1. General'", "Joined Channel: [1. General]"},
      {"'CHANNEL_NOTICE_USER', 'PLAYER_KICKED', 'Bob', nil, '2. Trade'", "[2. Trade] Player Bob was kicked."},
      {"'CHANNEL_NOTICE', 'NO_SUCH_KEY', '', nil, '1. General'", "[1. General] NO_SUCH_KEY"},
      {"'CHANNEL_JOIN', '', 'Bob', nil, '1. General'", "[1. General] Bob joined the channel."},
      {"'CHANNEL_LEAVE', '', 'Bob', nil, '1. General'", "[1. General] Bob left the channel."},
      {"'CHANNEL_LIST', '*Ann, Bob', '', nil, '1. General'", "[1. General] *Ann, Bob"},
      {"'SAY', 'Hi', 'Bob', nil, nil", "Bob says: Hi"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Eval(std::string("ChatFrame_LineText(") + row.call + ")"), row.line) << row.call;
}

TEST_F(ChatFrameTest, ALineOfAKnownSenderIsShownAndTalks) {
  // The talk animation is played on an object, so Bob has to stand in the world here. A record in
  // the name cache is enough just to show his line.
  Add(BOB);
  // arg2 is the sender, arg3 the language and arg6 the tag's text: tag 1 in the body below arrives
  // as "AFK".
  FrameScript_Execute("H_onEvent = function() last = arg2 .. '/' .. arg3 .. '/' .. arg6 end");
  EXPECT_EQ(Line(SayBody(CHATTYPE_SAY, COMMON, BOB, "Ready?", 1)), 1);
  EXPECT_EQ(Events(), "CHAT_MSG_SAY(Ready?);");
  EXPECT_EQ(s_chat.talk, std::vector<std::string>{"81:1"});
  EXPECT_EQ(Eval("last"), "Bob/Common/AFK");
  EXPECT_EQ(Line(SayBody(CHATTYPE_YELL, COMMON, BOB, "LOL")), 1);
  EXPECT_EQ(s_chat.talk.back(), "81:4") << "a laugh word laughs";
}

// A creature's line speaks to someone: its tokens are theirs, and it waits for their name.
TEST_F(ChatFrameTest, ACreatureLineExpandsForTheOneSpokenTo) {
  constexpr uint64_t FAY = 0x63;
  // Differs from SayBody in that the speaker's name is written out in the body and the GUID after
  // it belongs to the listener. $N therefore becomes the listener's name, while arg2 stays
  // "Hogger".
  auto monster = [](uint64_t listener, const std::string& text) {
    std::vector<uint8_t> b{CHATTYPE_MONSTER_SAY, 0, 0, 0, 0};
    for (char c : std::string("Hogger"))
      b.push_back((uint8_t)c);
    b.push_back(0);
    b.insert(b.end(), (uint8_t*)&listener, (uint8_t*)&listener + 8);
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    b.push_back(0);
    return b;
  };
  FrameScript_Execute("H_onEvent = function() last = arg2 end");
  EXPECT_EQ(Line(monster(PLAYER, "Run, $N!")), 1);
  EXPECT_EQ(Events(), "CHAT_MSG_MONSTER_SAY(Run, Ann!);");
  EXPECT_EQ(Eval("last"), "Hogger");
  Line(monster(FAY, "You, $n?"));
  EXPECT_EQ(Events(), "") << "waits for the name";
  Name(FAY, "Fay", 1);
  EXPECT_EQ(Events(), "CHAT_MSG_MONSTER_SAY(You, Fay?);");
  // With listener 0 there is no name to wait for, so the line must go at once and not stay in the
  // pending list.
  Line(monster(0, "$N"));
  EXPECT_EQ(Events(), "") << "no one to speak to: dropped";
  EXPECT_EQ(CGChatFrame::PendingLineCount(), 0u);
}

TEST_F(ChatFrameTest, LinesOnTheLoadingScreenAreShownAfterEnteringInOrder) {
  // Leaving the world starts the holding again that SetUp ended by entering it.
  CGChatFrame::OnLeaveWorld();
  Line(SayBody(CHATTYPE_SAY, COMMON, BOB, "one"));
  Line(SayBody(CHATTYPE_PARTY, COMMON, BOB, "two"));
  // Sender 0 has no name to look up, yet its line must not overtake the two held before it.
  Line(SayBody(CHATTYPE_SAY, COMMON, 0, "three"));
  EXPECT_EQ(Events(), "");
  CGChatFrame::OnEnterWorld();
  EXPECT_EQ(Events(), "CHAT_MSG_SAY(one);CHAT_MSG_PARTY(two);CHAT_MSG_SAY(three);");
  EXPECT_EQ(CGChatFrame::PendingLineCount(), 0u);
}

TEST_F(ChatFrameTest, ALineWaitsForItsSendersNameAndGoesWithoutOne) {
  constexpr uint64_t CARL = 0x61, DAN = 0x62;
  // In a player's line $N stands for the sender, and that name is not known yet, so the token is
  // expanded when the record arrives and not on receipt.
  Line(SayBody(CHATTYPE_SAY, COMMON, CARL, "hi from $N"));
  Line(SayBody(CHATTYPE_SAY, COMMON, DAN, "never"));
  EXPECT_EQ(CGChatFrame::PendingLineCount(), 2u);
  EXPECT_EQ(Events(), "");
  Name(CARL, "Carl", 0);
  EXPECT_EQ(Events(), "CHAT_MSG_SAY(hi from Carl);");
  // The answer that no such name exists ends the wait: Dan's line is dropped without being shown,
  // so the pending list does not keep it for good.
  g_nameCache.RecordNotFound(DAN);
  EXPECT_EQ(CGChatFrame::PendingLineCount(), 0u);
  EXPECT_EQ(Events(), "");
}

TEST_F(ChatFrameTest, TextEmotesChooseTheirTextByCase) {
  // The target is matched by name: "Ann" is the player, which gives "at you". Ann is female as
  // well, yet her own emotes show texts 12 and 16, as the table has no female version of them.
  struct Row {
    uint64_t    sender;
    const char* target;
    const char* shown;
  } const rows[] = {
      {BOB, "Ann", "CHAT_MSG_TEXT_EMOTE(Bob waves at you.);"},
      {BOB, "Cid", "CHAT_MSG_TEXT_EMOTE(Bob waves at Cid.);"},
      {BOB, "", "CHAT_MSG_TEXT_EMOTE(Bob waves.);"},
      {PLAYER, "Bob", "CHAT_MSG_TEXT_EMOTE(You wave at Bob.);"},
      {PLAYER, "", "CHAT_MSG_TEXT_EMOTE(You wave.);"},
  };
  for (const Row& r : rows) {
    // Message 248 holds the sender's GUID, the emote's ID and the target's name. An empty name is
    // still sent with its terminator and means no target.
    std::vector<uint8_t> b((uint8_t*)&r.sender, (uint8_t*)&r.sender + 8);
    uint32_t             emote = 5;
    b.insert(b.end(), (uint8_t*)&emote, (uint8_t*)&emote + 4);
    b.insert(b.end(), r.target, r.target + strlen(r.target) + 1);
    CDataStore msg;
    msg.SetBorrowed(b.data(), (uint32_t)b.size());
    EXPECT_EQ(CGChatFrame::OnChatMessage(248, &msg), 1);
    EXPECT_EQ(Events(), r.shown) << r.target;
  }
  // Storing Bob again as female moves his wave at Cid from case 0 to case 8. The GUID and emote
  // below are the same 0x51 and 5, written out byte by byte.
  Name(BOB, "Bob", 1);
  std::vector<uint8_t> b{0x51, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 'C', 'i', 'd', 0};
  CDataStore           msg;
  msg.SetBorrowed(b.data(), (uint32_t)b.size());
  CGChatFrame::OnChatMessage(248, &msg);
  EXPECT_EQ(Events(), "CHAT_MSG_TEXT_EMOTE(Bob waves at Cid, smiling.);") << "the female text first";
}

// Every one of these is dropped whole; nothing is shown and nothing waits.
TEST_F(ChatFrameTest, HostileChatLinesAreDroppedWhole) {
  std::vector<uint8_t> good = SayBody(CHATTYPE_SAY, COMMON, BOB, "fine");
  // Each body departs from the good one in one respect. This one lacks the tag, its last byte; the
  // longer one has a byte left over after the tag, which is refused as well.
  std::vector<uint8_t> shortOne(good.begin(), good.end() - 1), longer = good, typeHigh = good, type255 = good;
  longer.push_back(0);
  typeHigh[0] = 30;
  type255[0]  = 255;
  // Two bytes go, the tag and the text's terminator, so the text runs to the end of the message.
  std::vector<uint8_t> unterminated(good.begin(), good.end() - 2);
  std::vector<uint8_t> huge = SayBody(CHATTYPE_SAY, COMMON, BOB, std::string(600, 'a'));
  std::vector<uint8_t> channel{CHATTYPE_CHANNEL, 7, 0, 0, 0};
  channel.insert(channel.end(), 200, 'c');
  std::vector<uint8_t> monster{CHATTYPE_MONSTER_SAY, 7, 0, 0, 0};
  monster.insert(monster.end(), 60, 'm');
  monster.push_back(0);
  // The empty body may hand over a null pointer with size 0, so the length has to be checked
  // before any byte is read.
  for (const auto& [name, body] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
           {"one byte short", shortOne}, {"a byte past", longer}, {"type 30", typeHigh}, {"type 255", type255},
           {"unterminated text", unterminated}, {"text past 512", huge}, {"channel past 128", channel},
           {"monster name past 48", monster}, {"empty", {}}}) {
    // A dropped line still counts as handled: the answer is 1, as for a good one.
    EXPECT_EQ(Line(body), 1) << name;
    EXPECT_EQ(Events(), "") << name;
  }
  EXPECT_EQ(CGChatFrame::PendingLineCount(), 0u);
  // The good body comes last to show that the refused ones left nothing behind that blocks the
  // next line.
  EXPECT_EQ(Line(good), 1);
  EXPECT_EQ(Events(), "CHAT_MSG_SAY(fine);");
}

TEST_F(ChatFrameTest, LinesFromUnknownSendersWaitUpToTheLimit) {
  // Every line has a sender of its own without a name record, so none can be shown and the list
  // has to reach its limit. 10000 must stay above CHAT_PENDING_LIMIT for that.
  for (uint64_t i = 0; i < 10000; ++i)
    Line(SayBody(CHATTYPE_SAY, COMMON, 0x100000 + i, "spam"));
  EXPECT_EQ(CGChatFrame::PendingLineCount(), CHAT_PENDING_LIMIT);
  // The name of the last sender releases a line, so a full list makes room by giving up older
  // lines and not by refusing new ones.
  Name(0x100000 + 9999, "Last", 0);
  EXPECT_EQ(Events(), "CHAT_MSG_SAY(spam);") << "the newest is kept";
}

// ---- quest and spell texts -------------------------------------------------------------------------
std::string Quest(const char* text, uint64_t guid, int* ok = nullptr, size_t size = 512) {
  // size must not exceed these 512 bytes. A smaller one tests the cut while the buffer itself
  // keeps its length.
  char buffer[512];
  int  result = QuestTextParserExpand(text, buffer, size, guid, 0);
  if (ok)
    *ok = result;
  return buffer;
}

TEST_F(ChatFrameTest, QuestTokensExpandForTheNamedPlayer) {
  constexpr uint64_t EVE = 0x70, TRICK = 0x71;
  Name(EVE, "Eve", 1);
  Name(TRICK, "$N$Gx:y;", 0);
  // ok turns 0 when a token cannot be expanded; the token then stays in the text and the rest is
  // still expanded. Inserted names are not scanned again, so Trick's "$N$Gx:y;" appears as it is.
  // In the row of repeated $G one choice is resolved, "deep:x;", and the remaining ":x;:x;" is
  // plain text.
  struct Row {
    const char* text;
    uint64_t    guid;
    const char* result;
    int         ok;
  } const rows[] = {
      {"Hello $N$B", PLAYER, "Hello Ann\n", 1},
      {"$Ghe:she;", BOB, "he", 1},
      {"$Ghe:she;", EVE, "she", 1},
      {"$G he : she ;!", BOB, "he!", 1},
      {"$G he : she ;!", EVE, "she!", 1},
      {"$Q and $N", BOB, "$Q and Bob", 0},
      {"ends with $", BOB, "ends with $", 0},
      {"$Gno colon", BOB, "no colon", 1},
      {"I am $n", TRICK, "I am $N$Gx:y;", 1},
      {"$N", 0x999, "$N", 0},
      {"$G$G$G$G$G$G$G$G$G$Gdeep:x;:x;:x;", BOB, "deep:x;:x;", 1},
  };
  for (const Row& r : rows) {
    // -1 is neither of the expected answers, so a result that was never written would show.
    int ok = -1;
    EXPECT_EQ(Quest(r.text, r.guid, &ok), r.result) << r.text;
    EXPECT_EQ(ok, r.ok) << r.text;
  }
  // Eight bytes hold seven characters and the terminator, so "Hello Ann" ends after the A.
  EXPECT_EQ(Quest("Hello $N", PLAYER, nullptr, 8), "Hello A") << "cut at the buffer's size";
}

TEST_F(ChatFrameTest, SpellTokensGivePointsDurationsAndPlurals) {
  DbcWriter durations = TableWriter("SpellDuration.dbc");
  durations.AddRow().Int("ID", 1).Int("Duration", 60000).Int("DurationPerLevel", 0).Int("MaxDuration", 60000);
  durations.AddRow().Int("ID", 2).Int("Duration", 59999).Int("DurationPerLevel", 0).Int("MaxDuration", 59999);
  durations.AddRow().Int("ID", 3).Int("Duration", 20000).Int("DurationPerLevel", 0).Int("MaxDuration", 20000);
  Put("SpellDuration.dbc", durations.Build());
  g_spellDurationDB.Load();
  static int32_t s_min, s_max;
  QUESTTEXTHOOKS hooks = {};
  hooks.EffectPoints   = [](const SpellRec*, uint32_t, int32_t* mn, int32_t* mx, uint32_t, int32_t) { *mn = s_min, *mx = s_max; };
  QuestTextParserSetHooks(&hooks);
  // $l takes its word by the index this script function returns: 1 gives "point", any other number
  // the second form, "points".
  FrameScript_Execute("function GetPluralIndex(n) if n == 1 then return 1 end return 2 end");
  SpellRec spell = {};
  // Equal ends give one number, different ones "10 to 20", and signs are dropped: -20 and -10
  // print as 20 and 10. 59999 ms is cut to 59 sec, not rounded up to a minute. $o2 adds up the
  // ticks: period 0 counts as 5000 ms, so 20000 ms give 4 ticks of 10, which is 40. A negative
  // period gives 0.
  struct Row {
    const char* text;
    int32_t     min, max, duration, period;
    const char* result;
  } const rows[] = {
      {"$s1 damage", 10, 10, 0, 0, "10 damage"},
      {"$s1 damage", 10, 20, 0, 0, "10 to 20 damage"},
      {"$m1-$M1", -20, -10, 0, 0, "20-10"},
      {"$d", 0, 0, 1, 0, "1 min"},
      {"$d", 0, 0, 2, 0, "59 sec"},
      {"$o2 over time", 10, 10, 3, 0, "40 over time"},
      {"$o2", 10, 10, 3, -1, "0"},
      {"$s1 $lpoint:points;", 1, 1, 0, 0, "1 point"},
      {"$s1 $lpoint: points ;", 2, 2, 0, 0, "2 points"},
      {"$z", 0, 0, 0, 0, "$z"},
  };
  DBLOCSTRING description = {};
  for (const Row& r : rows) {
    s_min = r.min, s_max = r.max;
    spell.m_DurationIndex        = r.duration;
    // Index 1 is the second effect, the one $o2 refers to.
    spell.m_EffectAuraPeriod[1]  = r.period;
    description.m_text[0]        = r.text;
    spell.m_Description          = description;
    char buffer[128];
    QuestTextParserExpandSpell(&spell, buffer, sizeof buffer, 0);
    EXPECT_EQ(std::string(buffer), r.result) << r.text;
  }
  QuestTextParserSetHooks(nullptr);
  // TearDown does not unload this table, so the test that loaded it has to.
  g_spellDurationDB.Unload();
}

}  // namespace
