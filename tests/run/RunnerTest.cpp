// The runner: its states, stop and close requests during a run, and each kind of run's end.
#include "run/Runner.h"
#include "archive/ItemProgress.h"
#include "platform/Paths.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <tuple>

using namespace dorvane;
using namespace dorvane::test;
using namespace dorvane::fixtures;

namespace {

using TMode = TRunInput::TMode;

// Window operations whose stop request is the runner's, as the window's are.
class TRunnerOps : public TFakeOps {
public:
    const TRunner* Runner = nullptr;
    bool Stopped() override { return Runner->Stopped(); }
};

// What a runner looked like at one moment.
struct TSeen {
    TRunState State = TRunState::Idle;
    bool Stopped = false;
    bool Running = false;
};

// A run of `runner`, given up on as hung after RunLimit.
std::optional<TRunEnd> GuardedRun(TRunner& runner, const TRunInput& input,
                                  const TRunner::TFinish& finish = {}) {
    const THangGuard guard("the run");
    return runner.Run(input, finish);
}

TSeen Look(const TRunner& runner) {
    return {runner.State(), runner.Stopped(), runner.Running()};
}

// A run's progress, field by field, as gtest prints and compares it.
auto Fields(const TRunProgress& p) {
    return std::make_tuple(p.Counted, p.FilesDone, p.FilesTotal, p.BytesDone, p.BytesTotal);
}

// An archive of one large item, "big", then "next": the item's data, or for a compressed one
// its content, and the bytes its file gets (a raw copy's are its chunks from chunk 1's data).
struct TLargeItemCase {
    const char* Name;
    TEntry Item;
    bool Raw;
    std::uint64_t FileSize;
};

std::vector<TLargeItemCase> LargeItemCases() {
    const std::uint64_t step = TItemProgress::Step;
    const TBytes text = TextData(std::size_t(2 * step + 4321), 11);
    const TBytes noise = NoiseData(std::size_t(2 * step + 4321), 11);
    return {
        {"stored", Stored("big", text), false, text.size()},
        {"compressed", Compressed("big", text), false, text.size()},
        {"copied raw", Compressed("big", noise), true, ChunkStream(Chunks(noise)).size() - 4},
    };
}

// An archive of `count` one-byte files in "sub", then "last": a run that went to its end wrote
// "last", one stopped after its first item did not.
TEntry ManyItems(int count) {
    std::vector<TEntry> items;
    for (int i = 0; i < count; ++i)
        items.push_back(Stored("f" + std::to_string(i), "x"));
    return Group("", {Group("sub", std::move(items)), Stored("last", "end")});
}

class RunnerTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TRunnerOps Ops;
    TRunner Runner{Ops};

    void SetUp() override { Ops.Runner = &Runner; }

    TRunInput ArchiveRun(const TEntry& root, const std::string& dest = "out") {
        WriteFile(Dir / "in.pkg", BuildArchive(root).Bytes);
        return {TMode::Archive, Dir / "in.pkg", Dir / dest};
    }
};

TEST_F(RunnerTest, IdleRunningAndIdleAgain) {
    const TRunInput input = ArchiveRun(ManyItems(2));
    std::vector<TSeen> during, finishing;
    Ops.OnPump = [&](TFakeOps&) { during.push_back(Look(Runner)); };
    int finishes = 0;
    const TSeen before = Look(Runner);

    const auto end = GuardedRun(Runner, input, [&](const TRunEnd& soFar) {
        ++finishes;
        EXPECT_EQ(soFar.Error, std::nullopt);
        finishing.push_back(Look(Runner));
    });

    EXPECT_EQ(before.State, TRunState::Idle);
    EXPECT_TRUE(before.Stopped);
    EXPECT_FALSE(before.Running);
    ASSERT_FALSE(during.empty());
    for (const TSeen& seen : during) {
        EXPECT_EQ(seen.State, TRunState::Running);
        EXPECT_FALSE(seen.Stopped);
        EXPECT_TRUE(seen.Running);
    }
    // The finishing step belongs to the run.
    EXPECT_EQ(finishes, 1);
    ASSERT_EQ(finishing.size(), 1u);
    EXPECT_EQ(finishing[0].State, TRunState::Running);
    EXPECT_EQ(Runner.State(), TRunState::Idle);
    EXPECT_TRUE(Runner.Stopped());
    EXPECT_FALSE(Runner.Running());

    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Error, std::nullopt);
    EXPECT_FALSE(end->Stopped);
    EXPECT_FALSE(end->CloseRequested);
    EXPECT_TRUE(Exists(Dir / "out/last"));
}

