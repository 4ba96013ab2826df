// The archive format: header search, name hashes, cipher, keys, sector arithmetic, attributes.
#include "DpkFixture.h"

#include "Yrask/Source/Dpk.h"
#include "Yrask/Source/DpkConstants.h"
#include "YErr.h"

#include <zlib.h>

#include <cstring>

// With 300 bytes of junk the header sits at 512, so an offset counted from the start of the file
// instead of from the header would land 512 bytes early. Reading the enciphered file back byte for
// byte therefore proves both the header search and the base of the offsets.
TEST(DpkFormat, HeaderBehindJunkIsFoundAndOffsetsTakenFromIt) {
  TempDir              dir;
  std::vector<uint8_t> data = RandomBytes(9000, 1);
  DPKWRITEOPTIONS      options;
  options.junkPrefix = 300;   // the header lands at 512
  CDpkWriter writer(options);
  writer.Add("Interface\\Glue.txt", data, DPK_FLAG_EXISTS | DPK_FLAG_ENCRYPTED | DPK_FLAG_FIXKEY);
  std::vector<uint8_t> bytes = writer.Build();
  // Copied out with memcpy because the bytes carry no alignment promise for a uint32_t.
  uint32_t             magic;
  memcpy(&magic, bytes.data() + 512, 4);
  EXPECT_EQ(magic, DPK_MAGIC);
  ASSERT_EQ(bytes[0], 3);   // junk, not a header
  std::string path = WriteArchive(writer, dir, "junk.dpk");

  ARCHIVEREC* archive = nullptr;
  ASSERT_TRUE(YFileOpenArchive(path.c_str(), 0, 0, &archive));
  EXPECT_EQ(ReadAll(archive, "Interface\\Glue.txt"), data);
  YFileCloseArchive(archive);
}

TEST(DpkFormat, CaseAndSlashVariantsHashAlike) {
  const char* variants[] = {"Interface\\FrameXML\\UI.toc", "interface/framexml/ui.TOC", "INTERFACE\\FRAMEXML/UI.TOC"};
  for (uint32_t type = 0; type < 4; ++type)
    for (const char* v : variants)
      EXPECT_EQ(DpkHashString(v, type), DpkHashString(variants[0], type)) << v << " type " << type;
  // The types differ from each other, and other names differ.
  EXPECT_NE(DpkHashString(variants[0], 0), DpkHashString(variants[0], 1));
  // The two names differ in one letter, toc against tac.
  EXPECT_NE(DpkHashString(variants[0], 1), DpkHashString("Interface\\FrameXML\\UI.tac", 1));
  // Only ASCII letters change case: a byte above 127 is taken as it is.
  EXPECT_NE(DpkHashString("\xC3\xA4", 1), DpkHashString("\xC3\x84", 1));
}

TEST(DpkFormat, SectorArithmetic) {
  // The size is 512 shifted left by the argument: 512 << 3 is 4096.
  EXPECT_EQ(DpkSectorSize(3), 4096u);
  EXPECT_EQ(DpkSectorSize(0), 512u);
  EXPECT_EQ(DpkSectorCount(10000, 4096), 3u);
  EXPECT_EQ(DpkSectorFullSize(10000, 4096, 0), 4096u);
  // The last sector holds the rest: 10000 - 2 * 4096 = 1808.
  EXPECT_EQ(DpkSectorFullSize(10000, 4096, 2), 1808u);
  EXPECT_EQ(DpkSectorFullSize(8192, 4096, 1), 4096u);   // a multiple: the last is full
  EXPECT_EQ(DpkSectorCount(0, 4096), 0u);

  // The writer's compressed 10000-byte file begins with a 4-word offset table.
  CDpkWriter writer;
  // Without the list file, "a" is the one file added, and the test finds its data straight behind
  // the header.
  writer.Options().listfile = false;
  writer.Add("a", TextBytes(10000, 2), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, 0x02);
  std::vector<uint8_t> bytes = writer.Build();
  uint32_t             first;
  memcpy(&first, bytes.data() + DPK_HEADER_SIZE, 4);
  // 10000 bytes make 3 sectors, and the table has one more word for the end of the last: 4 words
  // of 4 bytes, so the first sector starts at 16.
  EXPECT_EQ(first, 16u);
}

TEST(DpkFormat, CipherWholeWordsOnly) {
  // 1023 is 255 words of 4 bytes plus 3 bytes over, which the cipher must leave alone.
  std::vector<uint8_t> plain = RandomBytes(1023, 3);
  std::vector<uint8_t> data  = plain;
  const uint32_t       key   = DpkFileKey("Sound\\Music\\Zone.mp3", 0, 0, 0);
  DpkEncipher(data.data(), data.size(), key);
  EXPECT_TRUE(std::equal(data.end() - 3, data.end(), plain.end() - 3));   // 3 plain bytes
  size_t changed = 0;
  for (size_t w = 0; w < 255; ++w)
    changed += memcmp(&data[w * 4], &plain[w * 4], 4) != 0;
  EXPECT_EQ(changed, 255u);   // 255 enciphered words
  DpkDecipher(data.data(), data.size(), key);
  EXPECT_EQ(data, plain);
  // The data is plain again here, so deciphering it once more under a wrong key has to scramble
  // it.
  DpkDecipher(data.data(), data.size(), key + 1);   // another key gives other words
  EXPECT_NE(data, plain);
}

