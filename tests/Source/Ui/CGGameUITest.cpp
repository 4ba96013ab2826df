// The game interface over the shipped interface files and a fake world: its life and reload,
// the screen scale, the saved layout, unit tokens and unit events, game errors, the target,
// the nearest-enemy cycle, the cursor and the talk-to range.
#include "Source/Ui/support/GameUiWorld.h"

#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleTop.h"
#include "Ui/CGCursor.h"
#include "Frame/CSimpleTexture.h"
#include "Ui/CGCharacterModelBase.h"
#include "tests/Source/Ui/PartyTestSlots.h"
#include "Standins/Standins.h"
#include "Event/EvtInt.h"
#include "SoundInterface/SoundInterface.h"
#include "YStr.h"

#include <utility>

using namespace gameui_test;

namespace {

// The expectations show these GUIDs in decimal: 0x42 is 66 and 0x77 is 119.
constexpr uint64_t PLAYER = 0x42;
constexpr uint64_t ENEMY  = 0x77;

class GameUITest : public GameUiWorld {
protected:
  // Brings the interface up with the player already in the world, then drains the events, sent
  // messages and journalled calls of the entry, so a test sees only what it causes itself. A
  // failed assertion here returns from Load alone; the calling test still goes on.
  void Load() {
    AddPlayer(PLAYER);
    CGGameUI::Initialize();
    ASSERT_TRUE(CGGameUI::IsLoaded());
    Events();
    Sent();
    s_world.calls.clear();
  }
  // Empties the journal as it reads it, so each call reports what happened since the one before.
  std::string Calls() {
    std::string out;
    for (const std::string& c : s_world.calls)
      out += c + ";";
    s_world.calls.clear();
    return out;
  }
};

// ---- life ------------------------------------------------------------------------------------------
TEST_F(GameUITest, LoadEnterReloadOnceUnloadAndShutdown) {
  // Spelled out instead of calling Load, which would throw away the entry events checked here.
  AddPlayer(PLAYER);
  CGGameUI::Initialize();
  ASSERT_TRUE(CGGameUI::IsLoaded());
  std::string entry = Events();
  // rfind with position 0 can match only at the start, so this is a "starts with" test; it is used
  // in the same way throughout.
  EXPECT_EQ(entry.rfind("PLAYER_ENTERING_WORLD();", 0), 0u) << entry;
  EXPECT_NE(entry.find("UNIT_HEALTH(player);"), std::string::npos);
  EXPECT_NE(entry.find("UNIT_INVENTORY_CHANGED(player);"), std::string::npos);
  EXPECT_NE(entry.find("PLAYER_XP_UPDATE();"), std::string::npos);
  EXPECT_EQ(Calls().rfind("camera player;", 0), 0u);
  for (const char* f : {"GetNumBindings", "GetBinding", "SetBinding", "GetBindingKey", "GetBindingAction", "RunBinding",
                        "ResetBindings", "DefaultBindings", "SaveBindings"})
    EXPECT_TRUE(IsFunction(f)) << f;
  EXPECT_EQ(ReadFile("FrameXML.log"), "");
  EXPECT_EQ(Eval("GameStatusFrameBindings:GetText()"), "Key bindings: 18 commands.");

  // The unload runs inside the idle event; the old script state still hears the leave, which
  // the trade cancel (step 4) reads.
  static std::string s_beforeReload;
  // The hook has no captures and therefore writes to a static string. It copies the script's
  // "events" global while the old script state still exists; after the reload that text would be
  // gone.
  GAMEUIHOOKS hooks     = {};
  hooks.TradeSendCancel = [] {
    const char* text = nullptr;
    s_beforeReload = FrameScript_GetGlobalString("events", &text) && text ? text : "";   // the last cancel's
  };
  GameUISetHooks(&hooks);
  // Two requests before one idle event must merge into a single reload. The hook text is cleared
  // after the first Idle, so a second unload would fill it again and be noticed.
  CGGameUI::RequestReload();
  CGGameUI::RequestReload();
  Idle();
  EXPECT_EQ(s_beforeReload, "TRAINER_CLOSED();PLAYER_LEAVING_WORLD();") << "the trainer window closes as the world is left";
  EXPECT_EQ(Events().rfind("PLAYER_ENTERING_WORLD();", 0), 0u);
  s_beforeReload.clear();
  Idle();
  EXPECT_EQ(s_beforeReload, "") << "a second request made a second reload";
  EXPECT_EQ(Events(), "");

  CGGameUI::Shutdown();
  EXPECT_FALSE(CGGameUI::IsLoaded());
  EXPECT_FALSE(IsFunction("GetNumBindings"));
  EXPECT_EQ(CGUIBindings::GetActive(), nullptr);
}

// The interface's player model is the character model frame type, with its methods from the
// module row the client installs.
TEST_F(GameUITest, TheCharacterModelFrameIsAPlayerModel) {
  // The row has to be in place before Load, because script methods are registered while the
  // interface initializes.
  GAMEUIMODULEHOOKS row         = {};
  row.RegisterScriptFunctions   = CGCharacterModelBase::RegisterScriptMethods;
  row.UnregisterScriptFunctions = CGCharacterModelBase::UnregisterScriptMethods;
  GameUISetModuleHooks(GAMEUIMODULE_PLAYERMODEL, &row);
  Load();
  CSimpleFrame* frame = SimpleFrameRegistry_GetFrame("CharacterModelFrame", 0);
  EXPECT_NE(dynamic_cast<CGCharacterModelBase*>(frame), nullptr);
  // The Lua "and 1 or 0" turns a missing method into 0, so the check compares plain numbers
  // instead of depending on how nil prints.
  EXPECT_EQ(Eval("CharacterModelFrame.SetRotation ~= nil and 1 or 0"), "1");
  EXPECT_EQ(Eval("CharacterModelFrame.SetSequence ~= nil and 1 or 0"), "1");
  EXPECT_EQ(ReadFile("FrameXML.log"), "");
  // Shut down while the row is still installed, so that its unregister step can run; taking the
  // row out first would leave that step without a function to call.
  CGGameUI::Shutdown();
  GameUISetModuleHooks(GAMEUIMODULE_PLAYERMODEL, nullptr);
}

// The quest log's module row comes with the world frame's hooks: its window toggles with no quests.
TEST_F(GameUITest, TheShippedQuestLogOpensEmpty) {
  Load();
  EXPECT_TRUE(IsFunction("GetQuestLogTitle"));
  // The same function opens and closes the window, so it is called twice, with the visible state
  // read after each call.
  EXPECT_EQ(Eval("ToggleQuestLog()"), "");
  EXPECT_EQ(Eval("QuestLogFrame:IsVisible() and 1 or 0"), "1");
  EXPECT_EQ(Eval("QuestLogTitle1:IsVisible() and 1 or 0"), "0");
  EXPECT_EQ(Eval("QuestLogQuestTitle:GetText() or ''"), "");
  EXPECT_EQ(Eval("ToggleQuestLog()"), "");
  EXPECT_EQ(Eval("QuestLogFrame:IsVisible() and 1 or 0"), "0");
  EXPECT_EQ(ReadFile("FrameXML.log"), "");
  CGGameUI::Shutdown();
}

// The handler unregisters and registers itself again inside the event's own dispatch.
TEST_F(GameUITest, AReloadInsideTheIdleDispatchRunsOnce) {
  Load();
  static int s_unloads;
  // The counter is static so that the hook can reach it without a capture; it is reset here
  // because a static keeps its value if the test is repeated in one process.
  s_unloads             = 0;
  GAMEUIHOOKS hooks      = {};
  hooks.ReleasePlatePool = [] { ++s_unloads; };
  GameUISetHooks(&hooks);
  CGGameUI::RequestReload();
  EvtIdleData idle{};
  // Dispatches the event directly, so the reload happens while the dispatcher is still walking its
  // handlers. A handler added again during that walk must not be run a second time for the same
  // event.
  EvtDispatch(m_events.Get(), EVENT_ID_IDLE, &idle);
  EXPECT_EQ(s_unloads, 1);
  // The handler is registered again by now, but no request is pending, so the count stays at 1.
  EvtDispatch(m_events.Get(), EVENT_ID_IDLE, &idle);
  EXPECT_EQ(s_unloads, 1);
  EXPECT_TRUE(CGGameUI::IsLoaded());
}

TEST_F(GameUITest, ATableOfContentsWithoutUIParentIsFatalAndItsLogSaysWhy) {
  // The temporary stream closes at the end of this statement, so the table of contents is complete
  // on disk before the rescan.
  std::ofstream(m_dir.File("Interface/FrameXML/FrameXML.toc")) << "Interface\\FrameXML\\Missing.xml\n";
  YFileRescanBaseDir();
  // EXPECT_DEATH runs the call in a child process. The log that the child wrote survives on disk,
  // and the parent reads it on the next line.
  EXPECT_DEATH(CGGameUI::Initialize(), "m_UISimpleParent");
  EXPECT_NE(ReadFile("FrameXML.log").find("Missing.xml"), std::string::npos);
}

// ---- the modules' rows --------------------------------------------------------------------------------
const char* const kModuleNames[] = {
    "WIDGETS", "TOOLTIP", "MINIMAP", "PLAYERMODEL", "TABARDMODEL", "GAMEFUNCTIONS", "PORTRAITS", "KEYBINDINGS",
    "INPUTCONTROL", "CAMERA", "SOUND", "SPELLCASTING", "UNITFUNCTIONS", "ACTIONBAR", "BUFFS", "PARTY", "CHAT",
    "SPELLBOOK", "PAPERDOLL", "LOOT", "ITEMTEXT", "NPCQUEST", "TAXIMAP", "QUESTLOG", "CLASSTRAINER",
    "TRADESKILLS", "MERCHANT", "TRADE", "CONTAINERS", "BANK", "FRIENDS", "PETBAR", "CRAFTS", "WORLDMAP",
    "REPUTATION", "VOICESOUNDS", "TABARD", "GUILDREGISTRAR", "DUEL", "TUTORIALS", "PETITIONS",
};
// Names are looked up by module number, so a new module must get its name at the same position.
// This check catches a missing entry, but not two that are swapped.
static_assert(sizeof kModuleNames / sizeof kModuleNames[0] == GAMEUIMODULE_COUNT);

// One journal for all modules, so the order between modules can be checked and not merely the
// steps of each.
std::string       s_moduleJournal;
// The rows that were installed before the recorders took over, kept so that the real registration
// can still be passed on.
GAMEUIMODULEHOOKS s_ownRows[GAMEUIMODULE_COUNT];
// The module whose Close reports success. GAMEUIMODULE_COUNT matches no module, so by default none
// of them closes.
uint32_t          s_closingWindow = GAMEUIMODULE_COUNT;

// Each step of module M is journalled; registering still runs the interface's own row.
template <uint32_t M>
struct Recorder {
  // The row's functions are not told which module they serve. The template argument supplies that:
  // every M has its own set of functions and so its own name.
  static void Note(const char* step) { s_moduleJournal += std::string(step) + " " + kModuleNames[M] + ";"; }
  static void Start() { Note("start"); }
  static void Enter() { Note("enter"); }
  static void Leave() { Note("leave"); }
  static void End() { Note("shutdown"); }
  // Notes the step first, then runs the saved row if it has such a function; without that, the
  // shipped scripts would lack the functions they call.
  static void Register() {
    Note("register");
    if (s_ownRows[M].RegisterScriptFunctions)
      s_ownRows[M].RegisterScriptFunctions();
  }
  static void Unregister() {
    Note("unregister");
    if (s_ownRows[M].UnregisterScriptFunctions)
      s_ownRows[M].UnregisterScriptFunctions();
  }
  // A nonzero result means that a window was closed, and it ends the round of questions.
  static int Close(uint64_t) {
    Note("close");
    return M == s_closingWindow;
  }
  static void Install() {
    // The old row must be saved before the new one is set. The other way round, the recorder would
    // save itself and Register would call itself without end.
    s_ownRows[M]          = GameUIModuleHooks((GAMEUIMODULE)M);
    // Filled by position: start, enter, leave, shutdown, register, unregister, close. Swapping two
    // entries of the same type would compile and journal the wrong step.
    GAMEUIMODULEHOOKS row = {Start, Enter, Leave, End, Register, Unregister, Close};
    GameUISetModuleHooks((GAMEUIMODULE)M, &row);
  }
};

template <uint32_t... M>
void InstallRecorders(std::integer_sequence<uint32_t, M...>) {
  (Recorder<M>::Install(), ...);
}

// Installs the recorders on construction and removes every row on destruction, so a test that
// returns early from a failed assertion does not leave them behind for the next one.
struct RecordedModules {
  RecordedModules() {
    s_moduleJournal.clear();
    InstallRecorders(std::make_integer_sequence<uint32_t, GAMEUIMODULE_COUNT>());
  }
  ~RecordedModules() {
    for (uint32_t m = 0; m < GAMEUIMODULE_COUNT; ++m)
      GameUISetModuleHooks((GAMEUIMODULE)m, nullptr);
  }
  // Hands over the journal and empties it in one go, so each expectation covers just the steps
  // since the last Take.
  static std::string Take() { return std::exchange(s_moduleJournal, std::string()); }
};

// "step A;step B;" for the space-separated modules.
std::string Steps(const char* step, const char* modules) {
  std::string out, name;
  // The loop has no end condition because the terminator must first flush the last name. "A B"
  // with the step "close" gives "close A;close B;", and repeated spaces add nothing.
  for (const char* c = modules;; ++c) {
    if (*c && *c != ' ') {
      name += *c;
      continue;
    }
    if (!name.empty())
      out += std::string(step) + " " + name + ";";
    name.clear();
    if (!*c)
      return out;
  }
}

// These lists are the expected order, which is not the order of the module numbers. Where a
// literal goes on to another line, its trailing space keeps two names from running together.
const char kStartList[] = "PORTRAITS CHAT PAPERDOLL PARTY SPELLBOOK ACTIONBAR BUFFS LOOT ITEMTEXT TAXIMAP QUESTLOG "
                          "CLASSTRAINER PETBAR WORLDMAP DUEL TUTORIALS";
const char kModuleFunctions[] = "KEYBINDINGS INPUTCONTROL CAMERA SOUND SPELLCASTING UNITFUNCTIONS ACTIONBAR BUFFS PARTY "
                                "CHAT SPELLBOOK PAPERDOLL LOOT ITEMTEXT NPCQUEST TAXIMAP QUESTLOG CLASSTRAINER "
                                "TRADESKILLS MERCHANT TRADE CONTAINERS BANK FRIENDS PETBAR CRAFTS WORLDMAP REPUTATION";
const char kMethodTables[] = "WIDGETS TOOLTIP MINIMAP PLAYERMODEL TABARDMODEL GAMEFUNCTIONS";
const char kEnterList[] = "CHAT PAPERDOLL ACTIONBAR BUFFS LOOT ITEMTEXT TAXIMAP NPCQUEST QUESTLOG CONTAINERS CLASSTRAINER "
                          "MERCHANT TRADE BANK TRADESKILLS CRAFTS PETBAR WORLDMAP REPUTATION TABARD GUILDREGISTRAR PARTY "
                          "PETITIONS";
// The same order as on entering, but without ACTIONBAR and CRAFTS, which are told of entering and
// not of leaving.
const char kLeaveList[] = "CHAT PAPERDOLL BUFFS LOOT ITEMTEXT TAXIMAP NPCQUEST QUESTLOG CONTAINERS CLASSTRAINER MERCHANT "
                          "TRADE BANK TRADESKILLS PETBAR WORLDMAP REPUTATION TABARD GUILDREGISTRAR PARTY PETITIONS";
// Runs in the same direction as the start list, not in reverse, and adds TRADESKILLS, CRAFTS and
// REPUTATION, which have no start step.
const char kShutdownList[] = "PORTRAITS CHAT PAPERDOLL PARTY SPELLBOOK ACTIONBAR BUFFS LOOT ITEMTEXT TAXIMAP QUESTLOG "
                             "CLASSTRAINER TRADESKILLS PETBAR CRAFTS WORLDMAP REPUTATION DUEL TUTORIALS";

std::string Registered() {
  return Steps("register", kMethodTables) + Steps("register", kModuleFunctions) +
         Steps("register", "VOICESOUNDS TABARD DUEL TUTORIALS PETITIONS");
}
// Not the mirror image of registering: TABARD and VOICESOUNDS move to the front and swap places,
// while the method tables and module functions keep their order.
std::string Unregistered() {
  return Steps("unregister", "TABARD VOICESOUNDS") + Steps("unregister", kMethodTables) +
         Steps("unregister", kModuleFunctions) + Steps("unregister", "DUEL TUTORIALS PETITIONS");
}

TEST_F(GameUITest, ModulesAreToldInTheOrderOfEachStep) {
  // Declared before Initialize, so the start steps are already recorded.
  RecordedModules modules;
  AddPlayer(PLAYER);
  CGGameUI::Initialize();
  EXPECT_EQ(RecordedModules::Take(), Steps("start", kStartList) + Registered() + Steps("enter", kEnterList));
  // The interface's own rows still register: bindings, sound, voice sounds.
  for (const char* f : {"GetNumBindings", "PlaySound", "PlayMusic", "PlayVocalCategory"})
    EXPECT_TRUE(IsFunction(f)) << f;

  // A reload leaves, unregisters, registers and enters. It has no start or shutdown step, so state
  // that a module sets up in start has to last across reloads.
  CGGameUI::RequestReload();
  Idle();
  EXPECT_EQ(RecordedModules::Take(), Steps("leave", kLeaveList) + Unregistered() + Registered() + Steps("enter", kEnterList));

  // The talk-to NPC's windows are asked in order until one closes.
  Add(0x30);
  // TRADE is sixth in the order of asking. Once it reports a closed window, BANK, TABARD and
  // GUILDREGISTRAR are not asked; with no window closing, all nine are.
  s_closingWindow = GAMEUIMODULE_TRADE;
  CGGameUI::SetInteractNPC(0x30, 0.0f);
  CGGameUI::CloseInteraction();
  s_closingWindow = GAMEUIMODULE_COUNT;
  EXPECT_EQ(RecordedModules::Take(), Steps("close", "NPCQUEST ITEMTEXT TAXIMAP CLASSTRAINER MERCHANT TRADE"));
  CGGameUI::SetInteractNPC(0x30, 0.0f);
  CGGameUI::CloseInteraction();
  EXPECT_EQ(RecordedModules::Take(),
            Steps("close", "NPCQUEST ITEMTEXT TAXIMAP CLASSTRAINER MERCHANT TRADE BANK TABARD GUILDREGISTRAR"));

  // The unload already tells the modules to leave and unregister, so the Shutdown after it must
  // add the shutdown steps alone.
  CGGameUI::UnloadInterface();
  EXPECT_EQ(RecordedModules::Take(), Steps("leave", kLeaveList) + Unregistered());
  for (const char* f : {"GetNumBindings", "PlaySound", "PlayMusic", "PlayVocalCategory"})
    EXPECT_FALSE(IsFunction(f)) << f;
  CGGameUI::Shutdown();
  EXPECT_EQ(RecordedModules::Take(), Steps("shutdown", kShutdownList));
}

// ---- screen and layout -------------------------------------------------------------------------------
TEST_F(GameUITest, ScreenSizesGiveScaleAndFiltering) {
  Load();
  // The scales agree with 1024 / width, capped at 1: 1024 / 1280 = 0.8 and 1024 / 1600 = 0.64,
  // while 800 would give 1.28 and stays at 1. The filter does not follow the scale: widths 1024
  // and 800 share a scale but not a filter.
  struct Row {
    int32_t  width, height;
    float    scale;
    uint32_t filter;
  } const rows[] = {
      {1280, 1024, 0.8f, 1},
      {1024, 768, 1.0f, 0},
      {800, 600, 1.0f, 1},
      {1600, 1200, 0.64f, 0},
  };
  CSimpleFrame* parent = CGGameUI::GetUIParent();
  for (const Row& r : rows) {
    CGGameUI::OnScreenSize(r.width, r.height);
    EXPECT_NEAR(parent->GetScale(), r.scale, 1e-6f) << r.width;
    EXPECT_EQ(CSimpleTexture::s_textureFilter, r.filter) << r.width;
  }
  // The same width again changes nothing; a reload applies it whatever the width was.
  CGGameUI::SetUIScale(0.5f, true);
  // 1600 is the width the loop ended on, so this call must leave the scale of 0.5 alone.
  CGGameUI::OnScreenSize(1600, 1200);
  EXPECT_NEAR(parent->GetScale(), 0.5f, 1e-6f);
  CGGameUI::RequestReload();
  Idle();
  // The root is fetched anew because the reload rebuilds the interface; the earlier parent pointer
  // belongs to the old one.
  EXPECT_NE(CGGameUI::GetUIParent()->GetScale(), 0.5f);
}

TEST_F(GameUITest, LayoutRowsAreAppliedAndOnlyPlacedMovableFramesAreWritten) {
  // Three cases: Bag gets a full layout row, Half a row without a usable position, and Fixed is
  // not movable and has no row.
  std::ofstream(m_dir.File("Interface/FrameXML/Harness.xml"), std::ios::app)
      << "<Ui><Frame name=\"Bag\" parent=\"UIParent\" movable=\"true\" resizable=\"true\">"
         "<Size><AbsDimension x=\"100\" y=\"50\"/></Size><Anchors><Anchor point=\"CENTER\"/></Anchors></Frame>"
         "<Frame name=\"Half\" parent=\"UIParent\" movable=\"true\" resizable=\"true\">"
         "<Size><AbsDimension x=\"100\" y=\"50\"/></Size><Anchors><Anchor point=\"CENTER\"/></Anchors></Frame>"
         "<Frame name=\"Fixed\" parent=\"UIParent\"><Size><AbsDimension x=\"10\" y=\"10\"/></Size>"
         "<Anchors><Anchor point=\"CENTER\"/></Anchors></Frame></Ui>";
  // A line past 127 characters is skipped whole: read as two, its second half would set the level.
  std::string longLine = std::string(127, '#') + "FrameLevel: 99";
  // Binary mode keeps the line ends as written: Bag's rows end in CR LF and Half's in LF. Half's
  // keys are partly in lower case, so both variations must be read.
  std::ofstream(m_dir.File("PlacedFrames.txt"), std::ios::binary)
      << "Frame: Bag\r\nFrameLevel: 7\r\n" << longLine << "\r\nX: 128\r\nY: -256\r\nW: 640\r\nH: 320\r\n"
      << "frame: Half\nframelevel: 3\nX: 0\nY: -50\nw: 1280\nh: 0\n"
      << "Frame: Nobody\nX: 9\nY: 9\n";
  // The harness file holds two documents: the loader reads the first; write one.
  std::string harness = ReadFile("Interface/FrameXML/Harness.xml");
  // Nine is the length of "</Ui><Ui>". Cutting it joins the two documents into one; if the harness
  // file did not end exactly in "</Ui>", find would fail and replace would throw.
  harness.replace(harness.find("</Ui><Ui>"), 9, "");
  std::ofstream(m_dir.File("Interface/FrameXML/Harness.xml")) << harness;
  YFileRescanBaseDir();
  Load();
  Update();
  CSimpleFrame* bag  = SimpleFrameRegistry_GetFrame("Bag", 0);
  CSimpleFrame* half = SimpleFrameRegistry_GetFrame("Half", 0);
  ASSERT_TRUE(bag && half);
  NQuillan::CRect r, p;
  ASSERT_TRUE(bag->GetRect(&r) && CGGameUI::GetUIParent()->GetRect(&p));
  EXPECT_EQ(bag->m_frameLevel, 7);
  // File units are 1/1280 of a layout unit: X 128 gives 0.1, Y -256 gives -0.2 and W 640 gives
  // 0.5. Positions are measured from the root's edges, hence the subtraction of p.
  EXPECT_NEAR(r.l - p.l, 0.1f, 1e-4f);
  EXPECT_NEAR(r.b - p.b, -0.2f, 1e-4f);   // layout rectangles: t is the bottom edge, b the top
  EXPECT_NEAR(r.r - r.l, 0.5f, 1e-4f);
  EXPECT_TRUE(bag->m_frameFlags & FRAME_FLAG_USER_PLACED);
  // X of 0: no position; the size and level still apply.
  ASSERT_TRUE(half->GetRect(&r));
  EXPECT_EQ(half->m_frameLevel, 3);
  // W 1280 becomes a width of 1.0, and the next check finds the frame still centred by its own
  // anchor.
  EXPECT_NEAR(r.r - r.l, 1.0f, 1e-4f);
  EXPECT_NEAR((r.l + r.r) / 2, (p.l + p.r) / 2, 1e-4f);
  // Fixed now carries the placed flag but is still not movable. Its absence from the saved file
  // shows that the writer asks for both.
  SimpleFrameRegistry_GetFrame("Fixed", 0)->m_frameFlags |= FRAME_FLAG_USER_PLACED;
  Update();

  CGGameUI::Shutdown();
  std::string saved = ReadFile("PlacedFrames.txt");
  // Edges are float sums: a value read back may be one unit short of what was written.
  int level, x, y, w, h;
  size_t at = saved.find("Frame: Bag\n");
  ASSERT_NE(at, std::string::npos) << saved;
  // The format repeats the writer's field order, so a missing or moved field gives a count below
  // 5. The values make the round trip: 0.1 * 1280 = 128 again, give or take one unit.
  ASSERT_EQ(sscanf(saved.c_str() + at, "Frame: Bag\nFrameLevel: %d\nX: %d\nY: %d\nW: %d\nH: %d\n", &level, &x, &y, &w, &h), 5)
      << saved;
  EXPECT_EQ(level, 7);
  EXPECT_NEAR(x, 128, 1);
  EXPECT_NEAR(y, -256, 1);
  EXPECT_NEAR(w, 640, 1);
  EXPECT_NEAR(h, 320, 1);
  // Half is saved too, although its row gave no position; the rows for Fixed and Nobody must not
  // appear.
  EXPECT_NE(saved.find("Frame: Half\nFrameLevel: 3\nX: "), std::string::npos);
  EXPECT_EQ(saved.find("Fixed"), std::string::npos);
  EXPECT_EQ(saved.find("Nobody"), std::string::npos);
}

// A layout applied before the interface made its root places a top-level frame on the screen's
// root (the fuzzed layout reached a null anchor here).
TEST_F(GameUITest, ALayoutBeforeTheInterfacePlacesATopLevelFrameOnTheScreensRoot) {
  // Makes a screen root only if there is none yet. Otherwise top stays null and the delete at the
  // end does nothing.
  CSimpleTop*   top   = CSimpleTop::s_instance ? nullptr : new CSimpleTop;
  CSimpleFrame* loose = new CSimpleFrame(nullptr);
  loose->SetName("Loose", 0);
  loose->m_frameFlags |= FRAME_FLAG_MOVABLE;
  const char text[] = "Frame: Loose\nX: 128\nY: -256\n";
  // The layout is passed with its length; the - 1 leaves out the terminating zero.
  CGGameUI::ApplyFrameLayout(text, sizeof text - 1);
  EXPECT_TRUE(loose->m_frameFlags & FRAME_FLAG_USER_PLACED);
  // The frame goes before the root it was placed on.
  delete loose;
  delete top;
}

TEST_F(GameUITest, AFailedLayoutSaveKeepsTheOldFile) {
  std::ofstream(m_dir.File("PlacedFrames.txt")) << "Frame: Old\n";
  Load();
  // A directory with the temporary's name makes opening that file fail. The save must then give up
  // before it touches the existing file.
  std::filesystem::create_directory(m_dir.File("PlacedFrames.txt.tmp"));   // the temporary cannot be made
  CGGameUI::Shutdown();
  EXPECT_EQ(ReadFile("PlacedFrames.txt"), "Frame: Old\n");
  std::filesystem::remove(m_dir.File("PlacedFrames.txt.tmp"));
}

// ---- tokens and unit events ---------------------------------------------------------------------------
int ScriptGUID(lua_State* L) {
  // Lua numbers are doubles, exact for whole numbers up to 2^53, so the small GUIDs used here come
  // through unchanged.
  lua_pushnumber(L, (double)CGScriptEvents::GetUnitGUID(lua_tostring(L, 1)));
  return 1;
}

TEST_F(GameUITest, TokensNameTheirUnits) {
  Load();
  Add(ENEMY);
  Add(0x90);
  // Slots count from 0 and tokens from 1, so slot 1 is "party2". The mouseover gets the same unit,
  // hence 144 (0x90) twice in the table.
  PartyTestPlace(1, 0x90);
  CGGameUI::Target(ENEMY);
  CGGameUI::SetMouseover(0x90, 0, 0.0f, 0.0f);
  FrameScript_RegisterFunction("H_guid", ScriptGUID);
  struct Row {
    const char* token;
    const char* result;
  } const rows[] = {
      {"PLAYER", "66"},    {"Target", "119"}, {"MouseOver", "144"}, {"party2", "144"}, {"party1", "0"},
      {"party0", "0"},     {"party5", "0"},   {"partyX", "0"},      {"party", "0"},    {"npc", "0"},
      {"", "0"},           {"foo", "error: Unknown unit name: foo"},
  };
  for (const Row& r : rows) {
    std::string got = Eval(std::string("H_call(H_guid, '") + r.token + "')");
    // Builds the expected "status,value" text. The + 7 skips "error: ", so the row for foo becomes
    // "false,Unknown unit name: foo".
    std::string want = std::string(r.result).rfind("error", 0) == 0 ? std::string("false,") + (r.result + 7)
                                                                       : std::string("true,") + r.result;
    // The value is searched for and not compared whole, since a script error may carry a position
    // in front of its message; the status is checked separately at the start of the text.
    EXPECT_NE(got.find(want.substr(want.find(',') + 1)), std::string::npos) << r.token << ": " << got;
    EXPECT_EQ(got.rfind(want.substr(0, want.find(',')), 0), 0u) << r.token << ": " << got;
  }
  // The party slots outlive the test, so they are emptied for the next one.
  PartyTestClear();
}

TEST_F(GameUITest, AUnitEventIsRaisedOncePerToken) {
  Load();
  Add(ENEMY);
  // One unit now has three names: target, party2 and mouseover. The event must come once for each,
  // in that order.
  PartyTestPlace(1, ENEMY);
  CGGameUI::Target(ENEMY);
  CGGameUI::SetMouseover(ENEMY, 0, 0.0f, 0.0f);
  Events();
  CGScriptEvents::SignalUnitEvent(ENEMY, 16);
  EXPECT_EQ(Events(), "UNIT_HEALTH(target);UNIT_HEALTH(party2);UNIT_HEALTH(mouseover);");
  PartyTestClear();
  CGGameUI::Target(PLAYER);
  Events();
  CGScriptEvents::SignalUnitEvent(PLAYER, 26);
  EXPECT_EQ(Events(), "UNIT_LEVEL(player);UNIT_LEVEL(target);");
  // A handler that raises another unit event leaves the outer tokens as they were.
  FrameScript_ExecuteString("function H_onEvent() if event == 'UNIT_LEVEL' then H_signal() end end", "test");
  // The handler above names H_signal before it exists, which works because Lua looks a global up
  // when the call runs.
  FrameScript_RegisterFunction("H_signal", [](lua_State*) {
    CGScriptEvents::SignalUnitEvent(0x42, 16);
    return 0;
  });
  // Each UNIT_LEVEL runs the handler, which raises UNIT_HEALTH for player and target before the
  // outer call goes on. The outer call must still reach its second token, so it cannot share a
  // token list with the inner one.
  CGScriptEvents::SignalUnitEvent(PLAYER, 26);
  EXPECT_EQ(Events(), "UNIT_LEVEL(player);UNIT_HEALTH(player);UNIT_HEALTH(target);UNIT_LEVEL(target);UNIT_HEALTH(player);"
                      "UNIT_HEALTH(target);");
}

// The hooks overlap: a changed word raises every named hook whose bytes cover it.
std::string Fire(uint64_t guid, uint32_t word) {
  // Field words start 24 bytes into the object: word 154 is at 24 + 4 * 154 = 640, and a hook
  // covers it if its offset is at most 640 and its end lies beyond. Offsets from 736 up belong to
  // another block and are left out.
  std::vector<Mirror> hit;
  for (const Mirror& m : s_world.mirrors)
    if (m.guid == guid && m.offset < 736 && 24 + 4 * word >= m.offset && 24 + 4 * word < m.offset + m.count)
      hit.push_back(m);
  // Runs over a copy, so a callback that adds or removes mirrors cannot disturb the loop. Each
  // callback gets its offset without the 24 bytes.
  for (const Mirror& m : hit)
    m.proc(m.offset - 24, m.count, guid, nullptr, 0);
  return std::to_string(hit.size());
}

TEST_F(GameUITest, FieldHooksCoverTheirWidths) {
  Load();
  Add(ENEMY);
  CGGameUI::Target(ENEMY);
  std::string installed = Events();
  EXPECT_NE(installed.find("UNIT_RESISTANCE_ITEM_MODS(target);"), std::string::npos);
  // Counts the hooks by owner, since the mirrors of the player are in the same list.
  size_t hooks = std::count_if(s_world.mirrors.begin(), s_world.mirrors.end(), [](const Mirror& m) { return m.guid == ENEMY; });
  EXPECT_EQ(hooks, 55u);
  // Word 154: the hooks 149..153 (POSITIVE) and 154 (NEGATIVE). A script registers a name at its
  // first number, so it hears 154 and, of a resistance word, the hook of 136 that covers all six.
  EXPECT_EQ(Fire(ENEMY, 154), "6");
  EXPECT_EQ(Events(), "UNIT_RESISTANCE_BUFF_MODS_NEGATIVE(target);");
  // Word 141 is the last of the six that start at 136, so it tests the far edge of that wide hook.
  EXPECT_EQ(Fire(ENEMY, 141), "6");
  EXPECT_EQ(Events(), "UNIT_RESISTANCE(target);");
  EXPECT_EQ(Fire(ENEMY, 136), "2");   // 135 watches 8 bytes
  EXPECT_EQ(Events(), "UNIT_RESISTANCE(target);");
  // Dropping the target removes them all, raising nothing but the target change.
  CGGameUI::Target(0);
  EXPECT_EQ(Events(), "PLAYER_TARGET_CHANGED();");
  EXPECT_EQ(std::count_if(s_world.mirrors.begin(), s_world.mirrors.end(), [](const Mirror& m) { return m.guid == ENEMY; }), 0);
}

TEST_F(GameUITest, AnInventoryChangeUnlocksTheItemThatArrivedAndRaises183) {
  Load();
  FakeObject& item = Add(0x500, 0x03);
  item.locked      = 1;
  // Slot 0 is empty and slot 1 holds the item. A slot is an 8-byte GUID, so slot 1 lies 8 bytes
  // into the block at 736, which is the mirror looked up below.
  s_world.inventory = {0, 0x500};
  const Mirror* slot1 = nullptr;
  for (const Mirror& m : s_world.mirrors)
    if (m.guid == PLAYER && m.offset == 736 + 8)
      slot1 = &m;
  ASSERT_NE(slot1, nullptr);
  // The slot's previous value: 0 means it was empty, so the change reads as an item arriving.
  uint64_t before = 0;
  slot1->proc(8, 8, PLAYER, &before, 0);
  EXPECT_EQ(item.locked, 0);
  EXPECT_EQ(Events(), "ITEM_LOCK_CHANGED();UNIT_INVENTORY_CHANGED(player);");
}

// ---- game errors --------------------------------------------------------------------------------------
std::string s_sounds;

TEST_F(GameUITest, GameErrorsGoWhereTheirRowSays) {
  Load();
  std::vector<std::string> chat;
  StandinsSetJournal([](const char* call, void* p) { static_cast<std::vector<std::string>*>(p)->push_back(call); }, &chat);
  s_sounds.clear();
  // Every sound call is added to one string, so an error that played both speech and a sound would
  // show two entries.
  SoundInterfaceSetCallTap([](const char* call) { s_sounds += std::string(call) + ";"; });
  // A row with speech speaks only with a player object, and never plays its sound key as well.
  struct Row {
    uint32_t    type;
    const char* events;
    const char* chat;
    const char* sound;            // with the player object
    const char* soundNoPlayer;
  } const rows[] = {
      {0, "UI_ERROR_MESSAGE(Inventory is full.);", nullptr, "SoundInterfacePlayErrorSpeech(0);", ""},
      {7, "UI_ERROR_MESSAGE(You can only do that with empty bags.);", nullptr,
       "SoundInterfacePlayUISound(GAMEERRORUNABLETOEQUIP);", "SoundInterfacePlayUISound(GAMEERRORUNABLETOEQUIP);"},
      {46, "CHAT_MSG_SKILL(You have gained the Mining skill.);", nullptr, "", ""},
      {48, "CHAT_MSG_SYSTEM(You have learned a new spell: Mining.);", nullptr, "", ""},
      {145, "UI_INFO_MESSAGE(You are starving!);", nullptr, "", ""},
      {112, "UI_ERROR_MESSAGE(Out of range.);", nullptr, "SoundInterfacePlayErrorSpeech(10);", ""},
  };
  // A copy, because the second pass erases the player from the world and later checks need it
  // back.
  FakeObject playerObject = s_world.objects[PLAYER];
  // The pass with the player has to come first, since the other one removes the object.
  for (bool withPlayer : {true, false}) {
    if (!withPlayer)
      s_world.objects.erase(PLAYER);   // at the character screen: a GUID but no object
    for (const Row& r : rows) {
      chat.clear();
      s_sounds.clear();
      // All rows get the same two arguments; texts without placeholders must simply ignore them.
      CGGameUI::DisplayError(r.type, "Mining", 5);
      EXPECT_EQ(Events(), r.events) << r.type;
      EXPECT_EQ(s_sounds, withPlayer ? r.sound : r.soundNoPlayer) << r.type << " player " << withPlayer;
      if (r.chat) {
        ASSERT_EQ(chat.size(), 1u) << r.type;
        EXPECT_EQ(chat[0], r.chat);
      }
    }
  }
  s_world.objects[PLAYER] = playerObject;
  // The journal writes into the local vector, so it is detached before that goes out of scope.
  StandinsSetJournal(nullptr, nullptr);
  EXPECT_STREQ(CGGameUI::GetLastErrorText(), "Out of range.");
  // A key the strings do not hold plays the sound and shows nothing.
  FrameScript_ClearGlobal("ERR_DESTROY_NONEMPTY_BAG");
  s_sounds.clear();
  CGGameUI::DisplayError(7);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(s_sounds, "SoundInterfacePlayUISound(GAMEERRORUNABLETOEQUIP);");
  SoundInterfaceSetCallTap(nullptr);
  // The number past the table must stop the program at the range check instead of reading outside
  // the rows.
  EXPECT_DEATH(CGGameUI::DisplayError(297), "errorType < GERR_NUM_TYPES");
}

TEST_F(GameUITest, AScriptTextThatDoesNotMatchItsArgumentsShowsAsItStands) {
  Load();
  FrameScript_ExecuteString("ERR_INV_FULL = '%s%s%n'", "test");
  // The text asks for two strings and a %n, but gets no argument here and one in the next call.
  // Formatting it would read arguments that were not passed, so it must be shown unformatted.
  CGGameUI::DisplayError(0);
  CGGameUI::DisplayError(0, "a");
  std::string events = Events();
  // The first and last match being the same means at most one warning; the next check makes sure
  // there is one.
  EXPECT_EQ(events.find("SYSMSG("), events.rfind("SYSMSG(")) << "one warning for the key: " << events;
  EXPECT_NE(events.find("SYSMSG("), std::string::npos) << events;
  EXPECT_NE(events.find("UI_ERROR_MESSAGE(%s%s%n);UI_ERROR_MESSAGE(%s%s%n);"), std::string::npos) << events;
  // A text of 300 characters is cut to 255.
  FrameScript_ExecuteString(("ERR_INV_FULL = '" + std::string(300, 'x') + "'").c_str(), "test");
  CGGameUI::DisplayError(0);
  EXPECT_EQ(strlen(CGGameUI::GetLastErrorText()), 255u);
}

TEST_F(GameUITest, EveryShippedErrorTextTakesItsKeysArguments) {
  Load();
  // The end of a key tells its arguments: "_SI" is a string, then a number. The underscore is part
  // of the match, so a key ending in "_SS" is not also taken for "_S".
  const struct {
    const char* suffix;
    const char* kinds;
  } suffixes[] = {{"_S", "s"}, {"_I", "d"}, {"_SS", "ss"}, {"_SI", "sd"}, {"_SII", "sdd"}, {"_SSI", "ssd"}};
  for (uint32_t i = 0; i < GERR_NUM_TYPES; ++i) {
    std::string key   = CGGameUI::GetErrorRow(i)->key;
    // A key with none of the endings takes no arguments, so its text must not hold a placeholder.
    const char* kinds = "";
    for (const auto& s : suffixes)
      if (key.size() > strlen(s.suffix) && key.compare(key.size() - strlen(s.suffix), std::string::npos, s.suffix) == 0)
        kinds = s.kinds;
    const char* text = FrameScript_GetText(key.c_str(), -1, 0);
    ASSERT_TRUE(text && *text) << key;
    EXPECT_TRUE(YStrFormatMatches(text, kinds)) << key << ": " << text;
  }
}

// ---- target, nearest enemy, cursor, talk-to -----------------------------------------------------------
TEST_F(GameUITest, TargetingAgainSendsNothingAndASwitchWhileAttackingKeepsFighting) {
  Load();
  Add(ENEMY);
  Add(0x78);
  CGGameUI::Target(ENEMY);
  // The message carries the new target's GUID in decimal, 0x77 = 119.
  EXPECT_EQ(Sent(), "304(119),");
  Events();
  CGGameUI::Target(ENEMY);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(Events(), "");
  // The player is attacking from here on. The journal must show "combat 0" while the state ends at
  // 1: the attack stops and starts again on the new target.
  s_world.combat = 1;
  s_world.calls.clear();
  CGGameUI::Target(0x78);
  EXPECT_EQ(Sent(), "304(120),");
  std::string events = Events();
  EXPECT_EQ(events.rfind("PLAYER_TARGET_CHANGED();", 0), 0u);
  // Compares the distance from the last match to the end with the event's own length, so the
  // target change must also be the last event raised.
  EXPECT_EQ(events.size() - events.rfind("PLAYER_TARGET_CHANGED();"), strlen("PLAYER_TARGET_CHANGED();"));
  EXPECT_EQ(s_world.combat, 1);
  EXPECT_NE(Calls().find("combat 0;"), std::string::npos);
  EXPECT_EQ(CGGameUI::GetLastEnemy(), 0x78u);
}

TEST_F(GameUITest, NearestEnemyCyclesWrapsAndRebuilds) {
  struct Row {
    uint32_t fourthAt;
    // The target of the fourth press. At 2900 the old list still holds and wraps round to 0x10; at
    // 3100 it is rebuilt and finds the newcomer 0x13, which is now nearest.
    uint64_t fourth;
  } const rows[] = {{2900, 0x10}, {3100, 0x13}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fourthAt);
    // Each row starts with an empty world; the Shutdown and the clock reset at the end of the loop
    // undo the rest.
    s_world.objects.clear();
    Load();
    Add(0x10, 0x09, 5.0f);
    Add(0x11, 0x09, 12.0f);
    Add(0x12, 0x09, 20.0f);
    // Half a unit farther than 0x12, and not part of the cycle: the fourth press goes back to 0x10
    // instead of coming here.
    Add(0x14, 0x09, 20.5f);
    uint32_t start = s_now;
    for (uint64_t want : {0x10, 0x11, 0x12}) {
      CGGameUI::TargetNearestEnemy(false);
      EXPECT_EQ(CGGameUI::GetTargetGUID(), want);
      s_now += 1000;
    }
    // 0x13 appears while the list is still in use. Though closest, at 3.0, it must wait for the
    // rebuild.
    s_now = start + 2500;
    Add(0x13, 0x09, 3.0f);
    s_now = start + r.fourthAt;
    CGGameUI::TargetNearestEnemy(false);
    EXPECT_EQ(CGGameUI::GetTargetGUID(), r.fourth);
    CGGameUI::Shutdown();
    s_now = start;
  }
}

