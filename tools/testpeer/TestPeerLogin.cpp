/*
 * Plays the login server of the protocol: it challenges each new game session, checks the proof
 * that comes back, and then serves the character list, creation, deletion, world entry, logout and
 * reports. The proof is a SHA-1 over the account name, both seeds, the session id and a shared
 * key, so the seed stored when the challenge goes out must be the one used in the check. The
 * account and session file writers put that key on disk for both sides. Handlers and setters share
 * Impl under one lock, and replies are sent after it is released. Tests steer the outcome through
 * scripted responses, forced failures and delays.
 */
#include "TestPeerLogin.h"

#include <nettle/memops.h>
#include <nettle/sha1.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testpeer {

// ---- hashes -------------------------------------------------------------------------------------------
Bytes Sha1(const Bytes& bytes) {
  sha1_ctx ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, bytes.size(), bytes.data());
  Bytes digest(SHA1_DIGEST_SIZE);
  sha1_digest(&ctx, digest.size(), digest.data());
  return digest;
}

// The sizes are compared first because memeql_sec reads the same number of bytes from both. Its
// running time does not depend on where the bytes differ.
bool SameProof(const Bytes& a, const Bytes& b) {
  return a.size() == b.size() && memeql_sec(a.data(), b.data(), a.size());
}

Bytes Proof(const std::string& account, uint32_t clientSeed, uint32_t sessionId, uint32_t serverSeed,
            const Bytes& key) {
  // The name goes in as bare bytes, without the NUL that Writer::Str would add; one extra byte
  // would change the digest. With a 40-byte key, "bob" gives 3 + 16 + 40 = 59 bytes to hash.
  Bytes material(account.begin(), account.end());
  Bytes tail = Writer().U32(0).U32(clientSeed).U32(sessionId).U32(serverSeed).Raw(key).Get();
  material.insert(material.end(), tail.begin(), tail.end());
  return Sha1(material);
}

// ---- accounts and session files ---------------------------------------------------------------------
namespace {

std::string Hex(const Bytes& b) {
  std::string s;
  // Two digits and the NUL.
  char        d[3];
  for (uint8_t c : b) {
    snprintf(d, sizeof d, "%02x", c);
    s += d;
  }
  return s;
}

// Reads two digits per byte: "0a1f" gives 0x0a, 0x1f. After a failure inside the loop out holds
// the bytes decoded so far, so use it only on true.
bool Unhex(const std::string& s, Bytes* out) {
  if (s.size() % 2)
    return false;
  out->clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    unsigned v;
    if (sscanf(s.substr(i, 2).c_str(), "%2x", &v) != 1)
      return false;
    out->push_back((uint8_t)v);
  }
  return true;
}

// Writes a temporary file beside the target and renames it over, so a reader finds the old
// contents or the new ones, not a half-written file. On failure the old file stays in place.
bool WritePrivate(const std::string& path, const Bytes& bytes, std::string* error) {
  std::string temp = path + ".tmp";
  int         fd   = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error)
      *error = "cannot write " + temp;
    return false;
  }
  // The mode given to open applies only when it creates the file; a temporary file left from
  // before would keep its old mode without this.
  fchmod(fd, 0600);
  // A short write counts as a failure; there is no retry for the rest.
  bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
  // close stands first so that it runs even when the write failed, and its own error counts too.
  ok      = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    if (error)
      *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string Guid(uint64_t guid) {
  char text[32];
  // The cast matches %llx whatever type uint64_t is on the platform: 256 prints as "guid 0x100".
  snprintf(text, sizeof text, "guid 0x%llx", (unsigned long long)guid);
  return text;
}

}  // namespace

