// The debug and game-master commands in the world: the bytes each command line sends to the
// test peer (or the text it prints instead), and the memory dump.
#include "Client/ClientDebugCommands.h"

#include "Console/ConsoleCommand.h"
#include "Object/ObjectClient/PlayerGM_C.h"
#include "Source/WorldFixture.h"
#include "TestSupport.h"
#include "WorldClient/World.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

using testpeer::Bytes;
using testpeer::Writer;

// Gives a float's bit pattern, 1.0f becoming 0x3F800000, so that coordinates in a message are
// compared bit for bit. memcpy avoids reading the float through a pointer of another type.
uint32_t F(float v) {
  uint32_t bits;
  memcpy(&bits, &v, 4);
  return bits;
}

constexpr uint32_t FENCE = 326;   // "save": sent after each case, so that what came before is all

// Puts a player with a known position, facing and target into the world, then lets each test run
// console lines and look at what reached the peer. The "save" message marks the end of a line's
// traffic, so a test can also show that nothing was sent, without waiting for a timeout.
class DebugCommandsTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    Enter(1);
    CreatePlayer(100.0f, 200.0f, 5.0f, 0.5f, TARGET);
    Settle();
  }

  // What the world entry and the player sent (the target's 305, the mover's first messages) has
  // reached the peer, so none of it lands in a case's window. The log is cleared first: an
  // earlier fence still in it would end the wait before this one arrives, and this one would
  // then end a case's window early.
  void Settle() {
    m_peer.ClearLog();
    ConsoleCommandExecute("save", 0);
    ASSERT_TRUE(m_peer.WaitFor(FENCE, 2000));
  }

  // What the line sent before the fence.
  std::vector<testpeer::Message> Run(const std::string& line) {
    // Log and console are emptied together, so both hold the effects of this one line afterwards.
    // The fence goes out behind the line's own messages, and once it has arrived they have too.
    m_peer.ClearLog();
    m_console.Clear();
    ConsoleCommandExecute(line.c_str(), 0);
    ConsoleCommandExecute("save", 0);
    // This is an EXPECT because a fatal gtest assertion can't be used in a function that returns a
    // value. After a timeout the function still returns what the log holds.
    EXPECT_TRUE(m_peer.WaitFor(FENCE, 2000)) << line;
    std::vector<testpeer::Message> sent;
    for (const testpeer::Message& m : m_peer.Log()) {
      if (m.id == FENCE)
        break;
      // Ids from 1000 up are left out of the result, so the counts the tests check cover only the
      // lower ones.
      if (m.id != 0xFFFFFFFF && m.id < 1000)
        sent.push_back(m);
    }
    return sent;
  }
};

// One console line with its expected outcome. The body is compared from compareFrom on, which lets
// a case pass over leading bytes it makes no claim about: the worldport cases skip 4 and start at
// the continent byte.
struct SendCase {
  std::string line;
  uint32_t    id;       // 0: nothing is sent
  Bytes       body;
  const char* printed;  // a console line that must appear, or null
  size_t      compareFrom = 0;
};

}  // namespace

