#ifndef REMOVE_LOGO_CLI_PLATFORM_H
#define REMOVE_LOGO_CLI_PLATFORM_H

#include <cstdio>

#include "blank_logo.h"

// What the command line needs of the system it runs on, one file a system:
// windows/ and unix/.

// Makes the system's own messages (getopt's) name the program as name,
// whatever path it was started by.
void NameProgram(const char* name, char** argv);

// Writes text whole to stream, as the stream's reader shows it best.
bool WriteText(std::FILE* stream, const char* text);

// True when the program sits alone in a console window made for it, as
// Explorer makes one for a program dropped on or double-clicked, which
// closes the moment the program ends. Never under a shell, nor with input
// or output that is not that console.
bool AloneInItsOwnConsole();

// Waits until Enter is pressed in that console.
void WaitForEnter();

// The path of blanklogo.bin beside the program itself, whatever the current
// folder is, or null when that path cannot be told.
const char* DefaultBlankLogoPath();

// Does action on each file that argument names: the file itself or, where
// the shell leaves patterns to the program, each match in name order.
// kNoFile: a pattern that matched nothing, and so no action was done.
using FileAction = bool (*)(const char* file, const LogoSlot& blank);
enum class Named { kAllDone, kSomeFailed, kNoFile };
Named ForEachFile(const char* argument, FileAction action,
                  const LogoSlot& blank);

#endif
