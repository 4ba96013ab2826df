// The client services against the test peer: the console and script host up, the three script
// events of logout listened to, the client services started with a session record, and a peer
// on this process's own loopback address serving the game, the redirect and the realm list
// (port 9100) with its login services. Pump() runs the main thread's poll.
#pragma once

#include "SoundInterface/SoundInterface.h"
#include "Client/Client.h"
#include "Client/ClientJournal.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Glue/CGlueMgr.h"
#include "Net/NetClient/NetClient.h"
#include "QorServices/ClientServices.h"
#include "Source/Console/ConsoleFixture.h"
#include "Source/Net/NetTestSupport.h"
#include "Standins/Standins.h"
#include "Game/ValidateName.h"
#include "TestPeer.h"
#include "TestPeerLogin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testpeer::Bytes;

// Collects the events in the script global "events" as text, so tests can compare both their order
// and their number.
class EventListener : public FrameScript_Object {
public:
  EventListener() {
    SetOnEventHandler("events = (events or '') .. event .. ';'");
    for (const char* e : {"PLAYER_CAMPING", "PLAYER_QUITING", "PLAYER_LOGOUT_FAILED"})
      RegisterScriptEvent(e);
  }
  const FrameScript_Class* GetScriptClass() override { return FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME); }
  // Returns a copy, and an empty string if no event has been heard since Clear.
  static std::string Events() {
    const char* text = nullptr;
    return FrameScript_GetGlobalString("events", &text) && text ? text : "";
  }
  static void Clear() { FrameScript_ClearGlobal("events"); }
};

// One list for the whole program, created on first use and filled by the journals that
// ServicesTest installs. Its constructor empties the list, so counts start at zero in each test.
inline std::vector<std::string>& StandinCalls() {
  static std::vector<std::string> calls;
  return calls;
}

// Compares the full text with its arguments, and each match adds one.
inline size_t CountCalls(const std::string& call) {
  size_t n = 0;
  for (const std::string& c : StandinCalls())
    n += c == call;
  return n;
}

// Bytes count up from 0xA0: 0xA0, 0xA1 and so on. The fixed pattern gives the login service and
// the session record the same key.
inline Bytes TestKey() {
  Bytes key(testpeer::KEY_BYTES);
  for (size_t i = 0; i < key.size(); ++i)
    key[i] = (uint8_t)(0xA0 + i);
  return key;
}

class ServicesTest : public ::testing::Test {
protected:
  ServicesTest() {
    ConsoleCommandInitialize();
    CVarRegister("realmName", "Last realm connected to", 0, "Friends and Family", nullptr, CATEGORY_NET, false,
                 nullptr);
    FrameScript_Initialize();
    // Event names are looked up by their position in this table. The unused places get filler
    // names, and 375 entries leave room for the highest index set below, 371.
    m_eventNames.resize(375);
    for (size_t i = 0; i < m_eventNames.size(); ++i)
      m_eventNames[i] = "EVENT_" + std::to_string(i);
    m_eventNames[257] = "PLAYER_CAMPING";
    m_eventNames[258] = "PLAYER_QUITING";
    m_eventNames[332] = "PLAYER_LOGOUT_FAILED";
    m_eventNames[330] = "FRIENDLIST_UPDATE";
    m_eventNames[331] = "IGNORELIST_UPDATE";
    m_eventNames[371] = "WHO_LIST_UPDATE";
    // These pointers refer to the strings in m_eventNames, which is a member so that the texts
    // live as long as the fixture. Do not resize it after this point.
    std::vector<const char*> names;
    for (const std::string& n : m_eventNames)
      names.push_back(n.c_str());
    FrameScript_SetScriptEvents(names.data(), (uint32_t)names.size());
    // The listener registers its events by name, so the name table must already be in place.
    m_listener = new EventListener;
    StandinCalls().clear();
    StandinsSetJournal([](const char* call, void*) { StandinCalls().push_back(call); }, nullptr);
    SoundInterfaceSetCallTap([](const char* call) { StandinCalls().push_back(call); });
    // The services reach the glue and the client through the hooks their start-ups install.
    CGlueMgr::SetNetworkHooks(1);
    ClientSetModuleHooks(1);
    // Leaving the world journals its own call with its arguments.
    ClientSetJournal([](const char* step, void*) {
      // 17 is the length of "ClientLeaveWorld(" with its bracket, so other steps of the journal
      // are ignored.
      if (strncmp(step, "ClientLeaveWorld(", 17) == 0)
        StandinCalls().push_back(step);
    }, nullptr);

    m_account.name      = "player";
    m_account.sessionId = 0x01020304;
    m_account.key       = TestKey();
    // The peer's login service and the session record given to the client are built from the same
    // account, so both sides agree on the id and key.
    m_login.AddAccount(m_account);
    m_address = ProcessLoopback();
    // Port 0 lets the system choose a free port. The services start in reverse order of use,
    // because the redirect reply must name the game port and the realm list the redirect port.
    uint16_t game     = m_peer.Listen(testpeer::Service::Game, 0, m_address.c_str());
    std::string reply = m_address + ":" + std::to_string(game);
    m_peer.SetRedirectReply(Bytes(reply.begin(), reply.end()));
    m_redirectPort = m_peer.Listen(testpeer::Service::Redirect, 0, m_address.c_str());
    SetRealms({{"Friends and Family", m_address + ":" + std::to_string(m_redirectPort), 7}});
    m_realmPort = m_peer.Listen(testpeer::Service::Blob, NETCLIENT_REALMLIST_PORT, m_address.c_str());

    Bytes record = testpeer::SessionRecord(m_account);
    ClientServices::Initialize(record.data());
    // Registered only if Initialize has not done so already. Either way the value is then replaced
    // by the peer's address, so Connect reads the test's realm list.
    if (!CVarLookup("realmList"))
      CVarRegister("realmList", "Address of realm list server", 0, CLIENTSERVICES_REALMLIST_DEFAULT, nullptr,
                   CATEGORY_NET, false, nullptr);
    CVarLookup("realmList")->Set(m_address.c_str(), true, false, false);
  }

