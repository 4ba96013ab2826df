// OsTcpFile: file streams whose positioned writes and reads complete through the event callback,
// on the completion engine or on a worker thread of their own.
#include "Os/Linux/OsTcpInt.h"

#include "Os/OsFile.h"

#include "YErr.h"
#include "YInterlocked.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int NETCONN::FileWrite(const void*, uint64_t, uint32_t, uint32_t) {
  OsNetLog("%s 13", "Internal error");
  return 0;
}

int NETCONN::FileRead(void*, uint64_t, uint32_t, uint32_t) {
  OsNetLog("%s 13", "Internal error");
  return 0;
}

namespace {

struct FILEOP {
  TYLink<FILEOP>          m_link;
  NETOVERLAPPED           m_ov;               // op.offset: the file position
  uint32_t                m_state;            // 0 queued, 1 in flight, 2 done
  uint32_t                m_tag;
  uint32_t                m_length;
  uint32_t                m_bytes;            // moved
  uint8_t*                m_data;             // the caller's; not owned
};

FILEOP* OpOf(NETOVERLAPPED* ov) {
  return reinterpret_cast<FILEOP*>(reinterpret_cast<uint8_t*>(ov) - offsetof(FILEOP, m_ov));
}

typedef TYList<FILEOP, &FILEOP::m_link> FILEOPLIST;

struct FILECONN : NETCONN {
                          FILECONN(NETMGR* mgr, int fd, OsNetCallback callback, uintptr_t param,
                                   const NETADDRBLOCK* addrs)
                            : NETCONN(mgr, -1, callback, param, addrs), m_fd(fd) {}
                          ~FILECONN() override;
  void                    OnSelect(NETMGR*, int) override  { OsNetLog("%s 14", "Internal error"); }
  int                     IsClosed() override               { return m_fd < 0; }
  void                    AddToSelect(NETSELSET*) override { OsNetLog("%s 15", "Internal error"); }
  void                    IoAddRef() override               { YInterlockedIncrement(&m_ioCount); }
  void                    IoRelease() override;
  void                    OnSendComplete(NETOVERLAPPED* ov, uint32_t bytes) override;
  void                    OnRecvComplete(NETOVERLAPPED* ov, uint32_t bytes) override;
  int                     HasSocket() override              { return 0; }
  int                     FileWrite(const void* data, uint64_t position, uint32_t length, uint32_t tag) override;
  int                     FileRead(void* buffer, uint64_t position, uint32_t length, uint32_t tag) override;
  virtual void            StartWrite(FILEOP* op) = 0;       // lock held; releases it
  virtual void            StartRead(FILEOP* op) = 0;
  // A refused connected event.
  virtual void            Refuse() = 0;

  void                    CloseFileLocked();                // lock held, stays held
  int                     Event(uint32_t event, FILEOP* op, uint32_t bytes);

