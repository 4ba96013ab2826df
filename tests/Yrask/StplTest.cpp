/*
 * Exercises the linked lists, arrays and hash tables of stpl.h against hand-worked results, simple
 * models and counts of live objects. List nodes carry their own links, so one node can be in two
 * lists; hash objects are made by their table from a hash value and a key that the test passes
 * separately, which lets it force collisions. Misuse that the code survives is caught by
 * ReportCapture, and misuse that ends the process is run in death tests. The counters of Counted
 * and g_destroyed are shared between objects, so a test resets them before it relies on them.
 */
#include "stpl.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

// One link for each list a node can be in at the same time; a second list through the same member
// would take the node away from the first.
struct Node {
  int           value = 0;
  TYLink<Node>  linkA;
  TYLink<Node>  linkB;
};

// The member pointer fixes which link a list threads through, so ListA and ListB can hold the same
// node without disturbing each other.
typedef TYList<Node, &Node::linkA> ListA;
typedef TYList<Node, &Node::linkB> ListB;

// Takes the common base, so it serves lists through either link; Next finds the right one from the
// list.
std::vector<int> Values(const TYExplicitList<Node>& list) {
  std::vector<int> out;
  for (Node* n = list.Head(); n; n = list.Next(n))
    out.push_back(n->value);
  return out;
}

// Counts live instances to catch leaks and double destruction in the arrays.
struct Counted {
  static int s_live, s_ctors, s_dtors;
  int  value;
  int* self;   // points at itself while alive: a raw byte move breaks it
  Counted() : value(0), self(&value) { ++s_live; ++s_ctors; }
  // The copy points at its own value, not at the source's, so a properly copied element passes the
  // destructor's check at its new address.
  Counted(const Counted& o) : value(o.value), self(&value) { ++s_live; ++s_ctors; }
  // Leaves self and the counters alone, because assignment neither creates nor ends an object.
  Counted& operator=(const Counted& o) { value = o.value; return *this; }
  ~Counted() {
    // After a raw move self still holds the old address, and after a first destruction it is null;
    // either way it differs from &value.
    EXPECT_EQ(self, &value) << "destroyed twice or moved raw";
    self = nullptr;
    --s_live;
    ++s_dtors;
  }
};
int Counted::s_live, Counted::s_ctors, Counted::s_dtors;

// ---- lists --------------------------------------------------------------------------------------

TEST(StplList, EmptyHeadAndSingleElement) {
  ListA list;
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  Node n;
  list.Link(&n, STPL_LINK_AFTER, nullptr);
  EXPECT_EQ(list.Head(), &n);
  EXPECT_EQ(list.Tail(), &n);
  EXPECT_EQ(list.Next(&n), nullptr);
  EXPECT_EQ(list.Prev(&n), nullptr);
  // The end of the list is marked by a value of zero or below, not necessarily by zero.
  EXPECT_LE(n.linkA.m_next, 0);
}

