/*
 * Checks the target part of a cast message in both directions, between the client's record and its
 * bytes. Records go through SpellWriteTargets and are compared with literal bytes, then parsed by
 * the test peer's independent reader. Parts built by the peer, or cut short by hand, go through
 * SpellReadTargets into a record prefilled with sentinels. The flags lead the part and decide
 * which members follow, so a member without its flag is neither written nor overwritten.
 */
#include "Magic/MagicClient/SpellCastTargets.h"

#include "Base/CDataStore.h"
#include "world/SpellTargets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using NQuillan::C3Vector;
using testpeer::Bytes;

namespace {

// The bytes are copied out because the buffer belongs to the local store, which is gone when this
// returns.
Bytes Written(const CSpellCastTargets& targets) {
  CDataStore msg;
  SpellWriteTargets(&targets, &msg);
  const void* data;
  uint32_t    size, alloc;
  msg.GetBufferParams(&data, &size, &alloc);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  return Bytes(bytes, bytes + size);
}

// The caller supplies the store so that it can check its validity and read position afterwards.
// Finalize has to stand between filling and reading, and an empty vector is not put because its
// data() may be null.
void Read(const Bytes& bytes, CSpellCastTargets* targets, CDataStore* msg) {
  if (!bytes.empty())
    msg->PutData(bytes.data(), (uint32_t)bytes.size());
  msg->Finalize();
  SpellReadTargets(targets, msg);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

// Every member set to a value no case writes, so what a read leaves alone shows.
CSpellCastTargets Sentinels() {
  CSpellCastTargets t;
  t.m_targetFlags    = 0xFFFF;
  t.m_unitTargetGUID = 0x1111111111111111ull;
  t.m_itemTargetGUID = 0x2222222222222222ull;
  t.m_srcPosition    = C3Vector(-1.0f, -2.0f, -3.0f);
  t.m_dstPosition    = C3Vector(-4.0f, -5.0f, -6.0f);
  t.SetTargetString("old");
  return t;
}

}  // namespace

// Each record's part byte for byte, and the peer's own reader finds the same targets in it.
TEST(SpellCastTargets, WritesThePartTheFlagsSelect) {
  struct Case {
    const char*       name;
    CSpellCastTargets targets;
    Bytes             expected;
  };
  std::vector<Case> cases;
  // Each case starts from a reset record, so only what its fill sets can reach the bytes.
  auto add = [&](const char* name, auto fill, Bytes expected) {
    CSpellCastTargets t;
    t.Reset();
    fill(t);
    cases.push_back({name, t, expected});
  };
  // The GUID is set but no flag selects it, so the part is just the two zero flag bytes.
  add("no target", [](CSpellCastTargets& t) { t.m_unitTargetGUID = 5; }, Bytes{0x00, 0x00});
  // The flags 0x0802 go out low byte first, then the GUID once although two flags ask for it: ten
  // bytes in all.
  add("unit and game object share one GUID",
      [](CSpellCastTargets& t) {
        t.m_targetFlags    = TARGET_FLAG_UNIT | TARGET_FLAG_GAMEOBJECT;
        t.m_unitTargetGUID = 0x0807060504030201ull;
      },
      Bytes{0x02, 0x08, 1, 2, 3, 4, 5, 6, 7, 8});
  // The slot number travels in the item GUID's place, as a full eight bytes.
  add("trade slot 3",
      [](CSpellCastTargets& t) {
        t.m_targetFlags    = TARGET_FLAG_TRADE_ITEM;
        t.m_itemTargetGUID = 3;
      },
      Bytes{0x00, 0x10, 3, 0, 0, 0, 0, 0, 0, 0});
  // Text has a fixed field of 128 bytes without a length: three letters, the terminator and 124
  // zeros.
  add("text \"abc\"",
      [](CSpellCastTargets& t) {
        t.m_targetFlags = TARGET_FLAG_STRING;
        t.SetTargetString("abc");
      },
      Cat({{0x00, 0x20, 0x61, 0x62, 0x63, 0x00}, Zeros(124)}));
  // Copied past SetTargetString on purpose, to plant bytes after the terminator that must not
  // reach the message.
  add("bytes behind the text's end go out as zeros",
      [](CSpellCastTargets& t) {
        t.m_targetFlags = TARGET_FLAG_STRING;
        std::memcpy(t.m_targetString, "ab\0stale", 8);
      },
      Cat({{0x00, 0x20, 0x61, 0x62}, Zeros(126)}));
  // Source precedes destination, each as three little-endian floats: 1.0 is 00 00 80 3F and -2.0
  // is 00 00 00 C0.
  add("source and destination points",
      [](CSpellCastTargets& t) {
        t.m_targetFlags = TARGET_FLAG_SOURCE_LOCATION | TARGET_FLAG_DEST_LOCATION;
        t.m_srcPosition = C3Vector(1.0f, 2.0f, 0.0f);
        t.m_dstPosition = C3Vector(-2.0f, 0.0f, 0.5f);
      },
      Bytes{0x60, 0x00, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0,
            0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0x3F});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes written = Written(c.targets);
    EXPECT_EQ(written, c.expected);
    testpeer::Reader          in(written);
    testpeer::spell::TargetPart part;
    ASSERT_TRUE(testpeer::spell::ReadTargetPart(in, &part));
    // Nothing may be left over: a surplus byte would be taken for the start of whatever follows
    // the part.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(part.flags, c.targets.m_targetFlags);
    // Members are compared only where a flag selects them; the first case holds a GUID of 5 that
    // never went out.
    if (part.flags & TARGET_MASK_UNIT_GUID) {
      EXPECT_EQ(part.unit, c.targets.m_unitTargetGUID);
    }
    if (part.flags & TARGET_MASK_ITEM_GUID) {
      EXPECT_EQ(part.item, c.targets.m_itemTargetGUID);
    }
    if (part.flags & TARGET_FLAG_STRING) {
      EXPECT_EQ(part.Text(), std::string(c.targets.m_targetString));
    }
  }
}

