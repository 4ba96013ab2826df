/*
 * Keeps one session record for the whole process, filled from a shared-memory block or from a file
 * and handed out by const reference. Both readers end with Terminate, so the account name is a
 * proper C string whichever source was used, and validity is simply a name that is not empty. A
 * failed shared read wipes the record, while a file that cannot be opened leaves it as it was.
 */
#include "Client/ClientSession.h"

#include "Os/OSSystem.h"
#include "YStr.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CLIENTSESSION s_session;
char          s_shmName[256] = "";

// The account name always ends within its field.
void Terminate() { s_session.m_accountName[SESSION_ACCOUNT_CHARS - 1] = 0; }

// Only a block of this user, large enough for the record and its acknowledgement.
bool Usable(const OsSharedMemory& shm) {
  struct stat st;
  if (shm.m_size < SESSION_SHM_MINBYTES || fstat(shm.m_handle, &st) != 0)
    return false;
  return st.st_uid == geteuid();
}

}  // namespace

bool ClientSessionReadShared(const char* name) {
  OsSharedMemory shm;
  if (shm.Open(name, 0, OS_SHMEM_OPEN_WRITE) != 0 || !Usable(shm)) {
    ClientSessionWipe();
    return false;
  }
  uint8_t* block = static_cast<uint8_t*>(shm.m_view);
  // The record is copied out before the block is zeroed. The acknowledgement goes last, into byte
  // 108, just past the record's bytes 0 to 107.
  memcpy(&s_session, block, SESSION_RECORD_BYTES);
  memset(block, 0, SESSION_RECORD_BYTES);
  block[SESSION_ACK_OFFSET] = 1;
  shm.Close();
  Terminate();
  return true;
}

bool ClientSessionReadFile(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file)
    return false;
  struct stat st;
  if (fstat(fileno(file), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)))
    fprintf(stderr, "warning: %s can be read by other users; it holds a session key\n", path);
  CLIENTSESSION read;
  size_t        bytes = fread(&read, 1, SESSION_RECORD_BYTES, file);
  fclose(file);
  memcpy(&s_session, &read, bytes);
  // Unlike a plain memset, explicit_bzero is not dropped as a dead store, so the key does not
  // linger on the stack.
  explicit_bzero(&read, sizeof(read));
  Terminate();
  return true;
}

bool ClientSessionValid() { return s_session.m_accountName[0] != 0; }

const CLIENTSESSION& ClientSessionGet() { return s_session; }

void ClientSessionWipe() { explicit_bzero(&s_session, sizeof(s_session)); }

void ClientSetSessionShmName(const char* name) { YStrCopy(s_shmName, name ? name : "", sizeof(s_shmName)); }

const char* ClientSessionShmName() { return s_shmName[0] ? s_shmName : SESSION_SHM_NAME; }