TEST(DpkFormat, Keys) {
  EXPECT_STREQ(DpkLastComponent("C:\\Data\\model.dpk:Creature\\Bear\\Bear.mdx"), "Bear.mdx");
  EXPECT_STREQ(DpkLastComponent("Textures/Sky.blp"), "Sky.blp");
  EXPECT_STREQ(DpkLastComponent("plain"), "plain");
  uint32_t base = DpkHashString("Bear.mdx", DPK_HASH_KEY);
  EXPECT_EQ(DpkFileKey("Creature\\Bear\\Bear.mdx", 1000, 77, 0), base);
  // With this flag the second argument is added to the name's hash and the third is then XORed in;
  // in the case above, without the flag, both are ignored.
  EXPECT_EQ(DpkFileKey("Creature\\Bear\\Bear.mdx", 1000, 77, DPK_FLAG_FIXKEY), (base + 1000) ^ 77u);
  EXPECT_EQ(DpkHashTableKey(), DpkHashString(DPK_HASHTABLE_NAME, DPK_HASH_KEY));
  EXPECT_NE(DpkHashTableKey(), DpkBlockTableKey());
}

TEST(DpkFormat, Crc32IsZlibs) {
  // The sizes 7, 8 and 9 lie around an eight-byte step, and 100003 leaves a tail after a long run.
  // At size 0 the data pointer may be null, for which zlib returns 0.
  for (size_t size : {0u, 1u, 7u, 8u, 9u, 4096u, 100003u}) {
    std::vector<uint8_t> data = RandomBytes(size, uint32_t(size));
    EXPECT_EQ(DpkCrc32(0, data.data(), size), uint32_t(crc32(0, data.data(), uInt(size)))) << size;
  }
  std::vector<uint8_t> data = RandomBytes(1000, 9);
  // The result of one call is the start value of the next, so 333 and 667 bytes in turn must equal
  // 1000 at once.
  EXPECT_EQ(DpkCrc32(DpkCrc32(0, data.data(), 333), data.data() + 333, 667), DpkCrc32(0, data.data(), 1000));
}

TEST(DpkFormat, AttributesSize) {
  EXPECT_EQ(DpkAttributesSize(0, 10), 8u);
  EXPECT_EQ(DpkAttributesSize(DPK_ATTR_CRC32, 10), 48u);
  // Ten entries take 4, 8 and 16 bytes each in the three arrays, behind 8 leading bytes.
  EXPECT_EQ(DpkAttributesSize(DPK_ATTR_CRC32 | DPK_ATTR_FILETIME | DPK_ATTR_DIGEST, 10), 8u + 40 + 80 + 160);
  EXPECT_EQ(DpkAttributesSize(DPK_ATTR_DIGEST, 0xFFFFFFFF), 8 + 16 * uint64_t(0xFFFFFFFF));   // no wrap
}

// A wrong CRC-32 fails the straight read only while the attributes file fits its flags.
TEST(DpkFormat, MisSizedAttributesDisableCrcTest) {
  struct Row {
    uint32_t present;
    bool     misfit;
    bool     readFails;
  } rows[] = {
      {DPK_ATTR_CRC32, false, true},
      {DPK_ATTR_CRC32 | DPK_ATTR_FILETIME | DPK_ATTR_DIGEST, false, true},
      {DPK_ATTR_CRC32, true, false},
      {DPK_ATTR_FILETIME, false, false},   // no CRC array
  };
  // Its handler returns 0, so the provoked report comes back to the reader and the loop can go on.
  ReportCapture capture;
  for (const Row& row : rows) {
    TempDir         dir;
    DPKWRITEOPTIONS options;
    options.attributes       = row.present;
    options.attributesMisfit = row.misfit;
    CDpkWriter writer(options);
    writer.Add("good.bin", RandomBytes(5000, 4));
    // The damage is set on the entry that Add returns, so good.bin beside it stays a control that
    // must read in each row.
    writer.Add("bad.bin", RandomBytes(5000, 5)).damage = DPKW_BAD_CRC;
    std::string path    = WriteArchive(writer, dir, "attr.dpk");
    ARCHIVEREC* archive = nullptr;
    ASSERT_TRUE(YFileOpenArchive(path.c_str(), 0, 0, &archive));
    bool ok = false;
    ReadAll(archive, "good.bin", &ok);
    EXPECT_TRUE(ok);
    // Drops whatever came before, so that the count below belongs to bad.bin alone.
    capture.Clear();
    ReadAll(archive, "bad.bin", &ok);
    EXPECT_EQ(!ok, row.readFails) << row.present << " misfit " << row.misfit;
    EXPECT_EQ(capture.Count(YERR_FILE), row.readFails ? 1u : 0u);
    if (row.readFails) {
      EXPECT_EQ(YErrGetLastError(), YERR_FILE);
    }
    YFileCloseArchive(archive);
  }
}