TEST(SpellCastTargets, EveryTargetMakesTheLongestPart) {
  CSpellCastTargets t;
  // Only the size counts here, so the members' values do not matter. Unit and game object share
  // one GUID, so setting both adds eight bytes, not sixteen.
  t.m_targetFlags = 0x3872;   // unit, item, both points, game object, trade slot, text
  EXPECT_EQ(Written(t).size(), SPELL_TARGETS_MAX_BYTES);
}

// A part from the peer round trip: the selected members come back, the others keep what the
// reading record held.
TEST(SpellCastTargets, ReadsTheSelectedMembersAndLeavesTheRest) {
  testpeer::spell::TargetPart part;
  part.flags = TARGET_FLAG_ITEM | TARGET_FLAG_DEST_LOCATION | TARGET_FLAG_STRING;
  part.item  = 0x4000000000000042ull;
  part.dest  = {7.0f, 8.0f, 9.0f};
  std::memcpy(part.text.data(), "target", 6);
  CSpellCastTargets t = Sentinels();
  CDataStore        msg;
  Read(testpeer::spell::WriteTargetPart(part), &t, &msg);
  ASSERT_TRUE(msg.IsValid());
  // The read must consume the part exactly, neither stopping early nor running on.
  EXPECT_EQ(msg.Tell(), msg.Size());
  EXPECT_EQ(t.m_targetFlags, part.flags);
  EXPECT_EQ(t.m_itemTargetGUID, part.item);
  EXPECT_EQ(t.m_dstPosition, C3Vector(7.0f, 8.0f, 9.0f));
  EXPECT_STREQ(t.m_targetString, "target");
  EXPECT_EQ(t.m_unitTargetGUID, 0x1111111111111111ull);
  EXPECT_EQ(t.m_srcPosition, C3Vector(-1.0f, -2.0f, -3.0f));

  // And the client's own write of it is the same part again.
  EXPECT_EQ(Written(t), testpeer::spell::WriteTargetPart(part));
}

// With no zero among the 128 bytes on the wire, the terminator has to come from the reader, so the
// member needs room for one character more than the field.
TEST(SpellCastTargets, ATextOfAll128BytesStillEnds) {
  testpeer::spell::TargetPart part;
  part.flags = TARGET_FLAG_STRING;
  part.text.fill('x');
  CSpellCastTargets t;
  CDataStore        msg;
  Read(testpeer::spell::WriteTargetPart(part), &t, &msg);
  ASSERT_TRUE(msg.IsValid());
  EXPECT_EQ(std::strlen(t.m_targetString), SPELL_TARGET_STRING_BYTES);
}

// Flags that announce more than the message holds: the store fails for good, and whatever was
// not read whole keeps its earlier value.
TEST(SpellCastTargets, APartCutShortLeavesTheStoreFailedAndTheUnreadMembers) {
  struct Case {
    const char* name;
    Bytes       bytes;
    bool        unitRead;
  };
  // The flags 0x0022 select the unit (0x02) and the source point (0x20); the GUID that follows is
  // 1.
  const Bytes unit = {0x22, 0x00, 1, 0, 0, 0, 0, 0, 0, 0};   // unit and source point
  const Case  cases[] = {
      {"only the flags' first byte", {0x22}, false},
      {"the GUID cut", {0x22, 0x00, 1, 0, 0}, false},
      {"the point cut after x", Cat({unit, {0, 0, 0x80, 0x3F}}), true},
      {"the text cut", Cat({{0x00, 0x20}, Bytes(127, 'y')}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSpellCastTargets t = Sentinels();
    CDataStore        msg;
    Read(c.bytes, &t, &msg);
    EXPECT_FALSE(msg.IsValid());
    // Only the third case holds the whole GUID. Its point breaks off after x = 1.0, yet the
    // position keeps all three sentinels: a point is taken whole or not at all. Likewise 127 of
    // the 128 text bytes leave "old" in place.
    EXPECT_EQ(t.m_unitTargetGUID, c.unitRead ? 1u : 0x1111111111111111ull);
    EXPECT_EQ(t.m_srcPosition, C3Vector(-1.0f, -2.0f, -3.0f));
    EXPECT_STREQ(t.m_targetString, "old");
  }
}
