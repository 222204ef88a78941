#include "ParallelPortFunctions.h"

#include "Session.h"

bool OpenPortAccess(TSession& Session)
{
    Session.Port().ForgetData();
    return Session.Port().Open();
}

bool ClosePortAccess(TSession& Session)
{
    return Session.Port().Close();
}