TEST_F(GameUITest, NearestEnemySkipsTheDeadAndKeepsTheTargetWhenAllAreDead) {
  Load();
  Add(0x10, 0x09, 5.0f);
  // An enemy with no valid position. It must not be chosen, even once it is the only one left
  // alive.
  Add(0x11, 0x09, 8.0f).pos[1] = NAN;
  CGGameUI::TargetNearestEnemy(false);
  EXPECT_EQ(CGGameUI::GetTargetGUID(), 0x10u);
  s_world.objects[0x10].dead = 1;
  s_now += 100;
  CGGameUI::TargetNearestEnemy(false);
  EXPECT_EQ(CGGameUI::GetTargetGUID(), 0x10u);
}

TEST_F(GameUITest, CursorMoneyAndWorldClicks) {
  Load();
  CGGameUI::PickupMoney(50);
  EXPECT_EQ(CGGameUI::GetCursorState(), (int32_t)CURSOR_MONEY);
  Events();
  // Picking up no money empties the cursor. The player's money event comes before the cursor's
  // own.
  CGGameUI::PickupMoney(0);
  EXPECT_EQ(CGGameUI::GetCursorState(), (int32_t)CURSOR_EMPTY);
  EXPECT_EQ(Events(), "UNIT_MONEY(player);CURSOR_UPDATE();");

  FakeObject& item = Add(0x500, 0x03);
  item.owner       = PLAYER;
  item.name        = "Linen Cloth";
  item.locked      = 1;
  float ground[3]  = {1.0f, 2.0f, 3.0f};
  // The item is picked up twice, because the right click on the ground empties the cursor and
  // unlocks the item.
  CGGameUI::PickupItem(4, false, 0x500, 0x600, 1);
  CGGameUI::OnWorldClickTerrain(ground, 4);
  EXPECT_EQ(CGGameUI::GetCursorItem(), 0u);
  EXPECT_EQ(item.locked, 0);
  CGGameUI::PickupItem(4, false, 0x500, 0x600, 1);
  Events();
  // The left button over nothing just asks whether to delete; the item stays on the cursor until
  // that is answered.
  CGGameUI::OnWorldClickNothing(1);
  EXPECT_EQ(Events(), "DELETE_ITEM_CONFIRM(Linen Cloth);");
  EXPECT_EQ(CGGameUI::GetCursorItem(), 0x500u);
  // The right button on the root empties a cursor that holds something, and only then.
  EXPECT_EQ(CGGameUI::OnRootMouseDown(4), 1);
  EXPECT_EQ(CGGameUI::OnRootMouseDown(4), 0);
}

