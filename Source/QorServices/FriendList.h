// FriendList: the player's friend list (50 entries) and ignore list (25 GUIDs) as the server sends
// them, with their names from the player-name cache, kept sorted; the "who" search (the request
// built from a filter text, up to 50 results, sorted by the user's keys, printed to the chat or
// handed to the interface); the account look-ups of the console. The lists exist while the
// player is in the world (Initialize on entering, Destroy on leaving); the who results and their
// sort order live for the whole process. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CDataStore;

// ---- message ids ---------------------------------------------------------------------------------
constexpr uint32_t CMSG_WHO                  = 98;
constexpr uint32_t SMSG_WHO                  = 99;
constexpr uint32_t CMSG_WHOIS                = 100;
constexpr uint32_t SMSG_WHOIS                = 101;
constexpr uint32_t CMSG_FRIEND_LIST          = 102;
constexpr uint32_t SMSG_FRIEND_LIST          = 103;
constexpr uint32_t SMSG_FRIEND_STATUS        = 104;
constexpr uint32_t CMSG_ADD_FRIEND           = 105;
constexpr uint32_t CMSG_DEL_FRIEND           = 106;
constexpr uint32_t SMSG_IGNORE_LIST          = 107;
constexpr uint32_t CMSG_ADD_IGNORE           = 108;
constexpr uint32_t CMSG_DEL_IGNORE           = 109;
constexpr uint32_t CMSG_RWHOIS               = 494;
constexpr uint32_t SMSG_RWHOIS               = 495;

// ---- sizes -----------------------------------------------------------------------------------------
constexpr size_t   FRIENDLIST_MAX_FRIENDS    = 50;
constexpr size_t   FRIENDLIST_MAX_IGNORES    = 25;
constexpr size_t   WHO_MAX_RESULTS           = 50;
constexpr size_t   WHO_NAME_BYTES            = 48;    // terminator included
constexpr size_t   WHO_GUILD_BYTES           = 96;    // terminator included
constexpr size_t   WHO_FILTER_CHARS          = 127;
constexpr size_t   WHO_WORD_CHARS            = 128;
constexpr size_t   WHO_FIELD_CHARS           = 48;    // name and guild of a request
constexpr size_t   WHO_MAX_ZONES             = 10;
constexpr size_t   WHO_MAX_WORDS             = 4;
constexpr size_t   WHOIS_TEXT_BYTES          = 256;
constexpr uint32_t WHO_NUM_SORT_KEYS         = 7;

// ---- script events and game errors -------------------------------------------------------------------
constexpr uint32_t EVENT_FRIENDLIST_UPDATE   = 330;
constexpr uint32_t EVENT_IGNORELIST_UPDATE   = 331;
constexpr uint32_t EVENT_WHO_LIST_UPDATE     = 371;
constexpr uint32_t CHAT_TYPE_SYSTEM          = 9;

enum FRIEND_GAMEERROR : uint32_t {
  ERR_FRIEND_DB_ERROR      = 233, ERR_FRIEND_LIST_FULL  = 234, ERR_FRIEND_ADDED_S    = 235,
  ERR_FRIEND_ONLINE_S      = 236, ERR_FRIEND_OFFLINE_S  = 237, ERR_FRIEND_NOT_FOUND  = 238,
  ERR_FRIEND_WRONG_FACTION = 239, ERR_FRIEND_REMOVED_S  = 240, ERR_FRIEND_ERROR      = 241,
  ERR_FRIEND_ALREADY_S     = 242, ERR_FRIEND_SELF       = 243, ERR_IGNORE_FULL       = 244,
  ERR_IGNORE_SELF          = 245, ERR_IGNORE_NOT_FOUND  = 246, ERR_IGNORE_ALREADY_S  = 247,
  ERR_IGNORE_ADDED_S       = 248, ERR_IGNORE_REMOVED_S  = 249,
};

// ---- who sort keys -----------------------------------------------------------------------------------
enum WHO_SORTKEY : uint32_t {
  WHOSORT_ZONE = 0, WHOSORT_LEVEL, WHOSORT_CLASS, WHOSORT_GROUP, WHOSORT_NAME, WHOSORT_RACE, WHOSORT_GUILD,
};

