// The interface's script functions and chat against their cheapest counterparts:
// - UnitHealth("target") called 100,000 times from Lua against a function that reads one string
//   argument and returns a number, called as often from the same loop.
// - AddChatMessage of a 200-character say line in a language the player hardly knows, with 100
//   filter patterns, against the same 100 regexec calls over the line alone.
#include "BenchTables.h"
#include "BenchTemp.h"
#include "BenchUnits.h"

#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "gx/Test/CGxDeviceTest.h"
#include "Services/Texture.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/UnitScript.h"
#include "YFile2.h"

#include <benchmark/benchmark.h>
#include <pcre2posix.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ---- UnitHealth ---------------------------------------------------------------------------------------
constexpr uint64_t BENCH_PLAYER = 0x0000000100000001ull;
constexpr uint64_t BENCH_TARGET = 0xF130000300000001ull;
constexpr int      CALLS        = 100000;

int BaseNumberOfText(lua_State* L) {
  const char* text = lua_tostring(L, 1);
  lua_pushnumber(L, text ? (double)(unsigned char)text[0] : 0.0);
  return 1;
}

// The interface's state with the player and a creature targeted; the loop compiled once.
int UnitWorldLoop(const char* function) {
  static bool s_started = false;
  if (!s_started) {
    new CGxTestDeviceScope;   // the player's display needs a device; kept for the run
    BenchStartUnitWorld("UiScriptBench");
    TextureInitialize();
    testpeer::ObjUpdateBuilder b;
    b.Create(BENCH_PLAYER, ID_PLAYER,
             testpeer::ObjUpdateBuilder::CreateFields(BENCH_PLAYER, ID_PLAYER,
                                                      {{UNIT_FIELD_HEALTH, 100}, {UNIT_FIELD_MAXHEALTH, 100}}),
             1);
    testpeer::Bytes body = b.Body();
    CDataStore      msg;
    msg.SetBorrowed(body.data(), (uint32_t)body.size());
    if (!ClntObjMgrHandleUpdateObject(1, &msg))
      abort();
    BenchCreateReadyUnits(1, BENCH_TARGET);
    FrameScript_Initialize();
    UnitScriptRegisterFunctions();
    FrameScript_RegisterFunction("BaseNumberOfText", BaseNumberOfText);
    CGGameUI::Target(BENCH_TARGET);
    std::atexit([] {
      FrameScript_Destroy();
      ClntObjMgrDestroyObject(BENCH_TARGET);
      ClntObjMgrDestroyObject(BENCH_PLAYER);
      ClntObjMgrShutdown();
    });
    s_started = true;
  }
  std::string text = std::string("local f = ") + function + "\nlocal n = 0\nfor i = 1, " + std::to_string(CALLS) +
                     " do n = n + f(\"target\") end\nreturn n";
  lua_State* L = FrameScript_GetContext();
  if (luaL_loadstring(L, text.c_str()))
    abort();
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void RunLoop(benchmark::State& state, const char* function, double expected) {
  int        loop = UnitWorldLoop(function);
  lua_State* L    = FrameScript_GetContext();
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 1, 0) || lua_tonumber(L, -1) != expected)
      abort();
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, loop);
  state.SetItemsProcessed(state.iterations() * CALLS);
}

void Ours_UnitHealth(benchmark::State& state) { RunLoop(state, "UnitHealth", 100.0 * CALLS); }
BENCHMARK(Ours_UnitHealth);

void Base_UnitHealth(benchmark::State& state) { RunLoop(state, "BaseNumberOfText", (double)'t' * CALLS); }
BENCHMARK(Base_UnitHealth);

}  // namespace

