/*
 * Checks event objects in the binary EVTS section and in the text EventObject block. Small
 * builders nest the binary form from the inside out: key times go into an event, events go into a
 * section, and their counts and sizes can be made to disagree with the content. Results are
 * checked through the record, the status text and, for valid data, the output of the writers. The
 * text cases cover a wrong key count and key times that run backwards.
 */
#include "MDLFile/MDLEvent.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct EventTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// The leading size counts itself, the node and the chunks: a bare event is 4 + 96 = 100. A
// sizeSlack other than zero makes that size disagree with the bytes that follow.
MDLBytes Event(const MDLBytes& chunks = MDLBytes(), int32_t sizeSlack = 0, uint32_t id = 0) {
  MDLBytes node = MDLBytes::Node("e", id, -1, MDLOBJ_TYPE_EVENT);
  return MDLBytes().U32((uint32_t)(4 + node.Size() + chunks.Size() + sizeSlack)).Raw(node).Raw(chunks);
}

// KEVT carries a key count where other chunks have a byte size. The count is passed apart from the
// times so that a test can claim more keys than it supplies.
MDLBytes Times(uint32_t count, int32_t globalSeq, std::initializer_list<uint32_t> times) {
  MDLBytes b;
  b.Tag("KEVT").U32(count).I32(globalSeq);
  for (uint32_t t : times)
    b.U32(t);
  return b;
}

MDLBytes Evts(uint32_t count, const MDLBytes& events) {
  return MDLBytes().Section("EVTS", MDLBytes().U32(count).Raw(events));
}

}  // namespace

TEST_F(EventTest, BinaryEvents) {
  // Size 8 covers the size word and the zero after it but not the tag, so skipping the chunk ends
  // exactly at the KEVT that follows.
  MDLBytes unknown = MDLBytes().Tag("KXYZ").U32(8).U32(0);
  MDLDATA  data;
  CStatus  status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Evts(2, MDLBytes(Event(MDLBytes(unknown).Raw(Times(2, 1, {10, 20}))))
                                                     .Raw(Event(MDLBytes(), 0, 1)))),
                                &data, &status))
      << StatusText(status);
  ASSERT_EQ(data.events.Count(), 2u);
  const MDLEVENTSECTION& e = data.events[0];
  ASSERT_EQ(e.times.Count(), 2u);
  EXPECT_EQ(e.times.keys[1], 20u);
  EXPECT_EQ(e.times.globalSeqId, 1);
  EXPECT_EQ(data.events[1].objectId, 1u);
  // Written back without the unknown chunk; the event without times has no KEVT.
  data.textures.New();
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "EVTS", &section));
  std::vector<uint8_t> expected =
      Evts(2, MDLBytes(Event(Times(2, 1, {10, 20}))).Raw(Event(MDLBytes(), 0, 1))).Vector();
  // Drops the tag and size of the section, 8 bytes, because MDLTestSection gives only the body.
  expected.erase(expected.begin(), expected.begin() + 8);
  EXPECT_EQ(section, expected);
  EXPECT_EQ(MDLFileEventSize(data.events[1]), 4 + 96u);
}

// Sizes are checked at each level. Five claimed keys need 20 bytes where 8 are left, the KXYZ
// chunk claims 40 bytes with nothing behind its size, and the last event claims 600 bytes but has
// 100. A section that holds just its count word is accepted with no events, even if the count is
// 1000.
TEST_F(EventTest, BrokenSections) {
  struct CASE {
    const char* name;
    MDLBytes    section;
    int         ok;
    const char* status;
  } cases[] = {
    {"count alone, whatever it says", Evts(1000, MDLBytes()), 1, ""},
    {"shorter than its count word", MDLBytes().Section("EVTS", MDLBytes().U8(3)), 0,
     "3|Error: Section EventObject overran remaining buffer.\n"},
    {"times without keys", Evts(1, Event(Times(0, -1, {}))), 0,
     "2|Error reading event keys portion of event object.\n"},
    {"times past the event", Evts(1, Event(Times(5, -1, {1, 2}))), 0,
     "2|Error reading event keys portion of event object.\n"},
    {"chunk past the event", Evts(1, Event(MDLBytes().Tag("KXYZ").U32(40))), 0,
     "3|Error: Section EventObject overran remaining buffer.\n"},
    {"event past the section", Evts(1, Event(MDLBytes(), 500)), 0,
     "3|Error: Section EventObject overran remaining buffer.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(MDLTestReadBinary(MDLTestFile(c.section), &data, &status), c.ok) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
    if (c.ok) {
      EXPECT_EQ(data.events.Count(), 0u) << c.name;
    }
  }
}

TEST_F(EventTest, TextTrack) {
  const char* text = "EventObject \"Step\" {\n\tEventTrack 3 {\n\t\tDontInterp,\n\t\tGlobalSeqId 2,\n\t\t10,\n"
                     "\t\t20,\n\t}\n}\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status)) << StatusText(status);
  EXPECT_EQ(StatusText(status), "1|Warning (line 7): Expected 3 \"event key frames\", but found 2\n");
  ASSERT_EQ(data.events.Count(), 1u);
  ASSERT_EQ(data.events[0].times.Count(), 2u);
  EXPECT_EQ(data.events[0].times.globalSeqId, 2);
  std::string body = MDLTestTextBody(data);
  // The written count is the real one, 2, and DontInterp is not written back for an event track.
  EXPECT_EQ(body.substr(body.find("EventObject")),
            "EventObject \"Step\" {\n\tEventTrack 2 {\n\t\tGlobalSeqId 2,\n\t\t10,\n\t\t20,\n\t}\n}\n");
}

TEST_F(EventTest, TextTimesRunInOrder) {
  MDLDATA data;
  CStatus status;
  EXPECT_FALSE(MDLTestReadText("EventObject \"Step\" {\n\tEventTrack {\n\t\t20,\n\t\t10,\n\t}\n}\n", &data, &status));
  EXPECT_EQ(StatusLines(status)[0],
            "3|Error (line 4): Key frame 1 at time 10 comes before the time 20 of the key frame before it\n");
}
