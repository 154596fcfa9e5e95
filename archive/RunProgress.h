// How far an archive run has got, and what it wrote: the progress and the tally.
#pragma once

#include <cstdint>
#include <string>

namespace dorvane {

// How far an archive run has got over the whole archive. The totals come from a count pass
// over the catalogue before the walk; a file is done once the walk has handled it, whether it
// was written or passed over.
struct TRunProgress {
    bool Counted = false; // false when the count pass could not read the whole catalogue
    std::uint32_t FilesDone = 0;
    std::uint32_t FilesTotal = 0;
    // The sizes the done files' records give, and inside a large item being written the share of
    // its size written so far.
    std::uint64_t BytesDone = 0;
    std::uint64_t BytesTotal = 0;

    // 0 to 100, by bytes where the files hold any, by files otherwise.
    unsigned Percent() const {
        if (!Counted)
            return 0;
        if (BytesTotal > 0)
            return BytesDone >= BytesTotal ? 100u : unsigned(BytesDone * 100 / BytesTotal);
        if (FilesTotal > 0)
            return FilesDone >= FilesTotal ? 100u
                                           : unsigned(std::uint64_t(FilesDone) * 100 / FilesTotal);
        return 100;
    }
};

// What a run that ended wrote: files and group folders, and the files' bytes; and the files it
// left as they stood (under Keep), not written.
struct TRunTally {
    std::uint32_t Files = 0;
    std::uint32_t Folders = 0; // group folders walked, the destination itself not counted
    std::uint64_t Bytes = 0;
    std::uint32_t Kept = 0;
};

// What a run that went through tells about a file it did not handle as asked: not an error,
// since the rest of its work stands, but not to go unseen.
struct TRunNote {
    std::string Path;
    std::string Text;
    bool operator==(const TRunNote&) const = default;
};

} // namespace dorvane
