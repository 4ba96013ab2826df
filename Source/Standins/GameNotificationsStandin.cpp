// Owner: Source/Ui/CGGameUI_Notifications.cpp
#include "Ui/CGGameUI.h"
#include "Standins/Standins.h"

// Records a resurrect request with the name offered, using an empty string for null.
void CGGameUI::OnResurrectRequest(const char* name) {
  StandinsRecord("CGGameUI::OnResurrectRequest(\"%s\")", name ? name : "");
}
