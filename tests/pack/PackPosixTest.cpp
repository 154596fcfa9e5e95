// The packing tests only a POSIX system can arrange.
//
// What only a POSIX system can arrange for the packing tests: symbolic links, pipes, names
// holding '\'.
#include "archive/JobRunner.h"
#include "archive/ZlFile.h"
#include "platform/RunError.h"
#include "tests/pack/PackHelpers.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dorvane::test {

using namespace fixtures;
namespace stdfs = std::filesystem;

std::vector<TZlRefusal> SystemZlRefusals() {
    return {
        {"output is a link to the input",
         [](const TTempDir& dir) {
             PlainZlInput(dir);
             ::symlink((dir / "in").c_str(), (dir / "out/file.zl").c_str());
             return dir / "out/file.zl";
         },
         TZlPacking{}, ErrorText::ReplacesInput},
    };
}

std::vector<TBadInput> SystemBadInputs() {
    return {
        {"output is a link to the archive",
         [](const TTempDir&, TPaths& p) {
             ::unlink(p.Out.c_str());
             ASSERT_EQ(::symlink(p.Archive.c_str(), p.Out.c_str()), 0);
         },
         ErrorText::ReplacesInput, [](const TPaths& p) { return p.Out; }},
    };
}

TBackslashName BackslashName() {
    return {{Stored("back\\slash.txt", TextData(100, 66))}, "back\\slash.txt"};
}

