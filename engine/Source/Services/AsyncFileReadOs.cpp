// The platform layer's background reads (its music player's files) run on this reader through the
// hooks of Os/OsHooks.h: the platform layer sits below the services and cannot call them.
#include "Services/AsyncFileRead.h"
#include "Services/AsyncFileReadInt.h"

#include "Os/OsHooks.h"
#include "YMem.h"

#include <new>

struct OSREAD {
  CAsyncObject* object;
  OSREADDONE    done;
  void*         arg;
};

namespace {

void Finished(void* arg) {
  OSREAD* read = static_cast<OSREAD*>(arg);
  read->done(read->arg);
}

OSREAD* Start(FILE2REC* file, void* buffer, uint32_t size, OSREADDONE done, void* arg) {
  if (!file || !buffer || !size || !done)
    return nullptr;
  CAsyncObject* object = AsyncFileReadCreateObject();
  if (!object)
    return nullptr;
  OSREAD* read = new (YMemAlloc(sizeof(OSREAD), __FILE__, __LINE__, 0)) OSREAD{object, done, arg};
  object->file                 = file;
  object->offset               = 0;
  object->buffer               = buffer;
  object->size                 = size;
  object->userArg              = read;
  object->userPostloadCallback = Finished;
  AsyncFileReadObject(object);
  return read;
}

void Cancel(OSREAD* read) {
  AsyncFileReadDestroyObject(read->object);
  read->~OSREAD();
  YMemFree(read, __FILE__, __LINE__, 0);
}

int State(const OSREAD* read) {
  if (!read->object->isLoaded)
    return OS_READ_PENDING;
  return read->object->status == ASYNCREAD_OK ? OS_READ_DONE : OS_READ_FAILED;
}

const OSREADHOOKS s_hooks = {Start, Cancel, State};

}  // namespace

void AsyncFileReadSetOsHooks(int install) {
  OsSetReadHooks(install ? &s_hooks : nullptr);
}
