/*
 * Exercises the model cache through its public calls: custom models go in under a file name,
 * lookups hand back copies, and flushes, removals and clears take entries out. Each test passes
 * its own clock value to the insertions and flushes, so ageing is checked to the millisecond
 * without waiting. The cache is shared by the whole process, so the fixture clears it after each
 * test. The tests fix three rules: how a name becomes a key, when an entry is old enough to go,
 * and what counts as use.
 */
#include "Model/ModelPrivate.h"

#include "Base/Status.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Base time in milliseconds; flush times are written as offsets from it.
constexpr uint32_t T0 = 1000000;

class ModelCache : public ::testing::Test {
protected:
  // This body runs before m_quad and m_device are destroyed, so the cached models go while the
  // device still exists.
  ~ModelCache() override { ModelCacheClear(); }

  // Caches a fresh custom model under the name; the cache's copy is then its only user.
  void Add(const char* name, uint32_t now = T0, CStatus* status = nullptr) {
    HMODEL model = m_quad.Create(nullptr);
    ModelCacheAddAt(name, model, 0, now, status);
    HandleClose(model);
  }
  // A hit is a copy the caller owns. It must be closed here, or the entry would count as in use
  // and a later flush would keep it.
  bool Cached(const char* name) {
    HMODEL copy = ModelCacheFind(name, nullptr);
    if (copy)
      HandleClose(copy);
    return copy != nullptr;
  }

  CGxTestDeviceScope m_device;
  CQuad              m_quad;
};

}  // namespace

TEST_F(ModelCache, KeysIgnoreCaseAndExtensionButNotTheSeparator) {
  Add("World\\Tree.mdx");
  Add("A.v2\\tree.mdx");
  struct Row {
    const char* name;
    bool        found;
  } rows[] = {
      {"World\\Tree.mdx", true}, {"WORLD\\TREE.MDL", true}, {"world\\tree", true},
      {"World/Tree.mdx", false},   // hashes alike, compares apart
      {"World\\Tree2.mdx", false}, {"A.v2\\tree.mdl", true},
      {"A.v2\\rock.mdx", false},   // a dot in a folder name starts no extension
      {"A", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Cached(r.name), r.found) << r.name;
  HMODEL copy = ModelCacheFind("world\\tree.mdx", nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(ModelIsLoaded(copy, 0));
  EXPECT_EQ(copy->m_refcount, 1) << "the caller owns the copy";
  HandleClose(copy);
  EXPECT_DEATH(ModelCacheFind(nullptr, nullptr), "sourcefile");
}

// Every letter in either case, at every place of the key's words, and names cut to the key's
// 259 characters.
TEST_F(ModelCache, LongKeysFoldEveryLetterAndAreCut) {
  const std::string lower = "abcdefghijklmnopqrstuvwxyz\\0123456789_abcdefghijklmnopqrstuvwxyz";
  std::string       upper = lower;
  for (char& c : upper)
    c = (char)std::toupper((unsigned char)c);
  Add((lower + ".mdx").c_str());
  // 300 characters are cut to 259 on insertion, so a lookup with 259 equal letters and any tail
  // hits, while 258 letters give a different key.
  const std::string cut(300, 'q');
  Add(cut.c_str());
  struct Row {
    std::string name;
    bool        found;
  } rows[] = {
      {upper + ".MDX", true},
      {upper.substr(1), false},
      {std::string(259, 'Q') + "tail.mdx", true},
      {std::string(258, 'q'), false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Cached(r.name.c_str()), r.found) << r.name;
}

TEST_F(ModelCache, IdleEntriesGoAfterThirtySecondsFourAFlush) {
  for (const char* name : {"a.mdx", "b.mdx", "c.mdx", "d.mdx", "e.mdx"})
    Add(name);
  CStatus status;
  // Age 29999 is one millisecond short. At exactly 30000 an entry may go, but one flush takes four
  // at most, so the fifth needs a second call.
  EXPECT_EQ(ModelCacheFlush(T0 + 29999, &status), 0);
  EXPECT_EQ(ModelCacheCount(), 5u);
  EXPECT_TRUE(status.IsEmpty());
  EXPECT_EQ(ModelCacheFlush(T0 + 30000, &status), 1);
  EXPECT_EQ(ModelCacheCount(), 1u);
  EXPECT_TRUE(Cached("e.mdx")) << "oldest first";
  ASSERT_NE(status.Head(), nullptr);
  EXPECT_EQ(std::string(status.Head()->text), "4 model(s) flushed from model cache\n");
  EXPECT_EQ(status.Head()->severity, 0);
  EXPECT_EQ(ModelCacheFlush(T0 + 30000, nullptr), 1);
  EXPECT_EQ(ModelCacheCount(), 0u);
  EXPECT_EQ(ModelCacheFlush(T0 + 90000, nullptr), 0);
}

TEST_F(ModelCache, AModelInUseMovesToTheYoungEnd) {
  Add("shown.mdx");
  Add("idle.mdx");
  HMODEL shown = ModelCacheFind("shown.mdx", nullptr);
  // The held copy marks the model as in use, so it is requeued with last use T0 + 30000. At T0 +
  // 59999 its age is 29999 and it stays even once closed; at T0 + 60001 it is 30001 and goes.
  EXPECT_EQ(ModelCacheFlush(T0 + 30000, nullptr), 1) << "the idle one goes, the shown one stays";
  EXPECT_EQ(ModelCacheCount(), 1u);
  EXPECT_EQ(ModelCacheFlush(T0 + 59999, nullptr), 0) << "put back with last use = the flush";
  HandleClose(shown);
  EXPECT_EQ(ModelCacheFlush(T0 + 59999, nullptr), 0);
  EXPECT_EQ(ModelCacheFlush(T0 + 60001, nullptr), 1);
}

TEST_F(ModelCache, AHitDoesNotRefreshTheEntry) {
  Add("copied.mdx");
  // Looks the entry up at each of 29 seconds. Its age still counts from the insertion, so it goes
  // at T0 + 30000.
  for (uint32_t s = 1; s < 30; ++s) {
    EXPECT_TRUE(Cached("copied.mdx"));
    EXPECT_EQ(ModelCacheFlush(T0 + 1000 * s, nullptr), 0);
  }
  EXPECT_EQ(ModelCacheFlush(T0 + 30000, nullptr), 1);
  EXPECT_FALSE(Cached("copied.mdx"));
}

TEST_F(ModelCache, RemoveAndClear) {
  ModelCacheRemove("never.mdx");   // before the table exists
  Add("one.mdx");
  Add("two.mdx");
  ModelCacheRemove("never.mdx");
  EXPECT_EQ(ModelCacheCount(), 2u);
  ModelCacheRemove("ONE.mdl");
  EXPECT_FALSE(Cached("one.mdx"));
  EXPECT_TRUE(Cached("two.mdx"));
  ModelCacheClear();
  EXPECT_EQ(ModelCacheCount(), 0u);
  EXPECT_FALSE(Cached("two.mdx"));
  Add("three.mdx");
  EXPECT_TRUE(Cached("three.mdx")) << "the table stays usable";
}

// An insertion flushes first: the old entry goes when the new one comes.
TEST_F(ModelCache, AnInsertionAgesTheCache) {
  Add("old.mdx");
  CStatus status;
  // The old entry is 40000 ms old here, and the flush inside the insertion reports to the status
  // passed in.
  Add("new.mdx", T0 + 40000, &status);
  EXPECT_FALSE(Cached("old.mdx"));
  EXPECT_TRUE(Cached("new.mdx"));
  EXPECT_FALSE(status.IsEmpty());
}