bool ReadAccounts(const std::string& path, std::vector<Account>* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error)
      *error = "cannot read " + path;
    return false;
  }
  out->clear();
  std::string line;
  // Skipped lines are counted too, so the number in an error is the line's real place in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    Account            a;
    std::string        hex;
    // The first bad line ends the read with false, and out then holds the accounts before it.
    if (!(fields >> a.name >> a.sessionId >> hex) || !Unhex(hex, &a.key) || a.key.size() != KEY_BYTES) {
      if (error)
        *error = path + ":" + std::to_string(number) + ": expected account, session id and an 80-digit key";
      return false;
    }
    out->push_back(a);
  }
  return true;
}

bool WriteAccounts(const std::string& path, const std::vector<Account>& accounts, std::string* error) {
  // ReadAccounts skips this line because of its '#'. The fields are split at white space, so a
  // name must not contain any.
  std::string text = "# account session-id key (hex); keep private\n";
  for (const Account& a : accounts)
    text += a.name + " " + std::to_string(a.sessionId) + " " + Hex(a.key) + "\n";
  return WritePrivate(path, Bytes(text.begin(), text.end()), error);
}

Bytes SessionRecord(const Account& account) {
  // The name field is 64 zeroed bytes of which at most 63 are filled, so the name always ends in a
  // NUL. The session id follows at offset 64, little-endian, and the key at 68.
  Bytes record(64, 0);
  memcpy(record.data(), account.name.data(), std::min<size_t>(account.name.size(), 63));
  Bytes rest = Writer().U32(account.sessionId).Raw(account.key).Get();
  record.insert(record.end(), rest.begin(), rest.end());
  record.resize(SESSION_FILE_BYTES);
  return record;
}

bool WriteSession(const std::string& dir, const std::string& account, uint32_t sessionId, std::string* error) {
  // 63 characters is what SessionRecord can hold without cutting, and a space would break the
  // account line into the wrong fields.
  if (account.empty() || account.size() > 63 || account.find_first_of(" \t\r\n") != std::string::npos) {
    if (error)
      *error = "an account name is 1 to 63 characters without spaces";
    return false;
  }
  Account a;
  a.name      = account;
  a.sessionId = sessionId;
  a.key.resize(KEY_BYTES);
  if (getrandom(a.key.data(), a.key.size(), 0) != (ssize_t)a.key.size()) {
    if (error)
      *error = "no random bytes for the key";
    return false;
  }
  // Both files must carry the same key or the proofs will not match. The account file goes first
  // and is replaced by this one account; if it fails, the session file is not touched.
  bool ok = WriteAccounts(dir + "/accounts.txt", {a}, error) && WritePrivate(dir + "/qor.ses", SessionRecord(a), error);
  std::fill(a.key.begin(), a.key.end(), 0);
  return ok;
}

// ---- characters and realms -------------------------------------------------------------------------------
Bytes CharEnumBody(const std::vector<Character>& characters) {
  Writer w;
  // A one-byte count, so the caller must keep to 255 characters or fewer.
  w.U8((uint8_t)characters.size());
  for (const Character& c : characters) {
    w.U64(c.guid).Str(c.name).U8(c.race).U8(c.cls).U8(c.sex);
    for (uint8_t b : c.appearance)
      w.U8(b);
    w.U8(c.level).U32(c.zone).U32(c.map);
    // The coordinates travel as the raw bits of the floats.
    for (float f : {c.x, c.y, c.z}) {
      uint32_t bits;
      memcpy(&bits, &f, sizeof bits);
      w.U32(bits);
    }
    w.U32(c.guild).U32(c.pet[0]).U32(c.pet[1]).U32(c.pet[2]);
    // All 20 slots are written, empty or not, at 5 bytes each: 100 bytes per character.
    for (int slot = 0; slot < 20; ++slot)
      w.U32(c.itemDisplay[slot]).U8(c.itemType[slot]);
  }
  return w.Get();
}

// Gives the bare list with no frame prefix, in the form a blob session writes out. The count is
// one byte.
Bytes RealmList(const std::vector<Realm>& realms) {
  Writer w;
  w.U8((uint8_t)realms.size());
  for (const Realm& r : realms)
    w.Str(r.name).Str(r.address).U32(r.value);
  return w.Get();
}