TEST(StplList, LinkTypesAndRelinkMoves) {
  Node n[4];
  for (int i = 0; i < 4; ++i)
    n[i].value = i;
  ListA list;
  // With no relative element, BEFORE appends at the tail and AFTER inserts at the head, as if the
  // list's own anchor stood between its two ends.
  list.Link(&n[1], STPL_LINK_BEFORE, nullptr);   // 1
  list.Link(&n[0], STPL_LINK_AFTER, nullptr);    // 0 1
  list.Link(&n[3], STPL_LINK_BEFORE, nullptr);   // 0 1 3
  list.Link(&n[2], STPL_LINK_BEFORE, &n[3]);     // 0 1 2 3
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3}));
  // The node is still linked here: Link takes it out of its old place first, so no Unlink is
  // needed.
  list.Link(&n[0], STPL_LINK_AFTER, &n[3]);      // moves 0 to the end
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 0}));
  list.Link(&n[2], STPL_LINK_AFTER, nullptr);    // moves 2 to the head
  EXPECT_EQ(Values(list), (std::vector<int>{2, 1, 3, 0}));
  // Values walks forwards, so the backward link is checked separately.
  EXPECT_EQ(list.Prev(&n[3]), &n[1]);

  // Moving into another list through the same member leaves the first one.
  ListA other;
  // n[1] is unlinked from the first list by this call alone, since both lists use linkA.
  other.Link(&n[1], STPL_LINK_BEFORE, nullptr);
  EXPECT_EQ(Values(list), (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(Values(other), (std::vector<int>{1}));

  list.Unlink(&n[3]);
  EXPECT_FALSE(n[3].linkA.IsLinked());
  EXPECT_EQ(Values(list), (std::vector<int>{2, 0}));
  // The nodes live on the stack, so they may be unlinked but not freed by the list.
  list.UnlinkAll();
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_FALSE(n[2].linkA.IsLinked());
}

TEST(StplList, OneElementInTwoListsAndSelfUnlinkOnDestruction) {
  ListA a;
  ListB b;
  Node  keep;
  keep.value = 7;
  {
    // Dies at the end of this block while it is in both lists; its links must take themselves out,
    // or the lists would go on to a dead node.
    Node gone;
    gone.value = 8;
    a.Link(&keep, STPL_LINK_BEFORE, nullptr);
    a.Link(&gone, STPL_LINK_BEFORE, nullptr);
    // The opposite order in the second list shows that the two chains are independent.
    b.Link(&gone, STPL_LINK_BEFORE, nullptr);
    b.Link(&keep, STPL_LINK_BEFORE, nullptr);
    EXPECT_EQ(Values(a), (std::vector<int>{7, 8}));
    EXPECT_EQ(Values(b), (std::vector<int>{8, 7}));
  }
  EXPECT_EQ(Values(a), (std::vector<int>{7}));
  EXPECT_EQ(Values(b), (std::vector<int>{7}));
}

TEST(StplList, SetLinkOffset) {
  Node n[2];
  TYExplicitList<Node> list;
  EXPECT_EQ(list.LinkOffset(), STPL_LINKOFFSET_UNSET);
  list.SetLinkOffset(offsetof(Node, linkA));
  list.Link(&n[0], STPL_LINK_BEFORE, nullptr);
  list.Link(&n[1], STPL_LINK_BEFORE, nullptr);
  // Setting the offset already in use must leave the contents as they are.
  list.SetLinkOffset(offsetof(Node, linkA));
  EXPECT_EQ(list.Head(), &n[0]);
  EXPECT_EQ(list.Next(&n[0]), &n[1]);
  // A different offset would make the list read the wrong link in its elements, so the list lets
  // go of them first.
  list.SetLinkOffset(offsetof(Node, linkB));
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_FALSE(n[0].linkA.IsLinked());
  EXPECT_FALSE(n[1].linkA.IsLinked());
}

TEST(StplList, Splice) {
  // linktype and relative mean what they mean to Link, but the whole other list goes in at that
  // point in its own order: AFTER element 0 turns 0 1 into 0 10 11 12 1.
  struct Row {
    int              linktype;
    int              relative;   // index into this list's elements, -1 for none
    std::vector<int> expected;
  };
  const Row rows[] = {
      {STPL_LINK_BEFORE, -1, {0, 1, 10, 11, 12}},
      {STPL_LINK_AFTER, -1, {10, 11, 12, 0, 1}},
      {STPL_LINK_AFTER, 0, {0, 10, 11, 12, 1}},
      {STPL_LINK_BEFORE, 0, {10, 11, 12, 0, 1}},
      {STPL_LINK_AFTER, 1, {0, 1, 10, 11, 12}},
      {STPL_LINK_BEFORE, 1, {0, 10, 11, 12, 1}},
  };
  for (const Row& row : rows) {
    Node  mine[2], theirs[3];
    ListA list, other;
    for (int i = 0; i < 2; ++i) {
      mine[i].value = i;
      list.Link(&mine[i], STPL_LINK_BEFORE, nullptr);
    }
    ListA empty;
    // Splicing in an empty list must change nothing at whatever place the row names.
    list.Splice(&empty, row.linktype, row.relative < 0 ? nullptr : &mine[row.relative]);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1}));
    for (int i = 0; i < 3; ++i) {
      theirs[i].value = 10 + i;
      other.Link(&theirs[i], STPL_LINK_BEFORE, nullptr);
    }
    list.Splice(&other, row.linktype, row.relative < 0 ? nullptr : &mine[row.relative]);
    EXPECT_EQ(Values(list), row.expected) << row.linktype << " " << row.relative;
    // The elements are moved, not shared: the source list ends up empty.
    EXPECT_EQ(other.Head(), nullptr);
    // Walk backwards too: the prev chain must be consistent.
    std::vector<int> back;
    for (Node* n = list.Tail(); n; n = list.Prev(n))
      back.insert(back.begin(), n->value);
    EXPECT_EQ(back, row.expected);
    list.UnlinkAll();
  }
}

TEST(StplList, NewNodeDeleteNodeClear) {
  ListA list;
  Node* a = list.NewNode(STPL_LINK_BEFORE);
  // Asks for 16 bytes behind the node, and AFTER puts it at the head, before a.
  Node* b = list.NewNode(STPL_LINK_AFTER, 16);
  // Belongs to no list yet, so it has to be linked further down for Clear to reach it.
  Node* c = list.NewNode(STPL_LINK_NONE);
  EXPECT_EQ(a->value, 0);
  // b + 1 is the first address behind the node, so index 15 is the last of the 16 extra bytes.
  EXPECT_EQ(reinterpret_cast<unsigned char*>(b + 1)[15], 0);   // extra bytes zeroed
  EXPECT_FALSE(c->linkA.IsLinked());
  EXPECT_EQ(list.Head(), b);
  // Returns the element that followed the deleted one, or null after the last, so a loop can
  // delete as it walks.
  EXPECT_EQ(list.DeleteNode(b), a);
  EXPECT_EQ(list.DeleteNode(a), nullptr);
  list.Link(c, STPL_LINK_BEFORE, nullptr);
  list.NewNode(STPL_LINK_BEFORE);
  list.Clear();
  EXPECT_EQ(list.Head(), nullptr);
}