namespace {

// A pipe named as the file has nothing to pack, and is not waited on for a writer: such a wait
// outlasts Ctrl-C, which only asks the run to stop between reads. Should the packing wait, a
// writer opened here after a while lets it go on, and the test fails.
TEST(PackZl, APipeIsNotWaitedFor) {
    TTempDir dir;
    ASSERT_EQ(::mkfifo((dir / "in").c_str(), 0600), 0);
    std::mutex lock;
    std::condition_variable done;
    bool returned = false, rescued = false;
    std::thread watcher([&] {
        std::unique_lock held(lock);
        if (done.wait_for(held, RunLimit / 2, [&] { return returned; }))
            return;
        rescued = true;
        const int fd = ::open((dir / "in").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    TFakeOps ops;
    const std::string error = ErrorOf([&] { PackZL(ops, dir / "in", dir / "out.zl", {}); });
    {
        const std::lock_guard held(lock);
        returned = true;
    }
    done.notify_one();
    watcher.join();
    EXPECT_FALSE(rescued);
    EXPECT_EQ(error, ErrorText::NotPlainFile);
    EXPECT_FALSE(Exists(dir / "out.zl"));
}

// Items unpacking passes over for a ".." in their names have no file, whatever stands where
// the name would lead.
TEST(Repack, ItemsPassedOverStayAsTheyAre) {
    TTempDir dir;
    TArchive archive =
        BuildArchive(Group("", {Stored("../escape.txt", "archived"),
                                Compressed("sub/../inside.bin", TextData(1000, 1)),
                                Group("..", {Stored("up.txt", "up")}),
                                Stored("..\\back.txt", "back"), Stored("keep.txt", "kept")}));
    Decorate(archive);
    WriteFile(dir / "in.pkg", archive.Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    ASSERT_EQ(FilesBelow(dir / "files"), (TFiles{{"keep.txt", ToBytes("kept")}}));

    WriteFile(dir / "escape.txt", ToBytes("outside"));
    WriteFile(dir / "up.txt", ToBytes("outside too"));
    WriteFile(dir / "files/inside.bin", ToBytes("where the name leads"));
    WriteFile(dir / "files/..\\back.txt", ToBytes("a name of its own"));
    ::mkdir((dir / "files/sub").c_str(), 0777);
    const TRepackRun run = Repack(dir / "in.pkg", dir / "files", dir / "out.pkg");
    ASSERT_EQ(run.Error(), "");
    EXPECT_TRUE(ReadFile(dir / "out.pkg") == archive.Bytes) << "not a copy";
    EXPECT_EQ(run.Tally.Files, 0u);
    EXPECT_EQ(run.Notes,
              (std::vector<TRunNote>{{dir / "files/..\\back.txt", PackText::NotInArchive},
                                     {dir / "files/inside.bin", PackText::NotInArchive}}));
}

// What the folder holds besides the archive's files, and what stands at an item's path that is
// no plain file: each noted with its path, none of it packed.
TEST(Repack, StraysAreNotedNotPacked) {
    TTempDir dir;
    TArchive archive = BuildArchive(Group(
        "", {Stored("a.txt", "alpha"), Stored("b.txt", "beta"),
             Group("sub", {Compressed("c.bin", TextData(20000, 1)), Stored("d.txt", "delta")}),
             Group("tree", {Stored("e.txt", "epsilon")}),
             Group("mirror", {Stored("m.txt", "in the mirror")}),
             Group("real", {Stored("m.txt", "in the real one")})}));
    Decorate(archive);
    WriteFile(dir / "in.pkg", archive.Bytes);
    const std::string files = dir / "files";
    ASSERT_EQ(Unpack(dir / "in.pkg", files), "");

    WriteFile(files + "/extra.txt", ToBytes("extra"));
    ::mkdir((files + "/extra").c_str(), 0777);
    WriteFile(files + "/extra/inner.txt", ToBytes("inner"));
    // A link at an item's path, to a file of other content.
    WriteFile(dir / "other.txt", ToBytes("other"));
    ::unlink((files + "/a.txt").c_str());
    ASSERT_EQ(::symlink((dir / "other.txt").c_str(), (files + "/a.txt").c_str()), 0);
    // A link to a folder in a group's way, its files changed.
    ASSERT_EQ(::rename((files + "/sub").c_str(), (dir / "elsewhere").c_str()), 0);
    WriteFile(dir / "elsewhere/c.bin", TextData(20000, 2));
    WriteFile(dir / "elsewhere/d.txt", ToBytes("changed"));
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (files + "/sub").c_str()), 0);
    // A link to a folder within the folder, where a file of the same name but other content
    // stands.
    ASSERT_EQ(stdfs::remove_all(files + "/mirror"), 2u);
    ASSERT_EQ(::symlink("real", (files + "/mirror").c_str()), 0);
    // Pipes, one at an item's path.
    ASSERT_EQ(::mkfifo((files + "/fifo").c_str(), 0666), 0);
    ::unlink((files + "/b.txt").c_str());
    ASSERT_EQ(::mkfifo((files + "/b.txt").c_str(), 0666), 0);
    // A folder at an item's path.
    ::unlink((files + "/tree/e.txt").c_str());
    ::mkdir((files + "/tree/e.txt").c_str(), 0777);
    WriteFile(files + "/tree/e.txt/f", ToBytes("in a folder"));

    TFakeOps ops;
    const TRepackRun run = Repack(ops, dir / "in.pkg", files, dir / "out.pkg");
    ASSERT_EQ(run.Error(), "");
    EXPECT_TRUE(ReadFile(dir / "out.pkg") == archive.Bytes) << "not a copy";
    EXPECT_EQ(run.Tally.Files, 0u);
    EXPECT_EQ(ops.Lines, Lines{});
    // In name order, folder by folder.
    EXPECT_EQ(run.Notes, (std::vector<TRunNote>{
                             {files + "/a.txt", PackText::LinkNotFollowed},
                             {files + "/b.txt", PackText::NotPlainFile},
                             {files + "/extra.txt", PackText::NotInArchive},
                             {files + "/fifo", PackText::NotPlainFile},
                             {files + "/mirror", PackText::LinkNotFollowed},
                             {files + "/sub", PackText::LinkNotFollowed},
                             {files + "/extra/inner.txt", PackText::NotInArchive},
                             {files + "/tree/e.txt/f", PackText::NotInArchive},
                         }));
    EXPECT_EQ(Slurp(dir / "other.txt"), "other");
}

// Run with more rights than the folder's owner, packing would copy into the copy whatever file
// the owner linked into the folder, theirs to read or not: a file with other names that the
// owner does not own, or that the owner of the folder it stands in does not own, is noted and
// left out. One name alone, or the owner's own in the owner's folder, is packed.
TEST(Repack, ForeignFilesLinkedIntoTheFolderAreNotPacked) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files away needs root";
    TTempDir dir;
    const TArchive archive = BuildArchive(
        Group("", {Stored("a.txt", "alpha"), Stored("b.txt", "beta"), Stored("c.txt", "gamma"),
                   Stored("d.txt", "delta"), Group("sub", {Stored("e.txt", "epsilon")})}));
    WriteFile(dir / "in.pkg", archive.Bytes);
    const std::string files = dir / "files";
    ASSERT_EQ(Unpack(dir / "in.pkg", files), "");
    constexpr uid_t owner = 4321, other = 4322;
    ASSERT_EQ(::chown(files.c_str(), owner, owner), 0);
    // Someone else's secret, linked in by the owner as a.txt.
    WriteFile(dir / "secret", ToBytes("someone else's secret"));
    ::chmod((dir / "secret").c_str(), 0600);
    ::unlink((files + "/a.txt").c_str());
    ASSERT_EQ(::link((dir / "secret").c_str(), (files + "/a.txt").c_str()), 0);
    // The owner's own file with a second name: theirs to pack.
    WriteFile(dir / "own", ToBytes("the owner's"));
    ASSERT_EQ(::chown((dir / "own").c_str(), owner, owner), 0);
    ::unlink((files + "/b.txt").c_str());
    ASSERT_EQ(::link((dir / "own").c_str(), (files + "/b.txt").c_str()), 0);
    // Another user's file with one name, and a changed file of the owner's.
    WriteFile(files + "/c.txt", ToBytes("another's"));
    ASSERT_EQ(::chown((files + "/c.txt").c_str(), other, other), 0);
    WriteFile(files + "/d.txt", ToBytes("changed"));
    ASSERT_EQ(::chown((files + "/d.txt").c_str(), owner, owner), 0);
    // In a folder of another user's inside it, the owner's own private file, linked in by them.
    ASSERT_EQ(::chown((files + "/sub").c_str(), other, other), 0);
    WriteFile(dir / "owners", ToBytes("the owner's private file"));
    ASSERT_EQ(::chown((dir / "owners").c_str(), owner, owner), 0);
    ::chmod((dir / "owners").c_str(), 0600);
    ::unlink((files + "/sub/e.txt").c_str());
    ASSERT_EQ(::link((dir / "owners").c_str(), (files + "/sub/e.txt").c_str()), 0);

    TFakeOps ops;
    const TRepackRun run = Repack(ops, dir / "in.pkg", files, dir / "out.pkg");
    ASSERT_EQ(run.Error(), "");
    EXPECT_EQ(run.Notes, (std::vector<TRunNote>{{files + "/a.txt", PackText::ForeignLink},
                                                {files + "/sub/e.txt", PackText::ForeignLink}}));
    EXPECT_EQ(run.Tally.Files, 3u);
    ASSERT_EQ(Unpack(dir / "out.pkg", dir / "check"), "");
    EXPECT_EQ(Slurp(dir / "check/a.txt"), "alpha");
    EXPECT_EQ(Slurp(dir / "check/b.txt"), "the owner's");
    EXPECT_EQ(Slurp(dir / "check/c.txt"), "another's");
    EXPECT_EQ(Slurp(dir / "check/d.txt"), "changed");
    EXPECT_EQ(Slurp(dir / "check/sub/e.txt"), "epsilon");
}

// The system copies the archive, or a file into its new block, in pieces of 8 MiB, and declines
// after the first: the rest goes through memory, from where the copy stopped.
TEST(Repack, ASystemCopyDeclinedPartWayIsCarriedOn) {
    using TCall = TFaultyFileSystem::TCall;
    TTempDir dir;
    const TArchive archive =
        BuildArchive(Group("", {Stored("big.bin", NoiseData(9 << 20, 1)), Stored("s.txt", "s")}));
    WriteFile(dir / "in.pkg", archive.Bytes);
    ASSERT_EQ(Unpack(dir / "in.pkg", dir / "files"), "");
    {
        TFaultyFileSystem fs;
        fs.Fail(TCall::CopyRange, EXDEV, 1);
        TFakeOps ops;
        ASSERT_EQ(Repack(ops, dir / "in.pkg", dir / "files", dir / "same.pkg", fs).Error(), "");
        EXPECT_EQ(fs.Calls(TCall::CopyRange), 2u);
        EXPECT_TRUE(ReadFile(dir / "same.pkg") == archive.Bytes) << "not a copy";
    }
    const std::vector<TChange> change = {{"big.bin", "big.bin", NoiseData(9 << 20, 2)}};
    WriteFile(dir / "files/big.bin", change[0].Content);
    TFaultyFileSystem fs;
    // Two pieces for the archive, then one for the file before the refusal.
    fs.Fail(TCall::CopyRange, EXDEV, 3);
    TFakeOps ops;
    ASSERT_EQ(Repack(ops, dir / "in.pkg", dir / "files", dir / "changed.pkg", fs).Error(), "");
    EXPECT_EQ(fs.Calls(TCall::CopyRange), 4u);
    ExpectPatchedCopy(archive, ReadFile(dir / "changed.pkg"), change);
}

// DORVANE_THREADS caps the threads at a plain positive count; anything else leaves every core,
// and a run's own most caps it too.
TEST(UsableCores, TheEnvironmentCapsTheThreads) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    struct TCase {
        const char* Value; // none: unset
        unsigned Most;
        unsigned Expected;
    };
    const TCase cases[] = {{nullptr, 1024, cores},
                           {"1", 1024, 1},
                           {"1", 2, 1},
                           {"9999", 1024, cores},
                           {"0", 1024, cores},
                           {"", 1024, cores},
                           {"two", 1024, cores},
                           {"-1", 1024, cores},
                           {"99999", 1024, cores},
                           {nullptr, 1, 1},
                           {"2", 1024, std::min(cores, 2u)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value ? c.Value : "(unset)");
        if (c.Value)
            ::setenv("DORVANE_THREADS", c.Value, 1);
        else
            ::unsetenv("DORVANE_THREADS");
        EXPECT_EQ(UsableCores(c.Most), c.Expected);
    }
    ::unsetenv("DORVANE_THREADS");
}

// A process held to some processors (taskset, a container's share) takes that many threads,
// not one for every processor the machine has.
TEST(UsableCores, TheProcessorsTheProcessMayUseCapTheThreads) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> mine;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all))
            mine.push_back(cpu);
    ::unsetenv("DORVANE_THREADS");
    EXPECT_EQ(UsableCores(), mine.size());
    for (const std::size_t held : {std::size_t(1), std::size_t(2)}) {
        if (held > mine.size())
            continue;
        // On a thread of its own: the mask is the calling thread's.
        unsigned seen = 0;
        std::thread([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (std::size_t i = 0; i < held; ++i)
                CPU_SET(mine[i], &some);
            if (::sched_setaffinity(0, sizeof some, &some) == 0)
                seen = UsableCores();
        }).join();
        EXPECT_EQ(seen, held);
    }
}

} // namespace

} // namespace dorvane::test