// The pet bar knows three modes and four orders.
TEST_F(GameUITest, PetActionsTakeTheirIconFromTheTokenTablesOrLeaveTheCursor) {
  Load();
  // Gives one mode a texture and takes the texture of one order away, so the table can cover both
  // a found and a missing icon.
  FrameScript_ExecuteString("PET_AGGRESSIVE_TEXTURE = [[Interface\\Icons\\Aggressive]] PET_DISMISS_TEXTURE = nil", "test");
  // The top byte is the kind, 6 for modes and 7 for orders, and the low part is the index:
  // 0x06000002 is mode 2, and 0x06000009 is past the three modes.
  struct Row {
    uint32_t    action;
    int32_t     state;   // the cursor's state afterwards
    bool        icon;    // the cursor holds the action's icon
  } const rows[] = {
      {0x06000002, CURSOR_PET_ACTION, true},    // "Interface\Icons\Aggressive"
      {0x06000009, CURSOR_MONEY, false},        // past the modes
      {0x07000003, CURSOR_MONEY, false},        // an order whose texture text is missing
      {0x00000002, CURSOR_MONEY, false},        // kind 0
      {0x08000002, CURSOR_MONEY, false},        // kind 8
  };
  for (const Row& r : rows) {
    // Puts money on the cursor first, so that a refused action is visible: the state must still be
    // CURSOR_MONEY.
    CGGameUI::PickupMoney(5);
    CGGameUI::PickupPetAction(r.action);
    EXPECT_EQ(CGGameUI::GetCursorState(), r.state) << std::hex << r.action;
    EXPECT_EQ(CGCursor::GetGrabState() == CURSORGRAB_ICON, r.icon) << std::hex << r.action;
  }
  CGGameUI::PickupPetAction(0x06000002);
  EXPECT_NE(Events().find("PET_BAR_SHOWGRID()"), std::string::npos);
  CGGameUI::ClearCursor(true);
  EXPECT_NE(Events().find("PET_BAR_HIDEGRID()"), std::string::npos);
}

