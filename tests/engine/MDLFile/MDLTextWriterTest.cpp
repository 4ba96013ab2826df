/*
 * Checks the text buffer and the writers that fill it by comparing the finished text with literal
 * strings. Values the text scanner could not read back mark the buffer as refused, and later
 * appends leave the recorded text alone. The remaining tests cover fields dropped for being near
 * zero, the layout of lists, and what happens when an append or the whole buffer outgrows its
 * size.
 */
#include "MDLFile/MDLTextWriter.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLKeyframe.h"
#include "MDLFile/MDLScanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using NQuillan::C3Vector;

TEST(MDLTextWriter, ValuesThatWouldNotReadBackRefuseTheText) {
  struct CASE {
    const char* name;
    void (*write)(CMDLTextBuffer&);
    const char* refused;
  } cases[] = {
    {"quote in a name", [](CMDLTextBuffer& o) { o.Append("%s \"%s\" {\n", "Bone", "Arm\"L"); }, "Bone \"Arm\"L\" {"},
    {"nan", [](CMDLTextBuffer& o) { o.Append("\t%s %g,\n", "BoundsRadius", std::nan("")); }, "BoundsRadius nan,"},
    {"infinity", [](CMDLTextBuffer& o) { float v[3] = {0, INFINITY, 0}; MDLFileWriteTextFloats(o, v, 3); },
     "{ 0, inf, 0 },"},
    {"fine", [](CMDLTextBuffer& o) { o.Append("\t%s %d, %u %g %c %08X\n", "x", -1, 2u, 0.5, 'c', 7u); }, nullptr},
  };
  for (const CASE& c : cases) {
    CMDLTextBuffer out;
    out.Append("%s\n", "first");
    c.write(out);
    // For the "fine" case this is the first refusal, so finding "nan" recorded shows that the case
    // itself was accepted.
    out.Append("%g\n", std::nan(""));   // only the first refusal is kept
    EXPECT_TRUE(out.Refused()) << c.name;
    EXPECT_STREQ(out.RefusedText(), c.refused ? c.refused : "nan") << c.name;
  }
  CMDLTextBuffer clean;
  clean.Append("%s \"%s\" %g\n", "Model", "ok", 1.5);
  EXPECT_FALSE(clean.Refused());
  EXPECT_STREQ(clean.Data(), "Model \"ok\" 1.5\n");
}

TEST(MDLTextWriter, OmitWhenZeroAndLists) {
  MDLFileInitialize();
  CMDLTextBuffer out;
  // 2^-22 is about 2.38e-7, so 2e-7 and 2.3e-7 count as zero while the 2.5e-7 below does not. One
  // component over the limit is enough to write the whole vector, zeros included.
  MDLWriteTextVector(out, "\t", MDLTOK_MINIMUMEXTENT, C3Vector(2e-7f, -2e-7f, 0));
  MDLWriteTextFloat(out, "\t", MDLTOK_BOUNDSRADIUS, -2.3e-7f);
  EXPECT_STREQ(out.Data(), "") << "within 2^-22 of zero";
  MDLWriteTextVector(out, "\t", MDLTOK_MINIMUMEXTENT, C3Vector(0, 0, 2.5e-7f));
  MDLWriteTextFloat(out, "", MDLTOK_BOUNDSRADIUS, 3);
  float    one = 1.5f, three[3] = {1, 2, 3};
  uint32_t ids[2] = {4, 4294967295u};
  MDLFileWriteTextFloats(out, &one, 1);
  MDLFileWriteTextFloats(out, three, 3);
  MDLFileWriteTextUnsigneds(out, ids, 2);
  MDLFileWriteTextUnsigneds(out, ids, 1);
  EXPECT_STREQ(out.Data(),
               "\tMinimumExtent { 0, 0, 2.5e-07 },\n"
               "BoundsRadius 3,\n"
               "1.5,\n"
               "{ 1, 2, 3 },\n"
               "{ 4, 4294967295 },\n"
               "4,\n");
}

TEST(MDLTextWriter, AppendsAreCutAndTheBufferGrows) {
  CMDLTextBuffer out;
  std::string    longText(2000, 'a');
  out.Append("%s", longText.c_str());
  // One append yields at most MDLTEXT_APPEND - 1 characters, the last place being kept for the
  // terminator; the rest is dropped.
  EXPECT_EQ(out.Size(), MDLTEXT_APPEND - 1);
  std::string line(1000, 'b');
  line += "\n";
  // The loop runs past the reserve plus one growth step, so the checks below read a buffer that
  // has had to grow.
  while (out.Size() < MDLTEXT_RESERVE + MDLTEXT_GROWTH + 10)
    out.Append("%s", line.c_str());
  EXPECT_EQ(out.Data()[out.Size()], 0);
  EXPECT_EQ(out.Data()[out.Size() - 1], '\n');
  // The cut text ends at index MDLTEXT_APPEND - 2, so this is the second 'b': the next append
  // overwrote the old terminator.
  EXPECT_EQ(out.Data()[MDLTEXT_APPEND], 'b');
}
