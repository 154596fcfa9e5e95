// The faults only a POSIX system can bring about.
//
// Faults only a POSIX system can bring about here: limits on file size and handles, a process
// killed mid-write, its peak memory, a copy-on-write disk, the system's own copies and unnamed
// files.
#include "archive/ArchiveCheck.h"
#include "archive/ArchiveListing.h"
#include "tests/faults/FaultHelpers.h"
#include "tests/support/FaultyFileSystem.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dorvane::test {

namespace {

struct TFullDiskCase {
    const char* Name;
    fixtures::TEntry Item;
    bool Replacing;
};

std::vector<TFullDiskCase> FullDiskCases() {
    using namespace fixtures;
    return {
        {"new stored item", Stored("big", NoiseData(3 << 20, 1)), false},
        {"replaced stored item", Stored("big", NoiseData(3 << 20, 2)), true},
        {"replaced compressed item", Compressed("big", NoiseData(3 << 20, 3)), true},
        {"new compressed item", Compressed("big", NoiseData(3 << 20, 4)), false},
    };
}

// Checks the folder after a failed write: the old file intact, or no file at all.
void ExpectNothingLost(const TTempDir& dir, bool replacing, const char* name) {
    if (replacing)
        EXPECT_EQ(Slurp(dir / "out/big"), "the old content") << name;
    else
        EXPECT_FALSE(Exists(dir / "out/big")) << name;
    EXPECT_TRUE(NoTemporaries(dir / "out")) << name;
}

} // namespace

// ext2/3/4, XFS and tmpfs.
bool KeepsReservedRoom(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return false;
    return info.f_type == EXT4_SUPER_MAGIC || info.f_type == XFS_SUPER_MAGIC ||
           info.f_type == TMPFS_MAGIC;
}

std::vector<TFailureCase> SystemFailureCases(const fixtures::TBytes& big) {
    using namespace fixtures;
    using TCall = TFaultyFileSystem::TCall;
    return {
        {"the destination is removed before the second file",
         {Stored("a", "1"), Stored("b", "2")},
         false,
         [](auto& fs, const std::string& out) {
             fs.Before(
                 TCall::CreateUnnamed, [out] { std::filesystem::remove_all(out); }, 1);
         },
         "Invalid filename",
         {}},
        {"the finished file cannot be named",
         {Stored("big", big)},
         false,
         [](auto& fs, auto&) { fs.Fail(TCall::LinkUnnamed, EIO); },
         "I/O error 5",
         {}},
    };
}

} // namespace dorvane::test

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

// Unpacks in a child process allowed 32 file handles in all: "ok" or the run's error.
std::string UnpackWithFewHandles(const std::string& archive, const std::string& dest) {
    return InChild([&] {
        rlimit limit{32, 32};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        TFakeOps ops;
        return Unpack(archive, dest, ops);
    });
}

TEST(Faults, FileSizeLimitReadsAsAFullDisk) {
    for (const auto& c : FullDiskCases()) {
        TTempDir dir;
        WriteFile(dir / "in.pkg", BuildArchive(Group("", {c.Item})).Bytes);
        std::filesystem::create_directories(dir / "out");
        if (c.Replacing)
            WriteFile(dir / "out/big", ToBytes("the old content"));
        const std::string result = InChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{1 << 20, 1 << 20};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            TFakeOps ops;
            return Unpack(dir / "in.pkg", dir / "out", ops);
        });
        EXPECT_EQ(result, "Disk full") << c.Name;
        ExpectNothingLost(dir, c.Replacing, c.Name);
    }
}