TEST(StplListDeath, ParameterErrors) {
  // In this style the death test runs the test program anew for the child process instead of going
  // on from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ListA list;
  Node  n;
  EXPECT_DEATH(list.Link(&n, 3, nullptr), "Invalid case: linktype=3");
  EXPECT_DEATH(list.Splice(&list, STPL_LINK_BEFORE, nullptr), "list != this");
  EXPECT_DEATH(list.Splice(nullptr, STPL_LINK_BEFORE, nullptr), "list");
  ListB other;
  // The lists thread through different members, so spliced nodes would be followed through the
  // wrong link.
  EXPECT_DEATH(list.Splice(&other, STPL_LINK_BEFORE, nullptr), "list->m_linkoffset == m_linkoffset");
  ListA fine;
  // The link type is checked even though the list to splice is empty.
  EXPECT_DEATH(list.Splice(&fine, 0, nullptr), "Invalid case: linktype=0");
}

// ---- arrays -------------------------------------------------------------------------------------

TEST(StplArray, CalcChunkSize) {
  struct Row {
    uint32_t need, chunk, step;
  };
  // Below the cap the chunk is the largest power of two not above the need, and at least 1: a need
  // of 63 gives 32. From 64 on it stays at 64, and that is also stored as the step.
  const Row rows4[] = {{0, 1, 0}, {1, 1, 0}, {3, 2, 0}, {63, 32, 0}, {64, 64, 64}, {1000, 64, 64}};
  for (const Row& r : rows4) {
    // A new array for each row, because the call stores the step in the array and a later row
    // would start from it.
    TYGrowableArray<uint32_t> a;
    EXPECT_EQ(a.CalcChunkSize(r.need), r.chunk) << r.need;
    EXPECT_EQ(a.Step(), r.step) << r.need;
  }
  struct Big {
    char bytes[28];
  };
  // The caps agree with 256 bytes divided by the element size: 256 / 4 is 64, and 256 / 28 rounds
  // down to 9.
  const Row rows28[] = {{8, 8, 0}, {9, 9, 9}, {100, 9, 9}};
  for (const Row& r : rows28) {
    TYGrowableArray<Big> a;
    EXPECT_EQ(a.CalcChunkSize(r.need), r.chunk) << r.need;
    EXPECT_EQ(a.Step(), r.step) << r.need;
  }
  struct Huge {
    char bytes[100];
  };
  TYGrowableArray<Huge> h;
  // 256 / 100 would give 2, but the chunk does not fall below 8 for a need this large.
  EXPECT_EQ(h.CalcChunkSize(50), 8u);
  EXPECT_EQ(TYGrowableArray<int>::RoundUpToChunk(64, 64), 64u);
  EXPECT_EQ(TYGrowableArray<int>::RoundUpToChunk(65, 64), 128u);
}

TEST(StplArray, GrowthSequence) {
  TYGrowableArray<uint32_t> a;
  std::vector<uint32_t> seen;
  for (uint32_t i = 0; i < 300; ++i) {
    *a.New() = i;
    // Records a size when it changes, so the result is the list of storage steps.
    if (seen.empty() || seen.back() != a.Allocated())
      seen.push_back(a.Allocated());
  }
  // Storage is the need rounded up to its chunk: 3 has chunk 2 and gets 4, 33 has chunk 32 and
  // gets 64, 65 has chunk 64 and gets 128.
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 4, 8, 16, 32, 64, 128, 192, 256, 320}));
  for (uint32_t i = 0; i < 300; ++i)
    ASSERT_EQ(a[i], i);
}

// A million appends: storage follows the chunk rule at every step (powers of two up to 64
// elements, then steps of 64) and every element survives the growth of the block.
TEST(StplArray, AMillionAppendsKeepTheChunkRuleAndContents) {
  constexpr uint32_t kCount = 1000000;
  TYGrowableArray<uint32_t> a;
  // The product wraps modulo 2^32; since the factor is odd, no two indexes give the same value, so
  // a misplaced element shows.
  for (uint32_t i = 0; i < kCount; ++i) {
    *a.New() = i * 2654435761u;
    // Works the rule out independently for c elements: 5 gives the power of two 8, and 65 gives
    // (65 + 63) / 64 * 64 = 128.
    uint32_t c    = i + 1;
    uint32_t pow2 = 1;
    while (pow2 < c)
      pow2 *= 2;
    ASSERT_EQ(a.Allocated(), c <= 64 ? pow2 : (c + 63) / 64 * 64) << c;
  }
  EXPECT_EQ(a.Step(), 64u);
  for (uint32_t i = 0; i < kCount; ++i)
    ASSERT_EQ(a[i], i * 2654435761u) << i;
}

// Elements with a copy constructor are never moved raw, however large the block grows.
TEST(StplArray, LargeGrowthNeverMovesElementsRaw) {
  Counted::s_live = Counted::s_ctors = Counted::s_dtors = 0;
  {
    // Each growth to a new block has to copy-construct and destroy the elements; a byte copy would
    // leave self pointing into the old block and fail in the destructor.
    TYGrowableArray<Counted> g;
    for (int i = 0; i < 100000; ++i)
      g.New()->value = i;
    for (int i = 0; i < 100000; ++i)
      ASSERT_EQ(g[i].value, i);
  }
  EXPECT_EQ(Counted::s_live, 0);
  EXPECT_EQ(Counted::s_ctors, Counted::s_dtors);
}

