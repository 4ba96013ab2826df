// Faces: one face per file name in any letter case, read once from the archives, freed with its
// last user.
#include "GxuFontFixture.h"

#include "DpkWrite.h"
#include "tests/Yrask/DpkFixture.h"

#include <cstring>

namespace {

// Checks how face records are shared, counted and freed, both through fonts and through direct
// create and close calls. One test serves a face from an archive and counts reads with a hook
// while two fonts ask for it under different spellings. The others cover requests that give no
// face and calls on a null handle. The fixture starts the font layer before each test.
class GxuFontFaceTest : public GxuFontFixture {};
class GxuFontFaceDeathTest : public GxuFontFixture {};

uint32_t s_archiveReads = 0;
void     CountRead(const char*, uint64_t, uint32_t) { ++s_archiveReads; }

}  // namespace

TEST_F(GxuFontFaceTest, NamesInAnyCaseShareOneFaceReadOnce) {
  std::string face = ReadFile(std::string(DEJAVU_DIR) + "DejaVuSans.ttf");
  CDpkWriter  writer;
  // The fixture copies no loose file of this name, so the face has to come from the archive, where
  // the hook counts its reads.
  writer.Add("Fonts\\Archived.ttf", std::vector<uint8_t>(face.begin(), face.end()));
  std::string path    = WriteArchive(writer, m_dir, "fonts.DPK");
  ANYARCHIVE* archive = nullptr;
  ASSERT_TRUE(YFileOpenAnyArchive(path.c_str(), 0, 0, &archive));
  s_archiveReads = 0;
  YFileSetArchiveReadHook(CountRead);
  CGxFont* a = Font(0.02f, 0, "Fonts\\Archived.ttf");
  uint32_t firstReads = s_archiveReads;
  CGxFont* b = Font(0.03f, EGxFontFlags_Outline, "FONTS\\archived.TTF");
  // Unhooked before the ASSERT, which returns at once on failure and would leave the hook set for
  // later tests.
  YFileSetArchiveReadHook(nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_GT(firstReads, 0u);
  EXPECT_EQ(s_archiveReads, firstReads);   // the second font read nothing
  EXPECT_EQ(a->m_faceHandle, b->m_faceHandle);
  EXPECT_EQ(GxuFontFaceCount(), 1u);
  EXPECT_EQ(a->m_faceHandle->m_refcount, 3);   // two users and the record itself
  EXPECT_STREQ(GxuFontGetFontName(b), "Fonts\\Archived.ttf");   // the name as first given
  GxuFontDestroy(&a);
  EXPECT_EQ(b->m_faceHandle->m_refcount, 2);
  GxuFontDestroy(&b);
  EXPECT_EQ(GxuFontFaceCount(), 0u);
  YFileCloseAnyArchive(archive);
}

TEST_F(GxuFontFaceTest, RequestsThatFindNoFace) {
  FT_Library library = GxuFontLibrary();
  EXPECT_EQ(GxuFontFaceCreate(nullptr, library), nullptr);
  EXPECT_EQ(GxuFontFaceCreate("", library), nullptr);
  EXPECT_EQ(GxuFontFaceCreate(SANS_FACE, nullptr), nullptr);
  EXPECT_EQ(GxuFontFaceCreate("Fonts\\Missing.ttf", library), nullptr);
  HFACE face = GxuFontFaceCreate(SANS_FACE, library);
  ASSERT_TRUE(face);
  // One for this caller and one for the record itself, so the single close below frees the face.
  EXPECT_EQ(face->m_refcount, 2);
  EXPECT_TRUE(GxuFontFaceGetFace(face)->charmap);
  EXPECT_EQ(GxuFontFaceGetFace(face)->charmap->encoding, FT_ENCODING_UNICODE);
  GxuFontFaceClose(face);
  EXPECT_EQ(GxuFontFaceCount(), 0u);
}

TEST_F(GxuFontFaceDeathTest, NullHandles) {
  EXPECT_DEATH(GxuFontFaceGetFace(nullptr), Literally("handle"));
  EXPECT_DEATH(GxuFontFaceGetName(nullptr), Literally("handle"));
  EXPECT_DEATH(GxuFontFaceClose(nullptr), Literally("handle"));
}