namespace {

// A small copy-on-write disk (btrfs) made and mounted in `dir` for one test, where the machine
// allows it (root, mkfs.btrfs, a loop device); unmounted again on every path out.
class TCopyOnWriteDisk {
public:
    explicit TCopyOnWriteDisk(const TTempDir& dir) : Image(dir / "disk.img"), Root(dir / "disk") {
        if (::geteuid() != 0 || std::system("command -v mkfs.btrfs >/dev/null 2>&1") != 0)
            return;
        WriteFile(Image, {});
        std::filesystem::resize_file(Image, 128u << 20);
        std::filesystem::create_directories(Root);
        Mounted = std::system(("mkfs.btrfs -q " + Image + " >/dev/null 2>&1 && mount -o loop " +
                               Image + " " + Root + " 2>/dev/null")
                                  .c_str()) == 0;
    }
    ~TCopyOnWriteDisk() {
        if (Mounted && ::umount2(Root.c_str(), 0) != 0)
            ::umount2(Root.c_str(), MNT_DETACH);
    }
    TCopyOnWriteDisk(const TCopyOnWriteDisk&) = delete;
    TCopyOnWriteDisk& operator=(const TCopyOnWriteDisk&) = delete;

    bool Mounted = false;
    const std::string Image;
    const std::string Root;

    std::uint64_t Free() const {
        SyncAll();
        struct statvfs info {};
        ::statvfs(Root.c_str(), &info);
        return std::uint64_t(info.f_bavail) * info.f_frsize;
    }
    // Takes room with a file of its own until about `left` bytes are free.
    void LeaveFree(std::uint64_t left) const {
        std::filesystem::remove(Root + "/filler");
        const std::uint64_t free = Free();
        if (free > left) {
            const int fd = ::open((Root + "/filler").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::fallocate(fd, 0, 0, static_cast<off_t>(free - left)), 0);
            ::close(fd);
        }
    }

private:
    void SyncAll() const {
        const int fd = ::open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }
};

} // namespace

// On a copy-on-write disk every write through memory takes new room, however much was taken
// ahead: a single file inflated into its mapped pages on a nearly full disk would be killed by
// SIGBUS. Across free room from a little under the output's size to a little over it, each run
// ends whole or with "Disk full", never with a signal, and leaves nothing behind.
TEST(Faults, SingleFilesOnANearlyFullCopyOnWriteDiskEndInAnErrorNotASignal) {
    TTempDir dir;
    const TCopyOnWriteDisk disk(dir);
    if (!disk.Mounted)
        GTEST_SKIP() << "needs root, mkfs.btrfs and a loop device";
    const TBytes data = NoiseData(8 << 20, 11);
    WriteFile(dir / "big.dat", Zl02(data));
    const std::string out = disk.Root + "/out";
    bool whole = false;
    bool full = false;
    for (std::uint64_t left = data.size() - (256u << 10); left <= data.size() + (768u << 10);
         left += 32u << 10) {
        SCOPED_TRACE("free room: " + std::to_string(left >> 10) + " KiB");
        std::filesystem::remove_all(out);
        disk.LeaveFree(left);
        const std::string result = InChild([&] {
            TFakeOps ops;
            return RunZlFile(ops, dir / "big.dat", out).value_or("whole");
        });
        if (result == "whole") {
            whole = true;
            EXPECT_EQ(ReadFile(out + "/big.dat"), data);
        } else {
            full = full || result == "Disk full";
            EXPECT_EQ(result, "Disk full");
            EXPECT_FALSE(Exists(out + "/big.dat"));
        }
        if (Exists(out)) {
            EXPECT_TRUE(NoTemporaries(out));
        }
    }
    // The rows reach from a disk too full for the file to one it fits on.
    EXPECT_TRUE(whole);
    EXPECT_TRUE(full);
}

// The system copies and the unnamed files the rows above decline are the ones the run uses
// where it can: otherwise those rows would not try the fallbacks they name.
TEST(Faults, TheSystemsOwnCopiesAndUnnamedFilesAreTriedFirst) {
    using TCall = TFaultyFileSystem::TCall;
    TTempDir dir;
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Stored("big", NoiseData(3 << 20, 6))})).Bytes);
    TFaultyFileSystem fs;
    TFakeOps ops;
    EXPECT_EQ(RunArchiveFile(ops, dir / "in.pkg", dir / "out", fs).Error, std::nullopt);
    EXPECT_GT(fs.Calls(TCall::CopyRange), 0u);
    EXPECT_EQ(fs.Calls(TCall::CreateUnnamed), 1u);
    EXPECT_EQ(fs.Calls(TCall::CreateExclusive), 0u);
}

