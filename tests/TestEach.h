// Runs each selected case of the program (GoogleTest's filter and disabled-test flags hold) in a
// process forked from the program before any case ran, `parallel` at a time, each killed after
// `timeout` seconds. Prints one line per case and the output of each failed one; the cases'
// outputs are kept in $QOR_TEST_EACH_LOGS when it is set. Returns 0 when every case passed.
#pragma once

int RunEachCase(int parallel, double timeout);
