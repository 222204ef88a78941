#pragma once

// Ctrl+C, a polite kill or a closed terminal (SIGINT, SIGTERM, SIGHUP) ends a
// run the normal way at any moment, so the port is given back and the files
// are completed or left as they were. The signals are caught from the start;
// whichever loop runs acts on the request. A write to a pipe whose reader went
// away fails as an error instead of ending the process.
void CatchStopSignals();
bool StopSignalled();

// Takes a stop request back. The flag outlives any one run, which a program
// wants; a test that raised a signal in its own process calls this, or every
// later run in that process would start stopped.
void ForgetStopSignal();
