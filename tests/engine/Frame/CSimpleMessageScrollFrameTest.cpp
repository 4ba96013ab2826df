// Scrolling message frames: the ring keeps the newest maxLines messages, the view stacks lines
// upwards from the bottom until the height runs out, scrolling back keeps the view unless its
// top line is overwritten, paging keeps one line, and lines age only at the bottom, taking
// their links with them.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleHyperlinkButton.h"
#include "Frame/CSimpleMessageScrollFrame.h"

#include <cstdint>
#include <vector>

namespace {

class CSimpleMessageScrollFrameTest : public WidgetFixture {
protected:
  CSimpleMessageScrollFrame* Load(const std::string& attributes = "") {
    EXPECT_EQ(LoadXML("<ScrollingMessageFrame name=\"S\" " + attributes +
                      "><Size><AbsDimension x=\"300\" y=\"100\"/></Size><Anchors><Anchor point=\"CENTER\"/></Anchors>"
                      "<FontString font=\"Fonts\\DejaVuSans.ttf\"><FontHeight><AbsValue val=\"12\"/></FontHeight>"
                      "</FontString><Scripts><OnHyperlinkClick>log = arg1</OnHyperlinkClick></Scripts>"
                      "</ScrollingMessageFrame>"),
              1);
    Layout();
    return static_cast<CSimpleMessageScrollFrame*>(Frame("S"));
  }
  // Makes the text area `rows` one-line messages tall (and a little more).
  void SetRows(CSimpleMessageScrollFrame* frame, float rows) {
    frame->AddMessage("probe", nullptr);
    const float line = frame->m_nodes[0]->string->GetStringHeight();
    frame->SetMaxLines(frame->m_maxLines);
    frame->SetHeight(line * (rows + 0.5f));
    Layout();
  }
  // Shown lines from the bottom row up.
  static std::vector<std::string> Shown(CSimpleMessageScrollFrame* frame) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < frame->m_displayedCount; ++i)
      if (frame->m_nodes[(size_t)i]->string->IsShown())
        texts.push_back(frame->m_nodes[(size_t)i]->string->GetText());
    return texts;
  }
  static void AddNumbered(CSimpleMessageScrollFrame* frame, int from, int to) {
    for (int i = from; i <= to; ++i)
      frame->AddMessage(std::to_string(i).c_str(), nullptr);
  }
  static std::vector<std::string> Range(int newest, int oldest) {
    std::vector<std::string> texts;
    for (int i = newest; i >= oldest; --i)
      texts.push_back(std::to_string(i));
    return texts;
  }
};

TEST_F(CSimpleMessageScrollFrameTest, TheRingKeepsTheNewestAndTheTopShowsTheOldestAlone) {
  CSimpleMessageScrollFrame* frame = Load();
  EXPECT_EQ(frame->m_maxLines, SCROLLINGMESSAGE_DEFAULT_LINES);
  SetRows(frame, 20);
  AddNumbered(frame, 1, 10);
  EXPECT_EQ(frame->m_numLines, 8);
  EXPECT_EQ(Shown(frame), Range(10, 3));
  EXPECT_TRUE(frame->m_atTop);
  EXPECT_EQ(Run("S:ScrollToTop() b = S:AtBottom()"), "");
  EXPECT_EQ(Shown(frame), Range(3, 3));
  EXPECT_TRUE(frame->m_atTop);
  EXPECT_EQ(Global("b"), "nil");
  EXPECT_EQ(Run("S:ScrollToBottom() b = S:AtBottom()"), "");
  EXPECT_EQ(Number("b"), 1.0);
  EXPECT_EQ(Shown(frame), Range(10, 3));
}

TEST_F(CSimpleMessageScrollFrameTest, TheViewStacksUntilTheHeightRunsOut) {
  CSimpleMessageScrollFrame* frame = Load("maxLines=\"64\"");
  SetRows(frame, 5);
  AddNumbered(frame, 1, 3);
  EXPECT_EQ(Shown(frame), Range(3, 1));
  AddNumbered(frame, 4, 9);
  EXPECT_EQ(Shown(frame), Range(9, 5));
  EXPECT_FALSE(frame->m_atTop);
  // Each row sits on the one below it, once the layouts are resolved as the root does each frame.
  Layout();
  for (size_t i = 1; i < 5; ++i)
    EXPECT_NEAR(frame->m_nodes[i]->string->GetBottom(), frame->m_nodes[i - 1]->string->GetTop(), 1e-5) << i;
  EXPECT_NEAR(frame->m_nodes[0]->string->GetBottom(), frame->GetBottom(), 1e-5);
  // A message that wraps takes the height of its lines and pushes the top ones out.
  std::string longText;
  for (int i = 0; i < 15; ++i)
    longText += "word ";
  frame->AddMessage(longText.c_str(), nullptr);
  ASSERT_GT(frame->m_nodes[0]->string->GetStringHeight(), 1.5f * frame->m_nodes[1]->string->GetStringHeight());
  EXPECT_LT(frame->m_displayedCount, 5);
  ASSERT_GE(Shown(frame).size(), 2u);
  EXPECT_EQ(Shown(frame)[1], "9");
}

