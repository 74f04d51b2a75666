#ifndef REMOVE_LOGO_DIALOG_LIBRARY_H
#define REMOVE_LOGO_DIALOG_LIBRARY_H

#include <windows.h>

// COMDLG32 from the system folder, on every loader from Windows XP SP3 on,
// so that no DLL lying beside the program or in the current folder runs:
// neither one it imports nor one that Windows' own DLLs load by name once
// it is in. Called before any other DLL is loaded; nullptr where it will
// not load from there.
HMODULE LoadDialogLibrary();

#endif
