// The programmer across the part families, each on the bench as that part:
// named with its size by "flash id", written, read and verified near the
// end of the chip, and its erase plans watched on the wire: a whole aligned
// 64 KiB block is one 64 KiB erase, 4 KiB inside a block one 4 KiB erase
// (64 KiB on parts without smaller ones), and no 32 KiB opcode on a part
// without one.
#include "chips/FlashProtection.h"
#include "chips/SpiNorFlash.h"
#include "cli/Cli.h"
#include "flash/FlashProgrammer.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "support/ModelTap.h"
#include "support/OpcodeWatch.h"
#include "support/RandomData.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using TDevice = TSimulatedBench::TDevice;

// The erase opcodes a part may be sent for one of its erase types: its own,
// and the 4-byte one where it takes those.
bool IsEraseOf(const TFlashPart& Part, uint8_t Opcode, uint32_t Size)
{
    // The 4-byte opcode counts as a match just for parts whose 4-byte method is Opcodes. On other
    // parts the same byte would be a different command, so it must not be taken for an erase.
    for (const TEraseType& Type : Part.EraseTypes())
        if (Type.Size == Size
            && (Opcode == Type.Opcode
                || (Part.FourByte == TFourByteMethod::Opcodes && Opcode == SpiNor::FourByteOpcode(Type.Opcode))))
            return true;
    return false;
}

// One opcode adds to at most one of Of64k, OfSmallest and Others, while Of32kOpcode is counted
// beside them. Where the smallest erase is itself 64 KiB, those erases land in OfSmallest and
// Of64k stays 0.
struct TErasesSeen {
    size_t Of64k = 0;
    size_t OfSmallest = 0;
    size_t Others = 0;
    size_t Of32kOpcode = 0;
};

class FlashParts : public ::testing::TestWithParam<const char*> {
protected:
    // The lookup is dereferenced unchecked, so a name in the list of parts below must be one the
    // part table knows.
    const TFlashPart& Part() const { return *FlashPartNamed(GetParam()); }

    // The flash core on a bench of this part, the opcodes watched.
    struct TBenchRig {
        explicit TBenchRig(const TFlashPart& Part)
            : Name(Part.Name)
        {
            Flash.SetPart(Part);
            Bench.Plug(&Tap);
            PortOut(Bench, DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
        }
        TErasesSeen Erases(const TFlashPart& Part, size_t From) const
        {
            TErasesSeen Seen;
            const uint32_t Smallest = Part.SmallestErase().Size;
            for (size_t I = From; I < Watch.Opcodes.size(); ++I) {
                const uint8_t Opcode = Watch.Opcodes[I];
                Seen.Of32kOpcode += Opcode == SpiNor::OpBlockErase32;
                if (IsEraseOf(Part, Opcode, 65536) && Smallest != 65536)
                    ++Seen.Of64k;
                else if (IsEraseOf(Part, Opcode, Smallest))
                    ++Seen.OfSmallest;
                else if (IsEraseOf(Part, Opcode, 32768) || Opcode == Part.ChipEraseOpcode)
                    ++Seen.Others;
            }
            return Seen;
        }
        void Write(uint32_t Offset, const std::vector<uint8_t>& Data)
        {
            TFlashBus Bus(Session);
            // Named, as a user must, where parts of its ID behave differently
            // and nothing the chip answers tells them apart.
            TFlashChip Chip = IdentifyFlashChip(Bus, "");
            if (Chip.Ambiguous)
                Chip = IdentifyFlashChip(Bus, Name);
            TFlashProgrammer Programmer(Session, Chip, 100'000);
            const TFlashPlan Plan = Programmer.PlanWrite({{Offset, Data}});
            Programmer.ClearProtectionInTheWay(Plan, false);
            Programmer.Execute(Plan);
            EXPECT_EQ(Programmer.Verify(Offset, Data), std::nullopt);
            Programmer.Finish();
        }

        std::string Name;
        // The order of these members matters. Tap refers to Flash and its callback writes to
        // Watch, and Session is built on Bench, so what is used is declared before its user and
        // destroyed after it.
        TBench Bench;
        TSpiFlash Flash;
        TOpcodeWatch Watch;
        TModelTap Tap{Flash, [this](uint64_t, uint8_t Before, uint8_t After) { Watch.Changed(Before, After); }};
        TSession Session{Bench, Bench.Clock()};
    };
};

TEST_P(FlashParts, FlashIdNamesThePartWithItsSize)
{
    TSimulatedBench Sim;
    std::ostringstream Out, Err;
    ASSERT_EQ(RunCliOnBench(Sim, {"--flash-chip", GetParam(), "flash", "id"}, Out, Err), 0) << Err.str();
    EXPECT_NE(Out.str().find(IdText(Part().Id) + "  " + Part().Maker), std::string::npos) << Out.str();
    EXPECT_NE(Out.str().find(Part().Name), std::string::npos) << Out.str();
    // Its size as `flash parts` says it.
    EXPECT_NE(Out.str().find(", " + SizeText(Part().Size)), std::string::npos) << Out.str();
}

TEST_P(FlashParts, WritesReadsAndVerifiesNearTheEndOfTheChip)
{
    TBenchRig Rig(Part());
    const std::vector<uint8_t> Data = RandomData(5000, 1);
    // The data ends 7 bytes before the end of the chip, with neither end on a page boundary. On a
    // 1 MiB part it starts at 0xFEC71, byte 0x71 of its page.
    const uint32_t Offset = Part().Size - 5007;
    Rig.Write(Offset, Data);
    EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Rig.Flash.Memory().begin() + Offset));
    EXPECT_FALSE(Rig.Flash.InFourByteMode()) << "left in 4-byte mode";
    // The address that remains when just the low 24 bits arrive. On a 32 MiB part the offset
    // 0x1FFEC71 would become 0xFFEC71. On parts of 16 MiB or less the alias is the offset itself,
    // so comparing there would find the data where it belongs.
    const uint32_t LowAlias = Offset % (16u << 20);
    if (Part().Size > (16u << 20)) {
        EXPECT_FALSE(std::equal(Data.begin(), Data.end(), Rig.Flash.Memory().begin() + LowAlias))
            << "written below 16 MiB instead";
    }
}

