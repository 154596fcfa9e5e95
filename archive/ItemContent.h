// The start of one file item read straight from the archive, bounded, and the room it takes there.
#pragma once

#include "archive/ItemClass.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace dorvane {

class TChunkMemory;
class TInputFile;
class TJobRunner;

// What reading an item's content found.
struct TItemRead {
    // The bytes handed on: as many as were asked for, unless the archive held fewer.
    std::uint64_t Held = 0;
    // Unpacking would find the item damaged (the cases it logs "BAD" for), and why, as below.
    bool Damaged = false;
    std::string Error;
};

using TOnItemBytes = std::function<void(std::span<const std::uint8_t> bytes)>;

// Hands `onBytes`, piece after piece, the first min(size, limit) bytes unpacking writes for the
// item whose record gives `offset`, `size` and `kind`, as far as the archive holds them (a
// damaged item's zero tail is not handed on), with unpacking's readers and rules, inflating no
// chunk past the one that reaches the limit. A stored item is damaged when the archive ends
// before its last byte, wherever that lies; a compressed one when a chunk read for the limit
// yields nothing before the item is full (damage further on is not looked for). What ends
// unpacking (a size or chunk length out of range, an unreadable archive) is raised as
// unpacking raises it. Only stored and compressed items are written: any other kind gives
// nothing. Chunks are inflated on `runner` in `memory`; memory beyond theirs: one piece.
TItemRead ReadItemContent(TInputFile& in, std::uint32_t offset, std::uint32_t size,
                          TItemKindClass kind, std::uint64_t limit, TJobRunner& runner,
                          TChunkMemory& memory, const TOnItemBytes& onBytes);

// The first bytes of what unpacking writes for an item, and whether unpacking would find the item
// damaged (the cases it logs "BAD" for) in what was read.
struct TItemStart {
    // The first min(size, limit) bytes unpacking writes, a damaged item's missing tail as zeros.
    std::vector<std::uint8_t> Bytes;
    // How many of them the archive held before the damage: all of them when not damaged.
    std::size_t Held = 0;
    bool Damaged = false;
    // Why, when damaged: "Read beyond end of file" for a stored item the archive's end cuts short,
    // "Damaged compressed data" for chunks that do not inflate or stop short.
    std::string Error;
};

// Reads the start of the item whose record gives `offset`, `size` and `kind`, with unpacking's
// readers and rules, inflating no chunk past the one that reaches `limit` bytes. A stored item is
// damaged when the archive ends before its last byte, wherever that lies; a compressed one when
// a chunk read for the limit yields nothing before the item is full (damage further on is not
// looked for). What ends unpacking (a size or chunk length out of range, an unreadable archive)
// is raised as unpacking raises it. Only stored and compressed items are written: any other
// kind gives nothing. Memory: the limit and one batch of the read-ahead, no more chunks than the
// limit needs.
TItemStart ReadItemStart(TInputFile& in, std::uint32_t offset, std::uint32_t size,
                         TItemKindClass kind, std::size_t limit);

// How many bytes of the archive the item takes: a stored item its size, a compressed one the
// chunks a whole item of its size is made of (ceil(size / 65536) of them, each its length word
// and the bytes it declares), measured by the length words alone; clipped to the archive either
// way. 0 for any other kind.
std::uint64_t PackedSize(TInputFile& in, std::uint32_t offset, std::uint32_t size,
                         TItemKindClass kind);

} // namespace dorvane
