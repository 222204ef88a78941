#pragma once

#include "chips/FlashParts.h"

#include <cstdint>
#include <string>
#include <vector>

// What a write or an erase will do to the chip, decided before the chip is
// touched: which blocks to erase (only those holding a bit that must go from
// 0 to 1; the largest whose whole content is replaced, smaller ones at the
// edges; the chip erase only when every block must go), which pages to
// program (not those that already hold their data, nor those all 0xFF after
// an erase), and what the blocks to be erased held around the data, which is
// programmed back.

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

struct TFlashPlan {
    // The area read before anything changes: the blocks the data touches,
    // the bytes they hold.
    uint32_t ReadFrom = 0;
    uint32_t ReadLength = 0;
    // What the area held when read, and what it must hold afterwards: as
    // read, with the data over it.
    std::vector<uint8_t> Current;
    std::vector<uint8_t> Wanted;
    std::vector<TPlannedErase> Erases; // in address order
    std::vector<TPlannedPage> Pages; // in address order

    uint64_t ProgrammedBytes() const;
    // The bytes of Wanted at Address.
    const uint8_t* WantedAt(uint32_t Address) const { return Wanted.data() + (Address - ReadFrom); }
};

// Whether the plan erases or programs anything in Range.
bool PlanChanges(const TFlashPlan& Plan, uint64_t From, uint64_t To);

// What the time a plan takes is made of, for its estimate.
struct TPlanCost {
    uint64_t NsPerByte = 1000; // a byte crossing the bus
};

// Plans putting Data at Offset over Current, the content of the area the
// plan reads (ReadArea gives it).
TFlashPlan PlanWrite(const TFlashPart& Part, uint32_t Offset, const std::vector<uint8_t>& Data,
    const std::vector<uint8_t>& Current, const TPlanCost& Cost = {});
// The area a write of Length bytes at Offset must read first: the smallest
// erase blocks it touches.
void ReadArea(const TFlashPart& Part, uint32_t Offset, uint32_t Length, uint32_t& From, uint32_t& Count);

// Plans erasing Length bytes at Offset, widened to whole smallest blocks
// (the whole chip: a chip erase); nothing is read or programmed.
TFlashPlan PlanErase(const TFlashPart& Part, uint32_t Offset, uint32_t Length);

// "erase 3 x 64 KiB, 2 x 4 KiB, program 140 pages, read 65536 bytes, about
// 9 s"; "nothing to change, read 4096 bytes".
std::string PlanText(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost = {});
// The plan's time on the part's typical figures.
uint64_t PlanMs(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost = {});
// {"read": 65536, "erase": {"65536": 3, "4096": 2}, "program_pages": 140, "estimated_ms": 9000}
std::string PlanJson(const TFlashPart& Part, const TFlashPlan& Plan, const TPlanCost& Cost = {});
