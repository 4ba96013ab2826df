// Loading an interface: table-of-contents tokens and nesting, layout files with scripts,
// virtual frames and frame creation, inheritance and the load messages.
#include "../Frame/FrameTestSupport.h"

#include "FrameXML/XMLTree.h"

#include <utility>

namespace {

// Writes small layout, Lua and table-of-contents files, loads them through FrameXML_LoadTOC,
// FrameXML_LoadFile or LoadXML, and checks what the load leaves behind. Results are read back from
// script globals such as "order", which shows which scripts ran and in what sequence, from the
// messages gathered in m_status, and from the frames found by name. Progress reports go to a
// global list that SetUp empties before each test. A load that returns 1 has read and parsed its
// own file, even when something inside it was reported and skipped.
std::vector<std::pair<uint32_t, uint32_t>> g_progress;
// The callback gets no context argument, so the pairs have to go to a global.
void RecordProgress(uint32_t index, uint32_t total) { g_progress.emplace_back(index, total); }

class FrameXMLTest : public FrameFixture {
protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // The list outlives the fixture object; without this, pairs from an earlier test would enter
    // this test's comparison.
    g_progress.clear();
  }
  // A layout file whose script appends its own name to the global "order".
  void Layout(const std::string& path, const std::string& tag) {
    // The global is nil until the first script runs, hence the fallback to ''. The tag lands
    // inside a single-quoted Lua string inside XML, so it must hold no quote, backslash or angle
    // bracket.
    Write(path, "<Ui><Script>order = (order or '') .. '" + tag + ";'</Script></Ui>");
  }
  // Compares whole messages, and counts them so that a test can tell a problem reported once from
  // one reported twice.
  int CountMessages(const std::string& text) const {
    int n = 0;
    for (const std::string& m : Messages())
      n += m == text;
    return n;
  }
};

TEST_F(FrameXMLTest, TableOfContentsTokens) {
  Layout("Interface\\A.xml", "A");
  Layout("Interface\\My File.xml", "quoted");
  Layout("Interface\\a.toc.xml", "tocxml");
  Layout("Interface\\noext", "noext");
  Layout("Interface\\Last.xml", "last");
  Write("Interface\\Sub.TOC", "Interface\\A.xml\n");
  // Blanks separate tokens as line ends do, so ## hides only itself, and "two" and "words" are
  // tried as files; the quotes keep "My File.xml" in one piece. Sub.TOC is read as a nested table
  // despite its capitals, while a.toc.xml and noext load as layout files: the end of the name
  // decides.
  Write("Interface\\Main.toc",
        "Interface\\A.xml\r\n## two words\n\"Interface\\My File.xml\"\nInterface\\Sub.TOC\n"
        "Interface\\a.toc.xml\nInterface\\noext\n#comment\nInterface\\Last.xml");
  FrameXML_SetProgressCallback(RecordProgress);
  EXPECT_EQ(FrameXML_LoadTOC("Interface\\Main.toc", &m_status), 1);
  // A runs twice, from Main.toc and again from Sub.TOC: having been loaded before does not make a
  // file skipped.
  EXPECT_EQ(Global("order"), "A;quoted;A;tocxml;noext;last;");
  EXPECT_EQ(CountMessages("Couldn't open two"), 1);
  EXPECT_EQ(CountMessages("Couldn't open words"), 1);
  EXPECT_EQ(m_status.GetMaxSeverity(), 2);
  // Tokens: A, ##, two, words, quoted, Sub (whose own one token reports 0 of 1), a.toc.xml, noext,
  // #comment, Last; CRLF counts once.
  std::vector<std::pair<uint32_t, uint32_t>> expected;
  // The total counts line feeds, 7 here because none follows Last.xml, while the index counts
  // tokens and so runs past the total, up to 9.
  for (uint32_t i = 0; i < 10; ++i) {
    // The nested table's pair comes before (5, 7), so a token is reported after it has been
    // loaded, not before.
    if (i == 5)
      expected.emplace_back(0, 1);
    expected.emplace_back(i, 7);
  }
  EXPECT_EQ(g_progress, expected);
}

