#pragma once

#include "files/OutputFile.h"
#include "sim/DisplayModel.h"
#include "sim/Pcd8544.h"

// The LCD's glass as the bench window's LCD view draws it, written to Output
// as a PNG and put in place.
void WriteGlass(TOutputFile& Output, const TPcd8544& Lcd);
// A small display's glass likewise: the OLEDs three times, the TFTs twice
// their size.
void WriteGlass(TOutputFile& Output, const TDisplayModel& Display);
