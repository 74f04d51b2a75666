#ifndef REMOVE_LOGO_PATIENCE_H
#define REMOVE_LOGO_PATIENCE_H

// How many times longer a test waits for a program: TEST_PATIENCE_FACTOR,
// a whole number of at least 1, set where the machine is slow or emulated;
// 1 where it is unset or empty. Anything else is told, as patience-factor
// tells it, and the program exits 2.
unsigned PatienceFactor();

#endif
