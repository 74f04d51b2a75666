#ifndef REMOVE_LOGO_LOGO_FILES_H
#define REMOVE_LOGO_LOGO_FILES_H

#include "blank_logo.h"

// The job on files named by their paths, for every front end that has
// files, over the system's own file calls.

// Fills slot from the blank-logo file.
Outcome ReadBlankLogo(const char* path, LogoSlot& slot);

// Reads the RCO file whole and copies out its logo slot.
Outcome ReadLogoSlot(const char* rco_path, LogoSlot& slot);

// Reads the RCO file whole, then overwrites its logo slot in place and
// flushes it: kSuccess only once the device has the slot.
Outcome PatchRcoFile(const char* rco_path, const LogoSlot& slot);

// The whole job: the blank logo is checked before the RCO file is opened.
Outcome RemoveLogo(const char* blank_logo_path, const char* rco_path);

#endif