// What is asked at the run's first event pump, after its first item, and how the run takes it.
// Whatever was asked, a second run is refused then and changes nothing.
TEST_F(RunnerTest, RequestsDuringARun) {
    struct TCase {
        const char* Name;
        std::function<void(TRunner&)> Ask;
        TRunState StateAfter;
        bool EndStopped;
        bool EndCloseRequested;
        bool WentToTheEnd;
    };
    const auto stop = [](TRunner& r) { r.Stop(); };
    const auto close = [](TRunner& r) { EXPECT_FALSE(r.RequestClose()); };
    const TCase cases[] = {
        {"nothing", [](TRunner&) {}, TRunState::Running, false, false, true},
        {"a stop", stop, TRunState::Stopping, true, false, false},
        {"two stops",
         [&](TRunner& r) {
             stop(r);
             stop(r);
         },
         TRunState::Stopping, true, false, false},
        {"a close", close, TRunState::Running, false, true, true},
        {"a stop and a close",
         [&](TRunner& r) {
             stop(r);
             close(r);
         },
         TRunState::Stopping, true, true, false},
    };
    const TRunInput input = ArchiveRun(ManyItems(3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRunInput run = input;
        run.Folder = Dir / c.Name;
        bool asked = false;
        std::optional<TSeen> after;
        std::optional<TRunEnd> refused;
        bool secondRunTried = false;
        Ops.OnPump = [&](TFakeOps&) {
            if (asked)
                return;
            asked = true;
            c.Ask(Runner);
            after = Look(Runner);
            refused = GuardedRun(Runner, {TMode::Archive, input.Input, Dir / "second"});
            secondRunTried = true;
            EXPECT_EQ(Runner.State(), after->State); // the refusal changed nothing
        };

        const auto end = GuardedRun(Runner, run);

        ASSERT_TRUE(asked);
        EXPECT_EQ(after->State, c.StateAfter);
        EXPECT_EQ(after->Stopped, c.StateAfter == TRunState::Stopping);
        EXPECT_TRUE(after->Running);
        EXPECT_TRUE(secondRunTried);
        EXPECT_FALSE(refused.has_value());
        EXPECT_FALSE(Exists(Dir / "second"));
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, std::nullopt);
        EXPECT_EQ(end->Stopped, c.EndStopped);
        EXPECT_EQ(end->CloseRequested, c.EndCloseRequested);
        EXPECT_EQ(Exists(run.Folder + NativePath("/last")), c.WentToTheEnd);
        EXPECT_EQ(ListDir(run.Folder + NativePath("/sub")).size(), c.WentToTheEnd ? 3u : 1u);
        EXPECT_EQ(Runner.State(), TRunState::Idle);
    }
}

TEST_F(RunnerTest, RequestsWhileIdleDoNotReachTheNextRun) {
    const TRunInput input = ArchiveRun(ManyItems(2));
    Runner.Stop();
    EXPECT_EQ(Runner.State(), TRunState::Idle);
    EXPECT_TRUE(Runner.RequestClose()); // nothing runs: close now
    auto end = GuardedRun(Runner, input);
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->Stopped);
    EXPECT_FALSE(end->CloseRequested);
    EXPECT_TRUE(Exists(Dir / "out/last"));

    // A close request belongs to the run it was made in.
    Ops.OnPump = [&](TFakeOps&) { Runner.RequestClose(); };
    end = GuardedRun(Runner, input);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->CloseRequested);
    Ops.OnPump = nullptr;
    end = GuardedRun(Runner, input);
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->CloseRequested);
}

