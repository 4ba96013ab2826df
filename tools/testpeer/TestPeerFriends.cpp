/*
 * Plays the server side of the friend, ignore and who messages from an in-memory player table,
 * with two canned replies for the account look-ups. Requests arrive on the peer's thread while a
 * test changes the same state through the setters, so Impl::lock guards the table, the lists and
 * the replies. A handler decodes the body, works out its answer under the lock, and sends it after
 * the lock is released, using copies. The body builders and the who matcher hold no state, so
 * tests can call them directly.
 */
#include "TestPeerFriends.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <strings.h>

namespace testpeer {

namespace {

// An empty part matches any text, so a who request with a blank name or guild is not narrowed by
// it. The casts matter because tolower is undefined for negative char values.
bool ContainsI(const std::string& text, const std::string& part) {
  if (part.empty())
    return true;
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(),
                        [](char a, char b) { return tolower((unsigned char)a) == tolower((unsigned char)b); });
  return it != text.end();
}

// A who row carries neither the guid nor the online flag; the field order here is the wire order.
void PutPlayer(Writer& w, const Player& p) {
  w.Str(p.name).Str(p.guild).U32(p.level).U32(p.cls).U32(p.race).U32(p.zone).U32(p.group);
}

}  // namespace

// ---- bodies ----------------------------------------------------------------------------------------
bool DecodeWho(const Bytes& body, WhoRequest* out) {
  // A failed read yields 0 and clears Ok() for good, so the fields are read straight through and
  // checked once at the end.
  Reader     r(body);
  WhoRequest q;
  q.minLevel  = r.U32();
  q.maxLevel  = r.U32();
  q.name      = r.Str(4096);
  q.guild     = r.Str(4096);
  q.raceMask  = r.U32();
  q.classMask = r.U32();
  uint32_t zones = r.U32();
  // Checked before the loop, so a huge count cannot drive it. A count that could not be read is 0
  // and skips the loop.
  if (zones > 10)
    return false;
  for (uint32_t i = 0; i < zones; ++i)
    q.zones.push_back(r.U32());
  uint32_t words = r.U32();
  if (words > 4)
    return false;
  for (uint32_t i = 0; i < words; ++i)
    q.words.push_back(r.Str(4096));
  // Missing and trailing bytes both refuse the request, and out is written only past this point.
  if (!r.Ok() || !r.AtEnd())
    return false;
  *out = q;
  return true;
}

// The filters are joined by AND, and both level bounds are inclusive: 10 to 20 takes levels 10 and
// 20 but not 21.
bool WhoMatches(const WhoRequest& q, const Player& p) {
  if (!p.online || p.level < q.minLevel || p.level > q.maxLevel)
    return false;
  if (!ContainsI(p.name, q.name) || !ContainsI(p.guild, q.guild))
    return false;
  // Bit n of a mask stands for race or class n: race 1 needs bit 0x2. A mask of 0 therefore
  // matches nobody. The & 31 keeps the shift within 32 bits.
  if (!(q.raceMask & (1u << (p.race & 31))) || !(q.classMask & (1u << (p.cls & 31))))
    return false;
  // No zones listed means any zone.
  if (!q.zones.empty() && std::find(q.zones.begin(), q.zones.end(), p.zone) == q.zones.end())
    return false;
  // Each word must occur in the name or the guild, but different words may be found in different
  // ones.
  for (const std::string& word : q.words)
    if (!ContainsI(p.name, word) && !ContainsI(p.guild, word))
      return false;
  return true;
}

// Two counts lead the body: the rows that follow, then the matches found. 70 matches give 50 and
// 70 when Who() builds it.
Bytes WhoBody(const std::vector<Player>& results, uint32_t total) {
  Writer w;
  w.U32((uint32_t)results.size()).U32(total);
  for (const Player& p : results)
    PutPlayer(w, p);
  return w.Get();
}

Bytes FriendListBody(const std::vector<Player>& friends) {
  Writer w;
  // The count is a single byte, so the caller must keep the list to 255 entries or fewer.
  w.U8((uint8_t)friends.size());
  for (const Player& p : friends) {
    w.U64(p.guid).U8(p.online ? 1 : 0);
    // An offline entry stops after its flag, at 9 bytes; an online one takes 21. A reader must
    // test the flag to find the next entry.
    if (p.online)
      w.U32(p.zone).U32(p.level).U32(p.cls);
  }
  return w.Get();
}

Bytes FriendStatusBody(uint8_t result, const Player& p) {
  Writer w;
  w.U8(result).U64(p.guid);
  // Only these two results carry the extra 12 bytes; the others end after the guid.
  if (result == FRIEND_ONLINE || result == FRIEND_ADDED_ONLINE)
    w.U32(p.zone).U32(p.level).U32(p.cls);
  return w.Get();
}

