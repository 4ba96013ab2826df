// Game sound's glue music and script functions: not built yet. The declarations are the owner's;
// GlueSoundStandin.cpp records each call.
#pragma once

// Null or "" as the owner describes: null fades the music out and forgets it.
void SoundInterfacePlayGlueMusic          (const char* name);
void SoundInterfaceRegisterScriptFunctions  ();
void SoundInterfaceUnregisterScriptFunctions();
