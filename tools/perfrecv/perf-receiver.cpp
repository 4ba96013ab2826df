// perf-receiver [-bind address] [-port n]: listens for the performance stream (127.0.0.1:6123
// unless told otherwise; the stream carries the sender's user and computer names in clear, so
// listen on other addresses only on a trusted network) and prints each peer's hello and frames.
#include "PerfReceiver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The handlers do nothing but set this, a type a signal handler may portably write, and main's
// loop polls it.
volatile std::sig_atomic_t s_stop;

void Print(const PerfFrame& f) {
  printf("  #%llu @%llu us: ", (unsigned long long)f.sequence, (unsigned long long)f.timestamp);
  if (f.type == PERF_TYPE_VALUES) {
    for (float v : f.values)
      printf("%.2f ", v);
  } else if (f.type == PERF_TYPE_NAMES) {
    for (const std::string& n : f.names)
      printf("\"%s\" ", n.c_str());
  } else {
    printf("text \"%s\"", f.text.c_str());
  }
  printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const char* address = "127.0.0.1";
  long        port    = PERF_DEFAULT_PORT;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "-bind") && i + 1 < argc) {
      address = argv[++i];
    } else if (!strcmp(argv[i], "-port") && i + 1 < argc) {
      port = strtol(argv[++i], nullptr, 10);
    } else {
      fprintf(stderr, "usage: perf-receiver [-bind address] [-port n]\n");
      return 2;
    }
  }
  // Checked while still a long: cast straight to uint16_t, 65536 would turn into port 0.
  if (port < 0 || port > 65535) {
    fprintf(stderr, "perf-receiver: bad port\n");
    return 2;
  }
  CPerfReceiver receiver;
  if (!receiver.Start((uint16_t)port, address)) {
    fprintf(stderr, "perf-receiver: cannot listen on %s:%ld\n", address, port);
    return 1;
  }
  signal(SIGINT, [](int) { s_stop = 1; });
  signal(SIGTERM, [](int) { s_stop = 1; });
  printf("listening on %s:%u\n", address, receiver.Port());
  // Per peer, how many frames are printed and whether its drop was told. Both are matched to peers
  // by position, so the loop relies on a peer keeping its index from one poll to the next.
  std::vector<size_t> shown;
  std::vector<bool>   reported;
  while (!s_stop) {
    // The flag is tested once a round, so a stop still lets the current round print to its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<PerfPeer> peers = receiver.Peers();
    shown.resize(peers.size(), 0);
    reported.resize(peers.size(), false);
    for (size_t p = 0; p < peers.size(); ++p) {
      const PerfPeer& peer = peers[p];
      if (shown[p] == 0 && !peer.user.empty())
        printf("peer %zu: %s on %s\n", p, peer.user.c_str(), peer.computer.c_str());
      for (; shown[p] < peer.frames.size(); ++shown[p])
        Print(peer.frames[shown[p]]);
      // Frames come first, so those received before the drop are printed ahead of its reason.
      if (peer.dropped && !reported[p]) {
        printf("peer %zu dropped: %s\n", p, peer.error.c_str());
        reported[p] = true;
      }
    }
    // Piped output is usually block buffered; without the flush, lines could sit unseen for many
    // rounds.
    fflush(stdout);
  }
  receiver.Stop();
  return 0;
}