  volatile int32_t        m_ioCount = 1;
  int                     m_fd;
  FILEOPLIST              m_writes;
  FILEOPLIST              m_reads;
  int                     m_delivering = 0;         // a thread is delivering written events
};

FILECONN::~FILECONN() {
  for (FILEOPLIST* list : {&m_writes, &m_reads})
    while (FILEOP* op = list->Head()) {
      list->Unlink(op);
      delete op;
    }
  if (m_fd >= 0)
    close(m_fd);
}

void FILECONN::CloseFileLocked() {
  if (m_fd >= 0)
    close(m_fd);
  m_fd = -1;
}

void FILECONN::IoRelease() {
  m_lock.Enter();
  if (YInterlockedDecrement(&m_ioCount) != 0) {
    m_lock.Leave();
    return;
  }
  CloseFileLocked();
  m_lock.Leave();
  Finish(1);
}

int FILECONN::Event(uint32_t event, FILEOP* op, uint32_t bytes) {
  NETFILEBLOCK block{};
  block.positionLow  = (uint32_t)op->m_ov.op.offset;
  block.positionHigh = (uint32_t)(op->m_ov.op.offset >> 32);
  block.tag          = op->m_tag;
  uint32_t consumed  = 0;
  return Deliver(event, reinterpret_cast<const NETADDRBLOCK*>(&block), op->m_data, bytes, &consumed);
}

int FILECONN::FileWrite(const void* data, uint64_t position, uint32_t length, uint32_t tag) {
  m_lock.Enter();
  if (m_fd < 0) {
    m_lock.Leave();
    return 0;
  }
  FILEOP* op       = new FILEOP{};
  op->m_ov.kind    = NETOV_SEND;
  op->m_ov.op.offset = position;
  op->m_data       = (uint8_t*)data;
  op->m_length     = length;
  op->m_tag        = tag;
  m_writes.Link(op);
  StartWrite(op);
  return 1;
}

int FILECONN::FileRead(void* buffer, uint64_t position, uint32_t length, uint32_t tag) {
  FILEOP* op         = new FILEOP{};
  op->m_ov.kind      = NETOV_RECV;
  op->m_ov.op.offset = position;
  op->m_data         = (uint8_t*)buffer;
  op->m_length       = length;
  op->m_tag          = tag;
  m_lock.Enter();
  if (m_fd < 0) {
    m_lock.Leave();
    delete op;
    return 0;
  }
  m_reads.Link(op);
  IoAddRef();
  m_lock.Leave();
  StartRead(op);
  return 1;
}

// Written events leave in queue order, each once its record and all before it are done. Several
// workers can complete writes of one stream at once: the first to find done records at the head
// delivers them, one after another, and the others only mark theirs done for it to pick up.
void FILECONN::OnSendComplete(NETOVERLAPPED* ov, uint32_t bytes) {
  m_lock.Enter();
  FILEOP* done  = OpOf(ov);
  done->m_bytes = bytes;
  done->m_state = 2;
  if (m_delivering) {
    m_lock.Leave();
    return;
  }
  m_delivering = 1;
  while (FILEOP* head = m_writes.Head()) {
    if (head->m_state == 0) {
      m_delivering = 0;
      StartWrite(head);
      return;
    }
    if (head->m_state == 1)
      break;
    m_writes.Unlink(head);
    int open = m_fd >= 0;
    m_lock.Leave();
    int keep = open ? Event(OSNET_EVENT_WRITTEN, head, head->m_bytes) : 0;
    delete head;
    if (!keep || !open)
      Close();
    m_lock.Enter();
  }
  m_delivering = 0;
  m_lock.Leave();
}

void FILECONN::OnRecvComplete(NETOVERLAPPED* ov, uint32_t bytes) {
  FILEOP* op = OpOf(ov);
  m_lock.Enter();
  m_reads.Unlink(op);
  m_lock.Leave();
  int keep = Event(OSNET_EVENT_READ, op, bytes);
  delete op;
  if (!keep)
    Close();
}

// ---- FILECONNPORT ----------------------------------------------------------------------------
struct FILECONNPORT : FILECONN {
  using FILECONN::FILECONN;
  void                    CloseLocked() override;
  void                    StartWrite(FILEOP* op) override;
  void                    StartRead(FILEOP* op) override;
  void                    Refuse() override                 { IoRelease(); }
};

// The posted packet's release drops the stream's own hold.
void FILECONNPORT::CloseLocked() {
  int open = m_fd >= 0;
  CloseFileLocked();
  m_lock.Leave();
  if (open)
    OsPortPost(m_mgr->m_port, (uintptr_t)static_cast<NETCONN*>(this), nullptr, 0);
}

void FILECONNPORT::StartWrite(FILEOP* op) {
  op->m_state = 1;
  IoAddRef();
  if (!OsPortFileWrite(m_mgr->m_port, m_fd, (uintptr_t)static_cast<NETCONN*>(this), &op->m_ov.op, op->m_data,
                       op->m_length))
    OsPortPost(m_mgr->m_port, (uintptr_t)static_cast<NETCONN*>(this), &op->m_ov.op, 0);
  m_lock.Leave();
}

void FILECONNPORT::StartRead(FILEOP* op) {
  m_lock.Enter();
  if (!OsPortFileRead(m_mgr->m_port, m_fd, (uintptr_t)static_cast<NETCONN*>(this), &op->m_ov.op, op->m_data,
                      op->m_length))
    OsPortPost(m_mgr->m_port, (uintptr_t)static_cast<NETCONN*>(this), &op->m_ov.op, 0);
  m_lock.Leave();
}

// ---- FILECONNTHREAD --------------------------------------------------------------------------
struct FILECONNTHREAD : FILECONN {
                          FILECONNTHREAD(NETMGR* mgr, int fd, OsNetCallback callback, uintptr_t param,
                                         const NETADDRBLOCK* addrs)
                            : FILECONN(mgr, fd, callback, param, addrs), m_wake(0, 0) {}
                          ~FILECONNTHREAD() override {
    if (m_thread)
      YHandleClose(m_thread);
  }
  void                    CloseLocked() override {
    CloseFileLocked();
    m_wake.Set();
    m_lock.Leave();
  }
  void                    StartWrite(FILEOP* op) override {
    op->m_state = 1;
    IoAddRef();
    m_lock.Leave();
    m_wake.Set();
  }
  void                    StartRead(FILEOP*) override       { m_wake.Set(); }
  void                    Refuse() override                 { Close(); }
  void                    Run();
  static uint32_t         Worker(void* param);