TEST(StplArray, SetCountStorage) {
  TYGrowableArray<int> g;
  // A growable array keeps its block when the count falls, even to 0, so that it can grow again
  // without allocating.
  g.SetCount(100);
  uint32_t alloc = g.Allocated();
  g.SetCount(3);
  EXPECT_EQ(g.Count(), 3u);
  EXPECT_EQ(g.Allocated(), alloc);
  EXPECT_NE(g.Data(), nullptr);
  g.SetCount(0);
  EXPECT_EQ(g.Allocated(), alloc);

  TYFixedArray<int> f;
  // A fixed array allocates exactly its count, so shrinking reallocates and a count of 0 holds no
  // storage.
  f.SetCount(10);
  EXPECT_EQ(f.Allocated(), 10u);
  f.SetCount(4);
  EXPECT_EQ(f.Allocated(), 4u);
  f.SetCount(0);
  EXPECT_EQ(f.Allocated(), 0u);
  EXPECT_EQ(f.Data(), nullptr);
}

// Growing without constructing takes the same storage steps as SetCount, keeps the elements
// already there, and never shrinks the count.
TEST(StplArray, GrowUninitializedMatchesSetCount) {
  TYGrowableArray<uint32_t> plain, grown;
  uint32_t count = 0;
  // The totals are 1, 4, 64, 65, 265, 265 and 1042: they reach the 64-element cap, pass it by one,
  // repeat a count and end with a long jump.
  for (uint32_t step : {1u, 3u, 60u, 1u, 200u, 0u, 777u}) {
    count += step;
    uint32_t at = plain.Count();
    plain.SetCount(count);
    grown.GrowUninitialized(count);
    // The new elements of grown hold no defined value until this loop writes them, so they are not
    // read before.
    for (uint32_t i = at; i < count; ++i)
      plain[i] = grown[i] = i * 2654435761u;
    ASSERT_EQ(grown.Count(), plain.Count()) << count;
    ASSERT_EQ(grown.Allocated(), plain.Allocated()) << count;
  }
  for (uint32_t i = 0; i < count; ++i)
    ASSERT_EQ(grown[i], i * 2654435761u) << i;
  // A count below the present one is ignored.
  grown.GrowUninitialized(5);
  EXPECT_EQ(grown.Count(), count);
}

TEST(StplArray, ElementLifetimes) {
  Counted::s_live = Counted::s_ctors = Counted::s_dtors = 0;
  {
    TYGrowableArray<Counted> g;
    for (int i = 0; i < 200; ++i)
      g.New()->value = i;
    EXPECT_EQ(Counted::s_live, 200);
    // Destroys the 150 elements past the new end at once, though their storage stays.
    g.SetCount(50);
    EXPECT_EQ(Counted::s_live, 50);
    g.SetCount(70);
    EXPECT_EQ(Counted::s_live, 70);
    for (int i = 0; i < 50; ++i)
      ASSERT_EQ(g[i].value, i);

    TYGrowableArray<Counted> copy(g);
    // 70 in g and 70 in the copy.
    EXPECT_EQ(Counted::s_live, 140);
    EXPECT_EQ(copy.Step(), g.Step());
    // Must not destroy the elements before copying from them.
    copy = copy;
    TYGrowableArray<Counted> assigned;
    // Gives the target an element of its own, which the assignment has to destroy: 3 * 70 = 210,
    // not 211.
    assigned.New();
    assigned = g;
    EXPECT_EQ(Counted::s_live, 210);
    EXPECT_EQ(assigned[49].value, 49);

    TYFixedArray<Counted> f;
    f.SetCount(5);
    f.SetCount(20);
    f.SetCount(2);
    // The fixed array went from 5 to 20 to 2 elements, and 2 of them are added to the 210.
    EXPECT_EQ(Counted::s_live, 212);
    // Replaces the contents with copies of the first three elements of g, so f[2] holds 2.
    f.Set(3, g.Data());
    EXPECT_EQ(Counted::s_live, 213);
    EXPECT_EQ(f[2].value, 2);
    // Storage for one element cannot hold three, so the count is cut and two are destroyed.
    f.ReallocData(1);
    EXPECT_EQ(f.Count(), 1u);
    EXPECT_EQ(Counted::s_live, 211);
  }
  EXPECT_EQ(Counted::s_live, 0);
  EXPECT_EQ(Counted::s_ctors, Counted::s_dtors);
}

TEST(StplArray, IndexOutOfRangeIsReportedAndStaysInside) {
  ReportCapture capture;
  TYGrowableArray<uint32_t> a;
  a.SetCount(2);
  a[0] = 1;
  a[1] = 2;
  // Operator [] reports the bad index and still returns a usable reference, because the capture
  // stops the report before it ends the program.
  uint32_t& bad = a[5];
  bad = 0xDEADBEEF;   // goes to the dummy, not past the storage
  ASSERT_EQ(capture.Reports().size(), 1u);
  EXPECT_EQ(capture.Reports()[0].code, YERR_INDEX);
  EXPECT_EQ(capture.Reports()[0].lineOrKind, YERR_KIND_TYPE);
  EXPECT_EQ(capture.Reports()[0].name, typeid(uint32_t).name());
  EXPECT_NE(capture.Reports()[0].text.find("index (0x00000005), array size (0x00000002)"), std::string::npos);
  EXPECT_EQ(a[1], 2u);
  // Index 2 is one past the end, so this is a second report; the value written above must not show
  // through.
  EXPECT_EQ(a[2], 0u);   // the dummy comes back zeroed
  TYFixedArray<uint32_t> empty;
  EXPECT_EQ(empty[0], 0u);
  EXPECT_EQ(empty.CheckIndex(0), 0);
  // One report each for a[5], a[2], empty[0] and the direct CheckIndex call.
  EXPECT_EQ(capture.Count(YERR_INDEX), 4u);
}

