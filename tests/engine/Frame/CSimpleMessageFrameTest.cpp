// Message frames: rows from the text height and the line height, the two insert orders, messages
// that wrap over several rows, the queue emptied at the next update, hold and fade, and the
// script method that ignores what it cannot use.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleMessageFrame.h"

#include <algorithm>

namespace {

// Checks how a message frame turns its height into rows and moves messages through them.
// AddMessage only queues into m_pending, and the next Update() puts the queue into the rows of
// m_lines, shifts older messages on and lets held ones fade. Load builds the frame M, SetRows
// gives it a height counted in lines and lays it out again, and Shown reads the visible rows from
// top to bottom. A frame needs a font and at least one row before messages can leave the queue.
class CSimpleMessageFrameTest : public WidgetFixture {
protected:
  // The inner part normally supplies the font. Passing an empty one gives a frame without a font
  // and so without rows.
  CSimpleMessageFrame* Load(const std::string& attributes, const std::string& inner = FONT, float width = 300.0f) {
    EXPECT_EQ(LoadXML("<MessageFrame name=\"M\" " + attributes + "><Size><AbsDimension x=\"" +
                      std::to_string(width) + "\" y=\"100\"/></Size><Anchors><Anchor point=\"CENTER\"/></Anchors>" +
                      inner + "</MessageFrame>"),
              1);
    Layout();
    return static_cast<CSimpleMessageFrame*>(Frame("M"));
  }
  // The height of one row is the font height plus the spacing. SetRows multiplies by it, so the
  // font must be known before SetRows is called.
  static float LineHeight(CSimpleMessageFrame* frame) {
    return frame->m_attributes.m_fontHeight + frame->m_attributes.m_spacing;
  }
  // Gives the frame a text area of exactly `lines` line heights.
  void SetRows(CSimpleMessageFrame* frame, double lines) {
    frame->SetHeight((float)(lines * LineHeight(frame)));
    Layout();
  }
  // Texts of the visible rows from the top of the screen down.
  static std::vector<std::string> Shown(CSimpleMessageFrame* frame) {
    std::vector<std::pair<float, std::string>> rows;
    for (const CSimpleMessageFrameLine& line : frame->m_lines)
      if (line.node->IsVisible())
        rows.push_back({line.node->m_string->GetTop(), line.node->m_string->GetText()});
    // Screen heights grow upwards, so the row with the largest top comes first.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> texts;
    for (const auto& row : rows)
      texts.push_back(row.second);
    return texts;
  }
  // A hold time of 0 means that the message does not fade by itself, which suits tests that are
  // not about time.
  static void Add(CSimpleMessageFrame* frame, const char* text, float hold = 0.0f, int keep = 0) {
    NQuillan::CImVector white(255, 255, 255, 255);
    frame->AddMessage(text, &white, hold, keep);
  }
  static constexpr const char* FONT =
      "<FontString font=\"Fonts\\DejaVuSans.ttf\"><FontHeight><AbsValue val=\"12\"/></FontHeight></FontString>";
};

TEST_F(CSimpleMessageFrameTest, RowsFollowTheTextHeightAndAnExactMultipleCountsWhole) {
  CSimpleMessageFrame* frame = Load("");
  ASSERT_TRUE(frame);
  ASSERT_GT(LineHeight(frame), 0.0f);
  // An exact multiple such as 3.0 must give 3 rows even if the division in floats lands just under
  // 3, while 2.999 must still give 2. With 4 lines and a top inset of one line, 3 rows are left,
  // and half a line gives none.
  const struct {
    double   lines;
    float    insetTop;
    uint32_t rows;
  } cases[] = {{3.0, 0.0f, 3}, {3.0 - 1e-3, 0.0f, 2}, {3.5, 0.0f, 3}, {4.0, 1.0f, 3}, {0.5, 0.0f, 0}};
  for (const auto& c : cases) {
    frame->SetTextInsets(0.0f, 0.0f, c.insetTop * LineHeight(frame), 0.0f);
    SetRows(frame, c.lines);
    EXPECT_EQ(frame->m_rows, c.rows) << c.lines << " lines, inset " << c.insetTop;
    EXPECT_EQ(frame->m_lines.size(), c.rows);
  }
}

TEST_F(CSimpleMessageFrameTest, NewestMessageSitsInTheRowOfTheInsertMode) {
  // An empty mode behaves like BOTTOM.
  const struct {
    const char*              mode;
    std::vector<std::string> fromTop;
  } cases[] = {{"TOP", {"C", "B", "A"}}, {"BOTTOM", {"A", "B", "C"}}, {"", {"A", "B", "C"}}};
  for (const auto& c : cases) {
    CSimpleMessageFrame* frame = Load(std::string("insertMode=\"") + c.mode + "\"");
    SetRows(frame, 3);
    for (const char* text : {"A", "B", "C"}) {
      Add(frame, text);
      // Updating after each message makes them arrive one by one, so every new one has to push the
      // older ones on.
      Update();
    }
    EXPECT_EQ(Shown(frame), c.fromTop) << c.mode;
    // The next pass loads another frame named M, so this one has to go first and free the name.
    delete frame;
  }
}

TEST_F(CSimpleMessageFrameTest, QueuedMessagesAppearTogetherAndOnlyTheNewestRowsRemain) {
  CSimpleMessageFrame* frame = Load("insertMode=\"TOP\"");
  SetRows(frame, 3);
  for (const char* text : {"1", "2", "3", "4", "5"})
    Add(frame, text);
  EXPECT_TRUE(Shown(frame).empty());
  Update();
  // Five messages went into three rows in one update, so 1 and 2 were pushed out and only the
  // newest three remain.
  EXPECT_EQ(Shown(frame), (std::vector<std::string>{"5", "4", "3"}));
  EXPECT_TRUE(frame->m_pending.empty());
  EXPECT_EQ(frame->m_numVisible, 3u);
  // Shrinking drops rows and keeps the count of visible ones.
  SetRows(frame, 2);
  // Of three visible rows one was dropped, and the count has to follow, or it would include a row
  // that no longer exists.
  EXPECT_EQ(frame->m_numVisible, 2u);
  frame->Clear();
  EXPECT_EQ(frame->m_numVisible, 0u);
  EXPECT_TRUE(Shown(frame).empty());
}

TEST_F(CSimpleMessageFrameTest, AWrappedMessageCoversAsManyRows) {
  // The narrow width of 60 makes the long text break into two lines, while "one" and "two" still
  // fit on one.
  CSimpleMessageFrame* frame = Load("", FONT, 60.0f);
  SetRows(frame, 4);
  Add(frame, "one");
  Add(frame, "two");
  Update();
  const char* longText = "wrapping words";
  Add(frame, longText);
  Update();
  // Row 0 is at the bottom. A message of two lines moves the older ones up by two, so "one" goes
  // to row 3 and "two" to row 2, and the new text starts in row 1.
  CSimpleFontString* string = frame->m_lines[1].node->m_string;
  ASSERT_STREQ(string->GetText(), longText);
  // Guards the premise of the test: with the installed font the text must really take about two
  // lines, or the rows below would mean nothing.
  ASSERT_NEAR(string->GetHeight() / string->m_fontHeight, 2.0f, 0.5f);
  // Its first line in the second row from the bottom, the bottom row free for its second.
  EXPECT_FALSE(frame->m_lines[0].node->IsVisible());
  EXPECT_EQ(Shown(frame), (std::vector<std::string>{"one", "two", longText}));
  // As many lines as rows: no extra shift, the message overflows.
  SetRows(frame, 2);
  frame->Clear();
  Add(frame, "x");
  Add(frame, longText);
  Update();
  // With two lines in two rows the extra shift is left out, since it would push "x" off the frame.
  // The message stays in row 0 and "x" in row 1.
  EXPECT_STREQ(frame->m_lines[0].node->m_string->GetText(), longText);
  EXPECT_STREQ(frame->m_lines[1].node->m_string->GetText(), "x");
}

TEST_F(CSimpleMessageFrameTest, HeldMessagesFadeOutAndKeptOnesStay) {
  CSimpleMessageFrame* frame = Load("insertMode=\"TOP\" fadeDuration=\"3\"");
  SetRows(frame, 3);
  Add(frame, "held", 2.0f);
  Add(frame, "kept", 2.0f, 1);
  Add(frame, "forever", 0.0f);
  // An update of no length moves the queue into the rows without using up any hold or fade time.
  Update(0.0f);
  // Looks a message up by its text among the visible rows, so a message that has faded out gives
  // null.
  auto node = [&](const char* text) -> CSimpleMessageFrameNode* {
    for (const CSimpleMessageFrameLine& line : frame->m_lines)
      if (line.node->IsVisible() && !strcmp(line.node->m_string->GetText(), text))
        return line.node.get();
    return nullptr;
  };
  // Four steps of 0.5 s use up exactly the 2 s of hold. Multiples of 0.5 are exact in floats, so
  // the limits are met without rounding.
  for (int i = 0; i < 4; ++i)
    Update(0.5f);
  ASSERT_TRUE(node("held"));
  EXPECT_EQ(node("held")->m_color.a, 255);   // held for 2 s at full colour
  for (int i = 0; i < 3; ++i)
    Update(0.5f);
  ASSERT_TRUE(node("held"));
  // After 1.5 s of fading the alpha is 1.5 / 3 * 255 = 127.5, cut to 127. The same value must also
  // have reached the font string.
  EXPECT_EQ(node("held")->m_color.a, 127);   // 1.5 of 3 s of fading left
  NQuillan::CImVector shown;
  node("held")->m_string->GetVertexColor(&shown);
  EXPECT_EQ(shown.a, 127);
  for (int i = 0; i < 3; ++i)
    Update(0.5f);
  EXPECT_FALSE(node("held"));   // gone as its fade reaches 0, at 5 s
  EXPECT_TRUE(node("kept"));
  EXPECT_TRUE(node("forever"));
  // A message that has faded out must also leave the count of visible rows.
  EXPECT_EQ(frame->m_numVisible, 2u);
}

TEST_F(CSimpleMessageFrameTest, ScriptMessagesIgnoreWhatTheyCannotUse) {
  CSimpleMessageFrame* frame = Load("");
  // The colour counts only if red, green and blue are all numbers, otherwise the message is white.
  // A part is clamped to 0..1 and then rounded, so 0.5 becomes 0x80. A missing alpha is full.
  // Without a hold time the keep flag is dropped, and a keep of 0.9 is cut to 0. A number is
  // accepted as text, but an empty or missing text queues nothing.
  const struct {
    const char* args;
    size_t      queued;
    uint32_t    color;       // alpha, red, green, blue
    float       hold;
    int         keep;
  } cases[] = {
    {"", 0, 0, 0, 0},
    {"''", 0, 0, 0, 0},
    {"nil, 1, 0, 0", 0, 0, 0, 0},
    {"'a'", 1, 0xFFFFFFFF, 0, 0},
    {"12", 1, 0xFFFFFFFF, 0, 0},
    {"'a', 1, 0, 0.5", 1, 0xFFFF0080, 0, 0},
    {"'a', 1, 'x', 0", 1, 0xFFFFFFFF, 0, 0},
    {"'a', 0, 0, 1, 0.5, 4, 1", 1, 0x800000FF, 4, 1},
    {"'a', 0, 0, 1, nil, 4, 0.9", 1, 0xFF0000FF, 4, 0},
    {"'a', 0, 0, 1, 1, nil, 1", 1, 0xFF0000FF, 0, 0},
    {"'a', 2, -1, 0/0", 1, 0xFFFF0000, 0, 0},   // clamped; not a number is 0
  };
  for (const auto& c : cases) {
    // No update runs in this test, so the queue has to be emptied by hand before each row.
    frame->m_pending.clear();
    EXPECT_EQ(Run(std::string("M:AddMessage(") + c.args + ")"), "") << c.args;
    ASSERT_EQ(frame->m_pending.size(), c.queued) << c.args;
    if (!c.queued)
      continue;
    EXPECT_EQ(frame->m_pending[0].color.Packed(), c.color) << c.args;
    EXPECT_EQ(frame->m_pending[0].holdTime, c.hold) << c.args;
    EXPECT_EQ(frame->m_pending[0].keep, c.keep) << c.args;
  }
  EXPECT_EQ(frame->m_pending[0].text, "a");
}

TEST_F(CSimpleMessageFrameTest, WithoutAFontThereAreNoRowsAndMessagesWait) {
  CSimpleMessageFrame* frame = Load("", "");
  EXPECT_EQ(frame->m_rows, 0u);
  Add(frame, "waiting");
  Update();
  // With no rows the update must leave the message in the queue and not drop it.
  EXPECT_EQ(frame->m_pending.size(), 1u);
  // The font has to be set before SetRows, which works out the height from it. The layout pass
  // inside SetRows then creates the rows.
  frame->m_attributes.m_fontName   = WIDGET_FONT;
  frame->m_attributes.m_fontHeight = 12 * PIXEL;
  SetRows(frame, 2);
  Update();
  EXPECT_EQ(Shown(frame), (std::vector<std::string>{"waiting"}));
}

TEST_F(CSimpleMessageFrameTest, InsetsAndFadeDurationFromTheLayout) {
  CSimpleMessageFrame* frame =
      Load("fadeDuration=\"-1\"", std::string(FONT) + "<TextInsets><AbsInset left=\"10\" right=\"20\" top=\"5\" bottom=\"0\"/>"
                                  "</TextInsets>");
  // A negative duration from the layout is not used, and the frame keeps 3 seconds.
  EXPECT_FLOAT_EQ(frame->m_fadeDuration, 3.0f);
  EXPECT_FLOAT_EQ(frame->m_insetLeft, 10 * PIXEL);
  EXPECT_FLOAT_EQ(frame->m_insetRight, 20 * PIXEL);
  EXPECT_FLOAT_EQ(frame->m_textRect.l - frame->GetLeft(), 10 * PIXEL);
  // In this rectangle b is the upper edge, so the top inset is measured against it.
  EXPECT_FLOAT_EQ(frame->GetTop() - frame->m_textRect.b, 5 * PIXEL);
  ASSERT_GT(frame->m_rows, 0u);
  CSimpleFontString* row = frame->m_lines[frame->m_rows - 1].node->m_string;   // the top row
  EXPECT_NEAR(row->GetLeft() - frame->GetLeft(), 10 * PIXEL, 1e-6);
  EXPECT_NEAR(frame->GetTop() - row->GetTop(), 5 * PIXEL, 1e-6);
  // The width of 300 less the insets of 10 and 20 leaves 270.
  EXPECT_NEAR(row->GetWidth(), 270 * PIXEL, 1e-6);
  EXPECT_TRUE(frame->m_attributes.m_fontName.size() > 0);
}

}  // namespace