// Window operations that kill their own process at the third progress step of an item.
class TKillingOps : public TFakeOps {
public:
    void SetProgressPos(std::uint32_t pos) override {
        if (pos > 0 && ++Steps == 3)
            ::raise(SIGKILL);
    }

private:
    int Steps = 0;
};

TEST(Faults, KilledRunLeavesNoPartialFile) {
    for (const bool replacing : {true, false}) {
        TTempDir dir;
        WriteFile(dir / "in.pkg",
                  BuildArchive(Group("", {Compressed("data.bin", TextData(20 * 65536))})).Bytes);
        std::filesystem::create_directories(dir / "out");
        if (replacing)
            WriteFile(dir / "out/data.bin", ToBytes("the old content"));
        const std::string result = InChild([&] {
            TKillingOps ops;
            return Unpack(dir / "in.pkg", dir / "out", ops);
        });
        EXPECT_EQ(result, "killed by signal 9");
        if (replacing) {
            EXPECT_EQ(Slurp(dir / "out/data.bin"), "the old content");
        }
        // The file being written had no name: nothing at all is left of it.
        EXPECT_EQ(ListDir(dir / "out"), replacing ? Lines{"data.bin"} : Lines{}) << replacing;
    }
}

// Peak memory of a whole run, in a child of its own.
TEST(Faults, MemoryStaysFlatWhateverTheChunksDeclare) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own memory hides the run's; measured without them";
#endif
    // Valid chunks, some followed by a hole up to a declared 16 MiB: before the k-th such
    // chunk stand k / 2 ordinary ones, so that every place in a read-ahead batch meets a long
    // one in turn.
    const TBytes chunk = Zl02(TBytes(65536, 'x'));
    std::vector<std::uint32_t> lengths;
    for (std::uint32_t k = 0; k < 16; ++k) {
        lengths.insert(lengths.end(), k / 2, static_cast<std::uint32_t>(chunk.size()));
        lengths.push_back(16u << 20);
    }
    const auto chunks = static_cast<std::uint32_t>(lengths.size());
    TEntry big = Compressed("big", {});
    big.Size = chunks * 65536;
    big.Block = TBytes{};
    const TArchive shell = BuildArchive(Group("", {big}));
    TTempDir dir;
    {
        TBytes bytes = shell.Bytes;
        bytes.resize(shell.Places.at("big").DataAt + 4);
        WriteFile(dir / "in.pkg", bytes);
        const int fd = ::open((dir / "in.pkg").c_str(), O_WRONLY);
        off_t at = static_cast<off_t>(bytes.size());
        for (const std::uint32_t length : lengths) {
            TBytes head;
            AppendWord(head, length);
            head.insert(head.end(), chunk.begin(), chunk.end());
            ASSERT_EQ(::pwrite(fd, head.data(), head.size(), at), ssize_t(head.size()));
            at += 4 + length;
        }
        ASSERT_EQ(::ftruncate(fd, at), 0);
        ::close(fd);
    }
    const std::string result = InChild([&] {
        TFakeOps ops;
        const std::string error = Unpack(dir / "in.pkg", dir / "out", ops);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return error + " " + std::to_string(usage.ru_maxrss / 1024) + " MiB";
    });
    ASSERT_EQ(result.rfind("ok ", 0), 0u) << result;
    EXPECT_LT(std::stol(result.substr(3)), 64) << result;
    EXPECT_EQ(ReadFile(dir / "out/big"), TBytes(chunks * 65536, 'x'));
}

