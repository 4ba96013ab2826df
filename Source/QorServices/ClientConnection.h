// ClientConnection: the NetClient that logs the player in and carries the game session. It keeps
// the launcher's session record, runs the pre-game operations one at a time (connect,
// authenticate, wait in the login queue, realm list, character list, create, delete, log a
// character in) and keeps their progress as an operation code, a status code (an index into the
// 66 response keys) and the finished and result flags that the glue screens poll. It also keeps
// the realm and character lists and the logout state. Main thread only; the realm-list fetch
// posts its reply to the main thread (ClientConnectionPollRealmList).
#pragma once

#include "Net/NetClient/NetClient.h"
#include "stpl.h"

#include <cstddef>
#include <cstdint>

class CDataStore;

// ---- message ids ---------------------------------------------------------------------------------
constexpr uint32_t CMSG_CHAR_CREATE            = 54;
constexpr uint32_t CMSG_CHAR_ENUM              = 55;
constexpr uint32_t CMSG_CHAR_DELETE            = 56;
constexpr uint32_t SMSG_CHAR_CREATE            = 58;
constexpr uint32_t SMSG_CHAR_ENUM              = 59;
constexpr uint32_t SMSG_CHAR_DELETE            = 60;
constexpr uint32_t CMSG_PLAYER_LOGIN           = 61;
constexpr uint32_t SMSG_CHARACTER_LOGIN_FAILED = 65;
constexpr uint32_t CMSG_LOGOUT_IMMEDIATE       = 74;
constexpr uint32_t CMSG_LOGOUT_REQUEST         = 75;
constexpr uint32_t SMSG_LOGOUT_RESPONSE        = 76;
constexpr uint32_t SMSG_LOGOUT_COMPLETE        = 77;
constexpr uint32_t CMSG_LOGOUT_CANCEL          = 78;
constexpr uint32_t SMSG_LOGOUT_CANCEL_ACK      = 79;
constexpr uint32_t CMSG_SYSTEM_REPORT          = 443;
constexpr uint32_t CMSG_SCREENSHOT             = 472;
constexpr uint32_t SMSG_AUTH_CHALLENGE         = 477;
constexpr uint32_t CMSG_AUTH_SESSION           = 478;
constexpr uint32_t SMSG_AUTH_RESPONSE          = 479;

// ---- session record, as the launcher leaves it -----------------------------------------------------
constexpr uint32_t AUTH_CLIENT_BUILD           = 3368;
constexpr size_t   SESSIONRECORD_BYTES         = 108;
constexpr size_t   SESSIONRECORD_ACCOUNT       = 64;
constexpr size_t   SESSIONRECORD_KEY           = 40;

struct SESSIONRECORD {
  char                  account[SESSIONRECORD_ACCOUNT];   // cut at 63 when it lacks a NUL
  uint32_t              sessionId;
  uint8_t               sessionKey[SESSIONRECORD_KEY];    // secret: never printed, logged or reported
};
static_assert(sizeof(SESSIONRECORD) == SESSIONRECORD_BYTES);

// ---- operations ------------------------------------------------------------------------------------
enum CLIENT_OPERATION : int32_t {
  COP_NONE             = 0,
  COP_INITIALIZE       = 1,
  COP_CONNECT          = 2,
  COP_AUTHENTICATE     = 3,
  COP_CREATE_CHARACTER = 5,
  COP_GET_CHARACTERS   = 6,
  COP_DELETE_CHARACTER = 7,
  COP_LOGIN_CHARACTER  = 8,
  COP_GET_REALMS       = 9,
  COP_WAIT_QUEUE       = 10,
};

