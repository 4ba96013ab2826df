// AsyncFileRead: background reads of file ranges. A client fills a request (file, offset,
// buffer, size, callback) and queues it; the worker thread "AsyncFileLoader" reads queued
// requests one at a time in queue order; the callbacks run on the main thread in the main
// context's poll event, about 20 ms of them per poll. Waiting for a queued request moves it
// to the head of the queue. Every queued request gets exactly one callback unless it is
// destroyed first; the callback reads the outcome of the read in status and bytesRead.
#pragma once

#include "stpl.h"

#include <cstdint>

struct FILE2REC;
struct FILEOVERLAPPED;
class  YCritSect;

// ---- constants -------------------------------------------------------------------------------
// Outcome of a request's read.
constexpr int32_t  ASYNCREAD_PENDING     = 0;   // not read yet
constexpr int32_t  ASYNCREAD_OK          = 1;   // every byte read
constexpr int32_t  ASYNCREAD_SEEKFAILED  = 2;   // the offset could not be reached
constexpr int32_t  ASYNCREAD_READFAILED  = 3;   // the facade reported a failed read
constexpr int32_t  ASYNCREAD_SHORT       = 4;   // fewer bytes than asked; the rest is untouched

constexpr uint32_t ASYNCREAD_POLLBUDGETMS = 20; // callbacks per poll stop once this has passed

// ---- types -----------------------------------------------------------------------------------
typedef void (*ASYNCPOSTLOADCALLBACK)(void* userArg);
typedef void (*ASYNCPOLLCALLBACK)();

// Where a request is; kept by the reader under its lock.
enum ASYNCLIST : uint8_t { ASYNCLIST_NONE, ASYNCLIST_FREE, ASYNCLIST_QUEUE, ASYNCLIST_DONE };

struct CAsyncObject {
  FILE2REC*              file;
  int32_t                offset;          // from the start of the file
  void*                  buffer;          // the client's
  uint32_t               size;            // nonzero
  void*                  userArg;
  ASYNCPOSTLOADCALLBACK  userPostloadCallback;
  YCritSect*             lock;            // held by the worker around the seek and read, or null
  uint8_t                isLoaded;        // set on the main thread just before the callback
  uint8_t                priority;        // 1: a wait moves the request to the head of the queue
  uint8_t                list;            // ASYNCLIST
  int32_t                status;          // ASYNCREAD_*
  uint32_t               bytesRead;
  TYLink<CAsyncObject>   link;
};

// The facade calls the worker makes. Tests wrap them to record or fail reads.
struct ASYNCFILEREADPROCS {
  uint32_t (*setFilePointer)(FILE2REC* file, int32_t distance, int32_t* high, uint32_t method);
  int      (*readFile)(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead,
                       FILEOVERLAPPED* overlapped);
};

// ---- reader life -----------------------------------------------------------------------------
// Registers the poll handler in the current context, keeps the calling thread's property block
// for the worker and starts the worker.
void          AsyncFileReadInitialize();
// Stops the worker, frees the free and done lists (done callbacks never run) and unregisters.
void          AsyncFileReadDestroy   ();
// Appends callback to the functions every poll calls first; returns their count.
uint32_t      AsyncFileReadRegisterPollCallback(ASYNCPOLLCALLBACK callback);

// ---- requests --------------------------------------------------------------------------------
CAsyncObject* AsyncFileReadCreateObject ();
void          AsyncFileReadObject       (CAsyncObject* object);
// Cancels and recycles: a queued request is never read, a finished one never called back.
void          AsyncFileReadDestroyObject(CAsyncObject* object);
// Returns once the request's callback has run.
void          AsyncFileReadWait         (CAsyncObject* object);
void          AsyncFileReadWaitAll      ();
bool          AsyncFileReadIsBusy       ();
// The poll event's handler: poll callbacks, then finished requests; returns 1.
int           AsyncFileReadPoll         (const void* data, void* param);

// Null restores the facade's YFileSetFilePointer and YFileReadFile.
void          AsyncFileReadSetFileProcs (const ASYNCFILEREADPROCS* procs);