TEST(Faults, MemoryStaysFlatForTheDeepestTree) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own memory hides the run's; measured without them";
#endif
    // 999 nested groups with the longest names, each byte one that decodes to three: the
    // paths grow to some 190,000 bytes, and no level may keep a copy of its own.
    const std::string name(63, '\x98');
    TEntry inner = Group(name, {Stored(name, "x")});
    for (int i = 1; i < 998; ++i)
        inner = Group(name, {std::move(inner)});
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {std::move(inner)})).Bytes);
    // The lines are counted, not kept: the log is the front end's memory, not the run's.
    struct TCountingOps : TFakeOps {
        std::size_t Count = 0;
        void Log(const std::string&) override { ++Count; }
        void SetStatusText(const std::string&) override {}
    };
    const std::string result = InChild([&] {
        TCountingOps ops;
        const std::string error = Unpack(dir / "in.pkg", dir / "out", ops);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return error + "|" + std::to_string(ops.Count) + "|" +
               std::to_string(usage.ru_maxrss / 1024) + " MiB";
    });
    // Every group is logged; the leaf's path is far over 259 characters.
    ASSERT_EQ(result.rfind("Invalid filename|999|", 0), 0u) << result;
    EXPECT_LT(std::stol(result.substr(result.rfind('|') + 1)), 64) << result;
}

// Testing and summing read every file on every core, yet hold no more than a run does: not the
// hostile chunks' declared lengths, nor the deepest tree's paths (some 95 MB of them in all).
TEST(Faults, MemoryStaysFlatWhenEveryFileIsReadOnEveryCore) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own memory hides the run's; measured without them";
#endif
    TTempDir dir;
    // Made and let go before the runs: the child that measures starts with this process's pages.
    {
        // Many items, each one chunk declaring the most a chunk is read to, its bytes there.
        std::vector<TEntry> items;
        const TBytes junk(1u << 20, 'j');
        for (int i = 0; i < 200; ++i) {
            TEntry item = Compressed("item" + std::to_string(i), TextData(1000));
            item.ChunkList = std::vector<TBytes>{junk};
            items.push_back(std::move(item));
        }
        WriteFile(dir / "wide.pkg", BuildArchive(Group("", std::move(items))).Bytes);
    }
    {
        const std::string name(63, '\x98');
        TEntry inner = Group(name, {Stored(name, "x")});
        for (int i = 1; i < 998; ++i)
            inner = Group(name, {std::move(inner)});
        WriteFile(dir / "deep.pkg", BuildArchive(Group("", {std::move(inner)})).Bytes);
    }
    struct TCountingOps : TFakeOps {
        std::size_t Count = 0;
        void Log(const std::string&) override { ++Count; }
        void SetStatusText(const std::string&) override {}
    };
    for (const char* archive : {"wide.pkg", "deep.pkg"}) {
        for (const bool sums : {false, true}) {
            SCOPED_TRACE(std::string(archive) + (sums ? " summed" : " tested"));
            const std::string result = InChild([&] {
                TCountingOps ops;
                TRunTally tally;
                const std::string error = ErrorOf([&] {
                    if (sums)
                        ListArchive(dir / archive, ops, TListingForm::JsonSums);
                    else
                        TestArchive(dir / archive, ops, tally);
                });
                rusage usage{};
                ::getrusage(RUSAGE_SELF, &usage);
                return error + "|" + std::to_string(ops.Count) + "|" +
                       std::to_string(usage.ru_maxrss / 1024) + " MiB";
            });
            // Every damaged item is told; every entry of the deep tree is listed.
            const std::string told = std::string(archive) == "wide.pkg"
                                         ? "Incomplete files: 200|200|"
                                         : (sums ? "|999|" : "|0|");
            ASSERT_EQ(result.rfind(told, 0), 0u) << result;
            EXPECT_LT(std::stol(result.substr(result.rfind('|') + 1)), 64) << result;
        }
    }
}

