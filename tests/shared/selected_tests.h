#ifndef REMOVE_LOGO_SELECTED_TESTS_H
#define REMOVE_LOGO_SELECTED_TESTS_H

// Runs the tests this run selects, in place of RUN_ALL_TESTS(), once
// GoogleTest has read the command line. A suite whose name ends in "Fault"
// runs only under the fault that with-faulty-files sets up, which names
// it in FAULT_SUITE, and there it runs alone. The run's own filter
// (--gtest_filter) must not name what no longer is: each positive pattern
// must select a test of the run, each negative one a test of the program,
// as GoogleTest would run what matches and say nothing. GTEST_FILTER, set
// by hand, narrows it; a run it leaves without a test exits 77, which
// CTest takes for skipped.
int RunSelectedTests();

#endif