// Requests made while the front end finishes the run (a window letting its pending events
// through) count for the run; a new run is refused then too.
TEST_F(RunnerTest, RequestsWhileFinishingCountForTheRun) {
    const TRunInput input = ArchiveRun(ManyItems(1));
    bool closeNow = true;
    std::optional<TRunEnd> refused;
    const auto end = GuardedRun(Runner, input, [&](const TRunEnd&) {
        closeNow = Runner.RequestClose();
        refused = GuardedRun(Runner, input);
    });
    EXPECT_FALSE(closeNow);
    EXPECT_FALSE(refused.has_value());
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->CloseRequested);
    EXPECT_EQ(Runner.State(), TRunState::Idle);
}

TEST_F(RunnerTest, AFinishingStepThatThrowsStillLeavesTheRunnerIdle) {
    const TRunInput input = ArchiveRun(ManyItems(1));
    EXPECT_THROW(
        GuardedRun(Runner, input, [](const auto&) { throw std::runtime_error("box failed"); }),
        std::runtime_error);
    EXPECT_EQ(Runner.State(), TRunState::Idle);
    EXPECT_TRUE(GuardedRun(Runner, input).has_value());
}

// The mode alone chooses the unpacking, whatever the input's name says.
TEST_F(RunnerTest, TheModeChoosesArchiveOrSingleFile) {
    WriteFile(Dir / "in.pkg", BuildArchive(Group("", {Stored("a.txt", "alpha")})).Bytes);
    WriteFile(Dir / "rus.dat", Zl02(TextData(1000)));
    struct TCase {
        TMode Mode;
        const char* Input;
        std::optional<std::string> Error;
        std::vector<std::string> Lines; // "OUT" stands for the destination
        std::vector<std::string> Written;
    };
    const TCase cases[] = {
        {TMode::Archive, "in.pkg", std::nullopt, {"GRP : OUT", "FILE: OUT/a.txt"}, {"a.txt"}},
        {TMode::SingleFile, "rus.dat", std::nullopt, {"ZL: : OUT/rus.dat"}, {"rus.dat"}},
        {TMode::SingleFile, "in.pkg", "Not a ZL file", {"ZL: : OUT/in.pkg"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string dest = Dir / ("out" + std::to_string(n++));
        SCOPED_TRACE(dest);
        TFakeOps ops;
        TRunner runner(ops);
        const auto end = runner.Run({c.Mode, Dir / c.Input, dest});
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, c.Error);
        std::vector<std::string> lines;
        for (std::string line : c.Lines)
            lines.push_back(NativePath(line).replace(line.find("OUT"), 3, dest));
        EXPECT_EQ(ops.Lines, lines);
        EXPECT_EQ(ListDir(dest), c.Written);
    }
    EXPECT_EQ(ReadFile(Dir / "out1/rus.dat"), TextData(1000));
}

// A listing writes nothing, wherever the input says a destination is, and ends as an archive
// run would on the same catalogue.
TEST_F(RunnerTest, AListingWritesNothingAndEndsLikeTheRun) {
    const TEntry root =
        Group("", {Group("sub", {Stored("a", "1")}), Compressed("c", TextData(10))});
    TBytes cut = BuildArchive(root).Bytes;
    cut.resize(4 + 12 + ItemRecordSize + 5);
    struct TCase {
        const char* Name;
        TBytes Input;
        bool Long;
        bool StopAtFirstPump;
        std::optional<std::string> Error;
        std::vector<std::string> Lines;
    };
    const TCase cases[] = {
        {"short",
         BuildArchive(root).Bytes,
         false,
         false,
         std::nullopt,
         {"GRP  sub/", "FILE sub/a", "ZL02 c"}},
        {"long",
         BuildArchive(root).Bytes,
         true,
         false,
         std::nullopt,
         {"GRP  - 00000150 sub/", "FILE 1 000001FA sub/a", "ZL02 10 000001FF c"}},
        {"stopped",
         BuildArchive(root).Bytes,
         false,
         true,
         std::nullopt,
         {"GRP  sub/", "FILE sub/a"}},
        {"a catalogue cut short", cut, false, false, "Read beyond end of file", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(dir / "in", c.Input);
        TRunnerOps ops;
        TRunner runner(ops);
        ops.Runner = &runner;
        ops.OnPump = [&](TFakeOps&) {
            if (c.StopAtFirstPump)
                runner.Stop();
        };
        TRunInput input(TMode::List, dir / "in", dir / "out");
        input.Listing = c.Long ? TListingForm::Long : TListingForm::Lines;
        const auto end = runner.Run(input);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, c.Error);
        EXPECT_EQ(end->ErrorFile, c.Error ? dir / "in" : "");
        EXPECT_EQ(end->Stopped, c.StopAtFirstPump);
        EXPECT_EQ(ops.Lines, c.Lines);
        EXPECT_EQ(end->Tally.Files + end->Tally.Folders + end->Tally.Bytes, 0u);
        EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"in"});
        if (c.Error) {
            WriteFile(dir / "in.pkg", c.Input);
            EXPECT_EQ(GuardedRun(Runner, {TMode::Archive, dir / "in.pkg", dir / "out"})->Error,
                      c.Error);
        }
    }
}

