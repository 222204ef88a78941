#include "ParallelPortFunctions.h"

bool OpenPortAccess()
{
    return ActivePortBackend().Open();
}

bool ClosePortAccess()
{
    return ActivePortBackend().Close();
}
