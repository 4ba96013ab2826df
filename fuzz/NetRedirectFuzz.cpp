// The redirect server's answer, "host:port" as plain text: any text is refused, or gives a
// non-empty host that fits the caller's buffer and a port of 1 to 65535 that, written back after
// the host, reads as the same answer.
#include "FuzzLibrary.h"
#include "Net/NetClient/NetClientRedirect.h"
#include "Net/NetClient/NetClient.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > NETCLIENT_REDIRECT_CHARS)
    return 0;   // the reader refuses a longer answer before it is parsed
  std::string reply(reinterpret_cast<const char*>(data), size);
  char     host[NETCLIENT_REDIRECT_CHARS + 1];
  uint16_t port = 0;
  memset(host, 0xA5, sizeof host);
  if (!NetClientRedirect::ParseReply(reply.c_str(), host, sizeof host, &port))
    return 0;
  size_t hostChars = strnlen(host, sizeof host);
  if (hostChars == 0 || hostChars == sizeof host || port == 0)
    abort();
  char again[NETCLIENT_REDIRECT_CHARS + 8];
  snprintf(again, sizeof again, "%s:%u", host, port);
  char     hostAgain[NETCLIENT_REDIRECT_CHARS + 1];
  uint16_t portAgain = 0;
  if (!NetClientRedirect::ParseReply(again, hostAgain, sizeof hostAgain, &portAgain) || portAgain != port ||
      strcmp(hostAgain, host) != 0)
    abort();
  return 0;
}
