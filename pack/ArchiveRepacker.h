// The repacker: writes a copy of an archive with a folder's changed files put back.
#pragma once

#include "archive/Catalogue.h"
#include "archive/RunProgress.h"
#include "pack/Deflater.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dorvane {

class TInputFile;
class TSourceFolder;
struct TGroupRecord;
class TWindowOps;

namespace PackText {
inline constexpr const char* NotInArchive = "Not in the archive; not packed";
inline constexpr const char* LinkNotFollowed = "A link; not followed, not packed";
inline constexpr const char* NotPlainFile = "Not a plain file; not packed";
// The folder's files the archive names are still looked up by name, and put back.
inline constexpr const char* NotRead =
    "Not read; only the files the archive names were looked for below it";
// Two paths lead to one item record (a group the archive holds twice): it can keep one content.
inline constexpr const char* SharedRecord = "The same item as ";
inline constexpr const char* SharedItem =
    "The archive unpacks its item at another path too, which takes this content as well";
// The words to patch in its record are read as part of another header or record too.
inline constexpr const char* CatalogueOverlap =
    "Its record overlaps another in the archive's catalogue; not packed";
// A file with other names that the folder's owner, or its own folder's, does not own: whoever
// runs the packing may read what they could only link in.
inline constexpr const char* ForeignLink =
    "Has other names and is not the folder owner's; not packed";
// Some item's data runs on past the archive's end, where the new data would go and be read as
// that item's too.
inline constexpr const char* DataPastEnd =
    "Another item's data runs past the archive's end, where this one's would go; not packed";
// The words to patch in its record are read as another item's data too.
inline constexpr const char* DataOverlap =
    "Its record lies in another item's data in the archive; not packed";
// Adding files the archive does not name.
inline constexpr const char* NameTooLong = "Name longer than 63 characters; not added";
inline constexpr const char* NameNotAnsi = "Name not in the Windows-1251 code page; not added";
// A '\' or a ".." part: unpacking would split it or refuse it, and write another path.
inline constexpr const char* NameNotKept =
    "Name unpacking would not write back the same; not added";
inline constexpr const char* CatalogueFull = "The archive's catalogue is full; not added";
// A group, a file or a name holding '/' of the archive unpacks at this path or makes this folder.
inline constexpr const char* NameClash =
    "The archive unpacks something else at this path; not added";
// Its folder is a group read at two paths, or two groups: a record added would show at both.
inline constexpr const char* FolderShared =
    "Its folder is a group the archive holds twice; not added";
// The word leading to its group, rewritten to the group's new place, is read as something else.
inline constexpr const char* GroupLinkOverlap =
    "The word leading to its group lies in another part of the archive; not added";
} // namespace PackText

// Makes a patched copy of an archive: the items whose files in a folder (at the paths unpacking
// writes them to) hold something else than unpacking gives get that content as a new data block
// at the copy's end, their size and position rewritten in their records. Every other byte stays
// as it was. The copy appears only once it is whole.
class TArchiveRepacker {
public:
    explicit TArchiveRepacker(TWindowOps& ops, TFileSystem& fs = RealFileSystem());
    ~TArchiveRepacker();

    // Writes the copy of `archivePath` with the files of `dirPath` put back as `outPath`,
    // compressed items' chunks made at `level`; with `addNew`, the folder's files the archive
    // does not name are added too. Returns when it is written, or when a stop was asked
    // (nothing is written then); raises the run's error otherwise, and writes nothing.
    void Repack(const std::string& archivePath, const std::string& dirPath,
                const std::string& outPath, int level = TDeflater::DefaultLevel,
                bool addNew = false);