TEST_F(GameUITest, AMerchantOutOfRangeClosesAndAnItemTextNever) {
  Load();
  Add(0x30, 0x09, 10.0f);
  // Ten times as far away as the merchant, but an item and not a unit, so the range check must
  // leave it open.
  Add(0x31, 0x03, 100.0f);
  CGGameUI::SetInteractNPC(0x30, GAMEUI_INTERACT_RANGE);
  CGGameUI::CheckInteractRange();
  EXPECT_EQ(CGGameUI::GetInteractNPC(), 0u);
  // 48 is 0x30, the merchant's GUID.
  EXPECT_EQ(Calls(), "npcsound 0 48;npcsound 1 48;");
  CGGameUI::SetInteractNPC(0x31, GAMEUI_INTERACT_RANGE);
  CGGameUI::CheckInteractRange();
  EXPECT_EQ(CGGameUI::GetInteractNPC(), 0x31u);
}

TEST_F(GameUITest, LosingControlEmptiesTheCursorDropsTheTargetAndCancelsTheSpell) {
  Load();
  Add(ENEMY);
  CGGameUI::Target(ENEMY);
  // The cursor and the target are both filled, so that losing control has something to take away.
  CGGameUI::PickupMoney(5);
  Events();
  Calls();
  CGGameUI::SetPlayerControl(0);
  EXPECT_EQ(CGGameUI::GetCursorState(), (int32_t)CURSOR_EMPTY);
  EXPECT_EQ(CGGameUI::GetTargetGUID(), 0u);
  EXPECT_NE(Calls().find("spellcancel 11 14;"), std::string::npos);
  std::string events = Events();
  // PLAYER_CONTROL_LOST must be the last event, after those of the emptied cursor and the dropped
  // target.
  EXPECT_EQ(events.size() - events.rfind("PLAYER_CONTROL_LOST();"), strlen("PLAYER_CONTROL_LOST();")) << events;
  CGGameUI::SetPlayerControl(1);
  EXPECT_EQ(Events(), "PLAYER_CONTROL_GAINED();");
}

