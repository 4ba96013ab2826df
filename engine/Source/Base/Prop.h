// Prop: per-thread property blocks. A block is a small array of 32-bit values owned by an event
// context; the scheduler makes it the current block of the thread that runs the context's turn,
// so value 0 (the running context's handle) tells any code which context it runs in.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t PROP_COUNT   = 19;   // values per block
constexpr uint32_t PROP_CONTEXT = 0;    // the owning context's handle while its turn runs

// ---- types -----------------------------------------------------------------------------------
struct PROPBLOCK;                        // opaque: PROP_COUNT zero-filled 32-bit values
typedef PROPBLOCK* HPROPCONTEXT;

// ---- interface -------------------------------------------------------------------------------
void         PropInitialize        ();
void         PropDestroy           ();
HPROPCONTEXT PropCreate            ();
void         PropDelete            (HPROPCONTEXT block);            // null is ignored
void         PropSelectContext     (HPROPCONTEXT block);            // null: none
HPROPCONTEXT PropGetSelectedContext();
// 0 when the thread has no block; an id of PROP_COUNT or more asserts and reads 0.
uint32_t     PropGet               (uint32_t id);
// Nothing when the thread has no block; an id of PROP_COUNT or more asserts and is dropped.
void         PropSet               (uint32_t id, uint32_t value);
