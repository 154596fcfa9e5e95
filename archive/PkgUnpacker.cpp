#include "archive/PkgUnpacker.h"

#include "archive/CompressedItem.h"
#include "archive/InflateHelper.h"
#include "archive/StoredItem.h"
#include "core/WindowOps.h"
#include "platform/Checked.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"

namespace dorvane {

TPkgUnpacker::TPkgUnpacker(TWindowOps& ops) : Ops(ops) {}
TPkgUnpacker::~TPkgUnpacker() = default;

void TPkgUnpacker::UnpackPkg(const std::string& archivePath, const std::string& destDir) {
    Cat.Clear();
    Incomplete = 0;
    Dest = destDir;
    struct CloseOnExit {
        TPkgUnpacker& Self;
        ~CloseOnExit() {
            Self.InFile.reset();
            Self.Root.reset();
        }
    } closer{*this};

    InFile = std::make_unique<TInputFile>(archivePath);
    InFile->Seek(0);
    std::uint32_t root = InFile->ReadWord();
    WalkGroup(root, destDir, {});
    if (Incomplete > 0)
        RaiseIncomplete(Incomplete);
}

void TPkgUnpacker::WalkGroup(std::uint32_t position, const std::string& dir,
                             const std::string& relative) {
    Ops.LogLine(LogTag::Group, CheckedAdd(position, 4), dir);
    // The destination is made as the user named it; the folders below it are made by the
    // group items that lead to them, never through a link.
    if (relative.empty())
        ForceDirectories(dir);
    InFile->Seek(position);
    const std::uint32_t total = CheckedBelow2G(Cat.ReadGroupHeader(*InFile).ItemTotal);
    const std::uint32_t first = Cat.ItemCount() + 1;
    Cat.ReadItems(*InFile, total);

    TGroupPlace group{dir, relative, std::nullopt};
    for (std::uint32_t i = first; i - first < total && !Ops.Stopped(); ++i) {
        // The table grows while sub-groups are read, so the record is copied, not referenced.
        const TItemRec item = Cat.Item(i);
        const std::string path = JoinPath(dir, item.Name);
        Ops.SetStatusText(ShownText(path));
        ExtractItem(item, path, group);
        Ops.PumpEvents();
    }
    Ops.SetStatusText({});
}

void TPkgUnpacker::PassOver(const TItemRec& item, const std::string& path) {
    // The address only labels the line: it wraps rather than ending the run.
    Ops.LogLine(LogTag::Skipped, item.Offset + 4u, path);
}

const TFolder* TPkgUnpacker::RootFolder(const std::string& errorPath, bool raise) {
    if (!Root) {
        if (!raise) {
            try {
                Root.emplace(TFolder::Open(Dest, errorPath));
            } catch (const RunError&) {
                return nullptr;
            }
        } else {
            Root.emplace(TFolder::Open(Dest, errorPath));
        }
    }
    return &*Root;
}

void TPkgUnpacker::ExtractItem(const TItemRec& item, const std::string& path, TGroupPlace& group) {
    if (item.Kind < KindStored || item.Kind > KindGroup)
        return;
    if (HasDotDotComponent(item.Name)) {
        // Following it could write outside the destination folder.
        PassOver(item, path);
        return;
    }
    if (item.Kind != KindGroup) {
        ExtractFile(item, path, group);
        return;
    }
    const std::string relative = CleanRelative(group.Relative + "/" + item.Name);
    // A folder whose path is too long is not made (nor reported): its files fail when written.
    if (PathChars(path) <= MaxPathChars) {
        const TFolder* root = RootFolder(path, false);
        if (root != nullptr && root->MakeBelow(relative) == TFolder::TMade::ThroughLink) {
            PassOver(item, path);
            return;
        }
    }
    WalkGroup(item.Offset, path, relative);
}

void TPkgUnpacker::ExtractFile(const TItemRec& item, const std::string& path, TGroupPlace& group) {
    // A name may hold separators of its own: its folder part lies below the group's folder.
    const std::size_t cut = item.Name.rfind('/');
    const std::string leaf = cut == std::string::npos ? item.Name : item.Name.substr(cut + 1);
    std::optional<TFolder> own;
    const TFolder* folder = nullptr;
    if (cut == std::string::npos) {
        if (!group.Folder) {
            group.Folder = RootFolder(path, true)->OpenBelow(group.Relative, path);
            if (!group.Folder) {
                PassOver(item, path);
                return;
            }
        }
        folder = &*group.Folder;
    } else {
        own = RootFolder(path, true)
                  ->OpenBelow(group.Relative + "/" + item.Name.substr(0, cut), path);
        if (!own) {
            PassOver(item, path);
            return;
        }
        folder = &*own;
    }

    const TOutputPlace place{*folder, leaf, path};
    bool complete = true;
    if (item.Kind == KindStored) {
        complete = ExtractStored(*InFile, Ops, item.Offset, item.Size, place);
    } else {
        if (!Helper)
            Helper = std::make_unique<TInflateHelper>();
        complete = ExtractCompressed(*InFile, Ops, *Helper, item.Offset, item.Size, place);
    }
    if (!complete) {
        ++Incomplete;
        Ops.LogLine(LogTag::Incomplete, item.Offset + 4, path); // offset + 4 was checked
    }
}

} // namespace dorvane