    // What the last run put back, once its copy was written: the items, and their files' bytes.
    TRunTally Tally() const { return State.CopyWritten ? State.Written : TRunTally{}; }
    // What the last run did not take from the folder, or took in a way that lost something, in
    // the order met, once its copy was written.
    std::vector<TRunNote> Notes() const {
        return State.CopyWritten ? State.Reported : std::vector<TRunNote>{};
    }

private:
    // A group as the walk met it: the group whose item it is (none for the root), that item's
    // slot, and where its header lies.
    struct TGroupNode {
        std::uint32_t Parent = UINT32_MAX;
        std::uint32_t Slot = 0;
        std::uint32_t Position = 0;
        std::uint64_t RecordAt = 0; // of its item record (none for the root)
        TGroupItems Items;          // its records' slots
    };
    // A record to add to a group, built once what it points at is written.
    struct TNewRecord {
        std::string Relative; // a file's path below the folder
        std::uint32_t Kind = 0;
        std::uint32_t Group = UINT32_MAX; // a new group's index among the groups that grow
        std::array<std::uint8_t, 158> Bytes{};
    };
    // A group that gains records: one of the archive's (its node) or a new one.
    struct TGrowingGroup {
        std::uint32_t Node = UINT32_MAX;   // none for a new group
        std::uint32_t Parent = UINT32_MAX; // a new group's parent, among the groups that grow
        std::uint32_t Depth = 0;
        // The archive's group the words of its header and records are taken from.
        std::uint32_t Source = 0;
        std::vector<TNewRecord> Records;
        std::uint32_t WrittenAt = 0;
        bool Written = false;
    };
    // An item whose file stands in the folder. Its path is not kept but made again when needed
    // (from its group's and its own name), so that a large folder costs little memory.
    struct TFoundItem {
        std::uint32_t Node = 0; // its group
        std::uint32_t Slot = 0;
        std::uint64_t RecordAt = 0;
        std::uint64_t Hash = 0; // of its path below the folder, as NameKey gives it
        bool Shadowed = false;  // a later item of the same path was unpacked over it
    };

    class TGroupSearch;

    // Looks for the files of the items of the group whose header is at `position`, and below.
    void FindGroup(std::uint32_t position, std::uint32_t node, std::optional<TFolder>& folder);
    // Notes where the group's header and records lie, and that it was read once more.
    void NoteGroupRead(std::uint32_t position, const TGroupItems& items);
    void FindItem(const TGroupRecord& record, std::uint64_t recordAt, std::uint32_t node,
                  std::optional<TFolder>& folder, bool& looked);
    // Looks for the file of a stored or compressed item where unpacking writes it.
    void FindFile(const TGroupRecord& record, std::uint64_t recordAt, std::uint32_t node,
                  std::optional<TFolder>& folder, bool& looked);
    // The path below the folder of a group met, and of an item found.
    const std::string& NodePath(std::uint32_t node);
    std::string RelativeOf(const TFoundItem& found);
    // The item found last at `relative`, or at a path the file system takes as it, if any.
    std::optional<std::size_t> FoundAt(const std::string& relative);
    void ReportStrays();
    // Puts the file of Found[index] back if it differs; whether it did.
    bool PutBack(std::size_t index, class TOutputFile& out);
    void Note(std::string_view relative, std::string text);
    // Plans where the folder's files the archive does not name go, noting those that cannot.
    void PlanAdditions(const std::vector<std::string>& strays);
    // Why the file at `relative` cannot be added, or none; otherwise the growing group it goes
    // in (new groups planned on its way) and its name field's bytes.
    const char* PlanAddition(const std::string& relative, TAnsiDecoder& decoder,
                             std::uint32_t& group, std::string& field);
    // The growing group for the existing group `node`, or the new group at `relative` (name
    // field `field`) in the growing group `parent`.
    std::uint32_t GrowingFor(std::uint32_t node);
    std::uint32_t NewGroupIn(std::uint32_t parent, const std::string& relative,
                             const std::string& field);
    // Writes the added files' blocks, then the groups that grow, at the copy's end.
    void WriteAdditions(TOutputFile& out, TRunProgress& progress);
    // Appends the block of a new file and fills its record; leaves it out (no kind) when the
    // file is gone or not the folder owner's to give.
    void AddFile(TNewRecord& record, TOutputFile& out);
    void WriteGrowingGroup(std::uint32_t index, TOutputFile& out);
    // A new record of `kind` in `group` named `name`, its words taken from a sibling of its kind.
    TNewRecord MakeRecord(const TGrowingGroup& group, std::uint32_t kind, const std::string& name);
    // The raw bytes of the archive at `at`.
    std::vector<std::uint8_t> ReadArchive(std::uint64_t at, std::size_t count);
    // Why the word at `word`, read as part of the group at `group` (if any), may not be
    // rewritten, or none.
    const char* WordConflict(std::uint64_t word, std::optional<std::uint32_t> group) const;
    void PatchWord(TOutputFile& out, std::uint64_t at, std::uint32_t word);
    // Why the words patched in the record at `recordAt`, of the group whose header is at
    // `group`, may not be patched (another group's header or records, or any item's data block,
    // read them too), or none.
    const char* PatchConflict(std::uint64_t recordAt, std::uint32_t group) const;
    // Adds the compressed items' data blocks to the stored ones', once a record is to be patched.
    void MeasureDataBlocks();
    // Keeps the record at `recordAt` when its data block, from `start` to `end`, runs past the
    // archive's end.
    void NotePastEnd(std::uint64_t start, std::uint64_t end, std::uint64_t recordAt);