// ---- hash tables --------------------------------------------------------------------------------

struct IntObj : TYHashObject<IntObj, HASHKEY_INT> {
  int payload;
};
// There is no key to compare, so the hash value alone decides a match.
struct NoneObj : TYHashObject<NoneObj, HASHKEY_NONE> {
  int payload;
};
struct StrObj : TYHashObject<StrObj, HASHKEY_STRI> {
  int payload;
};

TEST(StplHash, SlotsStartAtFourAndDoubleUpTo8192) {
  TYHashTable<IntObj, HASHKEY_INT> table;
  // There are no slots before the first insertion, and Find has to cope with that.
  EXPECT_EQ(table.SlotMask(), -1);
  EXPECT_EQ(table.Find(1, 1), nullptr);
  table.New(1, 1);
  EXPECT_EQ(table.SlotMask(), 3);
  // All hash values are 1, so they share a chain. Per insertion the counter drops by 3, not below
  // 0, then grows by the chain's length: 0, 1, 2, 3, 4, 6, 9, 13. The ninth makes it 10 + 8 and
  // doubles the slots.
  for (int i = 0; i < 7; ++i)
    table.New(1, 100 + i);
  EXPECT_EQ(table.SlotMask(), 3);    // 8 in one chain: the counter has not passed 13
  table.New(1, 200);
  EXPECT_EQ(table.SlotMask(), 7);
  // Equal hash values cannot be spread by doubling, so the slots go on doubling until the cap
  // stops them.
  for (int i = 0; i < 200; ++i)
    table.New(1, 300 + i);
  EXPECT_EQ(table.SlotMask(), STPL_HASH_MAXSLOTS - 1);
  EXPECT_EQ(table.Find(1, 350)->m_key.m_key, 350);
  EXPECT_EQ(table.Find(1, 250), nullptr);
  // Clear removes the elements but keeps the slots; Destroy gives up the slots too.
  table.Clear();
  EXPECT_EQ(table.Head(), nullptr);
  EXPECT_EQ(table.SlotMask(), STPL_HASH_MAXSLOTS - 1);
  table.Destroy();
  EXPECT_EQ(table.SlotMask(), -1);
}

TEST(StplHash, NoneKeyFindsNewestAndDuplicatesCoexist) {
  TYHashTable<NoneObj, HASHKEY_NONE> none;
  none.New(5, HASHKEY_NONE())->payload = 1;
  none.New(9, HASHKEY_NONE())->payload = 2;
  none.New(5, HASHKEY_NONE())->payload = 3;
  EXPECT_EQ(none.Find(5, HASHKEY_NONE())->payload, 3);
  EXPECT_EQ(none.Find(9, HASHKEY_NONE())->payload, 2);
  EXPECT_EQ(none.Find(1, HASHKEY_NONE()), nullptr);
  std::vector<int> order;
  // The table's own list runs from oldest to newest, the reverse of the order in which Find meets
  // duplicates.
  for (NoneObj* o = none.Head(); o; o = none.Next(o))
    order.push_back(o->payload);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // Removing the newest uncovers the older element with the same hash value.
  none.Delete(none.Find(5, HASHKEY_NONE()));
  EXPECT_EQ(none.Find(5, HASHKEY_NONE())->payload, 1);
  none.Clear();
}

TEST(StplHash, StringKeysIgnoreCase) {
  TYHashTable<StrObj, HASHKEY_STRI> table;
  const char* names[] = {"Interface\\Glue.toc", "Fonts\\Main.ttf", "Sound\\Music\\Intro.mp3"};
  for (int i = 0; i < 3; ++i)
    table.New(YStrHash(names[i], 0, 0), names[i])->payload = i;
  // The hash treats case and slash direction alike, so this spelling gives the stored value; the
  // key itself differs in case alone.
  StrObj* found = table.Find(YStrHash("FONTS/MAIN.TTF", 0, 0), "fonts\\main.TTF");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->payload, 1);
  EXPECT_EQ(table.Find(YStrHash("Fonts\\Other.ttf", 0, 0), "Fonts\\Other.ttf"), nullptr);
  StrObj* same = table.Find(found->m_hash, found->m_key);
  EXPECT_EQ(same, found);
  table.Unlink(found);
  // The element left the chain but is still alive, so its m_hash can be read here.
  EXPECT_EQ(table.Find(found->m_hash, "Fonts\\Main.ttf"), nullptr);
  table.Delete(found);   // unlinked, it is still the table's to free
  table.Clear();
}

