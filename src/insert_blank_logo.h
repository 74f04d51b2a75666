#ifndef REMOVE_LOGO_INSERT_BLANK_LOGO_H
#define REMOVE_LOGO_INSERT_BLANK_LOGO_H

#include <windows.h>

#include "logo_files.h"

// Patches the RCO file at path with blanklogo.bin from beside the executable
// and shows the outcome in one message box owned by owner.
void InsertBlankLogo(HWND owner, const char* path);

// The one message box of a run.
void ShowOutcome(HWND owner, Outcome outcome);

#endif
