// Internals of the message module: the per-thread message queues of the Linux layer.
#pragma once

#include <cstdint>

struct YMSGQUEUED {
  uintptr_t window;
  uint32_t  message;
  uintptr_t wparam;
  intptr_t  lparam;
};

// Appends to the queue of the thread (0: the calling thread), creating the queue when missing.
void YMsgQueuePost   (uint32_t threadId, const YMSGQUEUED& msg);
// Nonzero when the calling thread's queue holds a message.
int  YMsgQueuePeek   ();
// Takes the calling thread's next message, waiting for one.
void YMsgQueueGet    (YMSGQUEUED* msg);
// Frees every queue and the messages left in them; no thread may be waiting.
void YMsgQueueDestroy();
