// How far unpacking an item reads into the archive: the end of its data block.
#pragma once

#include <cstdint>

namespace dorvane {

class TInputFile;
struct TItemRec;

// Where the bytes of the archive in `in` that unpacking the file item `item` reads or passes
// over end, raw copy or not: its data block runs from its skipped word at Offset through its
// stored bytes, or through the last chunk either way of unpacking takes (a chunk's whole
// declared length, read or not). The chunks are inflated to know how many decompression takes.
// A block that unpacking reads on past the archive's end ends past it: bytes added there would
// be read as its own.
std::uint64_t DataBlockEnd(TInputFile& in, const TItemRec& item);

} // namespace dorvane