TEST_F(DebugCommandsTest, CommandLinesSendTheirMessages) {
  // This target is what "bindplayer" without a name and "lootMethod Master" must send. Settling
  // afterwards keeps whatever targeting sends out of the first case.
  CGGameUI::Target(0x55);
  Settle();
  // Height and facing are taken from the running world because "port 0 0" fills its missing values
  // with them: the ground height at 0, 0 and the player's present facing.
  float height = CWorld::GetHeight(0.0f, 0.0f);
  float facing = ClientActivePlayer()->GetFacing();
  // Longer than the command keeps: of these 60 letters, 49 are expected in the message.
  std::string longName(60, 'n');
  // Many rows sit on a limit: level takes 100 but neither 0 nor 101, and clearquest takes 0 while
  // flagquest refuses it. GUID arguments of the quest and vendor commands are read as hexadecimal,
  // ids and counts as decimal, so "buyspell 30 12" sends 0x30 and 12; targetattack reads its GUID
  // as decimal. Facings are typed in degrees and sent in radians, 90 becoming about 1.5708.
  // "worldport 0" falls back to the player's own place, 100, 200, 5. A null text means the console
  // is not checked, as for "port 5".
  const SendCase cases[] = {
      // the player module registers its own "pet" (the GUID of the pet) before these commands
      {"pet 5", 0, {}, nullptr},
      {"cm 5", 17, Writer().U32(5).Get(), nullptr},
      {"ci 3", 19, Writer().U32(3).Get(), nullptr},
      {"cgo 2", 20, Writer().U32(2).Get(), nullptr},
      {"loc", 4, Writer().U64(PLAYER).Get(), nullptr},
      {"facing", 6, Writer().U64(PLAYER).Get(), nullptr},
      {"dm", 18, Writer().U64(TARGET).Get(), nullptr},
      {"attackme", 21, Writer().U64(TARGET).Get(), nullptr},
      {"targetattack 123", 22, Writer().U64(TARGET).U64(123).Get(), nullptr},
      {"targetattack", 0, {}, "GUID needed!"},
      {"level 0", 0, {}, "Invalid level specified\n"},
      {"level 101", 0, {}, "Invalid level specified\n"},
      {"level 100", 37, Writer().U32(100).Get(), nullptr},
      {"petlevel 1", 38, Writer().U32(1).Get(), nullptr},
      {"clearquest -1", 0, {}, "Invalid quest specified\n"},
      {"clearquest 0", 44, Writer().U32(0).Get(), nullptr},
      {"flagquest 0", 0, {}, "Invalid quest specified\n"},
      {"finishquest 9", 43, Writer().U32(9).Get(), nullptr},
      {"port 0 0", 198, Writer().U32(F(0)).U32(F(0)).U32(F(height)).U32(F(facing)).Get(), nullptr},
      {"port 1,2,3,90", 198, Writer().U32(F(1)).U32(F(2)).U32(F(3)).U32(F(90 * 0.017453292f)).Get(), nullptr},
      {"port 17067 0", 0, {}, "Coordinates out of range\n"},
      {"port 0 -17067", 0, {}, "Coordinates out of range\n"},
      {"port 5", 0, {}, nullptr},
      {"port Home", 9, Writer().Str("Home").Get(), nullptr},
      {"worldport -1", 0, {}, "Bad world number: -1\n"},
      {"worldport 999", 0, {}, "Bad world number: 999\n"},
      {"worldport 2", 0, {}, "Bad world number: 2\n"},
      {"worldport", 0, {}, "Usage: worldport <continentID> [x y z] [facing]"},
      {"worldport 1 5 6 7 90", 8, Writer().U8(1).U32(F(5)).U32(F(6)).U32(F(7)).U32(F(90 * 0.017453292f)).Get(),
       nullptr, 4},
      {"worldport 0", 8, Writer().U8(0).U32(F(100)).U32(F(200)).U32(F(5)).U32(F(facing)).Get(), nullptr, 4},
      {"money", 0, {}, "Usage: money [copper]"},
      {"money 50", 36, Writer().U32(50).Get(), nullptr},
      {"lootMethod Master", 122, Writer().U32(2).U64(0x55).Get(), nullptr},
      {"lootMethod round", 122, Writer().U32(1).U64(0).Get(), nullptr},
      {"lootMethod x", 0, {}, "Valid lootMethods are freeforall, roundrobin, and master"},
      {"beastmaster OFF", 33, Writer().U8(0).Get(), nullptr},
      {"beastmaster on", 33, Writer().U8(1).Get(), nullptr},
      {"db Spell Fire*", 2, Writer().Str("Spell Fire*").Get(), nullptr},
      {"questquery 1A 7", 386, Writer().U64(0x1A).U32(7).Get(), nullptr},
      {"questcancel 1A 7", 400, Writer().U8(7).Get(), nullptr},
      {"questaccept 1A", 0, {}, "Expected questID."},
      {"reclaim", 0, {}, "Expected corpseGUID."},
      {"buyspell 30 12", 420, Writer().U64(0x30).U32(12).Get(), nullptr},
      {"sellitem 10", 0, {}, "Expected item."},
      {"sellitem 10 11", 368, Writer().U64(0x10).U64(0x11).U8(0).Get(), nullptr},
      {"buyitem 10 2 3 1", 370, Writer().U64(0x10).U32(2).U32(3).U8(1).Get(), nullptr},
      {"buyiteminslot 10 2 20 5", 371, Writer().U64(0x10).U32(2).U64(0x20).U8(255).U32(5).Get(), nullptr},
      {"played", 445, {}, nullptr},
      {"ghost", 471, Writer().U32(1).Get(), nullptr},
      {"ghost off", 471, Writer().U32(0).Get(), nullptr},
      {"invis Off", 471, Writer().U32(0).Get(), nullptr},
      {"bindplayer", 473, Writer().U8(0).U64(0x55).Get(), nullptr},
      {"bindplayer Ann", 473, Writer().U8(1).Str("Ann").Get(), nullptr},
      {"summon Ann", 474, Writer().Str("Ann").Get(), nullptr},
      {"showlabel", 480, Writer().U32(0).Get(), nullptr},
      {"setsecurity " + longName + " 3", 490, Writer().Str(std::string(49, 'n')).U32(3).Get(), nullptr},
      {"nuke Bob", 491, Writer().Str("Bob").Get(), nullptr},
  };
  for (const SendCase& c : cases) {
    std::vector<testpeer::Message> sent = Run(c.line);
    if (c.id == 0) {
      EXPECT_TRUE(sent.empty()) << c.line << " sent " << (sent.empty() ? 0u : sent[0].id);
    } else {
      // ghost also sends the watch request (470) behind its own message
      ASSERT_EQ(sent.size(), c.id == 471 && c.line.rfind("ghost", 0) == 0 ? 2u : 1u) << c.line;
      EXPECT_EQ(sent[0].id, c.id) << c.line;
      // A shorter body would put the start of the range below past its end.
      ASSERT_GE(sent[0].body.size(), c.compareFrom) << c.line;
      EXPECT_EQ(Bytes(sent[0].body.begin() + (long)c.compareFrom, sent[0].body.end()), c.body) << c.line;
    }
    // The text is looked for whether or not the case sends something.
    if (c.printed) {
      EXPECT_TRUE(Contains(c.printed)) << c.line;
    }
  }
}

