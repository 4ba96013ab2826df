// Simple HTML: plain text and foreign roots as one paragraph, line breaks and links spliced at
// the positions the reader recorded, link buttons that report to the frame's handlers, headings
// that fall back to the paragraph font, images placed below the last block, and colours that
// reach only later text.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleHTML.h"
#include "Frame/CSimpleHyperlinkButton.h"

namespace {

// Feeds texts to a simple HTML frame and checks the blocks, link buttons and layout that come out.
// Load builds the frame H with handlers that append to the global log, SetText turns a text into
// regions in m_content and buttons in m_links, and Blocks reads the text blocks back. Positions
// can be checked only after Layout(). A new text replaces all the content of the one before.
class CSimpleHTMLTest : public WidgetFixture {
protected:
  CSimpleHTML* Load(const std::string& fonts = FONT) {
    EXPECT_EQ(LoadXML("<SimpleHTML name=\"H\"><Size><AbsDimension x=\"300\" y=\"200\"/></Size>"
                      "<Anchors><Anchor point=\"CENTER\"/></Anchors>" + fonts +
                      "<Scripts><OnHyperlinkEnter>log = (log or '') .. 'enter ' .. arg1 .. ';'</OnHyperlinkEnter>"
                      "<OnHyperlinkLeave>log = (log or '') .. 'leave ' .. arg1 .. ';'</OnHyperlinkLeave>"
                      "<OnHyperlinkClick>log = (log or '') .. 'click ' .. arg1 .. ' ' .. arg2 .. ';'</OnHyperlinkClick>"
                      "<OnEnter>log = (log or '') .. 'frame;'</OnEnter></Scripts></SimpleHTML>"),
              1);
    Layout();
    // The cast is not checked. It holds because the layout above declares H as a SimpleHTML
    // element.
    return static_cast<CSimpleHTML*>(Frame("H"));
  }
  // Images in the content fail the dynamic_cast and are left out. A block without a text counts as
  // an empty string, since a std::string cannot be made from null.
  static std::vector<std::string> Blocks(CSimpleHTML* html) {
    std::vector<std::string> texts;
    for (CSimpleRegion* region : html->m_content)
      if (auto* string = dynamic_cast<CSimpleFontString*>(region))
        texts.push_back(string->GetText() ? string->GetText() : "");
    return texts;
  }
  static std::string Html(const std::string& body) { return "<HTML><BODY>" + body + "</BODY></HTML>"; }
  static constexpr const char* FONT =
      "<FontString font=\"Fonts\\DejaVuSans.ttf\"><FontHeight><AbsValue val=\"12\"/></FontHeight></FontString>";
};

TEST_F(CSimpleHTMLTest, TextsBecomeBlocks) {
  // The html field is the result expected from SetText: false means that the text was shown as it
  // stands. A link becomes "|H", its target, "|h", its words and "|h". A link with an empty or
  // missing target is dropped with its words, which makes "a c". A line break between blocks is a
  // block of its own, and an empty text still gives one empty block.
  const struct {
    std::string              text;
    bool                     html;
    std::vector<std::string> blocks;
    const char*              warning;
  } cases[] = {
    {"plain |cffff0000words|r", false, {"plain |cffff0000words|r"}, nullptr},
    {"<P>not html</P>", false, {"<P>not html</P>"}, "Unknown element type: P (expected HTML)"},
    {"<HTML><HEAD/><BODY><P>x</P></BODY></HTML>", true, {"x"}, "Unknown element type: HEAD (expected BODY)"},
    {Html("<P>a<BR/>b</P>"), true, {"a\nb"}, nullptr},
    {Html("<P>See <A href=\"item:1\">this</A>.</P>"), true, {"See |Hitem:1|hthis|h."}, nullptr},
    {Html("<P>Go <A href=\"x\">here</A> now</P>"), true, {"Go |Hx|hhere|hnow"}, nullptr},
    {Html("<P><BR/>Text</P>"), true, {"\nText"}, nullptr},
    {Html("<P>a<A href=\"\">b</A>c<A>d</A></P>"), true, {"a c"}, nullptr},
    {Html("<P>a<B>b</B></P><BR/><H1>h</H1><Q/>"), true, {"a", "\n", "h"}, "Unknown element type: Q"},
    {"", false, {""}, nullptr},
  };
  CSimpleHTML* html = Load();
  for (const auto& c : cases) {
    // Messages add up, so without this a warning from an earlier row could satisfy a later one.
    m_status.Clear();
    EXPECT_EQ(html->SetText(c.text.c_str(), &m_status), c.html) << c.text;
    EXPECT_EQ(Blocks(html), c.blocks) << c.text;
    if (c.warning) {
      EXPECT_TRUE(HasMessage(c.warning)) << c.text;
    }
  }
}

TEST_F(CSimpleHTMLTest, LinkButtonsReportToTheFrame) {
  CSimpleHTML* html = Load();
  EXPECT_EQ(Run("H:SetText('" + Html("<P>See <A href=\"item:1\">this</A>.</P>") + "')"), "");
  ASSERT_EQ(html->m_links.size(), 1u);
  CSimpleHyperlinkButton* button = html->m_links[0];
  EXPECT_STREQ(button->GetLink(), "item:1");
  EXPECT_TRUE(button->IsVisible());
  // The button is visible before this pass, but button and block have no usable rectangles until
  // they are laid out.
  Layout();
  NQuillan::CRect rect, block;
  ASSERT_TRUE(button->GetRect(&rect));
  ASSERT_TRUE(html->m_lastBlock->GetRect(&block));
  // Over the shown word, not over "See ".
  const float see = html->m_lastBlock->GetTextWidth("See ", 4);
  // The codes around the link take up no width, so the button starts right after the four
  // characters of "See " and is as wide as "this".
  EXPECT_NEAR(rect.l - block.l, see, 0.002f);
  EXPECT_NEAR(rect.r - rect.l, html->m_lastBlock->GetTextWidth("this", 4), 0.002f);
  const float x = (rect.l + rect.r) / 2, y = (rect.t + rect.b) / 2;
  // Empties the log so that it holds only what the mouse events below add.
  EXPECT_EQ(Run("log = nil"), "");
  // The mouse enters the link, clicks it with button 4, the right one, and leaves for a corner
  // outside the frame. The frame's own OnEnter would add "frame;", and its absence from the log
  // shows that the button took the mouse.
  m_top->OnMouseMove(MouseAt(x, y));
  m_top->OnMouseDown(MouseAt(x, y, 4, 4));
  m_top->OnMouseUp(MouseAt(x, y, 4, 0));
  m_top->OnMouseMove(MouseAt(0.01f, 0.01f));
  EXPECT_EQ(Global("log"), "enter item:1;click item:1 RightButton;leave item:1;");
  // A new text gives the button back to the pool, hidden.
  html->SetText("plain", nullptr);
  EXPECT_TRUE(html->m_links.empty());
  EXPECT_EQ(html->m_linkPool.size(), 1u);
  EXPECT_FALSE(button->IsVisible());
  // Two links need two buttons: one comes out of the pool, which is then empty, and one is new.
  html->SetText(Html("<P><A href=\"a\">one</A> <A href=\"b\">two</A></P>").c_str(), nullptr);
  EXPECT_EQ(html->m_links.size(), 2u);
  EXPECT_TRUE(html->m_linkPool.empty());
}

TEST_F(CSimpleHTMLTest, HeadingsImagesAndColours) {
  CSimpleHTML* html = Load(std::string(FONT) +
                           "<FontStringHeader1 font=\"Fonts\\DejaVuSans.ttf\"><FontHeight><AbsValue val=\"20\"/>"
                           "</FontHeight></FontStringHeader1>");
  html->SetText(Html("<H1>big</H1><H2 align=\"RIGHT\">small</H2><IMG src=\"Interface\\Test\\Icon.tga\" align=\"CENTER\" "
                     "width=\"64\" height=\"32\"/><P>below</P>").c_str(), nullptr);
  Layout();
  // The casts below rely on this number and on the order in the text: two headings, the image, the
  // paragraph.
  ASSERT_EQ(html->m_content.size(), 4u);
  auto* h1    = static_cast<CSimpleFontString*>(html->m_content[0]);
  auto* h2    = static_cast<CSimpleFontString*>(html->m_content[1]);
  auto* image = static_cast<CSimpleTexture*>(html->m_content[2]);
  auto* below = static_cast<CSimpleFontString*>(html->m_content[3]);
  EXPECT_GT(h1->m_fontHeight, h2->m_fontHeight);   // H2 has no font: the paragraph's
  // RIGHT is stored as 4, and the heading without an align attribute has 1.
  EXPECT_EQ(h2->m_stringFlags & FONTSTRING_JUSTIFY_H, 4u);
  EXPECT_EQ(h1->m_stringFlags & FONTSTRING_JUSTIFY_H, 1u);
  EXPECT_NEAR(image->GetCenterX(), html->GetCenterX(), 1e-5);
  // Each block hangs from the bottom of the one before, images included.
  EXPECT_NEAR(image->GetTop(), h2->GetBottom(), 1e-5);
  EXPECT_NEAR(image->GetWidth(), 64 * PIXEL, 1e-6);
  EXPECT_NEAR(below->GetTop(), image->GetBottom(), 1e-5);
  // Centring the image must not shift what follows, so the paragraph is back at the frame's left
  // edge.
  EXPECT_NEAR(below->GetLeft(), html->GetLeft(), 1e-5);

  EXPECT_EQ(Run("H:SetTextColor(1, 0, 0)"), "");
  NQuillan::CImVector color;
  below->GetVertexColor(&color);
  EXPECT_EQ(color.Packed(), 0xFFFFFFFFu);   // the shown text keeps its colour
  EXPECT_EQ(Run("H:SetText('" + Html("<P>red</P>") + "')"), "");
  ASSERT_EQ(html->m_content.size(), 1u);
  html->m_content[0]->GetVertexColor(&color);
  // Packed colours have alpha in the top byte, then red, green and blue, so this is opaque red.
  EXPECT_EQ(color.Packed(), 0xFFFF0000u);
  EXPECT_EQ(Run("H:SetText()"), "");   // no text: empty
  EXPECT_EQ(Blocks(html), std::vector<std::string>{""});
}

// Every link button is anchored to its text block; placing 20 000 of them costs a few steps
// each, not a walk over all the buttons queued before.
TEST_F(CSimpleHTMLTest, ATextWithManyLinksSetsInLinearWork) {
  CSimpleHTML* html = Load();
  std::string  body = "<P>";
  for (int i = 0; i < 20000; ++i)
    body += "<A href=\"l" + std::to_string(i) + "\">x</A> ";
  body += "</P>";
  // The counter is static and never belongs to one frame alone, so only the difference across
  // SetText is judged.
  const uint64_t before = CLayoutFrame::LayoutWalkSteps();
  html->SetText(Html(body).c_str(), nullptr);
  const size_t links = html->m_links.size();
  EXPECT_GE(links, 20000u);
  // For 20 000 links the bound is 400 000 steps. A walk over all earlier buttons for each new one
  // would take about 200 million.
  EXPECT_LE(CLayoutFrame::LayoutWalkSteps() - before, 20 * links);
  Layout();
  NQuillan::CRect rect;
  // The first and the last button must both have a rectangle, so the cheap queueing has not lost
  // either end.
  EXPECT_TRUE(html->m_links.front()->GetRect(&rect));
  EXPECT_TRUE(html->m_links.back()->GetRect(&rect));
}

}  // namespace
