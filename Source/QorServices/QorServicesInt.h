// The client services' calls into the glue screens and the client, through the tables they
// installed (ClientServicesSetGlueHooks, ClientServicesSetShellHooks): tables that do nothing
// while none is installed.
#pragma once

#include "QorServices/ClientServices.h"

const CLIENTSERVICESGLUEHOOKS&  ServicesGlue ();
const CLIENTSERVICESSHELLHOOKS& ServicesShell();