TEST_F(FrameXMLTest, MissingAndRecursiveTablesOfContents) {
  FrameXML_SetProgressCallback(RecordProgress);
  EXPECT_EQ(FrameXML_LoadTOC("Interface\\Missing.toc", &m_status), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Couldn't open Interface\\Missing.toc");
  EXPECT_EQ(m_status.GetMaxSeverity(), 2);
  EXPECT_TRUE(g_progress.empty());

  m_status.Clear();
  Layout("Interface\\A.xml", "A");
  // Self.toc is still being loaded when it names itself, and again when Other.toc names it in
  // different letter case. Both are refused with the ordinary open message, which keeps the load
  // finite and runs A just once.
  Write("Interface\\Self.toc", "Interface\\A.xml Interface\\Self.toc Interface\\Other.toc");
  Write("Interface\\Other.toc", "interface\\self.TOC");
  EXPECT_EQ(FrameXML_LoadTOC("Interface\\Self.toc", &m_status), 1);
  EXPECT_EQ(Global("order"), "A;");
  EXPECT_EQ(CountMessages("Couldn't open Interface\\Self.toc"), 1);
  EXPECT_EQ(CountMessages("Couldn't open interface\\self.TOC"), 1);
}

TEST_F(FrameXMLTest, ScriptElementsRunTheFileBeforeTheText) {
  Write("Interface\\FrameXML\\Here.lua", "order = (order or '') .. 'here;'");
  Write("Interface\\Other\\There.lua", "order = (order or '') .. 'there;'");
  // Here.lua and Gone.lua are looked for beside UI.xml, as the message about Gone.lua shows;
  // There.lua is given by its full path. The first element's text appends to order with no
  // fallback for nil, so it would fail if its file had not run first.
  Write("Interface\\FrameXML\\UI.xml",
        "<Ui><Script file=\"Here.lua\">order = order .. 'text;'</Script>"
        "<Script file=\"Interface\\Other\\There.lua\"/><Script file=\"Gone.lua\"/>"
        "<Script>order = order .. 'after;'</Script></Ui>");
  EXPECT_EQ(FrameXML_LoadFile("Interface\\FrameXML\\UI.xml", &m_status), 1);
  EXPECT_EQ(Global("order"), "here;text;there;after;");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Couldn't open Interface\\FrameXML\\Gone.lua"});
}

// Script text reaches the script host with its line ends: a line comment ends at its line, and an
// error is reported on the line where it stands.
TEST_F(FrameXMLTest, ScriptsKeepTheirLineEnds) {
  // Script errors are handed to this global function, so it has to exist before the load for the
  // failing script to leave a trace.
  FrameScript_ExecuteString("function _ERRORMESSAGE(m) errors = (errors or '') .. m .. ';' end", "setup");
  LoadXML("<Script>\n    -- the first line is a comment\n    first = 'ran'\n  </Script>"
          "<Script>\n    second = 1\n    second = second + 1\n    missing.field = 3\n  </Script>"
          "<Frame name=\"Handled\"><Scripts><OnLoad>\n      -- a comment\n      loaded = 'yes'\n    </OnLoad>"
          "</Scripts></Frame>");
  EXPECT_EQ(Global("first"), "ran");
  EXPECT_EQ(Global("loaded"), "yes");
  EXPECT_EQ(Global("errors"), "[string \"Interface\\Test\\Test.xml:<Scripts>\"]:3: attempt to index global 'missing' (a nil value);");
}

TEST_F(FrameXMLTest, FilesThatCannotBeReadOrParsed) {
  // Level 1 adds progress lines such as "++ Loading file" to the messages; tests that compare the
  // complete message list leave the level alone.
  FrameXML_SetDebugLevel(1);
  EXPECT_EQ(FrameXML_LoadFile("Interface\\None.xml", &m_status), 0);
  Write("Interface\\Bad.xml", "<Ui><Frame></Ui>");
  EXPECT_EQ(FrameXML_LoadFile("Interface\\Bad.xml", &m_status), 0);
  // These elements are also never closed. Getting the depth message instead of a mismatched tag
  // shows that parsing stops at the limit and does not read on to the end.
  std::string deep;
  for (int i = 0; i < 300; ++i)
    deep += "<Frames>";
  Write("Interface\\Deep.xml", "<Ui>" + deep + "</Ui>");
  EXPECT_EQ(FrameXML_LoadFile("Interface\\Deep.xml", &m_status), 0);
  EXPECT_TRUE(HasMessage("++ Loading file Interface\\None.xml"));
  EXPECT_TRUE(HasMessage("Couldn't open Interface\\None.xml"));
  // The parser's reason and where it stopped, so that the file can be mended.
  EXPECT_TRUE(HasMessage("Couldn't parse XML in Interface\\Bad.xml: mismatched tag at line 1, column 14"));
  // The Ui tag takes 4 characters and each Frames tag 8, so 4 + 256 * 8 + 1 = 2053 is the column
  // just after the 256th Frames tag, counting from 1.
  EXPECT_TRUE(HasMessage("Couldn't parse XML in Interface\\Deep.xml: elements nested too deeply at line 1, "
                         "column 2053"));
  Write("Interface\\Late.xml", "<Ui>\n  <Frame name=\"A\"/>\n  <Frame name=\"B\"></Frame\n</Ui>");
  EXPECT_EQ(FrameXML_LoadFile("Interface\\Late.xml", &m_status), 0);
  EXPECT_TRUE(HasMessage("Couldn't parse XML in Interface\\Late.xml: not well-formed (invalid token) at line 4, "
                         "column 1"));
}

TEST_F(FrameXMLTest, AHandlerThatDoesNotCompileIsReportedWithItsFrameAndFile) {
  Write("Interface\\H.xml",
        "<Ui><Frame name=\"Good\"><Scripts><OnShow>shown = 1</OnShow></Scripts></Frame>"
        "<Button name=\"Broken\"><Scripts><OnClick>x = </OnClick><OnLoad>loaded = 1</OnLoad></Scripts></Button>"
        "<Frame name=\"Bad\"><Scripts><OnEvent>if then</OnEvent></Scripts></Frame></Ui>");
  EXPECT_EQ(FrameXML_LoadFile("Interface\\H.xml", &m_status), 1);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Couldn't compile Broken:OnClick in Interface\\H.xml, line 1: unexpected symbol near '<eof>'",
                            "Couldn't compile Bad:OnEvent in Interface\\H.xml, line 1: unexpected symbol near 'then'"}));
  EXPECT_EQ(Global("loaded"), "1") << "the frame's other handlers stay";
  // Outside a load the compile fails quietly, as the script host's callers expect.
  int slot = 0;
  // The negative result is the only sign of failure here: the message count below stays at the two
  // from the load.
  EXPECT_LT(FrameScript_SetHandler(&slot, "x = ", "Loose:OnShow"), 0);
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(FrameXMLTest, VirtualFramesAreRegisteredCreatedOrReported) {
  FrameXML_SetDebugLevel(1);
  // "yes" is not a true value, so Made becomes an ordinary frame, whereas TRUE and true both ask
  // for a template. Element names and inherited names match in any letter case, which lets "frame"
  // and "tmpl" work.
  Write("Interface\\V.xml",
        "<Ui><Frame name=\"Tmpl\" virtual=\"TRUE\"><Size><AbsDimension x=\"100\" y=\"50\"/></Size></Frame>"
        "<Frame name=\"Tmpl\" virtual=\"true\"><Size><AbsDimension x=\"1\" y=\"1\"/></Size></Frame>"
        "<Frame name=\"Made\" virtual=\"yes\"/><Frame virtual=\"true\"/>"
        "<frame name=\"Child\" inherits=\"tmpl\"/><Bogus name=\"X\"/></Ui>");
  Write("Interface\\Later.xml", "<Ui><Frame name=\"Late\" inherits=\"Tmpl\"/></Ui>");
  Write("Interface\\V.toc", "Interface\\V.xml");
  EXPECT_EQ(FrameXML_LoadTOC("Interface\\V.toc", &m_status), 1);
  EXPECT_EQ(Frame("Tmpl"), nullptr);
  ASSERT_NE(Frame("Made"), nullptr);
  ASSERT_NE(Frame("Child"), nullptr);
  // 100 pixels give 100 / 1024 * 0.8 = 0.078125; the second definition would have given a
  // hundredth of that.
  EXPECT_FLOAT_EQ(Frame("Child")->GetWidth(), 100.0f / 1024.0f * 0.8f);   // the first definition stays
  EXPECT_TRUE(HasMessage("Virtual object named Tmpl already exists"));
  EXPECT_TRUE(HasMessage("Unnamed virtual node at top level"));
  EXPECT_TRUE(HasMessage("Unknown frame type: Bogus"));
  EXPECT_TRUE(HasMessage("-- Creating Frame named Made"));
  EXPECT_TRUE(HasMessage("-- Added virtual frame Tmpl"));

  // Tmpl belonged to the table-of-contents load and cannot be found by this separate one, so a
  // template and its users must be loaded together. Late is created all the same, without the
  // inherited part.
  EXPECT_EQ(FrameXML_LoadFile("Interface\\Later.xml", &m_status), 1);
  ASSERT_NE(Frame("Late"), nullptr);
  EXPECT_TRUE(HasMessage("Couldn't find inherited node: Tmpl"));
}