// The two kinds of refusal differ in colour: a bad value prints in class 3, a usage text in class
// 4. Run clears the console first, so a count of one also shows that neither the command nor the
// fence adds another line.
TEST_F(DebugCommandsTest, RefusalTextsAndTheirClasses) {
  Run("worldport 999");
  ASSERT_EQ(m_console.lines.size(), 1u);
  EXPECT_EQ(m_console.lines[0].colorClass, 3u);
  Run("money");
  ASSERT_EQ(m_console.lines.size(), 1u);
  EXPECT_EQ(m_console.lines[0].colorClass, 4u);
}

// "ghost" sends two messages, and the second, 470, is the one looked at here. Its first byte tells
// what follows: 0 for a GUID, 1 for a name. The remaining lines check answers printed on the
// console.
TEST_F(DebugCommandsTest, GmWatchAndPositionQueries) {
  struct WatchCase {
    const char*          line;
    Bytes                body;
  };
  const WatchCase watches[] = {
      {"ghost", Writer().U8(0).U64(0).Get()},         // the locked target (none)
      {"ghost Ann", Writer().U8(1).Str("Ann").Get()},
      {"ghost OFF", Writer().U8(0).U64(0).Get()},
  };
  // The order of the rows matters: "ghost Ann" sets a name and "ghost OFF" comes last, so the
  // empty name checked after the loop shows that switching off forgets it.
  for (const WatchCase& w : watches) {
    std::vector<testpeer::Message> sent = Run(w.line);
    ASSERT_EQ(sent.size(), 2u) << w.line;
    EXPECT_EQ(sent[1].id, 470u) << w.line;
    EXPECT_EQ(sent[1].body, w.body) << w.line;
  }
  EXPECT_EQ(PlayerGMWatchGetName()[0], '\0') << "stopped: nothing to repeat";
  Run("setsecurity Ann 4");
  EXPECT_TRUE(Contains("Setting 'Ann' to security group 4"));
  // These are the coordinates SetUp gave the player.
  Run("dloc");
  EXPECT_TRUE(Contains("100, 200, 5"));
  Run("dfacing");
  EXPECT_TRUE(Contains(" degrees"));
  // The speed is held within limits: 500 comes out just under 60 m/s and 0.2 just under 1.
  Run("TerminalVelocity 500");
  EXPECT_TRUE(Contains("Terminal velocity: 59.9993 m/s"));
  Run("TerminalVelocity 0.2");
  EXPECT_TRUE(Contains("Terminal velocity: 0.999988 m/s"));
  Run("tloc");
  EXPECT_TRUE(Contains("Error, no unit targeted!")) << "the target is not in the mirror";
}

