#include "FlashPartsCatalog.h"

#include "FlashLayouts.h"

#include <algorithm>
#include <string_view>

// The IDs and sizes agree with the makers' datasheets and with flashrom's
// chip table (include/flashchips.h), the Linux kernel's spi-nor tables and
// the chips' SFDP where this project holds a dump. Supply ranges follow
// each family's datasheet naming (V, L: 2.7-3.6 V; VQ, LP, V..35F: 2.3-3.6 V;
// W, U, LQ, WP, S: 1.65-1.95/2.0 V; R, WQ: 1.65-3.6 V). Erase and program
// times are each family's typical figures, and the status register layouts
// are decoded only where the family's datasheet was read here; every row is
// unchecked (Checked = false) and the undecoded ones show their BP bits and
// clear them whole for a job.

namespace {

using namespace FlashLayouts;

enum class TFamily : uint8_t {
    WinbondX,
    WinbondQ,
    WinbondQJ,
    WinbondQW,
    WinbondQ512,
    MacronixSmall,
    MacronixOld,
    MacronixD,
    MacronixF,
    MacronixV,
    MacronixU,
    MacronixR,
    GigaQ,
    GigaVQ,
    GigaLQ,
    GigaWQ,
    Eon,
    EonP,
    EonQH,
    EonS,
    XmcQH,
    XmcQU,
    IssiLP,
    IssiWP,
    SpansionK,
    SpansionL,
    SpansionP,
    SpansionA,
    SpansionS64,
    SpansionS256,
    MicronL,
    MicronU,
    M25PSmall,
    M25P,
    M25P128,
    M25PX,
    M45PE,
    SstAai,
    Sst25C,
    SstWf,
    SstWfB,
    AtmelDF,
    AtmelFS,
    AtmelSF,
    AtmelQL,
    Puya,
    ZbitVQ,
    ZbitLQ,
    Boya,
    BoyaD,
    Xtx,
    Fudan,
    FudanF,
    Fidelix,
    Esmt,
    Amic,
    Zetta,
    Nantronics,
};

struct TCatalogRow {
    std::array<uint8_t, 3> Id;
    const char* Maker;
    const char* Name;
    uint32_t SizeKiB;
    TFamily Family;
};

const TCatalogRow Rows[] = {
    {{0xEF, 0x30, 0x10}, "Winbond", "W25X05", 64, TFamily::WinbondX},
    {{0xEF, 0x30, 0x11}, "Winbond", "W25X10", 128, TFamily::WinbondX},
    {{0xEF, 0x30, 0x12}, "Winbond", "W25X20", 256, TFamily::WinbondX},
    {{0xEF, 0x30, 0x13}, "Winbond", "W25X40", 512, TFamily::WinbondX},
    {{0xEF, 0x30, 0x14}, "Winbond", "W25X80", 1024, TFamily::WinbondX},
    {{0xEF, 0x30, 0x15}, "Winbond", "W25X16", 2048, TFamily::WinbondX},
    {{0xEF, 0x30, 0x16}, "Winbond", "W25X32", 4096, TFamily::WinbondX},
    {{0xEF, 0x30, 0x17}, "Winbond", "W25X64", 8192, TFamily::WinbondX},
    {{0xEF, 0x40, 0x13}, "Winbond", "W25Q40BV", 512, TFamily::WinbondQ},
    {{0xEF, 0x40, 0x20}, "Winbond", "W25Q512JV", 65536, TFamily::WinbondQ512},
    {{0xEF, 0x50, 0x12}, "Winbond", "W25Q20BW", 256, TFamily::WinbondQW},
    {{0xEF, 0x50, 0x13}, "Winbond", "W25Q40BW", 512, TFamily::WinbondQW},
    {{0xEF, 0x50, 0x14}, "Winbond", "W25Q80BW", 1024, TFamily::WinbondQW},
    {{0xEF, 0x60, 0x13}, "Winbond", "W25Q40EW", 512, TFamily::WinbondQW},
    {{0xEF, 0x60, 0x14}, "Winbond", "W25Q80EW", 1024, TFamily::WinbondQW},
    {{0xEF, 0x60, 0x15}, "Winbond", "W25Q16DW", 2048, TFamily::WinbondQW},
    {{0xEF, 0x60, 0x16}, "Winbond", "W25Q32DW", 4096, TFamily::WinbondQW},
    {{0xEF, 0x60, 0x17}, "Winbond", "W25Q64DW", 8192, TFamily::WinbondQW},
    {{0xEF, 0x60, 0x18}, "Winbond", "W25Q128FW", 16384, TFamily::WinbondQW},
    {{0xEF, 0x60, 0x19}, "Winbond", "W25Q256JW", 32768, TFamily::WinbondQW},
    {{0xEF, 0x80, 0x16}, "Winbond", "W25Q32JW-IM", 4096, TFamily::WinbondQW},
    {{0xEF, 0x80, 0x17}, "Winbond", "W25Q64JW-IM", 8192, TFamily::WinbondQW},
    {{0xEF, 0x80, 0x18}, "Winbond", "W25Q128JW-IM", 16384, TFamily::WinbondQW},
    {{0xEF, 0x80, 0x19}, "Winbond", "W25Q256JW-IM", 32768, TFamily::WinbondQW},
    {{0xEF, 0x80, 0x20}, "Winbond", "W25Q512NW-IM", 65536, TFamily::WinbondQW},
    {{0xEF, 0x70, 0x15}, "Winbond", "W25Q16JV-IM", 2048, TFamily::WinbondQJ},
    {{0xEF, 0x70, 0x16}, "Winbond", "W25Q32JV-IM", 4096, TFamily::WinbondQJ},
    {{0xEF, 0x70, 0x17}, "Winbond", "W25Q64JV-IM", 8192, TFamily::WinbondQJ},
    {{0xEF, 0x70, 0x18}, "Winbond", "W25Q128JV-IM", 16384, TFamily::WinbondQJ},
    {{0xEF, 0x70, 0x19}, "Winbond", "W25Q256JV-IM", 32768, TFamily::WinbondQJ},
    {{0xEF, 0x70, 0x20}, "Winbond", "W25Q512JV-IM", 65536, TFamily::WinbondQ512},
    {{0xC2, 0x20, 0x10}, "Macronix", "MX25L512E", 64, TFamily::MacronixSmall},
    {{0xC2, 0x20, 0x11}, "Macronix", "MX25L1006E", 128, TFamily::MacronixSmall},
    {{0xC2, 0x20, 0x12}, "Macronix", "MX25L2006E", 256, TFamily::MacronixSmall},
    {{0xC2, 0x20, 0x13}, "Macronix", "MX25L4006E", 512, TFamily::MacronixSmall},
    {{0xC2, 0x20, 0x18}, "Macronix", "MX25L12805D", 16384, TFamily::MacronixOld},
    {{0xC2, 0x20, 0x16}, "Macronix", "MX25L3233F", 4096, TFamily::MacronixF},
    {{0xC2, 0x20, 0x17}, "Macronix", "MX25L6433F", 8192, TFamily::MacronixF},
    {{0xC2, 0x25, 0x15}, "Macronix", "MX25L1635E", 2048, TFamily::MacronixF},
    {{0xC2, 0x20, 0x1A}, "Macronix", "MX25L51245G", 65536, TFamily::MacronixF},
    {{0xC2, 0x20, 0x1B}, "Macronix", "MX66L1G45G", 131072, TFamily::MacronixF},
    {{0xC2, 0x20, 0x1C}, "Macronix", "MX66L2G45G", 262144, TFamily::MacronixF},
    {{0xC2, 0x24, 0x15}, "Macronix", "MX25L1635D", 2048, TFamily::MacronixD},
    {{0xC2, 0x5E, 0x16}, "Macronix", "MX25L3235D", 4096, TFamily::MacronixD},
    {{0xC2, 0x9E, 0x16}, "Macronix", "MX25L3255E", 4096, TFamily::MacronixF},
    {{0xC2, 0x23, 0x13}, "Macronix", "MX25V4035F", 512, TFamily::MacronixV},
    {{0xC2, 0x23, 0x14}, "Macronix", "MX25V8035F", 1024, TFamily::MacronixV},
    {{0xC2, 0x23, 0x15}, "Macronix", "MX25V1635F", 2048, TFamily::MacronixV},
    {{0xC2, 0x25, 0x34}, "Macronix", "MX25U8032E", 1024, TFamily::MacronixU},
    {{0xC2, 0x25, 0x35}, "Macronix", "MX25U1635E", 2048, TFamily::MacronixU},
    {{0xC2, 0x25, 0x36}, "Macronix", "MX25U3235F", 4096, TFamily::MacronixU},
    {{0xC2, 0x25, 0x37}, "Macronix", "MX25U6435F", 8192, TFamily::MacronixU},
    {{0xC2, 0x25, 0x38}, "Macronix", "MX25U12835F", 16384, TFamily::MacronixU},
    {{0xC2, 0x25, 0x39}, "Macronix", "MX25U25635F", 32768, TFamily::MacronixU},
    {{0xC2, 0x25, 0x3A}, "Macronix", "MX25U51245G", 65536, TFamily::MacronixU},
    {{0xC2, 0x28, 0x12}, "Macronix", "MX25R2035F", 256, TFamily::MacronixR},
    {{0xC2, 0x28, 0x13}, "Macronix", "MX25R4035F", 512, TFamily::MacronixR},
    {{0xC2, 0x28, 0x14}, "Macronix", "MX25R8035F", 1024, TFamily::MacronixR},
    {{0xC2, 0x28, 0x15}, "Macronix", "MX25R1635F", 2048, TFamily::MacronixR},
    {{0xC2, 0x28, 0x16}, "Macronix", "MX25R3235F", 4096, TFamily::MacronixR},
    {{0xC2, 0x28, 0x17}, "Macronix", "MX25R6435F", 8192, TFamily::MacronixR},
    {{0xC8, 0x40, 0x10}, "GigaDevice", "GD25Q512", 64, TFamily::GigaQ},
    {{0xC8, 0x40, 0x11}, "GigaDevice", "GD25Q10", 128, TFamily::GigaQ},
    {{0xC8, 0x40, 0x12}, "GigaDevice", "GD25Q20", 256, TFamily::GigaQ},
    {{0xC8, 0x40, 0x13}, "GigaDevice", "GD25Q40", 512, TFamily::GigaQ},
    {{0xC8, 0x40, 0x14}, "GigaDevice", "GD25Q80", 1024, TFamily::GigaQ},
    {{0xC8, 0x40, 0x15}, "GigaDevice", "GD25Q16", 2048, TFamily::GigaQ},
    {{0xC8, 0x40, 0x19}, "GigaDevice", "GD25Q256", 32768, TFamily::GigaQ},
    {{0xC8, 0x42, 0x12}, "GigaDevice", "GD25VQ21B", 256, TFamily::GigaVQ},
    {{0xC8, 0x42, 0x13}, "GigaDevice", "GD25VQ41B", 512, TFamily::GigaVQ},
    {{0xC8, 0x42, 0x14}, "GigaDevice", "GD25VQ80C", 1024, TFamily::GigaVQ},
    {{0xC8, 0x42, 0x15}, "GigaDevice", "GD25VQ16C", 2048, TFamily::GigaVQ},
    {{0xC8, 0x60, 0x13}, "GigaDevice", "GD25LQ40", 512, TFamily::GigaLQ},
    {{0xC8, 0x60, 0x14}, "GigaDevice", "GD25LQ80", 1024, TFamily::GigaLQ},
    {{0xC8, 0x60, 0x15}, "GigaDevice", "GD25LQ16", 2048, TFamily::GigaLQ},
    {{0xC8, 0x60, 0x16}, "GigaDevice", "GD25LQ32", 4096, TFamily::GigaLQ},
    {{0xC8, 0x60, 0x17}, "GigaDevice", "GD25LQ64", 8192, TFamily::GigaLQ},
    {{0xC8, 0x60, 0x18}, "GigaDevice", "GD25LQ128", 16384, TFamily::GigaLQ},
    {{0xC8, 0x60, 0x19}, "GigaDevice", "GD25LQ255E", 32768, TFamily::GigaLQ},
    {{0xC8, 0x63, 0x18}, "GigaDevice", "GD25LF128E", 16384, TFamily::GigaLQ},
    {{0xC8, 0x67, 0x19}, "GigaDevice", "GD25LB256E", 32768, TFamily::GigaLQ},
    {{0xC8, 0x65, 0x14}, "GigaDevice", "GD25WQ80E", 1024, TFamily::GigaWQ},
    {{0x1C, 0x31, 0x10}, "EON", "EN25F05", 64, TFamily::Eon},
    {{0x1C, 0x31, 0x11}, "EON", "EN25F10", 128, TFamily::Eon},
    {{0x1C, 0x31, 0x12}, "EON", "EN25F20", 256, TFamily::Eon},
    {{0x1C, 0x31, 0x13}, "EON", "EN25F40", 512, TFamily::Eon},
    {{0x1C, 0x31, 0x14}, "EON", "EN25F80", 1024, TFamily::Eon},
    {{0x1C, 0x31, 0x15}, "EON", "EN25F16", 2048, TFamily::Eon},
    {{0x1C, 0x31, 0x16}, "EON", "EN25F32", 4096, TFamily::Eon},
    {{0x1C, 0x31, 0x17}, "EON", "EN25F64", 8192, TFamily::Eon},
    {{0x1C, 0x30, 0x13}, "EON", "EN25Q40", 512, TFamily::Eon},
    {{0x1C, 0x30, 0x14}, "EON", "EN25Q80", 1024, TFamily::Eon},
    {{0x1C, 0x30, 0x15}, "EON", "EN25Q16", 2048, TFamily::Eon},
    {{0x1C, 0x30, 0x16}, "EON", "EN25Q32", 4096, TFamily::Eon},
    {{0x1C, 0x30, 0x17}, "EON", "EN25Q64", 8192, TFamily::Eon},
    {{0x1C, 0x30, 0x18}, "EON", "EN25Q128", 16384, TFamily::Eon},
    {{0x1C, 0x51, 0x14}, "EON", "EN25T80", 1024, TFamily::Eon},
    {{0x1C, 0x51, 0x15}, "EON", "EN25T16", 2048, TFamily::Eon},
    {{0x1C, 0x20, 0x10}, "EON", "EN25P05", 64, TFamily::EonP},
    {{0x1C, 0x20, 0x11}, "EON", "EN25P10", 128, TFamily::EonP},
    {{0x1C, 0x20, 0x12}, "EON", "EN25P20", 256, TFamily::EonP},
    {{0x1C, 0x20, 0x13}, "EON", "EN25P40", 512, TFamily::EonP},
    {{0x1C, 0x20, 0x14}, "EON", "EN25P80", 1024, TFamily::EonP},
    {{0x1C, 0x20, 0x15}, "EON", "EN25P16", 2048, TFamily::EonP},
    {{0x1C, 0x20, 0x16}, "EON", "EN25P32", 4096, TFamily::EonP},
    {{0x1C, 0x20, 0x17}, "EON", "EN25P64", 8192, TFamily::EonP},
    {{0x1C, 0x70, 0x15}, "EON", "EN25QH16", 2048, TFamily::EonQH},
    {{0x1C, 0x70, 0x19}, "EON", "EN25QH256", 32768, TFamily::EonQH},
    {{0x1C, 0x38, 0x11}, "EON", "EN25S10", 128, TFamily::EonS},
    {{0x1C, 0x38, 0x12}, "EON", "EN25S20", 256, TFamily::EonS},
    {{0x1C, 0x38, 0x13}, "EON", "EN25S40", 512, TFamily::EonS},
    {{0x1C, 0x38, 0x14}, "EON", "EN25S80", 1024, TFamily::EonS},
    {{0x1C, 0x38, 0x15}, "EON", "EN25S16", 2048, TFamily::EonS},
    {{0x1C, 0x38, 0x16}, "EON", "EN25S32", 4096, TFamily::EonS},
    {{0x1C, 0x38, 0x17}, "EON", "EN25S64", 8192, TFamily::EonS},
    {{0x20, 0x40, 0x15}, "XMC", "XM25QH16C", 2048, TFamily::XmcQH},
    {{0x20, 0x40, 0x15}, "Micron", "M45PE16", 2048, TFamily::M45PE},
    {{0x20, 0x40, 0x16}, "XMC", "XM25QH32C", 4096, TFamily::XmcQH},
    {{0x20, 0x40, 0x17}, "XMC", "XM25QH64C", 8192, TFamily::XmcQH},
    {{0x20, 0x40, 0x18}, "XMC", "XM25QH128C", 16384, TFamily::XmcQH},
    {{0x20, 0x40, 0x19}, "XMC", "XM25QH256C", 32768, TFamily::XmcQH},
    {{0x20, 0x50, 0x14}, "XMC", "XM25QU80B", 1024, TFamily::XmcQU},
    {{0x20, 0x50, 0x15}, "XMC", "XM25QU16C", 2048, TFamily::XmcQU},
    {{0x20, 0x50, 0x16}, "XMC", "XM25QU32C", 4096, TFamily::XmcQU},
    {{0x20, 0x41, 0x17}, "XMC", "XM25QU64C", 8192, TFamily::XmcQU},
    {{0x20, 0x41, 0x18}, "XMC", "XM25QU128C", 16384, TFamily::XmcQU},
    {{0x20, 0x41, 0x19}, "XMC", "XM25QU256C", 32768, TFamily::XmcQU},
    {{0x9D, 0x60, 0x14}, "ISSI", "IS25LP080D", 1024, TFamily::IssiLP},
    {{0x9D, 0x60, 0x15}, "ISSI", "IS25LP016D", 2048, TFamily::IssiLP},
    {{0x9D, 0x60, 0x16}, "ISSI", "IS25LP032", 4096, TFamily::IssiLP},
    {{0x9D, 0x60, 0x19}, "ISSI", "IS25LP256", 32768, TFamily::IssiLP},
    {{0x9D, 0x70, 0x12}, "ISSI", "IS25WP020", 256, TFamily::IssiWP},
    {{0x9D, 0x70, 0x13}, "ISSI", "IS25WP040", 512, TFamily::IssiWP},
    {{0x9D, 0x70, 0x14}, "ISSI", "IS25WP080", 1024, TFamily::IssiWP},
    {{0x9D, 0x70, 0x15}, "ISSI", "IS25WP016", 2048, TFamily::IssiWP},
    {{0x9D, 0x70, 0x16}, "ISSI", "IS25WP032", 4096, TFamily::IssiWP},
    {{0x9D, 0x70, 0x17}, "ISSI", "IS25WP064", 8192, TFamily::IssiWP},
    {{0x9D, 0x70, 0x18}, "ISSI", "IS25WP128", 16384, TFamily::IssiWP},
    {{0x9D, 0x70, 0x19}, "ISSI", "IS25WP256", 32768, TFamily::IssiWP},
    {{0x01, 0x40, 0x13}, "Spansion", "S25FL204K", 512, TFamily::SpansionK},
    {{0x01, 0x40, 0x14}, "Spansion", "S25FL208K", 1024, TFamily::SpansionK},
    {{0x01, 0x40, 0x16}, "Spansion", "S25FL132K", 4096, TFamily::SpansionK},
    {{0x01, 0x40, 0x17}, "Spansion", "S25FL164K", 8192, TFamily::SpansionK},
    {{0x01, 0x60, 0x18}, "Spansion", "S25FL128L", 16384, TFamily::SpansionL},
    {{0x01, 0x60, 0x19}, "Spansion", "S25FL256L", 32768, TFamily::SpansionL},
    {{0x01, 0x02, 0x12}, "Spansion", "S25FL004A", 512, TFamily::SpansionA},
    {{0x01, 0x02, 0x13}, "Spansion", "S25FL008A", 1024, TFamily::SpansionA},
    {{0x01, 0x02, 0x14}, "Spansion", "S25FL016A", 2048, TFamily::SpansionA},
    {{0x01, 0x02, 0x15}, "Spansion", "S25FL032P", 4096, TFamily::SpansionP},
    {{0x01, 0x02, 0x16}, "Spansion", "S25FL064P", 8192, TFamily::SpansionP},
    {{0x01, 0x02, 0x19}, "Spansion", "S25FL256S1", 32768, TFamily::SpansionS64},
    {{0x01, 0x02, 0x19}, "Spansion", "S25FL256S0", 32768, TFamily::SpansionS256},
    {{0x01, 0x02, 0x20}, "Spansion", "S25FL512S", 65536, TFamily::SpansionS256},
    {{0x20, 0xBA, 0x16}, "Micron", "N25Q032A13", 4096, TFamily::MicronL},
    {{0x20, 0xBA, 0x17}, "Micron", "N25Q064A13", 8192, TFamily::MicronL},
    {{0x20, 0xBA, 0x18}, "Micron", "N25Q128A13", 16384, TFamily::MicronL},
    {{0x20, 0xBA, 0x18}, "Micron", "MT25QL128", 16384, TFamily::MicronL},
    {{0x20, 0xBA, 0x19}, "Micron", "N25Q256A13", 32768, TFamily::MicronL},
    {{0x20, 0xBA, 0x19}, "Micron", "MT25QL256", 32768, TFamily::MicronL},
    {{0x20, 0xBB, 0x15}, "Micron", "N25Q016A11", 2048, TFamily::MicronU},
    {{0x20, 0xBB, 0x16}, "Micron", "N25Q032A11", 4096, TFamily::MicronU},
    {{0x20, 0xBB, 0x17}, "Micron", "N25Q064A11", 8192, TFamily::MicronU},
    {{0x20, 0xBB, 0x18}, "Micron", "N25Q128A11", 16384, TFamily::MicronU},
    {{0x20, 0xBB, 0x18}, "Micron", "MT25QU128", 16384, TFamily::MicronU},
    {{0x20, 0xBB, 0x19}, "Micron", "N25Q256A11", 32768, TFamily::MicronU},
    {{0x20, 0xBB, 0x19}, "Micron", "MT25QU256", 32768, TFamily::MicronU},
    {{0x20, 0x20, 0x10}, "Micron", "M25P05", 64, TFamily::M25PSmall},
    {{0x20, 0x20, 0x11}, "Micron", "M25P10", 128, TFamily::M25PSmall},
    {{0x20, 0x20, 0x12}, "Micron", "M25P20", 256, TFamily::M25P},
    {{0x20, 0x20, 0x13}, "Micron", "M25P40", 512, TFamily::M25P},
    {{0x20, 0x20, 0x16}, "Micron", "M25P32", 4096, TFamily::M25P},
    {{0x20, 0x20, 0x17}, "Micron", "M25P64", 8192, TFamily::M25P},
    {{0x20, 0x20, 0x18}, "Micron", "M25P128", 16384, TFamily::M25P128},
    {{0x20, 0x71, 0x14}, "Micron", "M25PX80", 1024, TFamily::M25PX},
    {{0x20, 0x71, 0x15}, "Micron", "M25PX16", 2048, TFamily::M25PX},
    {{0x20, 0x71, 0x16}, "Micron", "M25PX32", 4096, TFamily::M25PX},
    {{0x20, 0x71, 0x17}, "Micron", "M25PX64", 8192, TFamily::M25PX},
    {{0x20, 0x80, 0x11}, "Micron", "M25PE10", 128, TFamily::M25P},
    {{0x20, 0x80, 0x12}, "Micron", "M25PE20", 256, TFamily::M25P},
    {{0x20, 0x80, 0x13}, "Micron", "M25PE40", 512, TFamily::M25P},
    {{0x20, 0x80, 0x14}, "Micron", "M25PE80", 1024, TFamily::M25P},
    {{0x20, 0x80, 0x15}, "Micron", "M25PE16", 2048, TFamily::M25P},
    {{0xBF, 0x25, 0x8C}, "SST", "SST25VF020B", 256, TFamily::SstAai},
    {{0xBF, 0x25, 0x8D}, "SST", "SST25VF040B", 512, TFamily::SstAai},
    {{0xBF, 0x25, 0x8E}, "SST", "SST25VF080B", 1024, TFamily::SstAai},
    {{0xBF, 0x25, 0x4A}, "SST", "SST25VF032B", 4096, TFamily::SstAai},
    {{0xBF, 0x25, 0x4B}, "SST", "SST25VF064C", 8192, TFamily::Sst25C},
    {{0xBF, 0x25, 0x01}, "SST", "SST25WF512", 64, TFamily::SstWf},
    {{0xBF, 0x25, 0x02}, "SST", "SST25WF010", 128, TFamily::SstWf},
    {{0xBF, 0x25, 0x03}, "SST", "SST25WF020", 256, TFamily::SstWf},
    {{0xBF, 0x25, 0x04}, "SST", "SST25WF040", 512, TFamily::SstWf},
    {{0xBF, 0x25, 0x05}, "SST", "SST25WF080", 1024, TFamily::SstWf},
    {{0x62, 0x16, 0x12}, "Microchip", "SST25WF020A", 256, TFamily::SstWfB},
    {{0x62, 0x16, 0x13}, "Microchip", "SST25WF040B", 512, TFamily::SstWfB},
    {{0x62, 0x16, 0x14}, "Microchip", "SST25WF080B", 1024, TFamily::SstWfB},
    {{0x1F, 0x43, 0x01}, "Adesto", "AT25DF021A", 256, TFamily::AtmelDF},
    {{0x1F, 0x44, 0x01}, "Adesto", "AT25DF041A", 512, TFamily::AtmelDF},
    {{0x1F, 0x45, 0x02}, "Adesto", "AT25DF081", 1024, TFamily::AtmelDF},
    {{0x1F, 0x45, 0x02}, "Adesto", "AT25DL081", 1024, TFamily::AtmelDF},
    {{0x1F, 0x46, 0x02}, "Adesto", "AT25DF161", 2048, TFamily::AtmelDF},
    {{0x1F, 0x47, 0x00}, "Adesto", "AT25DF321", 4096, TFamily::AtmelDF},
    {{0x1F, 0x47, 0x01}, "Adesto", "AT25DF321A", 4096, TFamily::AtmelDF},
    {{0x1F, 0x48, 0x00}, "Adesto", "AT25DF641", 8192, TFamily::AtmelDF},
    {{0x1F, 0x44, 0x00}, "Adesto", "AT26DF041", 512, TFamily::AtmelDF},
    {{0x1F, 0x46, 0x00}, "Adesto", "AT26DF161", 2048, TFamily::AtmelDF},
    {{0x1F, 0x46, 0x01}, "Adesto", "AT26DF161A", 2048, TFamily::AtmelDF},
    {{0x1F, 0x66, 0x01}, "Adesto", "AT25FS010", 128, TFamily::AtmelFS},
    {{0x1F, 0x66, 0x04}, "Adesto", "AT25FS040", 512, TFamily::AtmelFS},
    {{0x1F, 0x84, 0x01}, "Adesto", "AT25SF041", 512, TFamily::AtmelSF},
    {{0x1F, 0x85, 0x01}, "Adesto", "AT25SF081", 1024, TFamily::AtmelSF},
    {{0x1F, 0x86, 0x01}, "Adesto", "AT25SF161", 2048, TFamily::AtmelSF},
    {{0x1F, 0x87, 0x01}, "Adesto", "AT25SF321", 4096, TFamily::AtmelSF},
    {{0x1F, 0x89, 0x01}, "Adesto", "AT25SF128A", 16384, TFamily::AtmelSF},
    {{0x1F, 0x42, 0x18}, "Renesas", "AT25QL128A", 16384, TFamily::AtmelQL},
    {{0x1F, 0x42, 0x18}, "Renesas", "AT25SL128A", 16384, TFamily::AtmelQL},
    {{0x85, 0x40, 0x10}, "Puya", "P25Q06H", 64, TFamily::Puya},
    {{0x85, 0x40, 0x11}, "Puya", "P25Q11H", 128, TFamily::Puya},
    {{0x85, 0x40, 0x12}, "Puya", "P25Q21H", 256, TFamily::Puya},
    {{0x85, 0x60, 0x13}, "Puya", "P25Q40H", 512, TFamily::Puya},
    {{0x85, 0x60, 0x14}, "Puya", "P25Q80H", 1024, TFamily::Puya},
    {{0x85, 0x60, 0x15}, "Puya", "P25Q16H", 2048, TFamily::Puya},
    {{0x85, 0x60, 0x16}, "Puya", "P25Q32H", 4096, TFamily::Puya},
    {{0x85, 0x60, 0x17}, "Puya", "P25Q64H", 8192, TFamily::Puya},
    {{0x85, 0x60, 0x18}, "Puya", "P25Q128H", 16384, TFamily::Puya},
    {{0x5E, 0x40, 0x15}, "Zbit", "ZB25VQ16", 2048, TFamily::ZbitVQ},
    {{0x5E, 0x40, 0x16}, "Zbit", "ZB25VQ32", 4096, TFamily::ZbitVQ},
    {{0x5E, 0x40, 0x17}, "Zbit", "ZB25VQ64", 8192, TFamily::ZbitVQ},
    {{0x5E, 0x40, 0x18}, "Zbit", "ZB25VQ128", 16384, TFamily::ZbitVQ},
    {{0x5E, 0x50, 0x15}, "Zbit", "ZB25LQ16", 2048, TFamily::ZbitLQ},
    {{0x5E, 0x50, 0x16}, "Zbit", "ZB25LQ32", 4096, TFamily::ZbitLQ},
    {{0x5E, 0x50, 0x17}, "Zbit", "ZB25LQ64", 8192, TFamily::ZbitLQ},
    {{0x5E, 0x50, 0x18}, "Zbit", "ZB25LQ128", 16384, TFamily::ZbitLQ},
    {{0x68, 0x40, 0x12}, "Boya", "BY25D20", 256, TFamily::BoyaD},
    {{0x68, 0x40, 0x13}, "Boya", "BY25D40", 512, TFamily::BoyaD},
    {{0x68, 0x40, 0x14}, "Boya", "BY25D80", 1024, TFamily::BoyaD},
    {{0x68, 0x40, 0x15}, "Boya", "BY25Q16BS", 2048, TFamily::Boya},
    {{0x68, 0x40, 0x16}, "Boya", "BY25Q32BS", 4096, TFamily::Boya},
    {{0x68, 0x40, 0x17}, "Boya", "BY25Q64AS", 8192, TFamily::Boya},
    {{0x68, 0x40, 0x18}, "Boya", "BY25Q128AS", 16384, TFamily::Boya},
    {{0x68, 0x40, 0x18}, "Boya", "BH25Q128AS", 16384, TFamily::Boya},
    {{0x0B, 0x40, 0x12}, "XTX", "XT25F02E", 256, TFamily::Xtx},
    {{0x0B, 0x40, 0x15}, "XTX", "XT25F16B", 2048, TFamily::Xtx},
    {{0x0B, 0x40, 0x16}, "XTX", "XT25F32B", 4096, TFamily::Xtx},
    {{0x0B, 0x40, 0x17}, "XTX", "XT25F64B", 8192, TFamily::Xtx},
    {{0x0B, 0x40, 0x18}, "XTX", "XT25F128B", 16384, TFamily::Xtx},
    {{0xA1, 0x40, 0x14}, "Fudan", "FM25Q08", 1024, TFamily::Fudan},
    {{0xA1, 0x40, 0x15}, "Fudan", "FM25Q16", 2048, TFamily::Fudan},
    {{0xA1, 0x40, 0x16}, "Fudan", "FM25Q32", 4096, TFamily::Fudan},
    {{0xA1, 0x40, 0x17}, "Fudan", "FM25Q64", 8192, TFamily::Fudan},
    {{0xA1, 0x40, 0x18}, "Fudan", "FM25Q128", 16384, TFamily::Fudan},
    {{0xA1, 0x31, 0x10}, "Fudan", "FM25F005", 64, TFamily::FudanF},
    {{0xA1, 0x31, 0x11}, "Fudan", "FM25F01", 128, TFamily::FudanF},
    {{0xA1, 0x31, 0x12}, "Fudan", "FM25F02", 256, TFamily::FudanF},
    {{0xA1, 0x31, 0x13}, "Fudan", "FM25F04", 512, TFamily::FudanF},
    {{0xF8, 0x32, 0x14}, "Fidelix", "FM25Q08A", 1024, TFamily::Fidelix},
    {{0xF8, 0x32, 0x15}, "Fidelix", "FM25Q16A", 2048, TFamily::Fidelix},
    {{0xF8, 0x32, 0x16}, "Fidelix", "FM25Q32A", 4096, TFamily::Fidelix},
    {{0xF8, 0x32, 0x17}, "Fidelix", "FM25Q64A", 8192, TFamily::Fidelix},
    {{0x8C, 0x20, 0x16}, "ESMT", "F25L32PA", 4096, TFamily::Esmt},
    {{0x8C, 0x40, 0x15}, "ESMT", "F25L16QA2S", 2048, TFamily::Esmt},
    {{0x8C, 0x40, 0x16}, "ESMT", "F25L32QA", 4096, TFamily::Esmt},
    {{0x8C, 0x41, 0x16}, "ESMT", "F25L32QA2S", 4096, TFamily::Esmt},
    {{0x8C, 0x41, 0x17}, "ESMT", "F25L64QA", 8192, TFamily::Esmt},
    {{0x8C, 0x41, 0x18}, "ESMT", "F25L128QA", 16384, TFamily::Esmt},
    {{0x37, 0x30, 0x10}, "AMIC", "A25L512", 64, TFamily::Amic},
    {{0x37, 0x30, 0x11}, "AMIC", "A25L010", 128, TFamily::Amic},
    {{0x37, 0x30, 0x12}, "AMIC", "A25L020", 256, TFamily::Amic},
    {{0x37, 0x30, 0x13}, "AMIC", "A25L040", 512, TFamily::Amic},
    {{0x37, 0x30, 0x14}, "AMIC", "A25L080", 1024, TFamily::Amic},
    {{0x37, 0x30, 0x15}, "AMIC", "A25L016", 2048, TFamily::Amic},
    {{0x37, 0x30, 0x16}, "AMIC", "A25L032", 4096, TFamily::Amic},
    {{0x37, 0x40, 0x15}, "AMIC", "A25LQ16", 2048, TFamily::Amic},
    {{0x37, 0x40, 0x16}, "AMIC", "A25LQ032", 4096, TFamily::Amic},
    {{0x37, 0x40, 0x17}, "AMIC", "A25LQ64", 8192, TFamily::Amic},
    {{0xBA, 0x20, 0x12}, "Zetta", "ZD25D20", 256, TFamily::Zetta},
    {{0xBA, 0x20, 0x13}, "Zetta", "ZD25D40", 512, TFamily::Zetta},
    {{0x4A, 0x20, 0x13}, "Excel", "ES25P40", 512, TFamily::M25P},
    {{0x4A, 0x20, 0x14}, "Excel", "ES25P80", 1024, TFamily::M25P},
    {{0x4A, 0x20, 0x15}, "Excel", "ES25P16", 2048, TFamily::M25P},
    {{0xD5, 0x30, 0x11}, "Nantronics", "N25S10", 128, TFamily::Nantronics},
    {{0xD5, 0x30, 0x12}, "Nantronics", "N25S20", 256, TFamily::Nantronics},
    {{0xD5, 0x30, 0x13}, "Nantronics", "N25S40", 512, TFamily::Nantronics},
    {{0xD5, 0x30, 0x14}, "Nantronics", "N25S80", 1024, TFamily::Nantronics},
    {{0xD5, 0x30, 0x15}, "Nantronics", "N25S16", 2048, TFamily::Nantronics},
};

constexpr std::array<TEraseType, 4> SmallAndLarge = {Sector4k(), Block64k(), {}, {}};
constexpr std::array<TEraseType, 4> ThreeSizes = {Sector4k(), Block32k(), Block64k(), {}};

void Supply(TFlashPart& Part, uint16_t Min, uint16_t Max)
{
    Part.MinMillivolts = Min;
    Part.MaxMillivolts = Max;
}

// BP counted in 1/64ths of the chip, never less than 64 KiB.
uint32_t SixtyFourth(uint32_t Size)
{
    return std::max<uint32_t>(64 * KiB, Size / 64);
}

// Winbond's SR1/SR2 layout where the family's datasheet decodes it; the
// larger parts' BP3 and TB elsewhere, so undecoded there.
TStatusLayout WinbondLike(uint32_t Size)
{
    return Size > 16 * MiB ? Winbond256Status() : WinbondStatus(SixtyFourth(Size));
}

void Describe(TFlashPart& Part, TFamily Family)
{
    const uint32_t Size = Part.Size;
    Part.Erases = ThreeSizes;
    Part.ProgramTypicalUs = 700;
    Part.ProgramMaxUs = 3000;
    Part.Status = UndecodedStatus();
    Part.HasSfdp = true;
    Part.FourByte = Size > 16 * MiB ? TFourByteMethod::EnterExit : TFourByteMethod::None;
    switch (Family) {
    case TFamily::WinbondX:
        Part.Erases = SmallAndLarge;
        Part.Status = UndecodedStatus(3);
        Part.HasSfdp = false;
        Part.Source = "Winbond W25X datasheets";
        break;
    case TFamily::WinbondQ:
    case TFamily::WinbondQJ:
    case TFamily::WinbondQ512:
        Part.Status = WinbondLike(Size);
        Part.ProgramTypicalUs = Family == TFamily::WinbondQ ? 700 : 400;
        Part.ExtendedAddressRegister = Size > 16 * MiB;
        Part.Source = "Winbond W25Q..BV/JV datasheets";
        break;
    case TFamily::WinbondQW:
        Part.Status = WinbondLike(Size);
        Part.ExtendedAddressRegister = Size > 16 * MiB;
        Supply(Part, 1650, 1950);
        Part.Source = "Winbond W25Q..BW/DW/EW/FW/JW/NW datasheets";
        break;
    case TFamily::MacronixSmall:
        Part.Erases = SmallAndLarge;
        Part.Status = UndecodedStatus(3);
        Part.HasSfdp = false;
        Part.Source = "Macronix MX25L512E/1006E/2006E/4006E datasheets";
        break;
    case TFamily::MacronixOld:
    case TFamily::MacronixD:
        Part.Erases = SmallAndLarge;
        Part.Status = FourBpStatus(Family == TFamily::MacronixD);
        Part.HasSfdp = false;
        Part.ProgramTypicalUs = 1400;
        Part.ProgramMaxUs = 5000;
        Part.Source = "Macronix MX25L12805D/1635D/3235D datasheets (no SFDP, no 32 KiB erase)";
        break;
    case TFamily::MacronixF:
    case TFamily::MacronixV:
    case TFamily::MacronixU:
    case TFamily::MacronixR:
        Part.Status = FourBpStatus(true);
        Part.FourByte = Size > 16 * MiB ? TFourByteMethod::Opcodes : TFourByteMethod::None;
        Part.ProgramTypicalUs = Family == TFamily::MacronixR ? 850 : 330;
        Part.Source = Family == TFamily::MacronixU ? "Macronix MX25U datasheets"
            : Family == TFamily::MacronixR         ? "Macronix MX25R datasheets (wide range)"
            : Family == TFamily::MacronixV         ? "Macronix MX25V datasheets"
                                                   : "Macronix MX25L..F/G, MX66L datasheets";
        if (Family == TFamily::MacronixU)
            Supply(Part, 1650, 2000);
        if (Family == TFamily::MacronixR)
            Supply(Part, 1650, 3600);
        if (Family == TFamily::MacronixV)
            Supply(Part, 2300, 3600);
        break;
    case TFamily::GigaQ:
    case TFamily::GigaVQ:
    case TFamily::GigaLQ:
    case TFamily::GigaWQ:
        Part.Status = Size > 16 * MiB ? UndecodedStatus() : WinbondStatus(SixtyFourth(Size));
        Part.ProgramTypicalUs = 600;
        Part.ProgramMaxUs = 2400;
        Part.Source = "GigaDevice GD25Q/VQ/LQ/WQ datasheets";
        if (Family == TFamily::GigaVQ)
            Supply(Part, 2300, 3600);
        if (Family == TFamily::GigaLQ)
            Supply(Part, 1650, 2000);
        if (Family == TFamily::GigaWQ)
            Supply(Part, 1650, 3600);
        break;
    case TFamily::EonP:
        // 64 KiB sectors (32 KiB on the two smallest), D8 alone: Eon
        // EN25P05-EN25P64 datasheets [unconfirmed: not read here].
        Part.Erases = {Size <= 128 * KiB ? TEraseType{32 * KiB, 0xD8, 500, 2000} : Block64k(500, 2000), {}, {}, {}};
        Part.Status = UndecodedStatus(3);
        Part.HasSfdp = false;
        Part.ProgramTypicalUs = 1500;
        Part.ProgramMaxUs = 5000;
        Part.Source = "Eon EN25P datasheets";
        break;
    case TFamily::Eon:
    case TFamily::EonS:
        Part.Erases = SmallAndLarge;
        Part.HasSfdp = false;
        Part.Source = "Eon EN25F/Q/T/S datasheets";
        if (Family == TFamily::EonS)
            Supply(Part, 1650, 1950);
        break;
    case TFamily::EonQH:
        Part.Erases = SmallAndLarge;
        Part.Status = ThreeBpWithBottom(Size / 64);
        Part.Source = "Eon EN25QH16/EN25QH256 datasheets";
        break;
    case TFamily::XmcQH:
    case TFamily::XmcQU:
        Part.Status = Size > 16 * MiB ? UndecodedStatus() : WinbondStatus(SixtyFourth(Size));
        Part.Source = "XMC XM25QH..C/XM25QU..B/C datasheets";
        Supply(Part, Family == TFamily::XmcQU ? 1650 : 2300, Family == TFamily::XmcQU ? 1950 : 3600);
        break;
    case TFamily::IssiLP:
    case TFamily::IssiWP:
        Part.Status = FourBpStatus(true);
        Part.FourByte = Size > 16 * MiB ? TFourByteMethod::Opcodes : TFourByteMethod::None;
        Part.ProgramTypicalUs = 200;
        Part.ProgramMaxUs = 800;
        Part.Source = "ISSI IS25LP/IS25WP datasheets";
        Supply(Part, Family == TFamily::IssiWP ? 1650 : 2300, Family == TFamily::IssiWP ? 1950 : 3600);
        break;
    case TFamily::SpansionK:
        Part.Erases = SmallAndLarge;
        Part.Status = WinbondStatus(64 * KiB);
        Part.Source = "Cypress (Spansion) S25FL1-K and S25FL2-K datasheets";
        break;
    case TFamily::SpansionL:
        Part.FourByte = Size > 16 * MiB ? TFourByteMethod::Opcodes : TFourByteMethod::None;
        Part.Source = "Cypress S25FL-L datasheets";
        break;
    case TFamily::SpansionP:
    case TFamily::SpansionA:
        // 4 KiB parameter sectors exist only at one end of the P: only D8 is
        // used; the A has uniform 64 KiB sectors.
        Part.Erases = {Block64k(500, 2000), {}, {}, {}};
        Part.Status = UndecodedStatus(3);
        Part.HasSfdp = false;
        Part.Source = Family == TFamily::SpansionA ? "Spansion S25FL004A/008A/016A datasheets"
                                                   : "Cypress (Spansion) S25FL032P/064P datasheets";
        break;
    case TFamily::SpansionS64:
    case TFamily::SpansionS256:
        Part.Erases = {
            Family == TFamily::SpansionS64 ? Block64k(500, 2000) : TEraseType{256 * KiB, 0xD8, 520, 2600}, {}, {}, {}};
        Part.PageSize = Family == TFamily::SpansionS64 ? 256 : 512;
        Part.Status = FlsStatus();
        Part.FourByte = TFourByteMethod::Opcodes;
        Part.ProgramTypicalUs = 250;
        Part.ProgramMaxUs = 750;
        Part.Source = "Cypress (Spansion) S25FL-S datasheets";
        break;
    case TFamily::MicronL:
    case TFamily::MicronU:
        // SR1's BP3 sits at bit 6, TB at 5: shown, not decoded.
        Part.Erases = SmallAndLarge;
        Part.FourByte = Size > 16 * MiB ? TFourByteMethod::EnterExitWithWriteEnable : TFourByteMethod::None;
        Part.ProgramTypicalUs = 500;
        Part.ProgramMaxUs = 5000;
        Part.Source = "Micron N25Q/MT25Q datasheets (single die)";
        if (Family == TFamily::MicronU)
            Supply(Part, 1700, 2000);
        break;
    case TFamily::M25PSmall:
        Part.Erases = {TEraseType{32 * KiB, 0xD8, 600, 3000}, {}, {}, {}};
        Part.Status = UndecodedStatus(3);
        Part.HasSfdp = false;
        Part.ProgramTypicalUs = 1400;
        Part.ProgramMaxUs = 5000;
        Part.Source = "Micron (ST) M25P05-A/M25P10-A datasheets (32 KiB sectors)";
        break;
    case TFamily::M25P:
    case TFamily::M25P128:
        Part.Erases
            = {Family == TFamily::M25P128 ? TEraseType{256 * KiB, 0xD8, 2000, 6000} : Block64k(600, 3000), {}, {}, {}};
        Part.Status = M25pStatus();
        Part.Status.SmallestBlock = Family == TFamily::M25P128 ? 256 * KiB : SixtyFourth(Size);
        Part.HasSfdp = false;
        Part.ProgramTypicalUs = 800;
        Part.ProgramMaxUs = 5000;
        Part.Source = "Micron (ST) M25P and M25PE datasheets; Excel ES25P";
        break;
    case TFamily::M25PX:
        Part.Erases = SmallAndLarge;
        Part.Status = UndecodedStatus(3);
        Part.HasSfdp = false;
        Part.Source = "Micron (ST) M25PX datasheets";
        break;
    case TFamily::M45PE:
        // Page erase DB (256 B) and sector erase D8 (64 KiB), no 4 KiB erase,
        // no chip erase and no BP bits (protection by W alone): the Numonyx
        // M45PE16 datasheet. It answers 204015 as the XMC XM25QH16C does,
        // told apart by its having no SFDP. Times [unconfirmed].
        Part.Erases = {TEraseType{256, 0xDB, 20, 50}, Block64k(1000, 5000), {}, {}};
        Part.ChipEraseOpcode = 0;
        Part.Status = UndecodedStatus(0);
        Part.Status.Srp0 = 0;
        Part.HasSfdp = false;
        Part.ProgramTypicalUs = 800;
        Part.ProgramMaxUs = 3000;
        Part.Source = "Numonyx (Micron) M45PE16 datasheet";
        break;
    case TFamily::SstAai:
    case TFamily::SstWf:
        Part.Erases = {{{4 * KiB, 0x20, 18, 25}, {32 * KiB, 0x52, 18, 25}, {64 * KiB, 0xD8, 18, 25}, {}}};
        Part.Status = SstStatus();
        Part.Program = TProgramMethod::AaiWords;
        Part.ProgramTypicalUs = 7;
        Part.ProgramMaxUs = 10;
        Part.ChipEraseOpcode = 0x60;
        Part.PowersUpProtected = true;
        Part.HasSfdp = false;
        Part.Source
            = Family == TFamily::SstWf ? "Microchip (SST) SST25WF datasheets" : "Microchip (SST) SST25VF..B datasheets";
        if (Family == TFamily::SstWf)
            Supply(Part, 1650, 1950);
        break;
    case TFamily::SstWfB:
        // Page programmed, BP0..2 with TB at bit 5 and BPL at 7, all
        // non-volatile, 4 and 64 KiB erases: Microchip DS20005139F
        // (SST25WF020A) and DS20005193D (SST25WF040B) as the Linux kernel's
        // table cites them; the SST25WF080B's ID from flashrom's table; the
        // 32 KiB erase and every time [unconfirmed].
        Part.Erases = SmallAndLarge;
        Part.Status = UndecodedStatus(3);
        Part.HasSfdp = false;
        Part.Source = "Microchip SST25WF020A/040B/080B datasheets";
        Supply(Part, 1650, 1950);
        break;
    case TFamily::Sst25C:
        Part.Erases = {{{4 * KiB, 0x20, 18, 25}, {32 * KiB, 0x52, 18, 25}, {64 * KiB, 0xD8, 18, 25}, {}}};
        Part.Status = UndecodedStatus();
        Part.Status.EnableWriteStatus = true;
        Part.PowersUpProtected = true;
        Part.HasSfdp = false;
        Part.Source = "Microchip (SST) SST25VF064C datasheet";
        break;
    case TFamily::AtmelDF:
        Part.Status = AtmelSectorStatus(Size);
        Part.PowersUpProtected = true;
        Part.HasSfdp = false;
        Part.ProgramTypicalUs = 1000;
        Part.ProgramMaxUs = 5000;
        Part.Source = "Adesto (Atmel) AT25DF/AT26DF datasheets";
        break;
    case TFamily::AtmelFS:
        // 4 KiB (20) and 32 KiB (AT25FS010) or 64 KiB (AT25FS040) D8 sectors,
        // no SFDP (the Linux kernel's atmel table); its BP bits shown and
        // cleared whole; times [unconfirmed].
        Part.Erases = {Sector4k(), Size <= 128 * KiB ? TEraseType{32 * KiB, 0xD8, 350, 1000} : Block64k(), {}, {}};
        Part.Status = UndecodedStatus(5);
        Part.HasSfdp = false;
        Part.Source = "Atmel AT25FS010/AT25FS040 datasheets";
        break;
    case TFamily::AtmelSF:
    case TFamily::AtmelQL:
        Part.Source = "Adesto AT25SF, Renesas AT25QL/AT25SL datasheets";
        if (Family == TFamily::AtmelQL) {
            Supply(Part, 1700, 2000);
            Part.Fast444 = true;
        }
        break;
    case TFamily::Puya:
        Part.Source = "Puya P25Q..H datasheets";
        Supply(Part, 2300, 3600);
        break;
    case TFamily::ZbitVQ:
    case TFamily::ZbitLQ:
        Part.Source = "Zbit ZB25VQ/ZB25LQ datasheets";
        Supply(Part, Family == TFamily::ZbitLQ ? 1650 : 2300, Family == TFamily::ZbitLQ ? 1950 : 3600);
        break;
    case TFamily::Boya:
        Part.Source = "Boya (Bohong) BY25Q/BH25Q datasheets";
        break;
    case TFamily::BoyaD:
        // The IDs as boards' flash tables read them; erases as the BY25Q's,
        // no SFDP [unconfirmed: Boya's BY25D datasheet not read here].
        Part.HasSfdp = false;
        Part.Source = "Boya (Bohong) BY25D20/40/80 datasheets";
        break;
    case TFamily::Xtx:
        Part.Source = "XTX XT25F datasheets";
        break;
    case TFamily::Fudan:
    case TFamily::FudanF:
        Part.Erases = Family == TFamily::Fudan ? ThreeSizes : SmallAndLarge;
        Part.HasSfdp = false;
        Part.Source = "Fudan FM25Q/FM25F datasheets";
        break;
    case TFamily::Fidelix:
    case TFamily::Esmt:
    case TFamily::Amic:
    case TFamily::Zetta:
    case TFamily::Nantronics:
        Part.Erases = SmallAndLarge;
        Part.Status = UndecodedStatus(3);
        Part.HasSfdp = false;
        Part.Source = Family == TFamily::Fidelix ? "Fidelix FM25Q datasheets"
            : Family == TFamily::Esmt            ? "ESMT F25L datasheets"
            : Family == TFamily::Amic            ? "AMIC A25L/A25LQ datasheets"
            : Family == TFamily::Zetta           ? "Zetta ZD25D datasheets"
                                                 : "Nantronics N25S datasheets";
        break;
    }
    // About 2.5 s a MiB typical for a chip erase, five times that at most.
    Part.ChipEraseTypicalMs = std::max<uint32_t>(500, Size / MiB * 2500);
    Part.ChipEraseMaxMs = Part.ChipEraseTypicalMs * 5;
}

// Rows whose facts differ from their family's.
void Amend(TFlashPart& Part)
{
    const std::string_view Name = Part.Name;
    // 1.65-1.95 V parts, one die answering one ID (Adesto AT25DF081 and
    // AT25DL081 datasheets, DS-25DF081 and DS-25DL081: "1.65V - 1.95V").
    if (Name == "AT25DF081" || Name == "AT25DL081") {
        Supply(Part, 1650, 1950);
        Part.Source = Name == "AT25DF081" ? "Adesto AT25DF081 datasheet" : "Adesto AT25DL081 datasheet";
    }
    // Page erase 81 (256 B), block erases 50 (2 KiB) and 20 (4 KiB); no
    // status bits to write and no sector protection; 02 programs one byte
    // (its 256-byte page write is a command of its own), so its pages are
    // single bytes. The Atmel AT26DF041 datasheet as flashrom's entry reads
    // it; times [unconfirmed].
    if (Name == "AT26DF041") {
        Part.Erases = {{{256, 0x81, 15, 50}, {2 * KiB, 0x50, 30, 100}, {4 * KiB, 0x20, 50, 200}, {}}};
        Part.PageSize = 1;
        Part.ProgramTypicalUs = 15;
        Part.ProgramMaxUs = 50;
        Part.Status = UndecodedStatus(0);
        Part.Status.Srp0 = 0;
        Part.PowersUpProtected = false;
        Part.Source = "Atmel AT26DF041 datasheet";
    }
    // The JW and NW take 1.70-1.95 V, not the older BW/DW/EW/FW's 1.65 V
    // (Winbond W25Q128JW datasheet, revision H, as a board's notes quote it;
    // the family's other JW and NW parts taken alike [unconfirmed]).
    if (Name.find("JW") != std::string_view::npos || Name.find("NW") != std::string_view::npos)
        Supply(Part, 1700, 1950);
    // 32 KiB blocks under D8 on the 512 Kbit and 1 Mbit parts (Eon EN25F05
    // and EN25F10 datasheets).
    if (Name == "EN25F05" || Name == "EN25F10") {
        Part.Erases[1] = {32 * KiB, 0xD8, 200, 1000};
        Part.Source = "Eon EN25F05/EN25F10 datasheets";
    }
}

} // namespace

void AddCatalogParts(std::vector<TFlashPart>& Parts)
{
    for (const TCatalogRow& Row : Rows) {
        TFlashPart Part;
        Part.Id = Row.Id;
        Part.Maker = Row.Maker;
        Part.Name = Row.Name;
        Part.Size = Row.SizeKiB * KiB;
        Describe(Part, Row.Family);
        Amend(Part);
        Parts.push_back(Part);
    }
}