// ---- LoginService ------------------------------------------------------------------------------------------
struct LoginService::Impl {
  Peer&                                 peer;
  std::mutex                            lock;
  std::vector<Account>                  accounts;
  // Bodies sent in order after an accepted proof; by default a single OK.
  std::vector<Bytes>                    authScript{Writer().U8(RESULT_AUTH_OK).Get()};
  int                                   authDelay = 0;
  // 0 means a random seed for each session.
  uint32_t                              fixedSeed = 0;
  std::map<uint32_t, uint32_t>          serverSeeds;   // by session
  std::map<uint32_t, uint32_t>          proofTries;    // by session
  std::vector<Character>                characters;
  uint64_t                              nextGuid = 0x100;
  // 0 lets the character look-up decide; any other value is the reason sent for every login.
  uint8_t                               loginFailure = 0;
  bool                                  logoutAccepted = true;
  int                                   logoutDelay = 0;
  std::map<uint32_t, uint32_t>          pendingLogout;  // session -> SendLater token
  std::function<void(Peer&, uint32_t, uint64_t)> worldHook;
  uint32_t                              accepted = 0, rejected = 0;
  std::vector<Report>                   reports;
  size_t                                screenshots = 0;

  explicit Impl(Peer& p) : peer(p) {}

  void Note(uint32_t session, const std::string& what) { peer.Note("session " + std::to_string(session) + ": " + what); }

  void Challenge(uint32_t session) {
    uint32_t seed = fixedSeed;
    // Loops until getrandom fills the whole seed; a fixed seed skips it.
    while (!seed && getrandom(&seed, sizeof seed, 0) != (ssize_t)sizeof seed) {
    }
    {
      std::lock_guard<std::mutex> guard(lock);
      // A random 0 becomes 1 here and in the message alike, so both sides hash the same value. The
      // seed is stored before the challenge is sent, ready for the answer.
      serverSeeds[session] = seed ? seed : 1;
    }
    peer.SendTo(session, AUTH_CHALLENGE, Writer().U32(seed ? seed : 1).Get());
  }