// ---- the memory dump ----------------------------------------------------------------------------------
namespace {

std::vector<std::string> g_dumpLines;

// Plays the memory dump's source by handing over g_dumpLines one at a time. userData belongs to
// the caller and goes back untouched with each line.
void FakeDump(CLIENTMEMDUMPLINEPROC output, void* userData) {
  for (const std::string& line : g_dumpLines)
    output(userData, line.c_str());
}

// Runs the "mem" command without a world, on lines the test chooses. The command writes to
// Logs.Client below the current directory, so the process moves into a temporary directory for the
// length of a test.
class MemDumpTest : public testing::Test {
protected:
  void SetUp() override {
    m_oldDir = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path());
    ConsoleCommandInitialize();
    ClientRegisterDebugCommands();
    ClientSetMemDumpSource(FakeDump);
  }
  void TearDown() override {
    ClientSetMemDumpSource(nullptr);
    ClientUnregisterDebugCommands();
    ConsoleCommandDestroy();
    // Leaves the temporary directory before m_dir is destroyed, so the process doesn't stay in a
    // directory that is going away.
    std::filesystem::current_path(m_oldDir);
  }
  TempDir               m_dir;
  std::filesystem::path m_oldDir;
  ConsoleCapture        m_console;
};

}  // namespace

TEST_F(MemDumpTest, SortedItemsWithSumsAndAverages) {
  // The line without a blank is neither listed nor counted. The other three add up to 10+2+0,
  // 20+4+0 and 30+6+1, that is 12, 24 and 37. Divided by three items they give 4, 8 and 12, the
  // last rounded down; counting four would give 3, 6 and 9. The items come out in alphabetical
  // order, not in the order given.
  g_dumpLines = {"zeta heap 10/20/30", "no-blank-line", "alpha heap 2/4/6", "mid 0/0/1"};
  ConsoleCommandExecute("mem dump.txt", 0);
  std::string text = ReadFile("Logs.Client/dump.txt");
  const std::string totals = "   ***     sums: 12k/24k/37k ***\n   *** averages: 4k/8k/12k ***\n";
  EXPECT_EQ(text, "*** MEMORY DUMP BEGIN ***\n" + totals +
                      "alpha heap 2/4/6\nmid 0/0/1\nzeta heap 10/20/30\n*** MEMORY DUMP END ***\n" + totals);
}

TEST_F(MemDumpTest, NothingWrittenWithoutLinesAndPathsRefused) {
  // Without a single usable item the file isn't even created.
  g_dumpLines = {"noblank"};
  ConsoleCommandExecute("mem empty.txt", 0);
  EXPECT_FALSE(std::filesystem::exists("Logs.Client/empty.txt"));
  // A usable item this time, so that the refusals below come from the names and not from an empty
  // dump.
  g_dumpLines = {"heap 1/2/3"};
  // A parent directory, an absolute path, a backslash and a subdirectory: the command takes a
  // plain file name only.
  for (const char* name : {"../escape.txt", "/tmp/abs.txt", "a\\b.txt", "sub/x.txt"}) {
    m_console.Clear();
    ConsoleCommandExecute((std::string("mem ") + name).c_str(), 0);
    std::vector<ConsoleLine> lines = m_console.lines;
    ASSERT_FALSE(lines.empty()) << name;
    EXPECT_EQ(lines[0].text, std::string("Failed to open ") + name + " for writing:");
    EXPECT_EQ(lines[0].colorClass, 4u);
  }
  // Seen from Logs.Client, "../escape.txt" would land in the current directory, so it is looked
  // for there.
  EXPECT_FALSE(std::filesystem::exists("escape.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/abs.txt"));
}

// Parsing starts behind the last blank, so "a b c 7k" skips the words and reads 7, stopping at the
// k. Missing numbers become 0, even when nothing follows the blank, and one too large for 32 bits
// becomes 0xFFFFFFFF. Only a line without a blank fails.
TEST(MemLineTest, NumbersFromTheLastBlank) {
  struct Case {
    const char* line;
    bool        ok;
    uint32_t    numbers[3];
  } cases[] = {
      {"heap 1/2/3", true, {1, 2, 3}},
      {"a b c 7k", true, {7, 0, 0}},
      {"nospace", false, {0, 0, 0}},
      {"big 99999999999/1/2", true, {0xFFFFFFFFu, 1, 2}},
      {"trailing ", true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The nines show that a 0 in the result was written by the parser.
    uint32_t n[3] = {9, 9, 9};
    EXPECT_EQ(ClientParseMemLine(c.line, n), c.ok) << c.line;
    // After a failure the array isn't looked at, so the test promises nothing about its contents.
    for (int i = 0; c.ok && i < 3; ++i)
      EXPECT_EQ(n[i], c.numbers[i]) << c.line << " " << i;
  }
}
