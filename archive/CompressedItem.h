// Unpacking one compressed item: its chunks inflated and written in order.
#pragma once

#include "archive/ItemProgress.h"
#include "archive/ItemWritten.h"

#include <cstdint>
#include <string>

namespace dorvane {

class TChunkMemory;
class TJobRunner;
class TInputFile;
class TWindowOps;
struct TOutputPlace;

// Writes one compressed item to `place` and logs its "ZL02" line: decompressed chunk by chunk,
// or copied as stored when the front end asks for raw copies at this moment. Not complete when
// the item came out short (a chunk yielded nothing, or the archive ended): the file is still
// written, decompressed to its full size with its missing tail zeros, or raw with what there
// was. Chunks are inflated on `runner` and this thread, in the run's `memory`. The item's bar
// follows the bytes inflated (a raw copy moves none), and every TItemProgress::Step bytes
// written the share of the item they stand for goes to `share` and the front end's events are
// let through, on this thread.
TItemWritten ExtractCompressed(TInputFile& in, TWindowOps& ops, TJobRunner& runner,
                               TChunkMemory& memory, std::uint32_t offset, std::uint32_t size,
                               const TOutputPlace& place, const TRunShare& share);

// The bytes a raw copy of the compressed item at `offset` declaring `size` writes: its chunks
// reach as far as their length words say, whatever the size declares, within the archive.
std::uint64_t RawCopySize(TInputFile& in, std::uint32_t offset, std::uint32_t size);

} // namespace dorvane
