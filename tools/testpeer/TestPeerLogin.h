// The test peer's login services, over a Peer's game sessions: the challenge and the check of
// the client's proof (with nettle's SHA-1, never the client's), scripted authentication answers
// (login queues included), a character store (list, create, delete, log in), logout with a
// configurable delay, and a record of the reports and screenshot notices. Also the account file,
// the session writer that makes an account and the client's matching "qor.ses", and the
// realm-list reply.
#pragma once

#include "TestPeer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testpeer {

// ---- message ids -------------------------------------------------------------------------------
constexpr uint32_t CHAR_CREATE_REQ   = 54;
constexpr uint32_t CHAR_ENUM_REQ     = 55;
constexpr uint32_t CHAR_DELETE_REQ   = 56;
constexpr uint32_t CHAR_CREATE       = 58;
constexpr uint32_t CHAR_ENUM         = 59;
constexpr uint32_t CHAR_DELETE       = 60;
constexpr uint32_t PLAYER_LOGIN      = 61;
constexpr uint32_t LOGIN_FAILED      = 65;
constexpr uint32_t LOGOUT_IMMEDIATE  = 74;
constexpr uint32_t LOGOUT_REQUEST    = 75;
constexpr uint32_t LOGOUT_RESPONSE   = 76;
constexpr uint32_t LOGOUT_COMPLETE   = 77;
constexpr uint32_t LOGOUT_CANCEL     = 78;
constexpr uint32_t LOGOUT_CANCEL_ACK = 79;
constexpr uint32_t SYSTEM_REPORT     = 443;
constexpr uint32_t SCREENSHOT        = 472;
constexpr uint32_t AUTH_CHALLENGE    = 477;
constexpr uint32_t AUTH_SESSION      = 478;
constexpr uint32_t AUTH_RESPONSE     = 479;

constexpr uint8_t  RESULT_AUTH_OK              = 12;
constexpr uint8_t  RESULT_AUTH_FAILED          = 13;
constexpr uint8_t  RESULT_AUTH_UNKNOWN_ACCOUNT = 21;
constexpr uint8_t  RESULT_AUTH_WAIT_QUEUE      = 27;
constexpr uint8_t  RESULT_CREATE_SUCCESS       = 40;
constexpr uint8_t  RESULT_CREATE_NAME_IN_USE   = 43;
constexpr uint32_t BUILD                       = 3368;
constexpr size_t   KEY_BYTES                   = 40;
constexpr size_t   SESSION_FILE_BYTES          = 108;
// Proofs checked per challenge (one game session); later ones are refused unchecked.
constexpr uint32_t PROOF_TRIES                 = 3;

// ---- accounts and session files ------------------------------------------------------------------
struct Account {
  std::string name;
  uint32_t    sessionId = 0;
  Bytes       key;            // KEY_BYTES
};

// One account a line: name, session id, the key as 80 hex digits, separated by spaces.
bool  ReadAccounts (const std::string& path, std::vector<Account>* out, std::string* error);
// Written with mode 0600 (replaced through a temporary file).
bool  WriteAccounts(const std::string& path, const std::vector<Account>& accounts, std::string* error);
// A fresh account with a random key: dir/accounts.txt and the client's dir/qor.ses (account in
// 64 bytes, session id, key), both mode 0600.
bool  WriteSession (const std::string& dir, const std::string& account, uint32_t sessionId, std::string* error);
// The 108 bytes of a session record.
Bytes SessionRecord(const Account& account);

// ---- hashes --------------------------------------------------------------------------------------
Bytes Sha1 (const Bytes& bytes);
Bytes Proof(const std::string& account, uint32_t clientSeed, uint32_t sessionId, uint32_t serverSeed,
            const Bytes& key);
// Equal proofs, compared in time that does not depend on where they differ.
bool  SameProof(const Bytes& a, const Bytes& b);

// ---- characters and realms ------------------------------------------------------------------------
struct Character {
  uint64_t    guid = 0;
  std::string name;
  uint8_t     race = 1, cls = 1, sex = 0;
  uint8_t     appearance[5] = {};
  uint8_t     level = 1;
  uint32_t    zone = 12, map = 0;
  float       x = 0, y = 0, z = 0;
  uint32_t    guild = 0;
  uint32_t    pet[3] = {};
  uint32_t    itemDisplay[20] = {};
  uint8_t     itemType[20] = {};
};
Bytes CharEnumBody(const std::vector<Character>& characters);

struct Realm {
  std::string name;
  std::string address;   // host:port of its redirect service
  uint32_t    value = 0;
};
Bytes RealmList(const std::vector<Realm>& realms);

// ---- what the login service saw --------------------------------------------------------------------
struct Report {
  uint32_t    session;
  uint32_t    kind;
  std::string text;
  std::string extra;
  bool        wellFormed;   // two length-prefixed texts with their NULs, nothing behind
};

// ---- LoginService -----------------------------------------------------------------------------------
class LoginService {
public:
  // Installs its handlers on peer (which must outlive it and carries no other handler of these ids).
  explicit          LoginService(Peer& peer);
                    ~LoginService();

  void              AddAccount(const Account& account);
  // Bodies of 479 sent in order once a proof checks (each after delayMs of the one before);
  // default one body: RESULT_AUTH_OK.
  void              SetAuthScript(const std::vector<Bytes>& bodies, int delayMs = 0);
  void              SetServerSeed(uint32_t seed);                 // 0: random per session
  void              SetCharacters(const std::vector<Character>& characters);
  std::vector<Character> Characters();
  // Reason of the 65 sent for every login (0: logins succeed through the world hook).
  void              SetLoginFailure(uint8_t reason);
  void              SetLogout(bool accepted, int delayMs);
  // Called for a login that succeeds; the peer's thread.
  void              OnCharacterLogin(std::function<void(Peer&, uint32_t session, uint64_t guid)> hook);

  uint32_t          ProofsAccepted();
  uint32_t          ProofsRejected();
  std::vector<Report> Reports();
  size_t            Screenshots();

  struct Impl;
private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testpeer