// ---- the world's mouse-down and the item locks ---------------------------------------------------------
struct MouseDownWorld {
  // What the spell and pending-item hooks answer, with a journal of what they were asked to do. It
  // lives in a global so that hooks without captures can reach it.
  int         targeting, rotatable, pending;
  std::string calls;
};
MouseDownWorld s_mouse;

TEST_F(GameUITest, TheWorldsRightButtonTurnsOrCancelsGroundTargetingAndDropsAPendingItem) {
  Load();
  GAMEUIHOOKS hooks            = {};
  hooks.SpellIsTargeting       = [] { return s_mouse.targeting; };
  hooks.SpellModelRotatable    = [] { return s_mouse.rotatable; };
  hooks.SpellRotateModel       = [] { s_mouse.calls += "rotate;"; };
  hooks.SpellCancelTargeting   = [] { s_mouse.calls += "cancel targeting;"; };
  hooks.PlayerHasPendingItem   = [] { return s_mouse.pending; };
  hooks.PlayerCancelPendingItem = [] {
    s_mouse.calls += "cancel pending;";
    s_mouse.pending = 0;
  };
  GameUISetHooks(&hooks);
  // Rotating wins over cancelling when the model can turn, and counts only while targeting. A
  // pending item is dropped independently of that. Buttons 1 and 2 do nothing, whatever the state.
  struct Row {
    uint32_t    button;
    int         targeting, rotatable, pending;
    const char* calls;
  } const rows[] = {
      {4, 1, 1, 0, "rotate;"},
      {4, 1, 0, 0, "cancel targeting;"},
      {4, 0, 1, 1, "cancel pending;"},
      {4, 1, 0, 1, "cancel targeting;cancel pending;"},
      {1, 1, 1, 1, ""},
      {2, 1, 0, 1, ""},
  };
  for (const Row& r : rows) {
    // Fresh state for each row, because cancelling a pending item changes it.
    s_mouse = MouseDownWorld{r.targeting, r.rotatable, r.pending, ""};
    EXPECT_EQ(CGGameUI::OnWorldRightButtonUp(r.button), 0);
    EXPECT_EQ(s_mouse.calls, r.calls) << r.button << r.targeting << r.rotatable << r.pending;
  }
  s_mouse = MouseDownWorld{1, 1, 0, ""};
  // The press itself must reach the same handling, not just the handler called directly above.
  CGGameUI::OnWorldMouseDown(4);
  EXPECT_EQ(s_mouse.calls, "rotate;");
}