Bytes IgnoreListBody(const std::vector<uint64_t>& guids) {
  Writer w;
  w.U8((uint8_t)guids.size());
  for (uint64_t g : guids)
    w.U64(g);
  return w.Get();
}

Bytes RWhoIsBody(int32_t count, const std::vector<RWhoIsAccount>& accounts) {
  Writer w;
  // The count is written as given and not taken from accounts, so a test can send one that
  // disagrees with the rows or is negative.
  w.U32((uint32_t)count);
  for (const RWhoIsAccount& a : accounts) {
    w.Str(a.name).U32((uint32_t)a.characters.size()).U32(a.highlighted);
    for (const std::string& c : a.characters)
      w.Str(c);
  }
  return w.Get();
}

// ---- FriendService ------------------------------------------------------------------------------------
struct FriendService::Impl {
  explicit Impl(Peer& p) : peer(p) {}

  Peer&                                       peer;
  std::mutex                                  lock;
  std::vector<Player>                         players;
  // Key into both maps below; changing it switches lists without losing the others.
  uint64_t                                    character = 0;
  std::map<uint64_t, std::vector<uint64_t>>   friends;
  std::map<uint64_t, std::vector<uint64_t>>   ignores;
  std::string                                 whoIsReply = "Not found";
  Bytes                                       rwhoIsReply = RWhoIsBody(0, {});

  // Called with the lock held.
  const Player* ByName(const std::string& name) const {
    // Ignores case, and the first match wins. The pointer leads into players, so it must not be
    // used once the lock is released: SetPlayers replaces the contents.
    for (const Player& p : players)
      if (!strcasecmp(p.name.c_str(), name.c_str()))
        return &p;
    return nullptr;
  }
  // A guid missing from the table comes back as an offline player with that guid, so a friend list
  // keeps its length and order.
  Player ByGuid(uint64_t guid) const {
    for (const Player& p : players)
      if (p.guid == guid)
        return p;
    Player none;
    none.guid   = guid;
    none.online = false;
    return none;
  }

  void FriendList(const Message& m) {
    std::vector<Player> list;
    {
      std::lock_guard<std::mutex> guard(lock);
      for (uint64_t g : friends[character])
        list.push_back(ByGuid(g));
    }
    peer.SendTo(m.session, FRIEND_LIST, FriendListBody(list));
  }

  void AddFriend(const Message& m) {
    Reader      r(m.body);
    std::string name = r.Str(4096);
    uint8_t     result;
    Player      who;
    {
      std::lock_guard<std::mutex> guard(lock);
      // A name that could not be read is treated like an unknown one.
      const Player* p    = r.Ok() ? ByName(name) : nullptr;
      auto&         list = friends[character];
      // Copied because the reply is built after the lock is gone.
      if (p)
        who = *p;
      // The order decides which result wins: with 50 friends, adding one of them again gives
      // FRIEND_ALREADY, and a new one FRIEND_LIST_FULL.
      if (!p)
        result = FRIEND_NOT_FOUND;
      else if (p->guid == character)
        result = FRIEND_SELF;
      else if (std::find(list.begin(), list.end(), p->guid) != list.end())
        result = FRIEND_ALREADY;
      else if (list.size() >= MAX_FRIENDS)
        result = FRIEND_LIST_FULL;
      else {
        list.push_back(p->guid);
        result = p->online ? FRIEND_ADDED_ONLINE : FRIEND_ADDED_OFFLINE;
      }
    }
    peer.SendTo(m.session, FRIEND_STATUS, FriendStatusBody(result, who));
  }

  void DelFriend(const Message& m) {
    Reader   r(m.body);
    uint64_t guid = r.U64();
    uint8_t  result;
    {
      std::lock_guard<std::mutex> guard(lock);
      auto& list = friends[character];
      auto  it   = std::find(list.begin(), list.end(), guid);
      result     = it == list.end() ? FRIEND_NOT_FOUND : FRIEND_REMOVED;
      if (it != list.end())
        list.erase(it);
    }
    Player who;
    // The guid is echoed only for a real removal; otherwise the reply carries 0.
    who.guid = result == FRIEND_REMOVED ? guid : 0;
    peer.SendTo(m.session, FRIEND_STATUS, FriendStatusBody(result, who));
  }

  // Follows the same order of checks as AddFriend with a limit of 25, and answers in the same
  // FRIEND_STATUS message. Being online makes no difference to the result.
  void AddIgnore(const Message& m) {
    Reader      r(m.body);
    std::string name = r.Str(4096);
    uint8_t     result;
    Player      who;
    {
      std::lock_guard<std::mutex> guard(lock);
      const Player* p    = r.Ok() ? ByName(name) : nullptr;
      auto&         list = ignores[character];
      if (p)
        who = *p;
      if (!p)
        result = IGNORE_NOT_FOUND;
      else if (p->guid == character)
        result = IGNORE_SELF;
      else if (std::find(list.begin(), list.end(), p->guid) != list.end())
        result = IGNORE_ALREADY;
      else if (list.size() >= MAX_IGNORES)
        result = IGNORE_FULL;
      else {
        list.push_back(p->guid);
        result = IGNORE_ADDED;
      }
    }
    peer.SendTo(m.session, FRIEND_STATUS, FriendStatusBody(result, who));
  }