TEST_F(FrameXMLTest, InheritsChainsThatComeBackAreRefused) {
  // A inherits B and B inherits A, so resolving User's chain arrives at A a second time. That step
  // is reported as a node not found, and User is still created.
  Write("Interface\\Loop.xml",
        "<Ui><Frame name=\"A\" virtual=\"true\" inherits=\"B\"/><Frame name=\"B\" virtual=\"true\" inherits=\"A\"/>"
        "<Frame name=\"User\" inherits=\"A\"/><Frame name=\"Parent\"><Frames><Frame name=\"$parentKid\" "
        "parent=\"Nowhere\"/></Frames></Frame></Ui>");
  EXPECT_EQ(FrameXML_LoadFile("Interface\\Loop.xml", &m_status), 1);
  EXPECT_NE(Frame("User"), nullptr);
  EXPECT_TRUE(HasMessage("Couldn't find inherited node: A"));
  EXPECT_TRUE(HasMessage("Couldn't find frame parent: Nowhere"));
  // Without a parent, $parent turns into "Top", which gives TopKid. The enclosing frame is not
  // used as a substitute, or the name would be ParentKid.
  ASSERT_NE(Frame("TopKid"), nullptr);   // the parent attribute failed: no parent at all
  EXPECT_EQ(Frame("TopKid")->m_parent, nullptr);
}

