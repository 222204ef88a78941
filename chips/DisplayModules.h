#pragma once

#include "DisplayControllers.h"

#include <array>
#include <optional>
#include <string>

// How a module's glass sits over its controller's RAM as the data sheet
// draws it (column 0 at the left, row 0 at the top), looked at upright:
// mirrored across the columns, the rows or both (turned half round); its
// colour filter; whether it is dark with the liquid crystal at rest (IPS,
// shown as drawn only with inversion on); and the RAM the controller runs
// in, which on the ST7735 is strapped on the module (GM: 132 x 162 or 128
// x 160) and is what MX and MY mirror over.
struct TDisplayMount {
    bool MirrorColumns = false;
    bool MirrorRows = false;
    bool Bgr = false;
    bool NormallyBlack = false;
    int RamColumns = 0;
    int RamRows = 0;
    bool operator==(const TDisplayMount&) const = default;
};

// A bare controller: the glass in data-sheet order on an RGB filter over
// its whole RAM; the ST7789 taken as its IPS modules are (normally black).
TDisplayMount BareMount(TDisplayController Controller);

// A module as people buy it.
struct TDisplayModule {
    const char* Name; // as the command line spells it
    const char* Title; // as it is sold
    TDisplayController Controller;
    TDisplayPanel Panel; // the RAM the glass covers, in data-sheet order
    TDisplayMount Mount;
    const char* Source;
};

extern const std::array<TDisplayModule, 13> DisplayModules;

const TDisplayModule* DisplayModuleNamed(const std::string& Name);
// The same, with the names there are in Error when there is none of Name.
const TDisplayModule* DisplayModuleNamed(const std::string& Name, std::string& Error);
// "turned half round", "mirrored left to right", "as the data sheet draws".
std::string MountText(const TDisplayMount& Mount);
