#pragma once

#include "../Win32Api.h"
#include "../tokrin.h"

// The running system's calls, and the one driver client bound to them.
TWin32Api& SystemWin32Api();
extern TTOKRIN_Driver PortDriver;