    // The lines of the files put back, logged once the copy is written: before, nothing is.
    struct TLine {
        std::string_view Tag;
        std::uint32_t Address = 0;
        std::size_t Found = 0; // the item put back
        std::string Added;     // or the path of the file added
    };
    // What one run keeps, made afresh when a run starts. What it put back and reported stay
    // until the next one, for Tally and Notes.
    struct TRunState {
        std::unique_ptr<TInputFile> In;
        std::unique_ptr<TSourceFolder> Source;
        std::unique_ptr<class TChunkDeflater> Deflater;
        std::string Relative; // the group at hand, below the folder
        // The folder of the last file put back or compared, and its path below the source
        // folder.
        std::optional<std::optional<TFolder>> HeldFolder;
        std::string HeldPath;
        std::vector<TGroupNode> Nodes;
        std::vector<TFoundItem> Found;
        // The last item found at each path, by the path's hash (paths that share one are told
        // apart by comparing them).
        std::unordered_multimap<std::uint64_t, std::size_t> ByPath;
        std::uint32_t CachedNode = UINT32_MAX; // the group whose path NodePath made last
        std::string CachedPath;
        // Record position: the item found whose file was put there.
        std::unordered_map<std::uint64_t, std::size_t> Patched;
        // Each group's header and records, from its position to their end; a group read twice
        // is one span.
        std::map<std::uint32_t, std::uint64_t> GroupSpans;
        // How often the walk read each group: more than once for a group met at two paths.
        std::unordered_map<std::uint32_t, unsigned> GroupReads;
        // The items' data blocks as unpacking reads them: their positions and lengths, in order
        // of position once measured, and the farthest end among each one and those before it.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> DataRead;
        std::vector<std::uint64_t> DataReachedBy;
        // The compressed items' slots and records, measured last.
        std::vector<std::pair<std::uint32_t, std::uint64_t>> ChunkStreams;
        // The records of the items whose data block reads on past the archive's end.
        std::vector<std::uint64_t> PastEnd;
        std::uint64_t ArchiveLength = 0; // as the run found it
        // Every word rewritten in the copy's first part, by position: a group written again
        // takes its records with them.
        std::map<std::uint64_t, std::uint32_t> Patches;
        // Adding: the paths (by NameKey) that the archive's items unpack to, and the folders
        // their names' own '/' make; the groups met, by their paths' NameKey.
        std::unordered_set<std::string> ItemPaths;
        std::unordered_multimap<std::string, std::uint32_t> NodesByPath;
        std::vector<TGrowingGroup> Growing;
        std::unordered_map<std::uint32_t, std::uint32_t> GrowingByNode;
        std::unordered_map<std::string, std::uint32_t> NewGroupsByPath;
        std::uint32_t NewGroups = 0, NewItems = 0;
        std::vector<TLine> Lines;
        TRunTally Written;
        std::vector<TRunNote> Reported;
        bool CopyWritten = false; // the run's copy was written
        bool AddNew = false;
    };

    TWindowOps& Ops;
    TFileSystem& Fs;
    // Emptied when a run starts; its name decoder is kept from run to run.
    TCatalogue Cat;
    TRunState State;
    // Made at the first run, and kept for the next ones: its threads compare and compress.
    std::unique_ptr<class TJobRunner> Runner;
    std::unique_ptr<class TChunkMemory> ChunkMemory;
};

} // namespace dorvane
