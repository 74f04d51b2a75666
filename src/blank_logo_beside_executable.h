#ifndef REMOVE_LOGO_BLANK_LOGO_BESIDE_EXECUTABLE_H
#define REMOVE_LOGO_BLANK_LOGO_BESIDE_EXECUTABLE_H

#include "blank_logo.h"

// Windows: the path of blanklogo.bin in the running executable's folder,
// whatever the current folder is. False when that path does not fit in
// MAX_PATH characters, which Windows would not open.
bool BlankLogoBesideExecutable(char (&path)[kMaxPathBytes]);

#endif