// ---- statuses: indices into the response table -------------------------------------------------------
enum CLIENT_RESPONSE : int32_t {
  RESPONSE_SUCCESS = 0, RESPONSE_FAILURE, RESPONSE_CANCELLED, RESPONSE_DISCONNECTED,
  RESPONSE_FAILED_TO_CONNECT, RESPONSE_CONNECTED, RESPONSE_VERSION_MISMATCH, CSTATUS_CONNECTING,
  CSTATUS_NEGOTIATING_SECURITY, CSTATUS_NEGOTIATION_COMPLETE, CSTATUS_NEGOTIATION_FAILED,
  CSTATUS_AUTHENTICATING, AUTH_OK, AUTH_FAILED, AUTH_REJECT, AUTH_BAD_SERVER_PROOF, AUTH_UNAVAILABLE,
  AUTH_SYSTEM_ERROR, AUTH_BILLING_ERROR, AUTH_BILLING_EXPIRED, AUTH_VERSION_MISMATCH,
  AUTH_UNKNOWN_ACCOUNT, AUTH_INCORRECT_PASSWORD, AUTH_SESSION_EXPIRED, AUTH_SERVER_SHUTTING_DOWN,
  AUTH_ALREADY_LOGGING_IN, AUTH_LOGIN_SERVER_NOT_FOUND, AUTH_WAIT_QUEUE, REALM_LIST_IN_PROGRESS,
  REALM_LIST_SUCCESS, REALM_LIST_FAILED, REALM_LIST_INVALID, REALM_LIST_REALM_NOT_FOUND,
  ACCOUNT_CREATE_IN_PROGRESS, ACCOUNT_CREATE_SUCCESS, ACCOUNT_CREATE_FAILED, CHAR_LIST_RETRIEVING,
  CHAR_LIST_RETRIEVED, CHAR_LIST_FAILED, CHAR_CREATE_IN_PROGRESS, CHAR_CREATE_SUCCESS,
  CHAR_CREATE_ERROR, CHAR_CREATE_FAILED, CHAR_CREATE_NAME_IN_USE, CHAR_CREATE_DISABLED,
  CHAR_DELETE_IN_PROGRESS, CHAR_DELETE_SUCCESS, CHAR_DELETE_FAILED, CHAR_LOGIN_IN_PROGRESS,
  CHAR_LOGIN_SUCCESS, CHAR_LOGIN_NO_WORLD, CHAR_LOGIN_DUPLICATE_CHARACTER, CHAR_LOGIN_NO_INSTANCES,
  CHAR_LOGIN_FAILED, CHAR_LOGIN_DISABLED, CHAR_NAME_NO_NAME, CHAR_NAME_TOO_SHORT, CHAR_NAME_TOO_LONG,
  CHAR_NAME_STARTS_WITH_GRAVE, CHAR_NAME_TWO_GRAVES, CHAR_NAME_INVALID_CHARACTER,
  CHAR_NAME_MIXED_LANGUAGES, CHAR_NAME_PROFANE, CHAR_NAME_RESERVED, CHAR_NAME_FAILURE,
  CHAR_NAME_SUCCESS,
  NUM_CLIENT_RESPONSES
};
static_assert(NUM_CLIENT_RESPONSES == 66);

// The key of each status, the name of its localised glue string.
extern const char* const g_clientResponseKeys[NUM_CLIENT_RESPONSES];

// ---- lists ---------------------------------------------------------------------------------------
constexpr uint32_t REALM_NAME_CHARS     = 256;
constexpr uint32_t REALM_ADDRESS_CHARS  = 32;
constexpr uint32_t CHARACTER_NAME_CHARS = 48;
constexpr uint32_t CHARACTER_ITEM_SLOTS = 20;
constexpr uint32_t CHARACTER_APPEARANCE = 5;
constexpr uint32_t REALM_ADDRESS_BUFFER = 64;   // the address of the realm connected to

struct REALM_INFO {
  uint8_t               index;
  char                  name[REALM_NAME_CHARS];
  char                  address[REALM_ADDRESS_CHARS];   // host, a colon, port
  uint32_t              value;                          // kept and handed on unchanged
};

struct CHARACTER_INFO {
  uint64_t              guid;
  char                  name[CHARACTER_NAME_CHARS];
  uint32_t              map;
  uint32_t              zone;
  uint32_t              guild;
  float                 position[3];
  uint32_t              itemDisplayId[CHARACTER_ITEM_SLOTS];
  uint32_t              itemInventoryType[CHARACTER_ITEM_SLOTS];
  uint32_t              pet[3];                         // display id, level, family
  uint8_t               race;
  uint8_t               classId;
  uint8_t               sex;
  uint8_t               appearance[CHARACTER_APPEARANCE]; // skin, face, hair style, hair colour, facial hair
  uint8_t               level;
};

// Bytes one entry takes at least on the wire: a count is checked against them before anything
// is allocated.
constexpr uint32_t CHARENUM_MIN_ENTRY   = 8 + 1 + 9 + 4 + 4 + 12 + 4 + 12 + CHARACTER_ITEM_SLOTS * 5;
constexpr uint32_t REALMLIST_MIN_ENTRY  = 1 + 1 + 4;

class ClientConnection;
typedef void (*CLIENTCOMPLETIONPROC)(ClientConnection* connection);