TEST_F(CSimpleMessageScrollFrameTest, ScrolledBackTheViewMovesOnlyWhenItsTopLineIsOverwritten) {
  CSimpleMessageScrollFrame* frame = Load();
  SetRows(frame, 3);
  AddNumbered(frame, 1, 8);   // full ring: 1..8
  EXPECT_EQ(Shown(frame), Range(8, 6));
  EXPECT_TRUE(frame->ScrollUp());
  EXPECT_TRUE(frame->ScrollUp());
  EXPECT_TRUE(frame->ScrollUp());
  EXPECT_EQ(Shown(frame), Range(5, 3));
  frame->AddMessage("9", nullptr);   // overwrites 1, off the view
  EXPECT_EQ(Shown(frame), Range(5, 3));
  frame->AddMessage("10", nullptr);   // overwrites 2, still off
  EXPECT_EQ(Shown(frame), Range(5, 3));
  frame->AddMessage("11", nullptr);   // overwrites 3, the top line: one line down
  EXPECT_EQ(Shown(frame), Range(6, 4));
  EXPECT_FALSE(frame->AtBottom());
}

TEST_F(CSimpleMessageScrollFrameTest, PagesKeepOneLineAndStopAtTheEnds) {
  CSimpleMessageScrollFrame* frame = Load("maxLines=\"64\"");
  SetRows(frame, 5);
  AddNumbered(frame, 1, 20);
  EXPECT_EQ(Run("S:PageUp()"), "");
  EXPECT_EQ(Shown(frame), Range(16, 12));   // 4 of 5 back
  EXPECT_EQ(Run("S:PageDown()"), "");
  EXPECT_EQ(Shown(frame), Range(20, 16));
  EXPECT_TRUE(frame->AtBottom());
  for (int i = 0; i < 6; ++i)
    frame->PageUp();
  EXPECT_EQ(Shown(frame), Range(5, 1));
  EXPECT_TRUE(frame->m_atTop);
  EXPECT_FALSE(frame->ScrollUp());
}

TEST_F(CSimpleMessageScrollFrameTest, LinesAgeAtTheBottomAndTheirLinksGoWithThem) {
  CSimpleMessageScrollFrame* frame = Load();
  SetRows(frame, 4);
  frame->AddMessage("old", nullptr);
  frame->AddMessage("see |Hitem:7|h[it]|h", nullptr);
  ASSERT_EQ(frame->m_links.size(), 1u);
  EXPECT_STREQ(frame->m_links[0]->GetLink(), "item:7");
  for (int i = 0; i < 20; ++i)
    Update(0.5f);   // 10 s held
  EXPECT_EQ(frame->m_lines[1].attributes.m_color.a, 255);
  for (int i = 0; i < 3; ++i)
    Update(0.5f);   // 1.5 of 3 s faded
  EXPECT_EQ(frame->m_lines[1].attributes.m_color.a, 127);
  NQuillan::CImVector shown;
  frame->m_nodes[0]->string->GetVertexColor(&shown);
  EXPECT_EQ(shown.a, 127);
  EXPECT_EQ(frame->m_links.size(), 1u);
  for (int i = 0; i < 3; ++i)
    Update(0.5f);
  EXPECT_TRUE(Shown(frame).empty());
  EXPECT_TRUE(frame->m_links.empty());
  EXPECT_EQ(frame->m_linkPool.size(), 1u);
  // At the bottom, scrolling down brings every shown line back fresh.
  EXPECT_FALSE(frame->ScrollDown());
  EXPECT_EQ(Shown(frame), (std::vector<std::string>{"see |Hitem:7|h[it]|h", "old"}));
  EXPECT_EQ(frame->m_links.size(), 1u);
  EXPECT_EQ(frame->m_lines[1].holdTime, 10.0f);
  // Scrolled back nothing ages.
  for (const char* text : {"a", "b", "c"})
    frame->AddMessage(text, nullptr);
  EXPECT_TRUE(frame->ScrollUp());
  for (int i = 0; i < 40; ++i)
    Update(0.5f);
  EXPECT_EQ(Shown(frame), (std::vector<std::string>{"b", "a", "see |Hitem:7|h[it]|h", "old"}));
}