std::map<uint64_t, std::vector<uint64_t>> s_bags;

TEST_F(GameUITest, UnlockingAllItemsReachesIntoTheBagsAndRaisesOnce) {
  Load();
  s_bags.clear();
  GAMEUIHOOKS hooks        = {};
  // Asking the map about an item that is no bag adds an empty entry, so the answer is 0 slots.
  hooks.ContainerSlotCount = [](CGObject_C* o) { return (uint32_t)s_bags[Fake(o)->guid].size(); };
  // at() throws for a slot past the end, so a loop running beyond the slot count would fail the
  // test instead of reading stray memory.
  hooks.ContainerSlotGUID  = [](CGObject_C* o, uint32_t slot) { return s_bags[Fake(o)->guid].at(slot); };
  GameUISetHooks(&hooks);
  for (uint64_t guid : {0x500, 0x501, 0x502, 0x503})
    Add(guid, 0x03).locked = 1;
  Add(0x600, 0x07).locked = 1;   // a bag
  // The bag has an empty slot between two items, so the walk must skip a 0 and go on, both here
  // and in the inventory.
  s_bags[0x600]     = {0x502, 0, 0x503};
  s_world.inventory = {0x500, 0, 0x600};
  CGGameUI::UnlockAllItems();
  for (uint64_t guid : {0x500, 0x502, 0x503, 0x600})
    EXPECT_EQ(s_world.objects[guid].locked, 0) << std::hex << guid;
  EXPECT_EQ(s_world.objects[0x501].locked, 1) << "an item outside the inventory keeps its lock";
  // Four objects were unlocked, but the event comes once for the whole sweep.
  EXPECT_EQ(Events(), "ITEM_LOCK_CHANGED();");
}

}  // namespace
