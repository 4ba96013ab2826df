// The test peer's friend services, over a Peer's game sessions: the players of the realm (names,
// levels, zones, who is online), a friend list and an ignore list per character, the answers to
// the list requests (102 to 109, with every status result of 104 the server can give), the who
// search over the online players (98 -> 99), and scripted account look-ups (100 -> 101,
// 494 -> 495). Also the builders of those message bodies, for tests that send them by hand, and
// the decoder of the who request.
#pragma once

#include "TestPeer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testpeer {

// ---- message ids -------------------------------------------------------------------------------
constexpr uint32_t WHO_REQ          = 98;
constexpr uint32_t WHO              = 99;
constexpr uint32_t WHOIS_REQ        = 100;
constexpr uint32_t WHOIS            = 101;
constexpr uint32_t FRIEND_LIST_REQ  = 102;
constexpr uint32_t FRIEND_LIST      = 103;
constexpr uint32_t FRIEND_STATUS    = 104;
constexpr uint32_t ADD_FRIEND       = 105;
constexpr uint32_t DEL_FRIEND       = 106;
constexpr uint32_t IGNORE_LIST      = 107;
constexpr uint32_t ADD_IGNORE       = 108;
constexpr uint32_t DEL_IGNORE       = 109;
constexpr uint32_t RWHOIS_REQ       = 494;
constexpr uint32_t RWHOIS           = 495;

// Results of 104.
enum FriendResult : uint8_t {
  FRIEND_DB_ERROR = 0, FRIEND_LIST_FULL, FRIEND_ONLINE, FRIEND_OFFLINE, FRIEND_NOT_FOUND, FRIEND_REMOVED,
  FRIEND_ADDED_ONLINE, FRIEND_ADDED_OFFLINE, FRIEND_ALREADY, FRIEND_SELF, FRIEND_ENEMY, IGNORE_FULL, IGNORE_SELF,
  IGNORE_NOT_FOUND, IGNORE_ALREADY, IGNORE_ADDED, IGNORE_REMOVED,
};

constexpr size_t MAX_FRIENDS = 50;
constexpr size_t MAX_IGNORES = 25;

// ---- players and bodies ------------------------------------------------------------------------------
struct Player {
  uint64_t    guid = 0;
  std::string name;
  std::string guild;
  uint32_t    level = 1, race = 1, cls = 1, zone = 0, group = 0;
  bool        online = true;
};

struct WhoRequest {
  uint32_t                 minLevel = 0, maxLevel = 0;
  std::string              name, guild;
  uint32_t                 raceMask = 0, classMask = 0;
  std::vector<uint32_t>    zones;
  std::vector<std::string> words;
};

// The body of 98; false when it is not exactly one request (counts above 10 zones or 4 words too).
bool  DecodeWho        (const Bytes& body, WhoRequest* out);
// Whether an online player matches a request.
bool  WhoMatches       (const WhoRequest& request, const Player& player);
Bytes WhoBody          (const std::vector<Player>& results, uint32_t total);
Bytes FriendListBody   (const std::vector<Player>& friends);            // count = the list's size
Bytes FriendStatusBody (uint8_t result, const Player& player);          // area, level, class for 2 and 6
Bytes IgnoreListBody   (const std::vector<uint64_t>& guids);
struct RWhoIsAccount {
  std::string              name;
  uint32_t                 highlighted = 0;
  std::vector<std::string> characters;
};
Bytes RWhoIsBody       (int32_t count, const std::vector<RWhoIsAccount>& accounts);

// ---- FriendService ------------------------------------------------------------------------------------
class FriendService {
public:
  // Installs its handlers on peer (which must outlive it and carries no other handler of these ids).
  explicit          FriendService(Peer& peer);
                    ~FriendService();

  void              SetPlayers(const std::vector<Player>& players);
  // The character whose lists the requests read and change.
  void              SetCharacter(uint64_t guid);
  std::vector<uint64_t> Friends(uint64_t character);
  std::vector<uint64_t> Ignores(uint64_t character);
  void              SetFriends(uint64_t character, const std::vector<uint64_t>& guids);
  void              SetIgnores(uint64_t character, const std::vector<uint64_t>& guids);
  // Answers of 100 (text) and 494 (body); defaults "Not found" and a count of 0.
  void              SetWhoIsReply(const std::string& text);
  void              SetRWhoIsReply(const Bytes& body);

  struct Impl;
private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testpeer
