/*
 * Collects the first hop's plain-text reply in the owner's buffer and, when the server closes,
 * parses it and starts the connect to the address it names. The reply fields belong to the owner
 * and are touched under m_redirectLock. Both endings first swap the owner's state from
 * NS_REDIRECTING to NS_CONNECTING, so a hop already given up does nothing more. Data and closing
 * calls from a connection that is no longer m_conn are dropped.
 */
#include "Net/NetClient/NetClientRedirect.h"

#include "Net/NetClient/NetClient.h"
#include "Net/NetInternal.h"
#include "Os/Time.h"
#include "YErr.h"

#include <cstring>

NetClientRedirect::NetClientRedirect(NetClient* owner) : m_owner(owner), m_conn(nullptr) {}

NetClientRedirect::~NetClientRedirect() { SetConnection(nullptr); }

// The exchange comes first, so a late callback of the old connection no longer matches m_conn and
// returns. The caller's reference to `conn` passes to this object, which releases it on the next
// call or on destruction.
void NetClientRedirect::SetConnection(QorConnection* conn) {
  QorConnection* old = m_conn.exchange(conn);
  if (!old)
    return;
  old->SetResponse(nullptr);
  old->Release();
}

void NetClientRedirect::OnMessage(QorConnection*, uint32_t, CDataStore*) {
  // The first hop is read raw: a framed message here is a fault of this program.
  YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "0", 0, 1);
}

void NetClientRedirect::OnConnect(QorConnection*, QorConnection*, uint32_t, const NETADDR*) {}

void NetClientRedirect::OnRawData(QorConnection* conn, uint32_t, const uint8_t* bytes, uint32_t count) {
  if (conn != m_conn.load())
    return;
  bool tooLong;
  {
    TYLockGuard<YCritSect> guard(m_owner->m_redirectLock);
    // The array is one char longer than this limit, which leaves room for the terminator: with
    // 1000 bytes held, 24 more fit, while 25 mark the whole reply as failed.
    tooLong = m_owner->m_redirectBytes + count > NETCLIENT_REDIRECT_CHARS;
    if (tooLong) {
      m_owner->m_redirectOverflow = true;
    } else {
      std::memcpy(m_owner->m_redirectReply + m_owner->m_redirectBytes, bytes, count);
      m_owner->m_redirectBytes += count;
    }
  }
  if (tooLong)
    conn->Disconnect();
}

void NetClientRedirect::OnDisconnect(QorConnection* conn, uint32_t, const NETADDR*) {
  if (conn != m_conn.load())
    return;
  char     host[NETCLIENT_REDIRECT_CHARS + 1];
  uint16_t port = 0;
  bool     ok;
  {
    TYLockGuard<YCritSect> guard(m_owner->m_redirectLock);
    m_owner->m_redirectReply[m_owner->m_redirectBytes] = 0;
    ok = !m_owner->m_redirectOverflow && ParseReply(m_owner->m_redirectReply, host, sizeof host, &port);
  }
  // The connect's time starts now, before the state says it runs.
  m_owner->m_connectStarted.store(OsGetAsyncTimeMs());
  // A cancel or a time-out that won leaves another state behind: the late answer is then ignored.
  int32_t expected = NS_REDIRECTING;
  if (!m_owner->m_netState.compare_exchange_strong(expected, NS_CONNECTING))
    return;
  if (ok)
    m_owner->m_serverConnection->ConnectHost(host, port);
  else
    m_owner->Post(NET_EVENT_CONNECTFAILED, nullptr, 0);
}

void NetClientRedirect::OnConnectFailed(QorConnection* conn, uint32_t, const NETADDR*) {
  if (conn != m_conn.load())
    return;
  int32_t expected = NS_REDIRECTING;
  if (m_owner->m_netState.compare_exchange_strong(expected, NS_CONNECTING))
    m_owner->Post(NET_EVENT_CONNECTFAILED, nullptr, 0);
}

bool NetClientRedirect::ParseReply(const char* reply, char* host, uint32_t hostChars, uint16_t* port) {
  const char* colon = strchr(reply, ':');
  // For "game:9090" the colon is at index 4; hostChars must also cover the terminator, hence >=.
  if (!colon || colon == reply || (uint32_t)(colon - reply) >= hostChars)
    return false;
  if (!QorParsePort(colon + 1, port))
    return false;
  std::memcpy(host, reply, (size_t)(colon - reply));
  host[colon - reply] = 0;
  return true;
}