// A tree as deep as the path limit lets folders go unpacks within a small allowance of open
// files: the walk keeps a bounded number of folders open, however deep it goes.
TEST(Faults, TheDeepestFolderTreeNeedsFewHandles) {
    TTempDir dir;
    const std::string out = dir / "out";
    const std::size_t levels = (259 - out.size() - std::string("/leaf").size()) / 2;
    TEntry inner = Group("d", {Stored("leaf", "x")});
    std::string leaf = out + "/d";
    for (std::size_t i = 1; i < levels; ++i) {
        inner = Group("d", {std::move(inner)});
        leaf += "/d";
    }
    leaf += "/leaf";
    ASSERT_LE(leaf.size(), 259u);
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {std::move(inner)})).Bytes);
    EXPECT_EQ(UnpackWithFewHandles(dir / "in.pkg", out), "ok");
    EXPECT_EQ(Slurp(leaf), "x");
}

// A wide group of small files unpacks within the same small allowance: the files written ahead
// of their naming hold no more handles than there are to spare.
TEST(Faults, AWideGroupOfSmallFilesNeedsFewHandles) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Their type checks need file handles of their own, which this test takes away: with none
    // left they report sound objects as broken.
    GTEST_SKIP() << "the sanitizers need handles of their own; run without them";
#endif
    TTempDir dir;
    const std::string out = dir / "out";
    std::vector<TEntry> files;
    for (int f = 0; f < 200; ++f)
        files.push_back(Stored("f" + std::to_string(f), "data " + std::to_string(f)));
    WriteFile(dir / "in.pkg", BuildArchive(Group("", {Group("g", std::move(files))})).Bytes);
    EXPECT_EQ(UnpackWithFewHandles(dir / "in.pkg", out), "ok");
    EXPECT_EQ(ListDir(out + "/g").size(), 200u);
    EXPECT_EQ(Slurp(out + "/g/f199"), "data 199");
    EXPECT_TRUE(NoTemporaries(out + "/g"));
}

// Only a plain file with no other name gives its room back when an item replaces it, and only the
// room its data takes: a link there is replaced, not written through, a second name keeps the
// data, and a file with holes holds less than its size.
TEST(Faults, WhatStandsAtAnItemsPathGivesBackOnlyTheRoomItHolds) {
    struct TCase {
        const char* Name;
        std::function<void(const std::string& dir, const std::string& out)> Arrange;
        bool Keep;
        std::optional<std::string> Error;
    };
    const std::string needs = "Not enough free space: the files need 2.0 KiB, 1.0 KiB is free";
    const TCase cases[] = {
        {"a plain file",
         [](const std::string&, const std::string& out) {
             WriteFile(out + "/a", TBytes(2048, 'o'));
         },
         false, std::nullopt},
        {"a link to a file elsewhere",
         [](const std::string& dir, const std::string& out) {
             WriteFile(dir + "/elsewhere", TBytes(2048, 'o'));
             std::filesystem::create_symlink(dir + "/elsewhere", out + "/a");
         },
         false, needs},
        {"a file with a second name",
         [](const std::string& dir, const std::string& out) {
             WriteFile(dir + "/second", TBytes(2048, 'o'));
             std::filesystem::create_hard_link(dir + "/second", out + "/a");
         },
         false, needs},
        {"a file that is all holes",
         [](const std::string&, const std::string& out) {
             WriteFile(out + "/a", TBytes{});
             std::filesystem::resize_file(out + "/a", 2048);
         },
         false, needs},
        {"a link to nothing, kept",
         [](const std::string& dir, const std::string& out) {
             std::filesystem::create_symlink(dir + "/nothing", out + "/a");
         },
         true, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out";
        std::filesystem::create_directories(out);
        c.Arrange(dir.Path(), out);
        TFaultyFileSystem fs;
        fs.SetFreeSpace(1024);
        TFakeOps ops;
        const auto run =
            RunArchive(dir, BuildArchive(Group("", {Stored("a", TBytes(2048, 'a'))})).Bytes, ops,
                       out, fs, TUnpackChoice{{}, c.Keep});
        EXPECT_EQ(run.Error, c.Error);
    }
}

} // namespace
