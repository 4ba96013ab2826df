// HookTable: the tables of hooks the client installs into the interface at start-up. A table is a
// struct of function pointers only; installing one copies its non-null members over the installed
// ones, so a caller replaces only what it names.
#pragma once

#include <cstddef>

template <class HOOKS>
void HookTableMerge(HOOKS* installed, const HOOKS& given) {
  using PROC = void (*)();
  static_assert(sizeof(HOOKS) % sizeof(PROC) == 0, "a hook table holds function pointers only");
  const PROC* from = reinterpret_cast<const PROC*>(&given);
  PROC*       to   = reinterpret_cast<PROC*>(installed);
  for (size_t i = 0; i < sizeof(HOOKS) / sizeof(PROC); ++i)
    if (from[i])
      to[i] = from[i];
}