// ---- records -----------------------------------------------------------------------------------------
struct FRIEND {
  uint8_t               online;    // 1 online, 0 offline
  char*                 name;      // heap copy from the name cache; null until known
  uint64_t              guid;      // 0: a free entry
  uint32_t              level;     // level, class and area are valid while online
  uint32_t              classId;
  uint32_t              area;
};

struct WHORESULT {
  char                  name[WHO_NAME_BYTES];
  char                  guild[WHO_GUILD_BYTES];
  uint32_t              level;
  uint32_t              raceId;
  uint32_t              classId;
  uint32_t              zone;      // area id
  uint32_t              group;     // 0 no, 1 yes, 2 looking
};

struct WHOSORT {
  uint32_t              key;       // WHO_SORTKEY
  uint32_t              descending;
};

// The who request a filter text makes (the body of 98).
struct WHOREQUEST {
  uint32_t              minLevel;
  uint32_t              maxLevel;
  char                  name[WHO_FIELD_CHARS + 1];
  char                  guild[WHO_FIELD_CHARS + 1];
  uint32_t              raceMask;
  uint32_t              classMask;
  uint32_t              numZones;
  uint32_t              zones[WHO_MAX_ZONES];
  uint32_t              numWords;
  char                  words[WHO_MAX_WORDS][WHO_WORD_CHARS + 1];
};

// ---- FriendList ----------------------------------------------------------------------------------------
class FriendList {
public:
  // Life: handlers 99, 101, 495, 103, 104 and 107 on the current connection, the console commands,
  // and the first time also the who sort order (0..6 ascending).
  static void           Initialize();
  static void           Destroy();
  static FriendList*    Get();                       // null outside the world

  // The friend, ignore and who script functions (the game interface registers them).
  static void           RegisterScriptFunctions();
  static void           UnregisterScriptFunctions();

  static bool           IsIgnored(uint64_t guid);
  static void           SendWho(const char* filter);
  static void           ParseWho(const char* filter, WHOREQUEST* request);

  // Every message that Initialize installs goes through here.
  static int            HandleMessage(void* param, uint32_t msgId, uint32_t time, CDataStore* msg);

  // ---- the lists ----
  const FRIEND&         Friend(size_t index) const  { return m_friends[index]; }
  uint64_t              Ignore(size_t index) const  { return m_ignore[index]; }
  int32_t               PendingFriends() const      { return m_pendingFriendNames; }
  int32_t               PendingIgnores() const      { return m_pendingIgnoreNames; }
  uint32_t              NumFriends() const;
  uint32_t              NumIgnores() const;

  // ---- who results (process-wide) ----
  static uint32_t       NumWhoResults();
  static uint32_t       TotalWhoMatches();
  static const WHORESULT& WhoResult(size_t index);
  static const WHOSORT* WhoSortOrder();              // WHO_NUM_SORT_KEYS pairs
  static void           SortWho(uint32_t key);

  // Internal: the name cache's answers, and what they change.
  struct LOOKUP {
    uint64_t            guid;
    void*               param;
  };
  void                  OnName(uint64_t guid, uint32_t kind, uint32_t error, bool found, void* param);

private:
                        FriendList();
                        ~FriendList();

  void                  ClearFriends();
  FRIEND*               FindFriend(uint64_t guid);
  FRIEND*               AddFriend(uint64_t guid);
  void                  RemoveFriend(uint64_t guid);
  int                   FindIgnore(uint64_t guid) const;
  void                  AddIgnore(uint64_t guid);
  void                  RemoveIgnore(uint64_t guid);
  void                  SetFriendName(uint64_t guid, const char* name);
  // The cached name of guid, or null and one pending look-up of that kind.
  const char*           LookUp(uint64_t guid, uint32_t kind, uint32_t error);
  void                  SortFriends();
  void                  SortIgnores();
  void                  CancelLookUps();

  void                  HandleFriendList(CDataStore* msg);
  void                  HandleFriendStatus(CDataStore* msg);
  void                  HandleIgnoreList(CDataStore* msg);

  FRIEND                m_friends[FRIENDLIST_MAX_FRIENDS];
  int32_t               m_pendingFriendNames;
  uint64_t              m_selectedFriend;
  uint64_t              m_ignore[FRIENDLIST_MAX_IGNORES];
  int32_t               m_pendingIgnoreNames;
  uint64_t              m_selectedIgnore;
  std::vector<LOOKUP>   m_lookUps;                   // requests the name cache still holds

  friend struct FriendListScript;
};
