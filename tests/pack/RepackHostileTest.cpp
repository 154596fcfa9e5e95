// Archives made to hurt the repacker.
//
// Archives made to hurt the repacker: whatever their catalogue holds, a copy it writes unpacks
// to the files it put back, and the files it cannot put back are told and left as they were. And
// a folder of files that fails to be read: its error names the file or folder concerned.
#include "pack/ArchiveRepacker.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace dorvane {
void PrintTo(const TRunNote& note, std::ostream* os) {
    *os << note.Path << ": " << note.Text;
}
} // namespace dorvane

namespace {

// An archive built twice: once to learn where its parts lie, once with `entries` given those
// places (a group item may then point into the catalogue itself).
TBytes Rebuilt(const std::function<TEntry(const TArchive* first)>& entries) {
    const TArchive first = BuildArchive(entries(nullptr));
    const TArchive second = BuildArchive(entries(&first));
    // The records stay where they were: only offsets changed.
    EXPECT_EQ(second.Bytes.size(), first.Bytes.size());
    return second.Bytes;
}

TEntry At(TEntry e, const TArchive* first, const std::string& place, std::size_t delta) {
    if (first != nullptr)
        e.Offset = static_cast<std::uint32_t>(first->Places.at(place).RecordAt + delta);
    return e;
}

// A file whose record words another header or record of the catalogue reads would change that
// one as well when patched: the copy could then fail to unpack, or unpack into something else.
// It is left as it is and told; the other files are put back.
TEST(HostileRepack, ARecordWhoseWordsTheCatalogueReadsElsewhereIsNotPatched) {
    struct TCase {
        const char* Name;
        std::function<TEntry(const TArchive*)> Entries;
        std::vector<std::string> Changed; // files written in the folder, all to "changed"
        std::vector<std::string> PutBack; // the files the copy unpacks with their new content
        std::vector<std::string> Noted;   // the files told of as not packed
        std::vector<std::string> Shared;  // the files told of as unpacked at another path too
    };
    // The group's header is x's record's first twelve bytes, its item total x's size, and its one
    // record starts inside x's and holds x's offset word.
    const auto overSize = [](const TArchive* first) {
        return Group("", {Stored("x", "1"), At(Group("g", {}), first, "x", 0), Stored("y", "2")});
    };
    const TCase cases[] = {
        {"a group header over the size word", overSize, {"x", "y"}, {"y"}, {"x"}, {}},
        {"the same with only another file changed", overSize, {"y"}, {"y"}, {}, {}},
        // With x empty the group holds no record: its header alone reads x's size.
        {"a group header alone over the size word",
         [](const TArchive* first) {
             return Group("", {Stored("x", ""), At(Group("g", {}), first, "x", 0)});
         },
         {"x"},
         {},
         {"x"},
         {}},
        // A header that starts inside the size word, at its second or last byte, still reads
        // what patching would change.
        {"a group header from the size word's second byte",
         [](const TArchive* first) {
             return Group("", {Stored("x", "1"), At(Group("g", {}), first, "x", RecSize + 1)});
         },
         {"x"},
         {},
         {"x"},
         {}},
        {"a group header from the size word's last byte",
         [](const TArchive* first) {
             return Group("", {Stored("x", "1"), At(Group("g", {}), first, "x", RecSize + 3)});
         },
         {"x"},
         {},
         {"x"},
         {}},
        // The group's item total is x's data position: its records are pad's and then the
        // padding's zeros, and with x's data moved to the end they would run past it.
        {"a group header over the offset word",
         [](const TArchive* first) {
             return Group("", {At(Group("g", {}), first, "x", 146), Stored("x", "1"),
                               Stored("pad", TBytes(100000, 0))});
         },
         {"x"},
         {},
         {"x"},
         {}},
        // Read twice at one place, a group's records are their own: nothing overlaps, but the
        // file at the other place takes the new content too, which is told.
        {"a group read twice",
         [](const TArchive* first) {
             TEntry twice = Group("h", {});
             if (first != nullptr)
                 twice.Offset = static_cast<std::uint32_t>(first->Places.at("g").DataAt);
             return Group("", {Group("g", {Stored("a", "1")}), twice});
         },
         {"h/a"},
         {"g/a", "h/a"},
         {},
         {"h/a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const TBytes archive = Rebuilt(c.Entries);
        WriteFile(dir / "in.pkg", archive);
        TFakeOps unpackOps;
        const TArchiveRun unpacked = RunArchiveFile(unpackOps, dir / "in.pkg", dir / "dir");
        ASSERT_FALSE(unpacked.Error) << *unpacked.Error;
        ASSERT_FALSE(RunArchiveFile(unpackOps, dir / "in.pkg", dir / "before").Error);
        for (const auto& file : c.Changed)
            WriteFile(dir / ("dir/" + file), ToBytes("changed"));

        TFakeOps ops;
        TArchiveRepacker repacker(ops);
        const auto error =
            RunGuarded([&] { repacker.Repack(dir / "in.pkg", dir / "dir", dir / "out.pkg"); });
        ASSERT_FALSE(error) << *error;
        std::vector<TRunNote> expected;
        for (const auto& file : c.Noted)
            expected.push_back({dir / ("dir/" + file), PackText::CatalogueOverlap});
        for (const auto& file : c.Shared)
            expected.push_back({dir / ("dir/" + file), PackText::SharedItem});
        EXPECT_EQ(repacker.Notes(), expected);

        TFakeOps checkOps;
        const TArchiveRun check = RunArchiveFile(checkOps, dir / "out.pkg", dir / "check");
        ASSERT_FALSE(check.Error) << *check.Error;
        for (const auto& file : c.PutBack)
            EXPECT_EQ(Slurp(dir / ("check/" + file)), "changed") << file;
        for (const auto& file : c.Noted)
            EXPECT_EQ(ReadFile(dir / ("check/" + file)), ReadFile(dir / ("before/" + file)))
                << file;
    }
}

namespace {

// Compressed item y's one chunk is stored as it is, and what it holds is group g's header, its
// record for x and x's data block: g and x are read from inside y's chunk, whose checksum covers
// them.
TEntry ChunkHoldingARecord(const TArchive* first) {
    const auto content = [](std::uint32_t at) {
        TBytes bytes(GroupHeaderSize + ItemRecordSize + 5, 0);
        PutWord(bytes, 4, 1); // one record
        const std::size_t record = GroupHeaderSize;
        PutWord(bytes, record + RecSize, 1);
        bytes[record + 8] = 'x';
        PutWord(bytes, record + RecKind, StoredKind);
        PutWord(bytes, record + RecOffset, at + std::uint32_t(record + ItemRecordSize));
        bytes.back() = '1';
        return bytes;
    };
    // Where the content lies in the chunk, made once with any position: the same length.
    const TBytes probe = Zl02(content(0), 0);
    const TBytes sample = content(0);
    const auto inChunk = static_cast<std::uint32_t>(
        std::search(probe.begin(), probe.end(), sample.begin(), sample.end()) - probe.begin());
    const std::uint32_t at =
        first ? static_cast<std::uint32_t>(first->Places.at("y").DataAt) + 8 + inChunk : 0;
    TEntry y = Compressed("y", content(at));
    y.ChunkList = std::vector<TBytes>{Zl02(content(at), 0)};
    TEntry g = Group("g", {});
    if (first != nullptr)
        g.Offset = at;
    return Group("", {y, g});
}

} // namespace

// Patching a record that lies in another item's data block would change that item: it could
// then unpack to something else (stored) or not at all (compressed). Nor may new data go where
// an item whose block the archive cuts short reads on: it would take it in as its own. Such a
// file is noted and not packed, and the other item unpacks from the copy as before.
TEST(HostileRepack, NothingIsPutBackWhereAnotherItemWouldReadIt) {
    struct TCase {
        const char* Name;
        TBytes Archive;
        std::string Changed;
        const char* Note;
        std::optional<std::string> Unpacked; // what unpacking the archive ends with
    };
    TEntry cutStored = Stored("y", "22");
    cutStored.Size = 100;
    TEntry cutCompressed = Compressed("y", TBytes(3 * ChunkBytes, 'y'));
    cutCompressed.ChunkList = std::vector<TBytes>{Zl02(TBytes(ChunkBytes, 'y'))};
    const std::optional<std::string> incomplete = "Incomplete files: 1";
    const TCase cases[] = {
        {"its record in a stored item's data", Rebuilt([](const TArchive* first) {
             // y's data is x's record from its size word on, its offset word included.
             TEntry y = Stored("y", TBytes(ItemRecordSize - 4, 0));
             if (first != nullptr)
                 y.Offset = static_cast<std::uint32_t>(first->Places.at("x").RecordAt);
             return Group("", {Stored("x", "1"), y});
         }),
         "x", PackText::DataOverlap, std::nullopt},
        {"its record in a compressed item's chunk", Rebuilt(ChunkHoldingARecord), "g/x",
         PackText::DataOverlap, std::nullopt},
        {"a stored item read past the end",
         BuildArchive(Group("", {Stored("x", "1"), cutStored})).Bytes, "x", PackText::DataPastEnd,
         incomplete},
        {"a compressed item read past the end",
         BuildArchive(Group("", {Stored("x", "1"), cutCompressed})).Bytes, "x",
         PackText::DataPastEnd, incomplete},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(dir / "in.pkg", c.Archive);
        TFakeOps unpackOps;
        ASSERT_EQ(RunArchiveFile(unpackOps, dir / "in.pkg", dir / "dir").Error, c.Unpacked);
        ASSERT_EQ(RunArchiveFile(unpackOps, dir / "in.pkg", dir / "before").Error, c.Unpacked);
        EXPECT_EQ(ReadFile(dir / ("before/" + c.Changed)), ToBytes("1"));
        WriteFile(dir / ("dir/" + c.Changed), ToBytes("changed"));

        TFakeOps ops;
        TArchiveRepacker repacker(ops);
        const auto error =
            RunGuarded([&] { repacker.Repack(dir / "in.pkg", dir / "dir", dir / "out.pkg"); });
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(repacker.Notes(), (std::vector<TRunNote>{{dir / ("dir/" + c.Changed), c.Note}}));
        EXPECT_EQ(ReadFile(dir / "out.pkg"), c.Archive);
        TFakeOps checkOps;
        ASSERT_EQ(RunArchiveFile(checkOps, dir / "out.pkg", dir / "check").Error, c.Unpacked);
        EXPECT_EQ(ReadFile(dir / "check/y"), ReadFile(dir / "before/y"));
    }
}

// An error below the folder is the folder's, not the archive's: the user is sent to the file or
// folder that failed.
TEST(HostileRepack, AnErrorReadingTheFolderNamesWhereItHappened) {
    using TCall = TFaultyFileSystem::TCall;
    struct TCase {
        const char* Name;
        TCall Call;
        std::string File; // below the folder
    };
    const TCase cases[] = {
        {"looking at a file", TCall::InfoAt, "a"},
        {"opening a group's folder", TCall::OpenBeneath, "g"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(
            dir / "in.pkg",
            BuildArchive(Group("", {Stored("a", "1"), Group("g", {Stored("b", "2")})})).Bytes);
        std::filesystem::create_directories(dir / "dir/g");
        WriteFile(dir / "dir/a", ToBytes("1"));
        WriteFile(dir / "dir/g/b", ToBytes("2"));
        TFakeOps ops;
        TFaultyFileSystem fs;
        fs.Fail(c.Call, EIO);
        TArchiveRepacker repacker(ops, fs);
        const auto failure = RunGuardedFailure(
            [&] { repacker.Repack(dir / "in.pkg", dir / "dir", dir / "out.pkg"); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->Text, "I/O error 5");
        EXPECT_EQ(failure->File, dir / ("dir/" + c.File));
        EXPECT_FALSE(Exists(dir / "out.pkg"));
    }
}

} // namespace