TEST(StplHash, KeyClasses) {
  EXPECT_TRUE(HASHKEY_DWORD(7) == HASHKEY_DWORD(7));
  EXPECT_FALSE(HASHKEY_LONGLONG(1ull << 40) == HASHKEY_LONGLONG(1));
  EXPECT_TRUE(CHashKeyGUID(0x1234567890ull) == CHashKeyGUID(0x1234567890ull));
  EXPECT_TRUE(HASHKEY_TEXTUREFILE("Tex\\A.blp", 3) == HASHKEY_TEXTUREFILE("TEX\\a.BLP", 3));
  EXPECT_FALSE(HASHKEY_TEXTUREFILE("Tex\\A.blp", 3) == HASHKEY_TEXTUREFILE("Tex\\A.blp", 1));
  CHashKeyFilePath path("World\\Maps\\A.wdt");
  EXPECT_TRUE(path == "world\\maps\\a.WDT");
  EXPECT_FALSE(path == "world\\maps\\b.wdt");
  HASHKEY_STRI s("abc");
  // The source lies inside the string being replaced, so it must be copied before the old one is
  // freed.
  s = s.m_str + 1;   // assigning a part of itself
  EXPECT_STREQ(s.GetString(), "bc");
  HASHKEY_STRI copy(s);
  EXPECT_TRUE(copy == s);
  // Each key owns its own string; a shared pointer would be freed twice.
  EXPECT_NE(copy.m_str, s.m_str);
}

TEST(StplHash, AgreesWithAModel) {
  TYHashTable<IntObj, HASHKEY_INT> table;
  std::multimap<int, IntObj*> model;
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // 5000 keys over 20000 steps, so duplicates are common.
    int key = (int)(rng() % 5000);
    if (rng() % 4 == 0) {
      IntObj* found = table.Find((uint32_t)key * 2654435761u, key);
      auto    it    = model.find(key);
      ASSERT_EQ(found != nullptr, it != model.end());
      if (found) {
        // Find may return any of several elements with an equal key, so the model drops the entry
        // holding that very pointer, not just one with the key.
        auto range = model.equal_range(key);
        for (auto r = range.first; r != range.second; ++r)
          if (r->second == found) {
            model.erase(r);
            break;
          }
        table.Delete(found);
      }
    } else {
      model.emplace(key, table.New((uint32_t)key * 2654435761u, key));
    }
  }
  size_t count = 0;
  for (IntObj* o = table.Head(); o; o = table.Next(o))
    ++count;
  EXPECT_EQ(count, model.size());
  for (auto& [key, obj] : model)
    ASSERT_EQ(table.Find((uint32_t)key * 2654435761u, key)->m_key.m_key, key);
  table.Clear();
}

// The doubling rule as stated, over an explicit list of the hash values in the table: the counter
// drops by 3, then each element already in the slot adds one, and passing 13 doubles the slots.
struct SlotRuleModel {
  int32_t               mask = -1;
  uint32_t              fullness = 0;
  std::vector<uint32_t> hashes;

  // Counts the elements already there before adding the new hash value, as the new one does not
  // count towards its own insertion.
  void New(uint32_t hash) {
    if (mask == -1)
      mask = 3;
    if (mask < STPL_HASH_MAXSLOTS - 1) {
      // The counter is unsigned, so the test keeps it from wrapping below zero.
      fullness = fullness > 3 ? fullness - 3 : 0;
      for (uint32_t h : hashes)
        if ((h & (uint32_t)mask) == (hash & (uint32_t)mask) && ++fullness > STPL_HASH_FULLNESS) {
          fullness = 0;
          // Keeps the mask a run of ones: 3, 7, 15, up to 8191.
          mask     = 2 * mask + 1;
          break;
        }
    }
    hashes.push_back(hash);
  }
  // Removes one occurrence, since equal hash values may be present several times; mask and counter
  // stay as they are.
  void Delete(uint32_t hash) { hashes.erase(std::find(hashes.begin(), hashes.end(), hash)); }
  // The mask stays, as the real table keeps its slots on Clear.
  void Clear() {
    fullness = 0;
    hashes.clear();
  }
};

// Inserts, deletes and clears with spread and with clustered hash values (equal low bits pile
// into one slot): the slot count follows the rule after every step, in both table kinds.
template <class TABLE>
void SlotsFollowTheRule() {
  TABLE                table;
  SlotRuleModel        model;
  std::vector<IntObj*> live;
  std::mt19937         rng(11);
  for (int step = 0; step < 12000; ++step) {
    uint32_t roll = rng() % 100;
    // Of 100 rolls 38 delete, one clears and the rest insert; a delete roll with nothing alive
    // inserts instead.
    if (roll < 38 && !live.empty()) {
      size_t at = rng() % live.size();
      // Reads the hash value before the table's Delete ends the element.
      model.Delete(live[at]->m_hash);
      table.Delete(live[at]);
      live[at] = live.back();
      live.pop_back();
    } else if (roll == 38) {
      model.Clear();
      table.Clear();
      live.clear();
    } else {
      int      key  = (int)(rng() % 100000);
      // Shifting by 13 clears the low 13 bits, so these values fall into slot 0 at any size up to
      // 8192.
      uint32_t hash = roll % 3 ? (uint32_t)key * 2654435761u : (uint32_t)key << 13;
      model.New(hash);
      live.push_back(table.New(hash, key));
    }
    ASSERT_EQ(table.SlotMask(), model.mask) << "step " << step;
  }
  for (IntObj* o : live)
    ASSERT_EQ(table.Find(o->m_hash, o->m_key.m_key) != nullptr, true);
  table.Clear();
}

TEST(StplHash, SlotCountFollowsTheFullnessRule) {
  SlotsFollowTheRule<TYHashTable<IntObj, HASHKEY_INT>>();
  SlotsFollowTheRule<TYHashObjectChunk<IntObj, HASHKEY_INT>>();
}