  void AuthSession(const Message& m) {
    Reader      r(m.body);
    uint32_t    build     = r.U32();
    uint32_t    sessionId = r.U32();
    std::string account   = r.Str(64);
    uint32_t    clientSeed = r.U32();
    Bytes       proof;
    // Failed reads push zeros, so the proof is 20 bytes long even for a short message; the Ok()
    // test below is what refuses it.
    for (int i = 0; i < 20; ++i)
      proof.push_back(r.U8());
    std::vector<Bytes> script;
    int                delay = 0;
    uint8_t            failure = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      const Account* found = nullptr;
      // The search does not stop at the first match, so of two accounts with the same name and
      // session id the one added last is used.
      for (const Account& a : accounts)
        if (a.name == account && a.sessionId == sessionId)
          found = &a;
      // A challenge is not open to guessing: past its tries nothing is checked.
      if (++proofTries[m.session] > PROOF_TRIES || !r.Ok() || !r.AtEnd() || build != BUILD)
        failure = RESULT_AUTH_FAILED;
      else if (!found)
        failure = RESULT_AUTH_UNKNOWN_ACCOUNT;
      else if (!SameProof(Proof(account, clientSeed, sessionId, serverSeeds[m.session], found->key), proof))
        failure = RESULT_AUTH_FAILED;
      failure ? ++rejected : ++accepted;
      // Copied so that the sends below run without the lock.
      script = authScript;
      delay  = authDelay;
    }
    Note(m.session, "login of account \"" + account + "\" " +
                        (!failure                                 ? "accepted"
                         : failure == RESULT_AUTH_UNKNOWN_ACCOUNT ? "refused: no such account and session id"
                         : build != BUILD                         ? "refused: build " + std::to_string(build)
                                                                  : "refused: wrong proof or malformed message"));
    // A refusal sends its single result and leaves the script unused.
    if (failure) {
      peer.SendTo(m.session, AUTH_RESPONSE, Writer().U8(failure).Get());
      return;
    }
    // The first body goes at once and the rest at multiples of the delay: three bodies at 100 ms
    // leave at 0, 100 and 200 ms. An empty script accepts the proof but sends nothing.
    for (size_t i = 0; i < script.size(); ++i)
      if (delay && i)
        peer.SendLater(m.session, AUTH_RESPONSE, script[i], delay * (int)i);
      else
        peer.SendTo(m.session, AUTH_RESPONSE, script[i]);
  }

  void Create(const Message& m) {
    Reader      r(m.body);
    std::string name = r.Str(48);
    Character   c;
    c.name = name;
    c.race = r.U8();
    c.cls  = r.U8();
    c.sex  = r.U8();
    for (uint8_t& b : c.appearance)
      b = r.U8();
    // Unused, but it must be read or AtEnd() below would refuse a correct request.
    r.U8();   // outfit
    uint8_t result = RESULT_CREATE_SUCCESS;
    {
      std::lock_guard<std::mutex> guard(lock);
      // Names are compared exactly, so "Bob" and "bob" can both exist.
      for (const Character& other : characters)
        if (other.name == name)
          result = RESULT_CREATE_NAME_IN_USE;
      // Comes after the name check and overrides it: a malformed request is reported as such even
      // if its name is taken.
      if (!r.Ok() || !r.AtEnd() || name.empty())
        result = 41;   // CHAR_CREATE_ERROR
      if (result == RESULT_CREATE_SUCCESS) {
        // The guid is taken only on success, so refused requests leave no gaps.
        c.guid = nextGuid++;
        characters.push_back(c);
      }
    }
    Note(m.session, "character \"" + name + "\" " +
                        (result == RESULT_CREATE_SUCCESS ? "created (race " + std::to_string(c.race) + ", class " +
                                                               std::to_string(c.cls) + ", sex " + std::to_string(c.sex) + ")"
                         : result == RESULT_CREATE_NAME_IN_USE ? "refused: the name is taken"
                                                               : "refused: malformed request"));
    peer.SendTo(m.session, CHAR_CREATE, Writer().U8(result).Get());
  }

  void Delete(const Message& m) {
    Reader   r(m.body);
    uint64_t guid   = r.U64();
    uint8_t  result = 1;
    {
      std::lock_guard<std::mutex> guard(lock);
      // The Ok() test keeps a short body, whose guid reads as 0, from matching a character.
      for (size_t i = 0; r.Ok() && i < characters.size(); ++i)
        if (characters[i].guid == guid) {
          characters.erase(characters.begin() + (ptrdiff_t)i);
          result = 0;
          break;
        }
    }
    Note(m.session, "character " + Guid(guid) + (result ? " not deleted: unknown" : " deleted"));
    peer.SendTo(m.session, CHAR_DELETE, Writer().U8(result).Get());
  }

  void Login(const Message& m) {
    Reader   r(m.body);
    uint64_t guid    = r.U64();
    uint8_t  failure = 0;
    std::function<void(Peer&, uint32_t, uint64_t)> hook;
    std::string name;
    {
      std::lock_guard<std::mutex> guard(lock);
      bool known = false;
      for (const Character& c : characters)
        if (c.guid == guid) {
          known = true;
          name  = c.name;
        }
      // A forced failure wins over everything; otherwise an unknown guid or a short body gives
      // reason 1.
      failure = loginFailure ? loginFailure : (known && r.Ok() ? 0 : 1);
      // The hook is copied and later called without the lock, so it may call the service's own
      // methods, which take it.
      hook    = worldHook;
    }
    Note(m.session, "character \"" + name + "\" (" + Guid(guid) + ") " +
                        (failure ? "refused entry to the world, reason " + std::to_string(failure)
                         : hook  ? "enters the world"
                                 : "enters the world (no world is served: nothing answers)"));
    // Success sends no message from here: what the client sees on entering the world is up to the
    // hook.
    if (failure)
      peer.SendTo(m.session, LOGIN_FAILED, Writer().U8(failure).Get());
    else if (hook)
      hook(peer, m.session, guid);
  }

  void Logout(const Message& m, bool immediate) {
    bool accept;
    int  delay;
    {
      std::lock_guard<std::mutex> guard(lock);
      // An immediate logout disregards the refusal and the delay set by SetLogout, and gets no
      // LOGOUT_RESPONSE, just the completion.
      accept = logoutAccepted || immediate;
      delay  = immediate ? 0 : logoutDelay;
    }
    Note(m.session, std::string(immediate ? "immediate logout" : "logout requested") + (accept ? "" : ", refused"));
    if (!immediate)
      peer.SendTo(m.session, LOGOUT_RESPONSE, Writer().U8(accept ? 1 : 0).Get());
    if (!accept)
      return;
    // The completion goes through SendLater even with a delay of 0, so both kinds of logout leave
    // a token for CancelLogout.
    uint32_t token = peer.SendLater(m.session, LOGOUT_COMPLETE, {}, delay);
    std::lock_guard<std::mutex> guard(lock);
    pendingLogout[m.session] = token;
  }

  void CancelLogout(const Message& m) {
    uint32_t token = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      auto it = pendingLogout.find(m.session);
      if (it != pendingLogout.end()) {
        // Taken out of the map with its token, so a second cancel finds nothing to stop.
        token = it->second;
        pendingLogout.erase(it);
      }
    }
    if (token)
      peer.CancelLater(token);
    // Acknowledged whether or not a logout was pending.
    peer.SendTo(m.session, LOGOUT_CANCEL_ACK, {});
  }

  void SystemReport(const Message& m) {
    Reader   r(m.body);
    Report   report{m.session, r.U32(), {}, {}, false};
    uint32_t textBytes = r.U32();
    report.text        = r.Str(textBytes + 1);
    // The declared length includes the NUL: "abc" must come with 4. A string that ends early or
    // late fails the comparison.
    bool textOk        = r.Ok() && report.text.size() + 1 == textBytes;
    uint32_t extraBytes = r.U32();
    report.extra        = r.Str(extraBytes + 1);
    report.wellFormed   = textOk && r.Ok() && report.extra.size() + 1 == extraBytes && r.AtEnd();
    Note(m.session, "report of kind " + std::to_string(report.kind) + ": " + report.text);
    std::lock_guard<std::mutex> guard(lock);
    // Malformed reports are kept too, with wellFormed false, so a test can look at what arrived.
    reports.push_back(report);
  }
};

