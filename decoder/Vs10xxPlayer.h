#pragma once

#include "Player.h"

#include "chips/Vs10xxRegisters.h"

// The VS1003/VS1053b: bytes framed by XDCS. The VS1053b's end of a stream:
// 2052 endFillBytes (read from WRAM), SM_CANCEL, then 32 more at a time until
// the chip clears it (a software reset if 2048 did not); after a stop,
// SM_CANCEL at once, so the FIFO is not played out first. The VS1003's: 2048
// zero bytes, and a software reset after a stop.
TStreamWire Vs10xxWire(TSession& Session, TVs10xxChip Chip);
