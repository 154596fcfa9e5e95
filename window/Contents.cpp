// The tree of an archive's groups and items, read from one listing pass that never fails.
#include "window/Contents.h"

#include "archive/WindowOps.h"
#include "platform/RunError.h"
#include "run/RunGuard.h"

namespace dorvane {

namespace {

// The reading is the window's own, not a run: it reports nothing, and is never stopped.
class TSilentOps final : public TWindowOps {
public:
    void Log(const std::string&) override {}
    bool ShowAddr() override { return false; }
    void SetStatusText(const std::string&) override {}
    void SetProgressMax(std::uint32_t) override {}
    void SetProgressPos(std::uint32_t) override {}
    bool RawCopy() override { return false; }
    void PumpEvents() override {}
    bool Stopped() override { return false; }
};

} // namespace

TContents TContents::Read(const std::string& archive, TFileSystem& fs) {
    TContents contents;
    std::vector<TContentsEntry>& entries = contents.Entries;
    // The groups open at each depth: an entry closes those at its depth and below.
    std::vector<std::uint32_t> open;
    const auto close = [&](std::size_t depth) {
        for (; open.size() > depth; open.pop_back())
            entries[open.back()].End = static_cast<std::uint32_t>(entries.size());
    };
    TSilentOps ops;
    const auto failure = RunGuardedFailure([&] {
        ListEntries(
            archive,
            [&](const TListedEntry& listed) {
                close(listed.Depth);
                const auto index = static_cast<std::uint32_t>(entries.size());
                TContentsEntry& entry = entries.emplace_back();
                entry.Path = listed.Path;
                entry.Kind = listed.Kind;
                entry.Group = listed.Group;
                entry.Size = listed.Size;
                entry.Address = listed.Address;
                entry.Offset = listed.Offset;
                entry.Depth = listed.Depth;
                entry.End = index + 1;
                if (!open.empty()) {
                    entry.Parent = static_cast<std::int32_t>(open.back());
                    entry.NameAt = static_cast<std::uint32_t>(entries[open.back()].Path.size() + 1);
                }
                if (listed.Kind == TListedKind::Group)
                    open.push_back(index);
            },
            ops, fs);
    });
    close(0);
    if (failure) {
        contents.Error = DisplayText(failure->Text);
        contents.File = failure->File.empty() ? archive : failure->File;
    }
    contents.LinkChildren();
    return contents;
}

void TContents::LinkChildren() {
    // Counted first, then placed: one array for every holder's children.
    ChildStart.assign(Entries.size() + 2, 0);
    for (const TContentsEntry& entry : Entries)
        ++ChildStart[Slot(entry.Parent) + 1];
    for (std::size_t slot = 1; slot < ChildStart.size(); ++slot)
        ChildStart[slot] += ChildStart[slot - 1];
    ChildList.resize(Entries.size());
    std::vector<std::uint32_t> next(ChildStart.begin(), ChildStart.end() - 1);
    for (std::uint32_t i = 0; i < Entries.size(); ++i)
        ChildList[next[Slot(Entries[i].Parent)]++] = i;
}

std::span<const std::uint32_t> TContents::Children(std::int32_t parent) const {
    const std::size_t slot = Slot(parent);
    return std::span<const std::uint32_t>(ChildList).subspan(
        ChildStart[slot], ChildStart[slot + 1] - ChildStart[slot]);
}

} // namespace dorvane
