#include "ParallelPortFunctions.h"

#include "Session.h"

bool OpenPortAccess(TSession& Session)
{
    // Whatever the port held before this run, its first read asks the port.
    TPortBackend& Port = Session.Port();
    Port.SetDataCached(Port.IsDataCached());
    return Port.Open();
}

bool ClosePortAccess(TSession& Session)
{
    return Session.Port().Close();
}