  YEvent                  m_wake;
  YHANDLE                 m_thread = nullptr;
};

// Takes the head record of the list (the worker alone completes them, so the head is not done
// yet) and does its transfer under the lock, which also orders it against a close.
FILEOP* Transfer(FILECONN* conn, FILEOPLIST* list, int write, uint32_t* bytes) {
  TYLockGuard<YCritSect> guard(conn->m_lock);
  FILEOP* op = list->Head();
  if (!op)
    return nullptr;
  ssize_t n = -1;  // a closed stream moves nothing
  if (conn->m_fd >= 0)
    n = write ? pwrite(conn->m_fd, op->m_data, op->m_length, (off_t)op->m_ov.op.offset)
              : pread(conn->m_fd, op->m_data, op->m_length, (off_t)op->m_ov.op.offset);
  *bytes = n > 0 ? (uint32_t)n : 0;
  return op;
}

void FILECONNTHREAD::Run() {
  NetMarkLayerThread(nullptr);
  for (;;) {
    m_wake.Wait(YWAIT_INFINITE);
    uint32_t bytes;
    while (FILEOP* op = Transfer(this, &m_writes, 1, &bytes)) {
      OnSendComplete(&op->m_ov, bytes);
      IoRelease();
    }
    while (FILEOP* op = Transfer(this, &m_reads, 0, &bytes)) {
      OnRecvComplete(&op->m_ov, bytes);
      IoRelease();
    }
    m_lock.Enter();
    int closed = m_fd < 0 && m_writes.IsEmpty() && m_reads.IsEmpty();
    m_lock.Leave();
    if (closed)
      break;
  }
  IoRelease();
}

uint32_t FILECONNTHREAD::Worker(void* param) {
  FILECONNTHREAD* conn = (FILECONNTHREAD*)param;
  NETMGR*         mgr  = conn->m_mgr;
  conn->Run();
  mgr->Release();
  return 0;
}

// Refused streams end through their own hold, so the last release finishes them once. The
// callback may close the stream and its worker finish it before the connected event returns:
// the reference taken here keeps it alive, and a finished stream is not put into the set.
void Announce(FILECONN* conn) {
  conn->AddRef();
  if (conn->Deliver(OSNET_EVENT_CONNECTED, nullptr, nullptr, 0, nullptr))
    conn->MoveToSet(NETSET_FILE);
  else
    conn->Refuse();
  conn->Release();
}

// ---- FILEOPEN --------------------------------------------------------------------------------
struct FILEOPEN : NETCONNECT {
  void                    Fail() override {
    NETADDRBLOCK addrs{};
    uint32_t     scratch = 0;
    m_callback(nullptr, &addrs, OSNET_EVENT_FAILED, m_param, nullptr, 0, &scratch);
  }
  void                    Execute(NETMGR* mgr) override;

  OsNetCallback           m_callback = nullptr;
};

void FILEOPEN::Execute(NETMGR* mgr) {
  struct stat  st {};
  NETFILEBLOCK block{};
  if (fstat(m_socket, &st) == 0) {
    block.positionLow  = (uint32_t)(uint64_t)st.st_size;
    block.positionHigh = (uint32_t)((uint64_t)st.st_size >> 32);
  }
  const NETADDRBLOCK* addrs = reinterpret_cast<const NETADDRBLOCK*>(&block);
  int                 fd    = m_socket;
  m_socket                  = -1;
  if (mgr->m_port) {
    Announce(new FILECONNPORT(mgr, fd, m_callback, m_param, addrs));
    return;
  }
  FILECONNTHREAD* conn = new FILECONNTHREAD(mgr, fd, m_callback, m_param, addrs);
  mgr->AddRef();
  conn->m_thread = conn->m_wake.Handle() ? NetCreateThread(FILECONNTHREAD::Worker, conn, nullptr, nullptr) : nullptr;
  if (!conn->m_thread) {
    mgr->Release();
    OsNetLog("%s 6", "CreateThread failed");
    conn->Deliver(OSNET_EVENT_FAILED, nullptr, nullptr, 0, nullptr);
    conn->Finish(0);
    return;
  }
  Announce(conn);
}

}  // namespace

void OsNetFileOpen(const char* fileName, OsNetCallback callback, uintptr_t param, int readOnly) {
  YPARAMCHECK(fileName != nullptr, "fileName");
  NETMGR* mgr = s_pnet;
  char    path[4096];
  int     fd = -1;
  if (OsPathToNative(fileName, path, sizeof path))
    fd = readOnly ? open(path, O_RDONLY | O_CLOEXEC) : open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (!callback || !mgr) {
    NetCloseSocket(fd);
    return;
  }
  FILEOPEN* request   = new FILEOPEN;
  request->m_socket   = fd;
  request->m_callback = callback;
  request->m_param    = param;
  mgr->Queue(NETQ_FILE, request);
}

int OsNetFileWrite(NETCONN* conn, const void* data, uint32_t positionLow, uint32_t positionHigh, uint32_t length,
                   uint32_t tag) {
  YPARAMCHECK(conn != nullptr, "conn");
  return conn->FileWrite(data, ((uint64_t)positionHigh << 32) | positionLow, length, tag);
}

int OsNetFileRead(NETCONN* conn, void* buffer, uint32_t positionLow, uint32_t positionHigh, uint32_t length,
                  uint32_t tag) {
  YPARAMCHECK(conn != nullptr, "conn");
  return conn->FileRead(buffer, ((uint64_t)positionHigh << 32) | positionLow, length, tag);
}