TEST_P(FlashParts, ErasePlansUseThePartsOwnEraseTypes)
{
    TBenchRig Rig(Part());
    // Random bytes over the whole chip mean that writing other random data needs bits raised, so
    // the plans below cannot do without an erase.
    const std::vector<uint8_t> Old = RandomData(Part().Size, 2);
    Rig.Flash.LoadImage(Old.data(), Old.size());
    const bool HasSmall = Part().SmallestErase().Size < 65536;

    size_t From = Rig.Watch.Opcodes.size();
    Rig.Write(0x20000, RandomData(65536, 3));
    TErasesSeen Seen = Rig.Erases(Part(), From);
    // The single erase is counted in Of64k or in OfSmallest depending on the part, and HasSmall
    // picks the counter that applies.
    EXPECT_EQ(Seen.Of64k + (HasSmall ? 0 : Seen.OfSmallest), 1u) << "a whole aligned 64 KiB block: one 64 KiB erase";
    EXPECT_EQ(Seen.Others + (HasSmall ? Seen.OfSmallest : 0), 0u);

    From = Rig.Watch.Opcodes.size();
    // 0x33000 lies 12 KiB into the block at 0x30000, which the first write left alone, so it still
    // holds the old image and needs an erase.
    Rig.Write(0x33000, RandomData(4096, 4));
    Seen = Rig.Erases(Part(), From);
    EXPECT_EQ(Seen.OfSmallest, 1u) << "4 KiB inside a block: one erase of the smallest";
    EXPECT_EQ(Seen.Of64k + Seen.Others, 0u);

    const std::vector<TEraseType> Types = Part().EraseTypes();
    const bool Has32k
        = std::any_of(Types.begin(), Types.end(), [](const TEraseType& Type) { return Type.Size == 32768; });
    if (!Has32k) {
        EXPECT_EQ(Rig.Watch.Count(SpiNor::OpBlockErase32), 0u) << "a 32 KiB erase sent to a part without one";
    }
}

// These strings are also the suffixes of the test names, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Flash, FlashParts,
    ::testing::Values("W25Q80DV", "W25Q64JV", "W25Q256JV", "MX25L1605D", "MX25L6405D", "MX25L25635F", "GD25Q128",
        "M25P16", "25VF016B", "EN25QH64", "XM25QH128A", "IS25LP128", "S25FL116K", "S25FL128S1", "S25FL128S0",
        "MX25L25635E", "SST26VF064B", "AT26DF081A", "W25X40", "MX25U12835F", "GD25LQ64", "N25Q256A13", "SST25VF040B",
        "AT25DF041A", "S25FL512S", "M25P20", "P25Q32H", "EN25F80"),
    [](const ::testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

} // namespace