TEST_F(FrameXMLTest, AnAnchorThatWouldCloseACycleIsWarnedAboutAndTheRestLoads) {
  Write("Interface\\Self.xml",
        "<Ui><Frame name=\"Self\"><Size><AbsDimension x=\"100\" y=\"50\"/></Size><Anchors>"
        "<Anchor point=\"TOPLEFT\" relativeTo=\"Self\"/><Anchor point=\"BOTTOMRIGHT\"/></Anchors></Frame>"
        "<Frame name=\"After\"/></Ui>");
  EXPECT_EQ(FrameXML_LoadFile("Interface\\Self.xml", &m_status), 1);
  EXPECT_TRUE(HasMessage("Anchor of Self to Self would create a cycle (ignored)"));
  ASSERT_NE(Frame("Self"), nullptr);
  // Only the refused anchor is dropped; the one after it in the same element is stored.
  EXPECT_EQ(Frame("Self")->GetPoint(FRAMEPOINT_TOPLEFT), nullptr);
  EXPECT_NE(Frame("Self")->GetPoint(FRAMEPOINT_BOTTOMRIGHT), nullptr);
  EXPECT_NE(Frame("After"), nullptr);
  CLayoutFrame::ResizePendingAll();   // terminates
}

// Forty frames nested with setAllPoints, and a SetAllPoints chain built by a script: each level
// is reached through two anchors, so the cycle check must not walk every path. Closing the
// chain on itself is still refused.
TEST_F(FrameXMLTest, DeepSetAllPointsChainsLoadAndCyclesAreStillRefused) {
  std::string nested = "<Size><AbsDimension x=\"300\" y=\"200\"/></Size><Anchors><Anchor point=\"CENTER\"/></Anchors>";
  std::string close;
  // Two anchors per level over 40 levels make 2^40 paths, about 10^12, so a check that follows
  // each one would in practice never return.
  for (int i = 1; i <= 40; ++i) {
    nested += "<Frames><Frame name=\"N" + std::to_string(i) + "\" setAllPoints=\"true\">";
    close = "</Frame></Frames>" + close;
  }
  std::string loose;
  for (int i = 1; i <= 40; ++i)
    loose += "<Frame name=\"G" + std::to_string(i) + "\"><Size><AbsDimension x=\"10\" y=\"10\"/></Size></Frame>";
  Write("Interface\\Deep.xml", "<Ui><Frame name=\"N0\">" + nested + close + "</Frame>" + loose + "</Ui>");
  ASSERT_EQ(FrameXML_LoadFile("Interface\\Deep.xml", &m_status), 1);
  CLayoutFrame::ResizePendingAll();
  NQuillan::CRect outer, inner;
  ASSERT_TRUE(Frame("N0")->GetRect(&outer));
  ASSERT_TRUE(Frame("N40")->GetRect(&inner));
  EXPECT_EQ(inner.l, outer.l);
  EXPECT_EQ(inner.b, outer.b);

  RegisterSimpleFrameScriptMethods();
  FrameScript_ExecuteString("_ERRORMESSAGE = function(message) failed = message end", "handler");
  // The loop ties G40 to G39 and so on down to G2 on G1; hanging G1 on N40 then joins both chains
  // into one. Each call on the last line would close a loop: N40 depends on N1, and both G40 and
  // G20 depend on G1.
  FrameScript_ExecuteString("for i = 40, 2, -1 do getglobal('G' .. i):SetAllPoints('G' .. (i - 1)) end\n"
                            "G1:SetPoint('TOPLEFT', 'N40', 'TOPLEFT')\n"
                            "N1:SetAllPoints('N40') G1:SetAllPoints('G40') G1:SetPoint('CENTER', 'G20')",
                            "chain");
  UnregisterSimpleFrameScriptMethods();
  // A refused anchor raises no script error, so the handler never set this global.
  EXPECT_EQ(Global("failed"), "nil");
  // A refused call must leave earlier anchors untouched: N1 still hangs on N0 and G1 on N40,
  // although SetAllPoints was asked to replace them.
  EXPECT_EQ(Frame("N1")->GetPoint(FRAMEPOINT_TOPLEFT)->GetRelative(), Frame("N0"));
  EXPECT_EQ(Frame("G1")->GetPoint(FRAMEPOINT_TOPLEFT)->GetRelative(), Frame("N40"));
  EXPECT_EQ(Frame("G1")->GetPoint(FRAMEPOINT_CENTER), nullptr);
  CLayoutFrame::ResizePendingAll();
  NQuillan::CRect last;
  ASSERT_TRUE(Frame("G40")->GetRect(&last));
  // The left edge travels from N0 through N40 and G1 up to G40, so the joined chain still resolves
  // after the refusals.
  EXPECT_EQ(last.l, outer.l);
}

TEST_F(FrameXMLTest, RegisteringATypeTwiceIsFatal) {
  // The name alone is enough for the refusal, so the null factory does not matter. The call runs
  // in a child process, and its abort does not end the test run.
  EXPECT_DEATH(FrameXML_RegisterFactory("FRAME", nullptr), "Frame type is already registered");
}

}  // namespace