  // The client closes its connection before the peer stops. The journals are removed before the
  // later steps, and the listener is deleted while the script host still exists.
  ~ServicesTest() override {
    ClientServices::Destroy();
    m_peer.Stop();
    StandinsSetJournal(nullptr, nullptr);
    SoundInterfaceSetCallTap(nullptr);
    ClientSetJournal(nullptr, nullptr);
    ClientSetModuleHooks(0);
    CGlueMgr::SetNetworkHooks(0);
    ClientServices::ClearAccountName();
    delete m_listener;
    FrameScript_ClearScriptEvents();
    FrameScript_Destroy();
    CVarDestroy();
    ConsoleCommandDestroy();
  }

  void SetRealms(const std::vector<testpeer::Realm>& realms) { m_peer.SetBlob(testpeer::RealmList(realms)); }

  // Polls as the main context does until done() or the time is up.
  bool Pump(const std::function<bool()>& done, int timeoutMs = 5000) {
    // Polls at least once and checks done before the deadline, so a condition that is already true
    // succeeds even with a timeout of zero.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      ClientServices::PollNetwork();
      if (done())
        return true;
      if (std::chrono::steady_clock::now() > end)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The condition is never true, so this polls for the full time. It suits checks that something
  // does not happen.
  void PumpFor(int ms) {
    Pump([] { return false; }, ms);
  }

  // Meaningful once Finished is true; the operation and result codes are fetched but not used.
  int32_t Status() {
    int32_t op, status, result;
    ClientServices::GetStatus(nullptr, &op, &status, &result);
    return status;
  }
  bool Finished() { return ClientServices::GetStatus(nullptr, nullptr, nullptr, nullptr) != 0; }
  bool WaitFinished(int timeoutMs = 5000) { return Pump([&] { return Finished(); }, timeoutMs); }

  // Connects through the realm list and the redirect, then logs in.
  void ConnectAndLogin() {
    // Each request must finish before its status is read and the next one is made. The ASSERT
    // lines stop this function at the first step that fails.
    ClientServices::Connect();
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(Status(), RESPONSE_CONNECTED);
    ClientServices::Login("player", "unused");
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(Status(), AUTH_OK);
  }

  // The state changes during polling, so the function pumps until the connection is back in its
  // initial state and can be used again.
  void Disconnect() {
    ClientServices::DisconnectFromServer();
    ASSERT_TRUE(Pump([] { return g_clientConnection->GetNetState() == NS_INITIALIZED; }));
  }

  ConsoleBase            m_base;   // before the console starts
  ConsoleCapture         m_console;
  // Declared before the login service that refers to it, so it is created first and destroyed
  // after it.
  testpeer::Peer         m_peer;
  testpeer::LoginService m_login{m_peer};
  testpeer::Account      m_account;
  std::string            m_address;
  uint16_t               m_redirectPort = 0;
  uint16_t               m_realmPort    = 0;
  std::vector<std::string> m_eventNames;
  EventListener*         m_listener = nullptr;
};