  void DelIgnore(const Message& m) {
    Reader   r(m.body);
    uint64_t guid = r.U64();
    uint8_t  result;
    {
      std::lock_guard<std::mutex> guard(lock);
      auto& list = ignores[character];
      auto  it   = std::find(list.begin(), list.end(), guid);
      result     = it == list.end() ? IGNORE_NOT_FOUND : IGNORE_REMOVED;
      if (it != list.end())
        list.erase(it);
    }
    Player who;
    who.guid = result == IGNORE_REMOVED ? guid : 0;
    peer.SendTo(m.session, FRIEND_STATUS, FriendStatusBody(result, who));
  }

  void Who(const Message& m) {
    WhoRequest q;
    // A request that does not decode gets no reply at all.
    if (!DecodeWho(m.body, &q))
      return;
    std::vector<Player> results;
    uint32_t            total = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      for (const Player& p : players) {
        if (!WhoMatches(q, p))
          continue;
        // Counting goes on past the 50 rows sent, so the client learns the full number of matches.
        ++total;
        if (results.size() < 50)
          results.push_back(p);
      }
    }
    peer.SendTo(m.session, WHO, WhoBody(results, total));
  }
};

FriendService::FriendService(Peer& peer) : m_impl(new Impl(peer)) {
  // The handlers capture this raw pointer, which is why the destructor has to unset them.
  Impl* impl = m_impl.get();
  peer.On(FRIEND_LIST_REQ, [impl](Peer&, const Message& m) { impl->FriendList(m); });
  peer.On(ADD_FRIEND, [impl](Peer&, const Message& m) { impl->AddFriend(m); });
  peer.On(DEL_FRIEND, [impl](Peer&, const Message& m) { impl->DelFriend(m); });
  peer.On(ADD_IGNORE, [impl](Peer&, const Message& m) { impl->AddIgnore(m); });
  peer.On(DEL_IGNORE, [impl](Peer&, const Message& m) { impl->DelIgnore(m); });
  peer.On(WHO_REQ, [impl](Peer&, const Message& m) { impl->Who(m); });
  // Both look-ups ignore the request's body and return the scripted reply.
  peer.On(WHOIS_REQ, [impl](Peer& p, const Message& m) {
    std::string text;
    {
      std::lock_guard<std::mutex> guard(impl->lock);
      text = impl->whoIsReply;
    }
    p.SendTo(m.session, WHOIS, Writer().Str(text).Get());
  });
  peer.On(RWHOIS_REQ, [impl](Peer& p, const Message& m) {
    Bytes body;
    {
      std::lock_guard<std::mutex> guard(impl->lock);
      body = impl->rwhoIsReply;
    }
    p.SendTo(m.session, RWHOIS, body);
  });
}

FriendService::~FriendService() {
  // Runs before m_impl is destroyed, so the handlers are unset while the Impl they point to still
  // exists.
  for (uint32_t id : {FRIEND_LIST_REQ, ADD_FRIEND, DEL_FRIEND, ADD_IGNORE, DEL_IGNORE, WHO_REQ, WHOIS_REQ, RWHOIS_REQ})
    m_impl->peer.On(id, nullptr);
}

void FriendService::SetPlayers(const std::vector<Player>& players) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  // Replaces the whole table. The lists hold guids, so they stay, and a friend no longer in the
  // table is then listed as offline.
  m_impl->players = players;
}

void FriendService::SetCharacter(uint64_t guid) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->character = guid;
}

std::vector<uint64_t> FriendService::Friends(uint64_t character) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  // Returns a copy; a character with no list gets an empty one.
  return m_impl->friends[character];
}

std::vector<uint64_t> FriendService::Ignores(uint64_t character) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->ignores[character];
}

void FriendService::SetFriends(uint64_t character, const std::vector<uint64_t>& guids) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  // Stored unchecked, so a test can begin with a full list of 50 and see the next new name
  // refused.
  m_impl->friends[character] = guids;
}

void FriendService::SetIgnores(uint64_t character, const std::vector<uint64_t>& guids) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->ignores[character] = guids;
}

void FriendService::SetWhoIsReply(const std::string& text) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->whoIsReply = text;
}

void FriendService::SetRWhoIsReply(const Bytes& body) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->rwhoIsReply = body;
}

}  // namespace testpeer