LoginService::LoginService(Peer& peer) : m_impl(new Impl(peer)) {
  Impl* impl = m_impl.get();
  // The challenge opens the exchange, since the client needs the server seed before it can compute
  // a proof.
  peer.OnSession([impl](Peer&, uint32_t session) { impl->Challenge(session); });
  peer.On(AUTH_SESSION, [impl](Peer&, const Message& m) { impl->AuthSession(m); });
  peer.On(CHAR_ENUM_REQ, [impl](Peer& p, const Message& m) {
    Bytes       body;
    std::string names;
    size_t      count;
    {
      // The body, the count and the names are taken under one lock, so the log line describes the
      // very list that is sent.
      std::lock_guard<std::mutex> guard(impl->lock);
      body  = CharEnumBody(impl->characters);
      count = impl->characters.size();
      for (const Character& c : impl->characters)
        names += (names.empty() ? "" : ", ") + c.name;
    }
    impl->Note(m.session, "character list sent: " + std::to_string(count) + (count == 1 ? " character" : " characters") +
                              (count ? " (" + names + ")" : ""));
    p.SendTo(m.session, CHAR_ENUM, body);
  });
  peer.On(CHAR_CREATE_REQ, [impl](Peer&, const Message& m) { impl->Create(m); });
  peer.On(CHAR_DELETE_REQ, [impl](Peer&, const Message& m) { impl->Delete(m); });
  peer.On(PLAYER_LOGIN, [impl](Peer&, const Message& m) { impl->Login(m); });
  peer.On(LOGOUT_REQUEST, [impl](Peer&, const Message& m) { impl->Logout(m, false); });
  peer.On(LOGOUT_IMMEDIATE, [impl](Peer&, const Message& m) { impl->Logout(m, true); });
  peer.On(LOGOUT_CANCEL, [impl](Peer&, const Message& m) { impl->CancelLogout(m); });
  peer.On(SYSTEM_REPORT, [impl](Peer&, const Message& m) { impl->SystemReport(m); });
  // Only counted; the client gets no answer.
  peer.On(SCREENSHOT, [impl](Peer&, const Message&) {
    std::lock_guard<std::mutex> guard(impl->lock);
    ++impl->screenshots;
  });
}