// Every shown row is drawn in its line's colour, faded or fresh, whichever way the view last
// changed: new messages over faded rows, scrolling back and to the bottom, and a refresh.
TEST_F(CSimpleMessageScrollFrameTest, ShownRowsKeepTheirLinesColours) {
  CSimpleMessageScrollFrame* frame = Load("maxLines=\"16\"");
  SetRows(frame, 4);
  auto add = [&](int i) {
    CSimpleFontStringAttributes attributes;
    attributes.Merge(frame->m_attributes);
    attributes.m_color = NQuillan::CImVector((uint8_t)(40 * i), 200, (uint8_t)(255 - 20 * i), 255);
    frame->AddMessage(std::to_string(i).c_str(), &attributes);
  };
  auto check = [&](const char* step) {
    ASSERT_GT(frame->m_displayedCount, 0) << step;
    for (int32_t i = 0; i < frame->m_displayedCount; ++i) {
      const CSimpleMessageScrollFrameDisplayNode* node = frame->m_nodes[(size_t)i];
      ASSERT_GE(node->line, 0) << step;
      NQuillan::CImVector shown;
      node->string->GetVertexColor(&shown);
      EXPECT_EQ(shown.Packed(), frame->m_lines[(size_t)node->line].attributes.m_color.Packed()) << step << " row " << i;
    }
  };
  for (int i = 1; i <= 6; ++i)
    add(i);
  for (int i = 0; i < 23; ++i)
    Update(0.5f);   // held, then half faded
  check("faded");
  add(7);
  check("a message over faded rows");
  ASSERT_TRUE(frame->ScrollUp());
  check("scrolled back");
  for (int i = 0; i < 23; ++i)
    Update(0.5f);   // nothing ages while scrolled back
  frame->ScrollDown();
  check("back at the bottom");
  for (int i = 0; i < 23; ++i)
    Update(0.5f);
  frame->ScrollDown();   // at the bottom: the rows come back fresh
  check("refreshed");
  for (int i = 8; i <= 10; ++i)
    add(i);
  check("messages after the refresh");
  frame->PageUp();
  check("a page back");
}

TEST_F(CSimpleMessageScrollFrameTest, ScriptMessagesColoursAndClear) {
  CSimpleMessageScrollFrame* frame = Load();
  SetRows(frame, 4);
  EXPECT_EQ(Run("S:AddMessage() S:AddMessage('') S:AddMessage(nil, 1, 0, 0)"), "");
  EXPECT_EQ(frame->m_numLines, 0);
  EXPECT_EQ(Run("S:AddMessage('red', 1, 0, 0) S:AddMessage('white', 1, 'x', 0) S:AddMessage(7, 2, -1, 0/0, 0.5)"), "");
  ASSERT_EQ(frame->m_numLines, 3);
  EXPECT_EQ(frame->m_lines[0].attributes.m_color.Packed(), 0xFFFF0000u);
  EXPECT_EQ(frame->m_lines[1].attributes.m_color.Packed(), 0xFFFFFFFFu);
  EXPECT_EQ(frame->m_lines[2].attributes.m_color.Packed(), 0x80FF0000u);   // clamped
  EXPECT_EQ(frame->m_lines[2].text, "7");
  frame->ScrollUp();
  frame->Clear();
  EXPECT_TRUE(Shown(frame).empty());
  frame->AddMessage("after", nullptr);   // shown at once: a cleared frame is at the bottom
  EXPECT_EQ(Shown(frame), (std::vector<std::string>{"after"}));
  EXPECT_GT(frame->AddMessageWrapped("one two three four five six seven eight nine ten eleven twelve thirteen "
                                     "fourteen fifteen sixteen seventeen eighteen nineteen twenty",
                                     nullptr),
            1);
}

TEST_F(CSimpleMessageScrollFrameTest, LayoutValues) {
  CSimpleMessageScrollFrame* frame =
      Load("maxLines=\"100000\" fadeDuration=\"-2\" displayDuration=\"4\" fade=\"false\"");
  EXPECT_EQ(frame->m_maxLines, SCROLLINGMESSAGE_MAX_LINES);
  EXPECT_EQ(frame->m_fadeDuration, 3.0f);
  EXPECT_EQ(frame->m_displayDuration, 4.0f);
  EXPECT_FALSE(frame->m_fade);
  frame->AddMessage("stays", nullptr);
  for (int i = 0; i < 20; ++i)
    Update(0.5f);
  EXPECT_EQ(Shown(frame), (std::vector<std::string>{"stays"}));   // no fading at all
}

}  // namespace

// The ring index without a division gives what the modulo gives: around the ring's ends, one and
// two rings away, and at the ends of the integers.
TEST(ScrollRingIndex, GivesTheModulo) {
  for (int32_t size : {1, 2, 7, 128, SCROLLINGMESSAGE_MAX_LINES}) {
    std::vector<int32_t> indices = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1};
    for (int32_t base : {-3 * size, -2 * size, -size, 0, size, 2 * size, 3 * size})
      for (int32_t d = -2; d <= 2; ++d)
        indices.push_back(base + d);
    for (int32_t index : indices)
      EXPECT_EQ(ScrollRingIndex(index, size), (index % size + size) % size) << index << " in " << size;
  }
}
