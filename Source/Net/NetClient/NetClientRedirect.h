// NetClientRedirect: the response of a net client's first hop. The redirect server answers
// with "host:port" as plain text and closes the connection; the net client then connects to
// that address. Callbacks run on the network thread.
#pragma once

#include "Net/NetClient/QorConnection.h"

#include <atomic>
#include <cstdint>

class NetClient;

class NetClientRedirect : public QorConnectionResponse {
public:
  explicit              NetClientRedirect(NetClient* owner);
                        ~NetClientRedirect() override;

  // Detaches and releases the connection of an earlier attempt, then takes `conn`.
  void                  SetConnection(QorConnection* conn);
  QorConnection*        GetConnection() const { return m_conn.load(); }

  void                  OnMessage(QorConnection* conn, uint32_t time, CDataStore* msg) override;
  void                  OnConnect(QorConnection* conn, QorConnection* accepted, uint32_t time,
                                  const NETADDR* peer) override;
  void                  OnConnectFailed(QorConnection* conn, uint32_t time, const NETADDR* peer) override;
  void                  OnDisconnect(QorConnection* conn, uint32_t time, const NETADDR* peer) override;
  void                  OnRawData(QorConnection* conn, uint32_t time, const uint8_t* bytes, uint32_t count) override;

  // Strict form of a reply: a non-empty host, ':', and a port of digits only in 1..65535.
  static bool           ParseReply(const char* reply, char* host, uint32_t hostChars, uint16_t* port);

private:
  NetClient*            m_owner;
  std::atomic<QorConnection*> m_conn;
};
