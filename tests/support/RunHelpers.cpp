// Archive and ZL runs for the tests, and reading a file back whole.
#include "tests/support/RunHelpers.h"

#include "archive/PkgUnpacker.h"
#include "archive/ZlFile.h"
#include "tests/support/HangGuard.h"

#include <algorithm>
#include <cstdio>

namespace dorvane::test {

// Runs the unpackers on files for the tests and gathers what came of it. Both RunArchive overloads
// end in RunArchiveFile, which unpacks under a hang guard and copies the error, log lines,
// catalogue and tallies into a TArchiveRun, because the unpacker is gone on return. The other
// helpers write a one-item archive, run a ZL file, build an expected log line and read a file
// back.
TArchiveRun RunArchiveFile(TFakeOps& ops, const std::string& input, const std::string& dest,
                           TFileSystem& fs, const TUnpackChoice& choice) {
    // `ops` may hold lines from an earlier run: with 3 there already, run.Lines starts at index 3.
    const std::size_t linesBefore = ops.Lines.size();
    TPkgUnpacker unpacker(ops, fs);
    TArchiveRun run;
    const THangGuard guard("the archive run");
    run.Error = RunGuarded([&] { unpacker.UnpackPkg(input, dest, choice); });
    run.Lines.assign(ops.Lines.begin() + static_cast<long>(linesBefore), ops.Lines.end());
    const TCatalogue& cat = unpacker.Catalogue();
    // Slots count from 1, so slot 1 lands in Groups[0]; the items below follow the same rule. Both
    // are read whatever run.Error holds.
    for (std::uint32_t slot = 1; slot <= cat.GroupCount(); ++slot)
        run.Groups.push_back(cat.Group(slot));
    for (std::uint32_t slot = 1; slot <= cat.ItemCount(); ++slot)
        run.Items.push_back(cat.Item(slot));
    run.Tally = unpacker.Tally();
    run.Unmatched = unpacker.Unmatched();
    return run;
}

TArchiveRun RunArchive(const TTempDir& dir, const fixtures::TBytes& archive, TFakeOps& ops,
                       const std::string& dest, TFileSystem& fs, const TUnpackChoice& choice) {
    const std::string input = dir / "in.pkg";
    fixtures::WriteFile(input, archive);
    return RunArchiveFile(ops, input, dest.empty() ? dir / "out" : dest, fs, choice);
}

TArchiveRun RunArchive(const TTempDir& dir, const fixtures::TBytes& archive,
                       const std::string& dest) {
    TFakeOps ops;
    return RunArchive(dir, archive, ops, dest);
}

TItemAt WriteOneItem(const TTempDir& dir, const fixtures::TEntry& item, std::size_t dropTail) {
    auto archive = fixtures::BuildArchive(fixtures::Group("", {item}));
    // The min stops the unsigned subtraction from wrapping: dropping 500 bytes from a 200-byte
    // archive leaves an empty file.
    archive.Bytes.resize(archive.Bytes.size() - std::min(dropTail, archive.Bytes.size()));
    const std::string path = dir / "in.pkg";
    fixtures::WriteFile(path, archive.Bytes);
    // A Size or Offset set on the item takes precedence over the real one, even when it does not
    // match the data.
    const std::uint32_t size = item.Size.value_or(static_cast<std::uint32_t>(item.Data.size()));
    return {path,
            item.Offset.value_or(static_cast<std::uint32_t>(archive.Places[item.Name].DataAt)),
            size};
}

std::optional<std::string> RunZlFile(TFakeOps& ops, const std::string& input,
                                     const std::string& dest, TFileSystem& fs) {
    const THangGuard guard("the ZL file's run");
    return RunGuarded([&] { UnpackZL(ops, input, dest, fs); });
}

// With tag "Write", address 0x1F0 and path "a/b", gives "Write [000001F0]: a/b" when shown, else
// "Write: a/b".
std::string ExpectedLine(const std::string& tag, bool shown, std::uint32_t address,
                         const std::string& path) {
    std::string line = tag;
    if (shown) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " [%08X]", static_cast<unsigned>(address));
        line += hex;
    }
    return line + ": " + path;
}

std::string Slurp(const std::string& path) {
    const auto bytes = fixtures::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace dorvane::test
