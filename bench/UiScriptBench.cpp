// The interface's script functions and chat against their cheapest counterparts:
// - AddChatMessage of a 200-character say line in a language the player hardly knows, with 100
//   filter patterns, against the same 100 regexec calls over the line alone.
#include "BenchTemp.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "YFile2.h"

#include <benchmark/benchmark.h>
#include <pcre2posix.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

void WriteTable(const std::string& dir, const char* file, const DbcWriter& writer) {
  std::vector<uint8_t> bytes = writer.Build();
  FILE*                out   = fopen((dir + "/DBFilesClient/" + file).c_str(), "wb");
  if (!out)
    abort();
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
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
  WriteTable(dir, "NamesProfanity.dbc", patterns);
  DbcWriter words(*DbcFindLayout("LanguageWords.dbc"));
  const char* const list[] = {"ka", "lok", "zugg", "throm", "kaggar", "mogrosh", "lokthar", "dabuuzug"};
  for (uint32_t i = 0; i < 8; ++i)
    words.AddRow().Int("ID", 0, i + 1).Int("LanguageID", 0, CHAT_LANGUAGE).String("Word", 0, list[i]);
  WriteTable(dir, "LanguageWords.dbc", words);
  DbcWriter languages(*DbcFindLayout("Languages.dbc"));
  languages.AddRow().Int("ID", 0, CHAT_LANGUAGE).String("Name", 0, "Orcish");
  WriteTable(dir, "Languages.dbc", languages);
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  g_namesProfanityDB.Load();
  g_languageWordsDB.Load();
  g_languagesDB.Load();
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
