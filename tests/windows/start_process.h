#ifndef REMOVE_LOGO_START_PROCESS_H
#define REMOVE_LOGO_START_PROCESS_H

#include <windows.h>

#include <string>

// CreateProcessW for a test: 0 once the program has started, else why not.
// A sharing violation, as when a scanner still reads a program that was
// just copied, is tried once more a moment later: Windows refuses such a
// start only for that moment. So is an internal error, which is how Wine
// tells of a new process that ended before its loader was done, as one
// may on a loaded machine. Any other error is told at once.
DWORD StartProcess(const std::wstring& program, std::wstring& command_line,
                   BOOL inherit_handles, DWORD flags,
                   const std::wstring& directory, STARTUPINFOW& startup,
                   PROCESS_INFORMATION& process);

// The error as Windows words it, with its number.
std::string StartError(DWORD error);

#endif