// ---- ClientConnection ------------------------------------------------------------------------------
class ClientConnection : public NetClient {
public:
                        ClientConnection();
                        ~ClientConnection() override;

  // NetClient
  using NetClient::Connect;
  void                  Shutdown() override;
  void                  HandleConnect() override;
  void                  HandleDisconnect() override;
  void                  HandleConnectFailed() override;

  // Connect set-up: copies the session record (108 bytes), registers the handlers; 0 when the
  // net client cannot start.
  virtual int           Connect(const SESSIONRECORD* record);

  // The operation model.
  void                  StartOperation(int32_t operation, int32_t status);
  void                  CompleteOperation(int32_t status);                 // result 0
  void                  FinishOperation(int32_t status, int32_t result);
  void                  RunCompletionCallback();
  void                  SetCompletionCallback(CLIENTCOMPLETIONPROC proc)  { m_completionCallback = proc; }

  // Operations (ClientServices checks the preconditions).
  void                  Login();
  // Empties the realm list and fetches it from "realmList" for the running operation.
  void                  FetchRealmList();
  void                  HandleRealmList(CDataStore* reply);               // null: the fetch failed
  void                  SelectRealm();
  void                  RequestLogout(bool quit, bool immediate);
  void                  EndCharacterSession();
  int                   SendMessage(CDataStore* msg)                      { return Send(msg); }

  static int            HandleMessage(void* param, uint32_t msgId, uint32_t time, CDataStore* msg);

  // Takes a realm-list reply posted for fetch serial; a reply for another fetch, or for an
  // operation that has finished, is dropped.
  void                  TakeRealmReply(uint32_t serial, CDataStore* reply, bool failed);
  uint32_t              RealmFetchSerial() const                          { return m_realmFetch; }

  // ---- state, read by the client services --------------------------------------------------------
  int32_t               m_initialized;
  int32_t               m_connected;
  int32_t               m_charLoginSent;
  int32_t               m_finished;
  int32_t               m_result;
  int32_t               m_operation;
  int32_t               m_status;
  int32_t               m_inWorld;
  uint8_t               m_quitAfterLogout;
  uint8_t               m_logoutPending;
  SESSIONRECORD         m_session;
  TYFixedArray<CHARACTER_INFO> m_characters;
  TYFixedArray<REALM_INFO>     m_realms;
  uint32_t              m_queuePosition;
  char                  m_realmAddress[REALM_ADDRESS_BUFFER];

private:
  void                  RegisterHandlers();
  void                  ClearHandlers();
  void                  HandleAuthChallenge(uint32_t msgId, CDataStore* msg);
  void                  HandleAuthResponse(uint32_t msgId, CDataStore* msg);
  void                  HandleCharEnum(uint32_t msgId, CDataStore* msg);
  void                  HandleCharCreate(uint32_t msgId, CDataStore* msg);
  void                  HandleCharDelete(uint32_t msgId, CDataStore* msg);
  void                  HandleCharLoginFailed(uint32_t msgId, CDataStore* msg);
  void                  HandleLogoutResponse(uint32_t msgId, CDataStore* msg);
  void                  HandleLogoutComplete(uint32_t msgId, CDataStore* msg);
  void                  HandleLogoutCancelAck(uint32_t msgId, CDataStore* msg);
  bool                  IsCurrent() const;

  CLIENTCOMPLETIONPROC  m_completionCallback;
  uint32_t              m_realmFetch;      // serial of the fetch the operation waits for; 0 none
};

// ---- the authentication reply ------------------------------------------------------------------------
// Writes message 478 for the record and the two seeds: id, build, session id, account and NUL,
// client seed, then SHA-1 over account, four zero bytes, client seed, session id, server seed
// and the session key. The store is finished (read position 0).
void ClientConnectionBuildAuthSession(CDataStore* msg, const SESSIONRECORD& record, uint32_t serverSeed,
                                      uint32_t clientSeed);

// ---- the realm-list fetch ----------------------------------------------------------------------------
// Starts a fetch from address for connection; the reply reaches it on the main thread through
// ClientConnectionPollRealmList. Returns the fetch's serial.
uint32_t ClientConnectionFetchRealmList(const char* address);
// Hands every posted reply to whichever of the two connections waits for it (main thread).
void     ClientConnectionPollRealmList(ClientConnection* connection, ClientConnection* other = nullptr);
// Drops every posted reply.
void     ClientConnectionDropRealmReplies();
