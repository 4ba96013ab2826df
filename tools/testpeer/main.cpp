// qor-testpeer: runs the test peer as a program, for trying the client by hand.
//   qor-testpeer [--bind ADDR] [--game PORT] [--redirect PORT] [--realm PORT] [--realm-file FILE]
//                [--accounts FILE] [--realms] [--realm-name NAME] [--characters]
//   qor-testpeer --write-session DIR [--account NAME] [--session-id N]
// The redirect service names the game port on the bound address. With --accounts the game
// service runs the login services (challenge, proof check against the file, character store
// with --characters, logout); --realms serves a realm list (port --realm, default 9100) of one
// realm, --realm-name (default "Friends and Family"), at the redirect service. Each connection and
// what the login services do with it is printed as it happens, with the time; a port that
// cannot be bound ends the program with status 1 and the reason. Once every port listens it
// prints "ready". The query caches' questions are answered from its tables (with --characters,
// the character's name); the rest wait. Each line read from standard input prints the messages received since the
// last one; the program ends at the end of its standard input.
// --write-session makes a fresh account with a random key: DIR/accounts.txt for the peer and
// the client's matching DIR/qor.ses, both readable by their owner only.
#include "TestPeer.h"
#include "TestPeerLogin.h"
#include "world/GameTimeMessages.h"
#include "world/ObjUpdateBuilder.h"
#include "world/UiMessages.h"
#include "world/queries/Queries.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

const char s_usage[] =
  "usage: qor-testpeer [--bind ADDR] [--game PORT] [--redirect PORT] [--realm PORT] [--realm-file FILE]\n"
  "                    [--accounts FILE] [--realms] [--realm-name NAME] [--characters]\n"
  "       qor-testpeer --write-session DIR [--account NAME] [--session-id N]\n";

testpeer::Bytes ReadFile(const std::string& path) {
  testpeer::Bytes blob;
  if (FILE* f = path.empty() ? nullptr : fopen(path.c_str(), "rb")) {
    int c;
    while ((c = fgetc(f)) != EOF)
      blob.push_back((uint8_t)c);
    fclose(f);
  }
  return blob;
}

// One line of the session log with the wall-clock time, written at once.
void Print(const std::string& line) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
  printf("%s.%03ld %s\n", stamp, now.tv_nsec / 1000000, line.c_str());
  fflush(stdout);
}

// The port, or the end of the program with the reason.
uint16_t ListenOrExit(testpeer::Peer& peer, testpeer::Service service, int port, const std::string& bind,
                      const char* what) {
  uint16_t got = peer.Listen(service, (uint16_t)port, bind.c_str());
  if (got)
    return got;
  fprintf(stderr, "qor-testpeer: cannot listen for the %s on %s:%d: %s%s\n", what, bind.c_str(), port, strerror(errno),
          errno == EADDRINUSE ? " (is another qor-testpeer or ./run.sh running?)" : "");
  exit(1);
}

}  // namespace

