// qor-testpeer: runs the test peer as a program, for trying the client by hand.
//   qor-testpeer [--bind ADDR] [--game PORT] [--redirect PORT] [--realm PORT] [--realm-file FILE]
// The redirect service names the game port on the bound address. Each message the game service
// receives is printed; the program ends at the end of its standard input.
#include "TestPeer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string bind = "127.0.0.1", realmFile;
  int         game = 0, redirect = 0, realm = -1;
  for (int i = 1; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!strcmp(argv[i], "--bind") && value) bind = argv[++i];
    else if (!strcmp(argv[i], "--game") && value) game = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--redirect") && value) redirect = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--realm") && value) realm = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--realm-file") && value) realmFile = argv[++i];
    else {
      fprintf(stderr, "usage: qor-testpeer [--bind ADDR] [--game PORT] [--redirect PORT] [--realm PORT] [--realm-file FILE]\n");
      return 2;
    }
  }
  testpeer::Peer peer;
  uint16_t gamePort = peer.Listen(testpeer::Service::Game, (uint16_t)game, bind.c_str());
  if (!gamePort) {
    fprintf(stderr, "qor-testpeer: cannot listen on %s:%d\n", bind.c_str(), game);
    return 1;
  }
  std::string reply = bind + ":" + std::to_string(gamePort);
  peer.SetRedirectReply(testpeer::Bytes(reply.begin(), reply.end()));
  uint16_t redirectPort = peer.Listen(testpeer::Service::Redirect, (uint16_t)redirect, bind.c_str());
  printf("game %s:%u redirect %s:%u\n", bind.c_str(), gamePort, bind.c_str(), redirectPort);
  if (realm >= 0) {
    testpeer::Bytes blob;
    if (FILE* f = realmFile.empty() ? nullptr : fopen(realmFile.c_str(), "rb")) {
      int c;
      while ((c = fgetc(f)) != EOF)
        blob.push_back((uint8_t)c);
      fclose(f);
    }
    peer.SetBlob(blob);
    printf("realm %s:%u\n", bind.c_str(), peer.Listen(testpeer::Service::Blob, (uint16_t)realm, bind.c_str()));
  }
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
