#include "archive/PkgUnpacker.h"

#include "archive/CompressedItem.h"
#include "archive/InflateHelper.h"
#include "archive/StoredItem.h"
#include "core/WindowOps.h"
#include "platform/Checked.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"

namespace dorvane {

TPkgUnpacker::TPkgUnpacker(TWindowOps& ops) : Ops(ops) {}
TPkgUnpacker::~TPkgUnpacker() = default;

void TPkgUnpacker::UnpackPkg(const std::string& archivePath, const std::string& destDir) {
    Cat.Clear();
    Incomplete = 0;
    struct CloseOnExit {
        std::unique_ptr<TInputFile>& File;
        ~CloseOnExit() { File.reset(); }
    } closer{InFile};

    InFile = std::make_unique<TInputFile>(archivePath);
    InFile->Seek(0);
    std::uint32_t root = InFile->ReadWord();
    WalkGroup(root, destDir);
    if (Incomplete > 0)
        RaiseIncomplete(Incomplete);
}

void TPkgUnpacker::WalkGroup(std::uint32_t position, const std::string& dir) {
    Ops.LogLine(LogTag::Group, CheckedAdd(position, 4), dir);
    ForceDirectories(dir);
    InFile->Seek(position);
    const std::uint32_t total = CheckedBelow2G(Cat.ReadGroupHeader(*InFile).ItemTotal);
    const std::uint32_t first = Cat.ItemCount() + 1;
    Cat.ReadItems(*InFile, total);

    for (std::uint32_t i = first; i - first < total && !Ops.Stopped(); ++i) {
        // The table grows while sub-groups are read, so the record is copied, not referenced.
        const TItemRec item = Cat.Item(i);
        const std::string path = JoinPath(dir, item.Name);
        Ops.SetStatusText(path);
        ExtractItem(item, path);
        Ops.PumpEvents();
    }
    Ops.SetStatusText({});
}

void TPkgUnpacker::ExtractItem(const TItemRec& item, const std::string& path) {
    if (item.Kind < KindStored || item.Kind > KindGroup)
        return;
    if (HasDotDotComponent(item.Name)) {
        // Following it could write outside the destination folder.
        Ops.LogLine(LogTag::Skipped, CheckedAdd(item.Offset, 4), path);
        return;
    }
    bool complete = true;
    switch (item.Kind) {
    case KindGroup:
        WalkGroup(item.Offset, path);
        return;
    case KindStored:
        complete = ExtractStored(*InFile, Ops, item.Offset, item.Size, path);
        break;
    case KindCompressed:
        if (!Helper)
            Helper = std::make_unique<TInflateHelper>();
        complete = ExtractCompressed(*InFile, Ops, *Helper, item.Offset, item.Size, path);
        break;
    }
    if (!complete) {
        ++Incomplete;
        Ops.LogLine(LogTag::Incomplete, item.Offset + 4, path); // offset + 4 was checked above
    }
}

} // namespace dorvane