namespace {

// The character entering the world gets its player object where the character list puts it, so
// the client has a body to follow, steer and move; the demo map's ground lies at z 5 about the
// origin, where new characters start at z 0, so none starts below it. The unit fields of the
// object's wire layout: health, maximum health, level, faction template, race/class/sex, display.
void SendPlayer(testpeer::Peer& peer, uint32_t session, uint64_t guid, const testpeer::Character& c) {
  constexpr uint32_t HEALTH = 22, MAXHEALTH = 27, LEVEL = 32, FACTIONTEMPLATE = 33, BYTES_0 = 34, DISPLAYID = 151;
  constexpr uint8_t  TYPE_PLAYER = 4;
  constexpr uint32_t CREATE_SELF = 1;
  testpeer::MoveRecord at;
  constexpr float GROUND = 5.0f;
  at.pos[0] = c.x, at.pos[1] = c.y, at.pos[2] = c.z < GROUND ? GROUND : c.z;
  testpeer::Fields fields = testpeer::ObjUpdateBuilder::CreateFields(
      guid, TYPE_PLAYER,
      {{HEALTH, 100}, {MAXHEALTH, 100}, {LEVEL, c.level}, {FACTIONTEMPLATE, 1},
       {BYTES_0, (uint32_t)c.race | (uint32_t)c.cls << 8 | (uint32_t)c.sex << 16}, {DISPLAYID, c.sex ? 2u : 1u}});
  testpeer::ObjUpdateBuilder create;
  create.Create(guid, TYPE_PLAYER, fields, CREATE_SELF, at);
  peer.SendTo(session, testpeer::UPDATE_OBJECT, create.Body());
  // The game clock at noon, one game minute per real minute: unset, it reads midnight, and on
  // the dark ground a walk hardly shows.
  namespace gt = testpeer::gametime;
  peer.SendTo(session, gt::SET_AND_SPEED, gt::TimeAndSpeed(gt::Pack(0, 12), 1.0f / 60.0f));
}

// The demo's chat channel: the character joins "General", whose members (the character as its
// owner and two others whose names the query service knows) follow as a member list. The two
// GUIDs lie far past those the characters created in a session get (0x101 on).
const std::pair<uint64_t, const char*> s_channelMembers[] = {{0x7F0001, "Brannoc"}, {0x7F0002, "Ilsae"}};

void SendChannelDemo(testpeer::Peer& peer, uint32_t session, uint64_t guid) {
  namespace ui = testpeer::ui;
  peer.SendTo(session, ui::CHANNEL_NOTIFY, ui::ChannelNotice(ui::NOTICE_YOU_JOINED, "General"));
  std::vector<ui::ChannelMember> members = {{guid, 1}};
  for (const auto& [member, name] : s_channelMembers)
    members.push_back({member, 0});
  peer.SendTo(session, ui::CHANNEL_LIST, ui::ChannelList("General", 0, members));
}

// The demo's other player: it greets the character in the world and whispers how to answer. Its
// GUID, like the channel members', lies past those of created characters.
constexpr uint64_t    DEMO_FRIEND      = 0x7F0003;
constexpr const char* DEMO_FRIEND_NAME = "Ruska";
constexpr uint32_t    LANG_COMMON      = 7;

void SendGreeting(testpeer::Peer& peer, uint32_t session) {
  namespace ui = testpeer::ui;
  peer.SendTo(session, ui::CHAT_LINE, ui::ChatLine(ui::CHAT_SAY, LANG_COMMON, DEMO_FRIEND, "Welcome to the demo realm!"));
  peer.SendTo(session, ui::CHAT_LINE,
              ui::ChatLine(ui::CHAT_WHISPER, LANG_COMMON, DEMO_FRIEND, "Press Enter to chat; /w Ruska whispers me."));
}

// Chat the client sends comes back as its own line (say, yell, emote, party), and a whisper to
// the demo's other player is confirmed.
void EchoChat(testpeer::Peer& peer, const testpeer::Message& m, uint64_t player) {
  namespace ui = testpeer::ui;
  ui::ChatSent sent;
  if (!player || !ui::ReadChatSent(m.body, &sent))
    return;
  if (sent.type == ui::CHAT_WHISPER) {
    if (sent.target == DEMO_FRIEND_NAME)
      peer.SendTo(m.session, ui::CHAT_LINE, ui::ChatLine(6, sent.language, DEMO_FRIEND, sent.text));
    return;
  }
  if (sent.type == ui::CHAT_SAY || sent.type == ui::CHAT_PARTY || sent.type == ui::CHAT_YELL || sent.type == 7)
    peer.SendTo(m.session, ui::CHAT_LINE, ui::ChatLine((uint8_t)sent.type, sent.language, player, sent.text));
}

}  // namespace