// The selected paths that matched nothing come back in the order given once the walk went
// through to its end, with files left incomplete too; a stopped or failed run gives none.
TEST_F(RunnerTest, TheEndNamesTheSelectedPathsThatMatchedNothing) {
    TEntry far = Stored("far", "abcd");
    far.Offset = 0x7000000;
    TEntry lost = Group("lost", {});
    lost.Offset = 0x7000000;
    struct TCase {
        const char* Name;
        TEntry Root;
        bool StopAtFirstPump;
        std::optional<std::string> Error;
        std::vector<std::string> Unmatched;
    };
    const TCase cases[] = {
        {"finished", ManyItems(2), false, std::nullopt, {"zz", "sub/f9", "far"}},
        {"files left incomplete",
         Group("", {far, Group("sub", {})}),
         false,
         "Incomplete files: 1",
         {"zz", "sub/f9", "last", "l*", "sub/f1"}},
        {"stopped", ManyItems(2), true, std::nullopt, {}},
        {"failed", Group("", {Stored("last", "x"), lost}), false, "Read beyond end of file", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(dir / "in", BuildArchive(c.Root).Bytes);
        Ops.OnPump = [&](TFakeOps&) {
            if (c.StopAtFirstPump)
                Runner.Stop();
        };
        TRunInput input(TMode::Archive, dir / "in", dir / "out");
        input.Selection = {"zz", "sub/f9", "far", "last", "l*", "sub/f1"};
        const auto end = GuardedRun(Runner, input);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, c.Error);
        EXPECT_EQ(end->Stopped, c.StopAtFirstPump);
        EXPECT_EQ(end->Unmatched, c.Unmatched);
    }
}

// A stop request the front end's operations report (Ctrl-C on a terminal) ends an archive run
// early and is reported; a single-file run takes none: it finishes and is not reported stopped.
TEST_F(RunnerTest, OnlyAnArchiveRunIsReportedStopped) {
    WriteFile(Dir / "in.pkg", BuildArchive(ManyItems(2)).Bytes);
    WriteFile(Dir / "rus.dat", Zl02(TextData(100)));
    struct TCase {
        TMode Mode;
        const char* Input;
        bool StopRequest;
        bool EndStopped;
        const char* Written; // what the destination holds at the end
    };
    const TCase cases[] = {
        {TMode::Archive, "in.pkg", false, false, "last"},
        {TMode::Archive, "in.pkg", true, true, nullptr},
        {TMode::SingleFile, "rus.dat", false, false, "rus.dat"},
        {TMode::SingleFile, "rus.dat", true, false, "rus.dat"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string dest = Dir / ("out" + std::to_string(n++));
        SCOPED_TRACE(dest);
        TFakeOps ops;
        ops.StopFlag = c.StopRequest;
        TRunner runner(ops);
        const auto end = runner.Run({c.Mode, Dir / c.Input, dest});
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, std::nullopt);
        EXPECT_EQ(end->Stopped, c.EndStopped);
        if (c.Written != nullptr)
            EXPECT_TRUE(Exists(dest + NativePath("/") + c.Written));
        else
            EXPECT_TRUE(ListDir(dest).empty()); // stopped before the first item
    }
}

