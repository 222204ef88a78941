#pragma once

#include "chips/FlashParts.h"
#include "chips/FlashProtection.h"

#include <cstdint>
#include <string>
#include <vector>

// What a write or an erase will do to the chip, decided before the chip is
// touched: which blocks to erase (only those holding a bit that must go from
// 0 to 1; the largest whose whole content is replaced, smaller ones at the
// edges; the chip erase only when every byte of the chip is given and every
// block must go), which pages to program (not those that already hold their
// data, nor those all 0xFF after an erase), and what the blocks to be erased
// held around the data, which is programmed back.

// Bytes given for the chip at an address.
struct TFlashSpan {
    uint32_t Offset = 0;
    std::vector<uint8_t> Bytes;

    uint64_t End() const { return uint64_t(Offset) + Bytes.size(); }
};

struct TPlannedErase {
    uint32_t Address = 0;
    uint32_t Size = 0; // the whole chip for a chip erase
    uint8_t Opcode = 0;
    bool Chip = false;
};

struct TPlannedPage {
    uint32_t Address = 0;
    uint32_t Count = 0;
};

// An area read before anything changes (the smallest erase blocks around
// given bytes): what it held, and what it must hold afterwards (as read,
// with the given bytes over it).
struct TPlanArea {
    uint32_t From = 0;
    std::vector<uint8_t> Current;
    std::vector<uint8_t> Wanted;

    uint64_t End() const { return uint64_t(From) + Current.size(); }
};

struct TFlashPlan {
    std::vector<TPlanArea> Areas; // in address order, apart
    std::vector<TPlannedErase> Erases; // in address order
    std::vector<TPlannedPage> Pages; // in address order

    uint64_t ReadLength() const;
    uint64_t ProgrammedBytes() const;
    // The bytes an area holds for Address: as it must be, and as it was read.
    const uint8_t* WantedAt(uint32_t Address) const;
    const uint8_t* CurrentAt(uint32_t Address) const;
};

// Whether the plan erases or programs anything in Range.
bool PlanChanges(const TFlashPlan& Plan, uint64_t From, uint64_t To);

// What the time a plan takes is made of, for its estimate.
struct TPlanCost {
    uint64_t NsPerByte = 1000; // a byte crossing the bus
};

// The areas a write of Spans (in address order, apart) must read first: the
// smallest erase blocks each span touches, joined where they meet.
std::vector<TAddressRange> ReadAreas(const TFlashPart& Part, const std::vector<TFlashSpan>& Spans);

// Plans putting Spans over what the chip holds; Current holds what each of
// ReadAreas read, in its order.
TFlashPlan PlanWrite(const TFlashPart& Part, const std::vector<TFlashSpan>& Spans,
    std::vector<std::vector<uint8_t>> Current, const TPlanCost& Cost = {});

// Plans erasing Length bytes at Offset, widened to whole smallest blocks
// (the whole chip: a chip erase); nothing is read or programmed.
TFlashPlan PlanErase(const TFlashPart& Part, uint32_t Offset, uint32_t Length);

// The time a page costs, programmed on the part over a bus of this cost.
uint64_t PageNs(const TFlashPart& Part, uint32_t Count, const TPlanCost& Cost);

// "erase 3 x 64 KiB, 2 x 4 KiB, program 140 pages, read 65536 bytes, about
// 9 s"; "nothing to change, read 4096 bytes".
std::string PlanText(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost = {});
// The plan's time on the part's typical figures.
uint64_t PlanMs(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost = {});
// {"read": 65536, "erase": {"65536": 3, "4096": 2}, "program_pages": 140, "estimated_ms": 9000}
std::string PlanJson(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost = {});
// The ranges whose bytes the plan changes, runs closer than a page joined.
std::vector<TAddressRange> ChangedRanges(const TFlashPart& Part, const TFlashPlan& Plan);
