#include "SfdpErrata.h"

#include "chips/FlashParts.h"
#include "chips/FlashProtection.h"

namespace {

constexpr uint64_t MiB = 1024 * 1024;

struct TSfdpErratum {
    std::array<uint8_t, 3> Id;
    uint64_t Said;
    uint64_t Real;
    const char* Why;
};

// The Zetta ZD25Q128C answers Winbond's W25Q128 ID and gives 2 MiB, 128 Mbit
// taken for MiB (the Linux kernel's w25q128 fixup, commit "add Zetta
// ZD25Q128C support"; Zetta's DS_Zetta_25Q128 datasheet: 128 Mbit). The
// W25Q128RV gives 8 MiB for its 128 Mbit (Winbond W25Q128RV datasheet: 128
// Mbit; its SFDP's 8 MiB [unconfirmed]: no dump of it was read here).
const TSfdpErratum Errata[] = {
    {{0xEF, 0x40, 0x18}, 2 * MiB, 16 * MiB, "the Zetta ZD25Q128C, a clone answering Winbond's ID, misstates it"},
    {{0xEF, 0x40, 0x18}, 8 * MiB, 16 * MiB, "the Winbond W25Q128RV misstates it"},
};

} // namespace

std::string MendSfdpErrata(const std::array<uint8_t, 3>& Id, TSfdp& Sfdp)
{
    // A Sector Map would need mending too; none of these chips has one.
    if (!Sfdp.Regions.empty())
        return {};
    for (const TSfdpErratum& Erratum : Errata)
        if (Erratum.Id == Id && Erratum.Said == Sfdp.Size) {
            Sfdp.Size = Erratum.Real;
            return "its SFDP gives " + SizeText(Erratum.Said) + " for the " + IdText(Id, "") + "'s "
                + SizeText(Erratum.Real) + " (" + Erratum.Why + "): the real " + SizeText(Erratum.Real) + " is used";
        }
    return {};
}
