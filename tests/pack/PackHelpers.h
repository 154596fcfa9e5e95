// What the packing tests share: folders read back, unpacking, repacking runs, changes.
#pragma once

#include "pack/ArchiveRepacker.h"
#include "pack/Deflater.h"
#include "pack/ZlPacker.h"
#include "run/RunGuard.h"
#include "tests/fixtures/ArchiveBuilder.h"
#include "tests/support/FakeOps.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dorvane::test {

// The word at `at`, or none when `bytes` end before it.
std::optional<std::uint32_t> WordAt(const fixtures::TBytes& bytes, std::size_t at);

// What zlib's own reader makes of the stream at `from` of `bytes`, expected to give exactly
// `size` bytes and to end where `bytes` end; none when it does not.
std::optional<fixtures::TBytes> ZlibInflate(const fixtures::TBytes& bytes, std::size_t from,
                                            std::size_t size);

using TFiles = std::map<std::string, fixtures::TBytes>;

// The plain files below `root`, by path below it ('/'-separated); links are not followed.
TFiles FilesBelow(const std::string& root);

// Unpacks `archive` into `dest`; the run's error text, or "".
std::string Unpack(const std::string& archive, const std::string& dest);

struct TRepackRun {
    std::optional<TRunFailure> Failure;
    TRunTally Tally;
    std::vector<TRunNote> Notes;
    std::string Error() const { return Failure ? Failure->Text : ""; }
};

TRepackRun Repack(TFakeOps& ops, const std::string& archive, const std::string& dir,
                  const std::string& out, TFileSystem& fs = RealFileSystem(),
                  int level = TDeflater::DefaultLevel, bool addNew = false);
TRepackRun Repack(const std::string& archive, const std::string& dir, const std::string& out);

// A file's new content: where the builder's places find its record, and where unpacking
// writes it below the folder.
struct TChange {
    std::string ArchivePath;
    std::string DiskPath;
    fixtures::TBytes Content;
};

// Checks that `bytes` hold at `end` `content`'s chunk stream: one "ZL02" block of 64 KiB (the
// last shorter) each after its length word, each read back by zlib's own reader. `end` moves on
// past it.
void ExpectChunkStream(const fixtures::TBytes& bytes, std::size_t& end,
                       const fixtures::TBytes& content);

// Checks that `out` is `archive` with only the size and data position of each changed item's
// record rewritten, followed by exactly the changed items' new blocks in the order given (the
// walk's): the old block's skipped word, then the bytes, or one "ZL02" chunk per 64 KiB.
// `offsets` gets the new blocks' positions.
void ExpectPatchedCopy(const fixtures::TArchive& archive, const fixtures::TBytes& out,
                       const std::vector<TChange>& changes,
                       std::vector<std::uint32_t>* offsets = nullptr);

// Gives every word readers pass over, and every second name, a value of its own, so that a copy
// that rewrote a header, a record or a block's skipped word from what was read would show.
void Decorate(fixtures::TArchive& archive);

// A single file that may not be packed: `Arrange` makes the input `dir`/in and whatever stands
// at the output, and returns the output's path.
struct TZlRefusal {
    const char* Name;
    std::function<std::string(const TTempDir&)> Arrange;
    TZlPacking How;
    std::string Error;
};

// A plain input, `dir`/in; the output `dir`/out/file.zl.
std::string PlainZlInput(const TTempDir& dir);

// The refusals only the system at hand can arrange: a link to the input; an output with an
// attribute that keeps it.
std::vector<TZlRefusal> SystemZlRefusals();

// The archive, folder, output and level of a repack with bad input: two files, one changed in
// the folder.
struct TPaths {
    std::string Archive, Dir, Out;
    int Level;
};

struct TBadInput {
    const char* Name;
    std::function<void(const TTempDir&, TPaths&)> Arrange;
    std::string Error;
    std::function<std::string(const TPaths&)> Named; // the file the error names
};

// The bad inputs only the system at hand can arrange.
std::vector<TBadInput> SystemBadInputs();

// An archive name holding '\', as the system at hand reads it: the items that carry it (where
// '\' separates, a group before it makes the folder it names), and where unpacking writes it
// below the folder, '/'-separated.
struct TBackslashName {
    std::vector<fixtures::TEntry> Items;
    std::string DiskPath;
};
TBackslashName BackslashName();

} // namespace dorvane::test
