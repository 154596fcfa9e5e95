// Testing: the content pass over an archive, and one ZL file inflated in memory.
#include "archive/ArchiveCheck.h"

#include "archive/ContentPass.h"
#include "archive/WindowOps.h"
#include "archive/ZlFile.h"
#include "platform/InputFile.h"
#include "platform/RunError.h"

namespace dorvane {

void TestArchive(const std::string& archivePath, TWindowOps& ops, TRunTally& tested,
                 const std::string& label, TFileSystem& fs) {
    unsigned damaged = 0;
    ReadEntries(
        archivePath, false,
        [&](const TListedEntry& entry, const TItemContent* content) {
            if (!content)
                return;
            ++tested.Files;
            tested.Bytes += entry.Size;
            if (!content->Damaged)
                return;
            ++damaged;
            ops.LogLine(LogTag::Incomplete, entry.Address, label + entry.Path);
        },
        ops, fs);
    if (damaged > 0 && !ops.Stopped())
        RaiseIncomplete(damaged);
}

std::uint32_t TestZl(const std::string& path, TWindowOps& ops, TFileSystem& fs) {
    TInputFile in(path, fs);
    try {
        return InflateZlFile(in);
    } catch (const RunError& e) {
        const std::string text = e.what();
        // What the file holds is bad; a file that could not be read is the run's own error.
        if (text == ErrorText::NotZl || text == ErrorText::DamagedData)
            ops.LogLine(LogTag::Incomplete, 4, path);
        throw;
    }
}

} // namespace dorvane
