#pragma once

// Ctrl+C or a polite kill ends a run the normal way at any moment, so the port
// is given back and the trace and sound files are completed. The signals are
// caught from the start; whichever loop runs acts on the request.
void CatchStopSignals();
bool StopSignalled();