TEST_F(RunnerTest, AnErrorEndsTheRunWithItsText) {
    std::optional<std::string> seenByFinish = "not called";
    const auto end = GuardedRun(Runner, {TMode::Archive, Dir / "missing.pkg", Dir / "out"},
                                [&](const TRunEnd& soFar) {
                                    seenByFinish = soFar.Error;
                                    EXPECT_EQ(Runner.State(), TRunState::Running);
                                });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->Error, "File not found");
    EXPECT_EQ(seenByFinish, end->Error);
    EXPECT_FALSE(end->Stopped);
    EXPECT_EQ(Runner.State(), TRunState::Idle);
    EXPECT_TRUE(GuardedRun(Runner, {TMode::Archive, Dir / "missing.pkg", Dir / "out"}).has_value());
}

// The file an error concerns: the output or folder the run named, or else the run's input.
TEST_F(RunnerTest, TheEndNamesTheFileTheErrorConcerns) {
    const TBytes zl = Zl02(TextData(1000));
    TBytes damagedZl = zl;
    damagedZl[20] ^= 0xFF;
    TEntry far = Stored("far", "abc");
    far.Offset = 0x7000000;
    const auto readOnly = [](const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, ToBytes("old"));
        MakeReadOnly(path);
    };
    struct TCase {
        const char* Name;
        TMode Mode;
        std::function<TBytes()> Input; // written as "in"; none: no input file
        std::string Dest;              // below the test's folder
        std::function<void(const std::string& dest)> Prepare;
        std::optional<std::string> Error;
        std::string File; // below the test's folder; "" for none
        std::function<void(TFaultyFileSystem&)> Faults = nullptr;
    };
    const auto archive = [](const TEntry& root) {
        return [root] { return BuildArchive(root).Bytes; };
    };
    const TCase cases[] = {
        {"a run that ends well", TMode::Archive, archive(Group("", {Stored("a", "1")})), "out",
         nullptr, std::nullopt, ""},
        {"a missing archive", TMode::Archive, nullptr, "out", nullptr, "File not found", "in"},
        {"a damaged catalogue", TMode::Archive,
         [] {
             TBytes bytes = BuildArchive(ManyItems(3)).Bytes;
             bytes.resize(4 + GroupHeaderSize + 100);
             return bytes;
         },
         "out", nullptr, "Read beyond end of file", "in"},
        {"a folder at a small file's name", TMode::Archive,
         archive(Group("", {Group("g", {Stored("a", "1"), Stored("b", "2")})})), "out",
         [](const std::string& dest) { std::filesystem::create_directories(dest + NativePath("/g/b/inside")); },
         "File access denied", "out/g/b"},
        {"a read-only file at a compressed item's name", TMode::Archive,
         archive(Group("", {Stored("a", "1"), Compressed("c", TextData(500))})), "out",
         [&](const std::string& dest) { readOnly(dest + NativePath("/c")); }, "File access denied", "out/c"},
        {"a file at a group's folder name", TMode::Archive,
         archive(Group("", {Group("blocker", {Stored("x", "1")})})), "out",
         [](const std::string& dest) {
             std::filesystem::create_directories(dest);
             WriteFile(dest + NativePath("/blocker"), ToBytes("a file"));
         },
         "Invalid filename", "out/blocker/x"},
        {"a small file whose data cannot be read", TMode::Archive,
         [] {
             TEntry bad = Stored("b", "2");
             bad.Offset = 0x80000000u;
             return BuildArchive(Group("", {Group("g", {Stored("a", "1"), bad})})).Bytes;
         },
         "out", nullptr, "I/O error 22", "out/g/b"},
        // It cannot be made, which shows when its first file is written.
        {"a destination below a file", TMode::Archive, archive(ManyItems(1)), "plain/out",
         [](const std::string& dest) {
             WriteFile(std::filesystem::path(dest).parent_path().string(), ToBytes("a file"));
         },
         "Invalid filename", "plain/out"},
        {"incomplete files", TMode::Archive, archive(Group("", {far, Stored("b", "1")})), "out",
         nullptr, "Incomplete files: 1", "in"},
        {"a missing ZL file", TMode::SingleFile, nullptr, "out", nullptr, "File not found", "in"},
        {"not a ZL file", TMode::SingleFile, archive(ManyItems(1)), "out", nullptr, "Not a ZL file",
         "in"},
        {"damaged ZL data", TMode::SingleFile, [&] { return damagedZl; }, "out", nullptr,
         "Damaged compressed data", "in"},
        {"a read-only file at the ZL output", TMode::SingleFile, [&] { return zl; }, "out",
         [&](const std::string& dest) { readOnly(dest + NativePath("/in")); }, "File access denied", "out/in"},
        {"a read-only file at a ZL01 output", TMode::SingleFile,
         [] { return Zl01(TextData(1000)); }, "out",
         [&](const std::string& dest) { readOnly(dest + NativePath("/in")); }, "File access denied", "out/in"},
        // Written in place where the file system keeps reserved room, as any file elsewhere.
        {"a ZL output that cannot be named", TMode::SingleFile, [&] { return zl; }, "out",
         nullptr, "File access denied", "out/in",
         [](TFaultyFileSystem& fs) {
             using TCall = TFaultyFileSystem::TCall;
             for (TCall call : {TCall::LinkUnnamed, TCall::Link, TCall::Rename})
                 fs.Fail(call, EACCES);
         }},
        // A single file's folder that cannot be made fails as its output.
        {"a ZL destination below a file", TMode::SingleFile, [&] { return zl; }, "plain/out",
         [](const std::string& dest) {
             WriteFile(std::filesystem::path(dest).parent_path().string(), ToBytes("a file"));
         },
         "Invalid filename", "plain/out/in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        if (c.Input)
            WriteFile(dir / "in", c.Input());
        if (c.Prepare)
            c.Prepare(dir / c.Dest);
        TFaultyFileSystem fs;
        if (c.Faults)
            c.Faults(fs);
        TFakeOps ops;
        TRunner runner(ops, fs);
        const auto end = runner.Run({c.Mode, dir / "in", dir / c.Dest});
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, c.Error);
        EXPECT_EQ(end->ErrorFile, c.File.empty() ? "" : dir / c.File);
    }
}

