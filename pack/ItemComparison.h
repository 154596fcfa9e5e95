// Whether a file holds exactly what unpacking an archive's item gives.
#pragma once

namespace dorvane {

class TChunkMemory;
class TJobRunner;
class TInputFile;
struct TItemRec;

// Whether `file` holds exactly what unpacking the stored or compressed `item` of `archive`
// gives: its bytes, or its chunks inflated one by one, with zeros where the archive or the
// chunks end short. Raises what unpacking the item would raise. Reads no further than the first
// difference.
bool HoldsItem(TInputFile& archive, TJobRunner& runner, TChunkMemory& memory, const TItemRec& item,
               TInputFile& file);

} // namespace dorvane