TEST(StplHash, MillionKeysAllFoundNoneInvented) {
  constexpr int kKeys = 1000000;
  TYHashTable<IntObj, HASHKEY_INT> table;
  for (int k = 0; k < kKeys; ++k)
    table.New((uint32_t)k * 2654435761u, 2 * k)->payload = k;   // even keys only
  EXPECT_EQ(table.SlotMask(), STPL_HASH_MAXSLOTS - 1);
  int missing = 0, wrong = 0, invented = 0;
  for (int k = 0; k < kKeys; ++k) {
    IntObj* found = table.Find((uint32_t)k * 2654435761u, 2 * k);
    missing += !found;
    wrong += found && found->payload != k;
    // The misses walk whole chains, so they are tried for one key in eight to keep the run short.
    if (k % 8)
      continue;
    // The same hash value with an absent key, and an absent hash value. At 1 000 000 keys the
    // chains hold about 122 elements (8192 slots at most), so a miss walks a whole chain.
    invented += table.Find((uint32_t)k * 2654435761u, 2 * k + 1) != nullptr;
    // Multiplying by an odd number is one-to-one modulo 2^32, so a k beyond those inserted gives a
    // hash value that is not in the table.
    invented += table.Find((uint32_t)(k + kKeys) * 2654435761u, 2 * (k + kKeys)) != nullptr;
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(invented, 0);
  size_t walked = 0;
  for (IntObj* o = table.Head(); o; o = table.Next(o))
    ++walked;
  EXPECT_EQ(walked, (size_t)kKeys);
  table.Clear();
}

// Exposes the slots, so that a test can compare every chain with the order it must have.
struct SlotProbe : TYHashTable<IntObj, HASHKEY_INT> {
  std::vector<IntObj*> Chain(uint32_t slot) const {
    std::vector<IntObj*> chain;
    const TYHashSlot<IntObj>& s = m_slots.Data()[slot];
    for (IntObj* e = s.Head(); e; e = s.Next(e))
      chain.push_back(e);
    return chain;
  }
  // Every slot holds the elements of its hash values, newest first, and its count is their number.
  void ExpectChains(const std::vector<IntObj*>& byAge) const {
    for (uint32_t slot = 0; slot <= (uint32_t)m_slotMask; ++slot) {
      std::vector<IntObj*> want;
      // byAge runs from oldest to newest, so walking it backwards gives the expected chain order.
      for (auto it = byAge.rbegin(); it != byAge.rend(); ++it)
        if (((*it)->m_hash & (uint32_t)m_slotMask) == slot)
          want.push_back(*it);
      ASSERT_EQ(Chain(slot), want) << "slot " << slot;
      ASSERT_EQ(m_slots.Data()[slot].m_count, want.size()) << "slot " << slot;
    }
  }
};

// Elements from the table's chunks and elements with extra bytes (blocks of their own) side by
// side: chains keep newest-first order through every doubling, equal keys find the newest, each
// kind is freed its own way, and deletes keep the other elements where they are.
TEST(StplHash, PooledAndOwnBlocksShareChainsInOrder) {
  SlotProbe             table;
  std::vector<IntObj*>  byAge;
  std::mt19937          rng(5);
  for (int i = 0; i < 3000; ++i) {
    int      key  = (int)(rng() % 700);   // many equal keys
    // Shifted by 14, the value has its low 13 bits clear and lands in slot 0 at any table size.
    uint32_t hash = i % 5 ? (uint32_t)key * 2654435761u : (uint32_t)key << 14;   // some pile up
    // An element with extra bytes gets a block of its own; the others come from chunks.
    IntObj*  e    = i % 7 == 3 ? table.New(hash, key, 16) : table.New(hash, key);
    EXPECT_EQ(e->payload, 0);   // zeroed, also where freed storage is reused
    e->payload = i;
    byAge.push_back(e);
    if (i % 9 == 8) {   // delete an older one, pooled or not
      size_t at = rng() % byAge.size();
      table.Delete(byAge[at]);
      byAge.erase(byAge.begin() + (ptrdiff_t)at);
    }
    if (i % 250 == 0)
      ASSERT_NO_FATAL_FAILURE(table.ExpectChains(byAge)) << "step " << i;
  }
  ASSERT_NO_FATAL_FAILURE(table.ExpectChains(byAge));
  std::vector<IntObj*> order;
  for (IntObj* o = table.Head(); o; o = table.Next(o))
    order.push_back(o);
  EXPECT_EQ(order, byAge);
  // Keyed by hash value and key together, because the same key can be stored under both kinds of
  // hash value. Going through byAge in order lets the newest payload win.
  std::map<std::pair<uint32_t, int>, int> newest;
  for (IntObj* e : byAge)
    newest[{e->m_hash, e->m_key.m_key}] = e->payload;
  for (IntObj* e : byAge)
    ASSERT_EQ(table.Find(e->m_hash, e->m_key)->payload, (newest[{e->m_hash, e->m_key.m_key}]));
  // Saved now, since Clear ends the elements.
  uint32_t oldest = byAge[0]->m_hash;
  int      key    = byAge[0]->m_key.m_key;
  table.Clear();
  EXPECT_EQ(table.Head(), nullptr);
  for (uint32_t slot = 0; slot <= (uint32_t)table.SlotMask(); ++slot)
    ASSERT_TRUE(table.Chain(slot).empty());
  EXPECT_EQ(table.Find(oldest, key), nullptr);
}

// Counts its destructions; the key decides nothing here.
int g_destroyed = 0;
struct CountedObj : TYHashObject<CountedObj, HASHKEY_INT> {
  int payload;
  ~CountedObj() { ++g_destroyed; }
};

// Clear destroys every element once and the table works on afterwards; an element unlinked first
// stays valid (its chunk is kept) until it is deleted; once nothing lives, the chunks are freed.
TEST(StplHash, ClearDestroysEachOnceAndKeepsUnlinkedElements) {
  uint64_t allocs0, frees0, allocs1, frees1;
  YMemGetCallCounts(&allocs0, &frees0);
  {
    TYHashTable<CountedObj, HASHKEY_INT> table;
    // The second round works on what the first left in the table, so reuse is tested as well.
    for (int round = 0; round < 2; ++round) {
      g_destroyed = 0;
      for (int k = 0; k < 5000; ++k)
        table.New((uint32_t)k, k)->payload = k;
      CountedObj* kept = table.Find(1234u, 1234);
      table.Unlink(kept);
      table.Clear();
      // All 5000 but the unlinked one.
      EXPECT_EQ(g_destroyed, 4999);
      EXPECT_EQ(table.Head(), nullptr);
      EXPECT_EQ(table.Find(1u, 1), nullptr);
      EXPECT_EQ(kept->payload, 1234);   // the sanitizer build reports a freed chunk here
      table.New(7u, 7)->payload = 70;
      EXPECT_EQ(table.Find(7u, 7)->payload, 70);
      table.Delete(kept);
      table.Clear();
      // 4999 from the first Clear, one from deleting kept, and one from the second Clear.
      EXPECT_EQ(g_destroyed, 5001);
    }
  }
  // Read after the block, so that what the table frees in its own destruction counts too.
  YMemGetCallCounts(&allocs1, &frees1);
  EXPECT_EQ(allocs1 - allocs0, frees1 - frees0);   // nothing left behind
  EXPECT_LT(allocs1 - allocs0, 200u);               // chunks, not one block per element
}

TEST(StplHash, ChunkTableChunksAndReuse) {
  TYHashObjectChunk<IntObj, HASHKEY_INT> table;
  // ChunkSize is the size of the next chunk to allocate: 16 at first, then doubled after each of
  // the two allocations below.
  EXPECT_EQ(table.ChunkSize(), 16u);
  std::vector<IntObj*> got;
  for (int i = 0; i < 16; ++i)
    got.push_back(table.New((uint32_t)i, i));
  EXPECT_EQ(table.ChunkSize(), 32u);
  // Elements are handed out from one block in address order.
  for (int i = 1; i < 16; ++i)
    EXPECT_EQ(got[i], got[0] + i);   // one chunk of 16
  IntObj* seventeenth = table.New(16u, 16);
  EXPECT_EQ(table.ChunkSize(), 64u);
  EXPECT_TRUE(seventeenth < got[0] || seventeenth > got[15]);

  // Marks the freed element: this table hands it out again as it is, without zeroing, while the
  // plain table above zeroes reused storage.
  got[3]->payload = 4242;
  table.Delete(got[3]);
  EXPECT_EQ(table.Find(3u, 3), nullptr);
  IntObj* reused = table.New(99u, 99);
  EXPECT_EQ(reused, got[3]);
  EXPECT_EQ(reused->payload, 4242);
  EXPECT_EQ(table.Find(99u, 99), reused);

  table.Clear();
  EXPECT_EQ(table.Head(), nullptr);
  IntObj* again = table.New(1u, 1);   // from the free list: no new chunk
  EXPECT_EQ(table.ChunkSize(), 64u);
  EXPECT_TRUE((again >= got[0] && again <= got[15]) || again == seventeenth);
  // Unlike Clear, this frees the chunks and starts the sizes again at 16; the old pointers are
  // dead from here on.
  table.Destroy();
  EXPECT_EQ(table.ChunkSize(), 16u);
  EXPECT_EQ(table.Head(), nullptr);
  IntObj* fresh = table.New(5u, 5);
  EXPECT_EQ(table.Find(5u, 5), fresh);
}

TEST(StplHash, ChunkTableStringKeysAreFreed) {
  TYHashObjectChunk<StrObj, HASHKEY_STRI> table;
  for (int i = 0; i < 100; ++i) {
    char name[32];
    snprintf(name, sizeof(name), "Name%d", i);
    table.New(YStrHash(name, 0, 0), name);
  }
  // Leaves one free element beside 99 in use for the destruction that follows.
  table.Delete(table.Find(YStrHash("NAME5", 0, 0), "name5"));
  // The table's destruction destroys every element, free or in use (the sanitizer build
  // reports any string copy left behind).
}

TEST(StplHashDeath, ParameterErrors) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TYHashTable<IntObj, HASHKEY_INT> table;
  EXPECT_DEATH(table.Delete(nullptr), "ptr");
  TYHashObjectChunk<IntObj, HASHKEY_INT> chunked;
  // Elements of a chunk lie directly behind one another, so there is no room for extra bytes and
  // the request is refused.
  EXPECT_DEATH(chunked.New(1u, 1, 8), "!extrabytes");
}

}  // namespace