namespace {

// ---- AddChatMessage ---------------------------------------------------------------------------------
constexpr uint32_t CHAT_PATTERNS = 100;
constexpr uint32_t CHAT_LANGUAGE = 1;

std::string ChatPattern(uint32_t i) { return "[[:<:]]zq" + std::to_string(i) + "x[[:>:]]"; }

const std::string& ChatLine() {
  static std::string s_line;
  for (uint32_t i = 0; s_line.size() < 200; ++i)
    s_line += (i % 7 ? "words " : "Garbled ") + std::to_string(i) + " ";
  s_line.resize(200);
  return s_line;
}

// The chat frame over 100 patterns and one language's word lists, with the game's event table
// and a listener for the say event; the player knows the language at 150 of 300.
void StartChat() {
  static bool s_started = false;
  if (s_started)
    return;
  s_started       = true;
  std::string dir = BenchTempDir("UiScriptBench");
  std::string cmd = "mkdir -p " + dir + "/DBFilesClient";
  if (system(cmd.c_str()) != 0)
    abort();
  DbcWriter patterns(*DbcFindLayout("NamesProfanity.dbc"));
  for (uint32_t i = 0; i < CHAT_PATTERNS; ++i)
    patterns.AddRow().Int("ID", 0, i + 1).String("Name", 0, ChatPattern(i));
  BenchWriteTable("NamesProfanity.dbc", dir + "/DBFilesClient/", patterns);
  DbcWriter words(*DbcFindLayout("LanguageWords.dbc"));
  const char* const list[] = {"ka", "lok", "zugg", "throm", "kaggar", "mogrosh", "lokthar", "dabuuzug"};
  for (uint32_t i = 0; i < 8; ++i)
    words.AddRow().Int("ID", 0, i + 1).Int("LanguageID", 0, CHAT_LANGUAGE).String("Word", 0, list[i]);
  BenchWriteTable("LanguageWords.dbc", dir + "/DBFilesClient/", words);
  DbcWriter languages(*DbcFindLayout("Languages.dbc"));
  languages.AddRow().Int("ID", 0, CHAT_LANGUAGE).String("Name", 0, "Orcish");
  BenchWriteTable("Languages.dbc", dir + "/DBFilesClient/", languages);
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  g_namesProfanityDB.Load();
  g_languageWordsDB.Load();
  g_languagesDB.Load();
  // The unit functions' case may have made the script state already: it stays theirs to destroy.
  static bool s_ownsState = !FrameScript_HasContext();
  if (s_ownsState)
    FrameScript_Initialize();
  CGScriptEvents::InitEventNames();
  FrameScript_SetScriptEvents(CGScriptEvents::GetEventNames(), NUM_GAME_SCRIPT_EVENTS);
  GAMEUIHOOKS game  = {};
  game.ActivePlayer = [] { return (uint64_t)0x42; };
  GameUISetHooks(&game);
  CHATFRAMEHOOKS chat = {};
  chat.KnowsLanguage  = [](uint32_t, uint32_t* skill) { return *skill = 150, true; };
  chat.DefaultLanguage = [] { return (int32_t)7; };
  CGChatFrame::SetHooks(&chat);
  CGChatFrame::Initialize();
  CGChatFrame::OnEnterWorld();
  std::atexit([] {
    CGChatFrame::Shutdown();
    if (s_ownsState)
      FrameScript_Destroy();
  });
}

void Ours_AddChatMessage(benchmark::State& state) {
  StartChat();
  const std::string& line = ChatLine();
  for (auto _ : state)
    CGChatFrame::AddChatMessage(line.c_str(), CHATTYPE_SAY, "Bob", CHAT_LANGUAGE, nullptr, nullptr, nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Ours_AddChatMessage);

void Base_AddChatMessage(benchmark::State& state) {
  std::vector<regex_t> patterns(CHAT_PATTERNS);
  for (uint32_t i = 0; i < CHAT_PATTERNS; ++i)
    if (regcomp(&patterns[i], ChatPattern(i).c_str(), REG_EXTENDED | REG_ICASE))
      abort();
  const std::string& line = ChatLine();
  for (auto _ : state) {
    int matches = 0;
    for (regex_t& p : patterns) {
      regmatch_t m;
      matches += regexec(&p, line.c_str(), 1, &m, 0) == 0;
    }
    benchmark::DoNotOptimize(matches);
  }
  for (regex_t& p : patterns)
    regfree(&p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Base_AddChatMessage);

}  // namespace