LoginService::~LoginService() {
  Peer& peer = m_impl->peer;
  // The handlers hold a raw pointer to Impl, so they are unset before it goes away.
  peer.OnSession(nullptr);
  for (uint32_t id : {AUTH_SESSION, CHAR_ENUM_REQ, CHAR_CREATE_REQ, CHAR_DELETE_REQ, PLAYER_LOGIN, LOGOUT_REQUEST,
                      LOGOUT_IMMEDIATE, LOGOUT_CANCEL, SYSTEM_REPORT, SCREENSHOT})
    peer.On(id, nullptr);
  // The guard ends with this body, before m_impl and the mutex in it are destroyed.
  std::lock_guard<std::mutex> guard(m_impl->lock);
  for (Account& a : m_impl->accounts)
    std::fill(a.key.begin(), a.key.end(), 0);
}

void LoginService::AddAccount(const Account& account) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->accounts.push_back(account);
}

void LoginService::SetAuthScript(const std::vector<Bytes>& bodies, int delayMs) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  // The bodies are sent as they are, so a test can script any sequence of results, even a
  // malformed one.
  m_impl->authScript = bodies;
  m_impl->authDelay  = delayMs;
}

void LoginService::SetServerSeed(uint32_t seed) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  // Read when a session opens, so sessions already challenged keep their seed. 0 returns to random
  // seeds.
  m_impl->fixedSeed = seed;
}

void LoginService::SetCharacters(const std::vector<Character>& characters) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->characters = characters;
  // Keeps new guids above the given ones: a character 0x200 makes the next one 0x201. The counter
  // is never lowered, so a shorter list does not bring old guids back.
  for (const Character& c : characters)
    m_impl->nextGuid = std::max(m_impl->nextGuid, c.guid + 1);
}

std::vector<Character> LoginService::Characters() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->characters;
}

void LoginService::SetLoginFailure(uint8_t reason) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->loginFailure = reason;
}

void LoginService::SetLogout(bool accepted, int delayMs) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->logoutAccepted = accepted;
  m_impl->logoutDelay    = delayMs;
}

void LoginService::OnCharacterLogin(std::function<void(Peer&, uint32_t, uint64_t)> hook) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  // Applies to logins from now on; the hook runs on the peer's thread with the session and the
  // character's guid.
  m_impl->worldHook = std::move(hook);
}

uint32_t LoginService::ProofsAccepted() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->accepted;
}

uint32_t LoginService::ProofsRejected() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  // Counts every refused attempt over all sessions, including malformed messages, wrong builds and
  // tries past the limit.
  return m_impl->rejected;
}

std::vector<Report> LoginService::Reports() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  // A copy, in order of arrival.
  return m_impl->reports;
}

size_t LoginService::Screenshots() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->screenshots;
}

}  // namespace testpeer
