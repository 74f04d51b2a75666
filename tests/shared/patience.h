#ifndef REMOVE_LOGO_PATIENCE_H
#define REMOVE_LOGO_PATIENCE_H

// How many times longer a test waits for a program: TEST_PATIENCE_FACTOR,
// set where the machine is emulated; at least 1.
unsigned PatienceFactor();

#endif
