// Owner: Source/Ui/CGUIBindings.cpp
#include "Ui/CGUIBindings.h"
#include "Standins/Standins.h"

// No bindings yet: no name is built, so no key reaches a command.
int CGUIBindings::GetKeyName(uint32_t key, uint32_t, char* name, uint32_t size) {
  StandinsRecord("CGUIBindings::GetKeyName(%u)", key);
  if (name && size)
    name[0] = 0;
  return 0;
}
int CGUIBindings::GetMouseButtonName(uint32_t button, uint32_t, char* name, uint32_t size) {
  StandinsRecord("CGUIBindings::GetMouseButtonName(%u)", button);
  if (name && size)
    name[0] = 0;
  return 0;
}
int CGUIBindings::ProcessKey(const char* name, uint32_t, int pressed) {
  StandinsRecord("CGUIBindings::ProcessKey(%s, %d)", name ? name : "", pressed);
  return 0;
}