// A stop asked while a large item is written, at an event pump inside it, ends the run after that
// item: the item is whole under its name and the next one is not written; the end carries the
// progress as it stood after the item.
TEST_F(RunnerTest, AStopInsideALargeItemEndsTheRunAfterIt) {
    for (const auto& c : LargeItemCases()) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out";
        const std::string big = JoinPath(out, "big");
        WriteFile(dir / "in.pkg", BuildArchive(Group("", {c.Item, Stored("next", "n")})).Bytes);
        Ops.Raw = c.Raw;
        int pumpsInside = 0;
        Ops.OnPump = [&](TFakeOps& o) {
            if (o.Statuses.empty() || o.Statuses.back() != big || o.Lines.back().ends_with(big))
                return;
            ++pumpsInside;
            Runner.Stop();
        };
        const auto end = GuardedRun(Runner, {TMode::Archive, dir / "in.pkg", out});
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, std::nullopt);
        EXPECT_TRUE(end->Stopped);
        EXPECT_EQ(pumpsInside, 2); // after the first step and the second, the stop already asked
        EXPECT_EQ(ListDir(out), Lines{"big"});
        if (c.Raw)
            EXPECT_EQ(ReadFile(big).size(), c.FileSize);
        else
            EXPECT_EQ(ReadFile(big), c.Item.Data);
        EXPECT_TRUE(Ops.Lines.back().ends_with(big));
        const std::uint64_t size = c.Item.Data.size();
        EXPECT_EQ(Fields(end->Progress), Fields({true, 1, 2, size, size + 1}));
        EXPECT_EQ(end->Tally.Files, 1u);
        EXPECT_EQ(end->Tally.Bytes, c.FileSize);
    }
}

