// The client's object systems in the world (objects, items): not
// built yet. The declarations are the owner's; ObjectSystemsStandin.cpp records each call.
#pragma once

void Object_C_Initialize();
void Object_C_Shutdown();
void Item_C_Initialize();
void Item_C_Shutdown();