int main(int argc, char** argv) {
  std::string bind = "127.0.0.1", realmFile, accountsFile, sessionDir, account = "player";
  std::string realmName = "Friends and Family";
  int         game = 0, redirect = 0, realm = -1;
  uint32_t    sessionId = 1;
  bool        realms = false, characters = false;
  for (int i = 1; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!strcmp(argv[i], "--bind") && value) bind = argv[++i];
    else if (!strcmp(argv[i], "--game") && value) game = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--redirect") && value) redirect = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--realm") && value) realm = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--realm-file") && value) realmFile = argv[++i];
    else if (!strcmp(argv[i], "--accounts") && value) accountsFile = argv[++i];
    else if (!strcmp(argv[i], "--realm-name") && value) realmName = argv[++i];
    else if (!strcmp(argv[i], "--write-session") && value) sessionDir = argv[++i];
    else if (!strcmp(argv[i], "--account") && value) account = argv[++i];
    else if (!strcmp(argv[i], "--session-id") && value) sessionId = (uint32_t)strtoul(argv[++i], nullptr, 10);
    else if (!strcmp(argv[i], "--realms")) realms = true;
    else if (!strcmp(argv[i], "--characters")) characters = true;
    else {
      fputs(s_usage, stderr);
      return 2;
    }
  }
  if (!sessionDir.empty()) {
    std::string error;
    if (!testpeer::WriteSession(sessionDir, account, sessionId, &error)) {
      fprintf(stderr, "qor-testpeer: %s\n", error.c_str());
      return 1;
    }
    printf("wrote %s/accounts.txt and %s/qor.ses for account %s\n", sessionDir.c_str(), sessionDir.c_str(),
           account.c_str());
    return 0;
  }
  testpeer::Peer peer;
  peer.SetLog(Print);
  std::unique_ptr<testpeer::LoginService> login;
  testpeer::QueryService                  queries(peer);
  if (!accountsFile.empty()) {
    std::vector<testpeer::Account> accounts;
    std::string                    error;
    if (!testpeer::ReadAccounts(accountsFile, &accounts, &error)) {
      fprintf(stderr, "qor-testpeer: %s\n", error.c_str());
      return 1;
    }
    login.reset(new testpeer::LoginService(peer));
    for (const testpeer::Account& a : accounts)
      login->AddAccount(a);
    if (characters) {
      testpeer::Character c;
      c.guid = 0x100;
      c.name = "Tester";
      login->SetCharacters({c});
      queries.SetName(c.guid, c.name);
      for (const auto& [member, name] : s_channelMembers)
        queries.SetName(member, name);
      queries.SetName(DEMO_FRIEND, DEMO_FRIEND_NAME);
      testpeer::LoginService* service = login.get();
      auto                    players = std::make_shared<std::map<uint32_t, uint64_t>>();
      login->OnCharacterLogin([service, players, &queries](testpeer::Peer& p, uint32_t session, uint64_t guid) {
        for (const testpeer::Character& known : service->Characters())
          if (known.guid == guid) {
            // A character created in this session answers to its name as "Tester" does.
            queries.SetName(guid, known.name);
            SendPlayer(p, session, guid, known);
            (*players)[session] = guid;
            SendGreeting(p, session);
            SendChannelDemo(p, session, guid);
          }
      });
      peer.On(testpeer::ui::CHAT_SEND, [players](testpeer::Peer& p, const testpeer::Message& m) {
        auto it = players->find(m.session);
        EchoChat(p, m, it == players->end() ? 0 : it->second);
      });
    }
  }
  uint16_t    gamePort = ListenOrExit(peer, testpeer::Service::Game, game, bind, "game service");
  std::string reply    = bind + ":" + std::to_string(gamePort);
  peer.SetRedirectReply(testpeer::Bytes(reply.begin(), reply.end()));
  uint16_t redirectPort = ListenOrExit(peer, testpeer::Service::Redirect, redirect, bind, "redirect service");
  printf("game %s:%u redirect %s:%u\n", bind.c_str(), gamePort, bind.c_str(), redirectPort);
  if (realms && realm < 0)
    realm = 9100;
  if (realm >= 0) {
    testpeer::Bytes blob = ReadFile(realmFile);
    if (realms)
      blob = testpeer::RealmList({{realmName, bind + ":" + std::to_string(redirectPort), 0}});
    peer.SetBlob(blob);
    printf("realm %s:%u\n", bind.c_str(), ListenOrExit(peer, testpeer::Service::Blob, realm, bind, "realm list"));
    if (realms)
      printf("realm list: \"%s\" at the redirect service %s:%u\n", realmName.c_str(), bind.c_str(), redirectPort);
  }
  if (login)
    printf("accounts: %s%s\n", accountsFile.c_str(), characters ? "; character \"Tester\" on the realm" : "");
  printf("ready\n");
  fflush(stdout);
  size_t shown = 0;
  char   line[256];
  while (fgets(line, sizeof line, stdin)) {
    auto log = peer.Log();
    for (; shown < log.size(); ++shown)
      printf("session %u message %u, %zu body bytes\n", log[shown].session, log[shown].id, log[shown].body.size());
    fflush(stdout);
  }
  return 0;
}