// A run that fails inside a large item ends with the progress it reported last: the share of
// the item written by then.
TEST_F(RunnerTest, AnErrorInsideALargeItemLeavesTheProgressReportedLast) {
    const std::uint64_t step = TItemProgress::Step;
    for (const auto& c : LargeItemCases()) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(
            dir / "in.pkg",
            BuildArchive(Group("", {Stored("first", "123"), c.Item, Stored("next", "n")})).Bytes);
        TFaultyFileSystem fs;
        fs.FillAfter(3 + step + step / 2); // the disk fills between the item's first two steps
        TFakeOps ops;
        ops.Raw = c.Raw;
        TRunner runner(ops, fs);
        const auto end = GuardedRun(runner, {TMode::Archive, dir / "in.pkg", dir / "out"});
        ASSERT_TRUE(end.has_value());
        EXPECT_NE(end->Error, std::nullopt);
        ASSERT_FALSE(ops.RunReports.empty());
        const std::uint64_t size = c.Item.Data.size();
        const TRunProgress expected{true, 1, 3, 3 + size * step / c.FileSize, 3 + size + 1};
        EXPECT_EQ(Fields(ops.RunReports.back().Progress), Fields(expected));
        EXPECT_EQ(Fields(end->Progress), Fields(expected));
    }
}

// What a run wrote, however it ended, and how long its work took: the front end's finishing
// step is not part of it.
TEST_F(RunnerTest, TheEndCarriesWhatWasWrittenAndHowLongItTook) {
    const TBytes content = TextData(3000);
    TEntry far = Stored("far", "abcd");
    far.Offset = 0x7000000;
    struct TCase {
        const char* Name;
        TMode Mode;
        TBytes Input;
        bool StopAtFirstPump;
        std::optional<std::string> Error;
        TRunTally Tally;
        TRunProgress Progress; // an archive run's last, none for a single file
    };
    const TCase cases[] = {
        // Three one-byte files in "sub", then "last" with "end".
        {"an archive",
         TMode::Archive,
         BuildArchive(ManyItems(3)).Bytes,
         false,
         std::nullopt,
         {4, 1, 6},
         {true, 4, 4, 6, 6}},
        {"an archive stopped after its first file",
         TMode::Archive,
         BuildArchive(ManyItems(3)).Bytes,
         true,
         std::nullopt,
         {1, 1, 1},
         {true, 1, 4, 1, 6}},
        {"an archive with an incomplete file",
         TMode::Archive,
         BuildArchive(Group("", {Group("g", {}), far})).Bytes,
         false,
         "Incomplete files: 1",
         {1, 1, 4},
         {true, 1, 1, 4, 4}},
        {"a ZL02 file", TMode::SingleFile, Zl02(content), false, std::nullopt, {1, 0, 3000}, {}},
        {"a ZL01 file", TMode::SingleFile, Zl01(content), false, std::nullopt, {1, 0, 3000}, {}},
        {"not a ZL file",
         TMode::SingleFile,
         ToBytes("nothing"),
         false,
         "Not a ZL file",
         {0, 0, 0},
         {}},
    };
    using TClock = std::chrono::steady_clock;
    const auto pause = std::chrono::milliseconds(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(dir / "in", c.Input);
        Ops.OnPump = [&](TFakeOps&) {
            if (c.StopAtFirstPump)
                Runner.Stop();
        };
        const auto before = TClock::now();
        const auto end = GuardedRun(Runner, {c.Mode, dir / "in", dir / "out"},
                                    [&](const auto&) { std::this_thread::sleep_for(pause); });
        const double took = std::chrono::duration<double>(TClock::now() - before).count();
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, c.Error);
        EXPECT_EQ(end->Stopped, c.StopAtFirstPump);
        EXPECT_EQ(end->Tally.Files, c.Tally.Files);
        EXPECT_EQ(end->Tally.Folders, c.Tally.Folders);
        EXPECT_EQ(end->Tally.Bytes, c.Tally.Bytes);
        EXPECT_EQ(Fields(end->Progress), Fields(c.Progress));
        EXPECT_GE(end->Seconds, 0.0);
        EXPECT_LE(end->Seconds, took - std::chrono::duration<double>(pause).count());
    }
}

} // namespace
