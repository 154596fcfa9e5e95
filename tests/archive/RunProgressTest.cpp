// An archive run's progress: the count's totals first, then each file the walk handles.
#include "archive/FileCount.h"
#include "archive/ItemProgress.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"
#include "tests/archive/WalkTrees.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// The progress of an archive run, field by field, as gtest prints and compares it.
auto Fields(const TRunProgress& p) {
    return std::make_tuple(p.Counted, p.FilesDone, p.FilesTotal, p.BytesDone, p.BytesTotal);
}

struct TFileSeen {
    std::string Path; // below the root as the walk shows it: each name as stored
    std::uint32_t Size;
};

// The file items below `group` that the walk handles, in walk order: every item of a known file
// kind, passed over or not, and those of the groups it enters (none named with "..").
void FilesTheWalkHandles(const TEntry& group, const std::string& path,
                         std::vector<TFileSeen>& files) {
    for (const TEntry& e : group.Children) {
        const std::string at = path.empty() ? e.Name : JoinPath(path, e.Name);
        if (e.Kind == StoredKind || e.Kind == CompressedKind)
            files.push_back({at, e.Size.value_or(static_cast<std::uint32_t>(e.Data.size()))});
        else if (e.Kind == GroupKind && !HasDotDotComponent(e.Name))
            FilesTheWalkHandles(e, at, files);
    }
}

// The first report gives the totals of the files the walk will reach; each file the walk
// handles, written, written short or passed over, then moves it on by one file and that file's
// size, right after its lines; groups and other kinds move nothing.
TEST(RunProgress, FollowsEveryFileTheWalkHandles) {
    TEntry far = Stored("cut", "0123456789");
    far.Offset = 0x7000000; // nothing there: written as zeros and reported
    TEntry smallFiles = Group("small", {});
    for (int f = 0; f < 150; ++f)
        smallFiles.Children.push_back(Stored("f" + std::to_string(f), std::string(f % 7, 'x')));
    const std::pair<const char*, TEntry> cases[] = {
        {"a tree of every kind",
         Group("",
               {
                   Stored("a.txt", "alpha"),
                   Group("sub",
                         {
                             Compressed("c.bin", TextData(70000)),
                             Stored("big", TextData(TInputFile::BufferSize)),
                             OtherKind("k7", 7),
                             Group("deeper", {Stored("d", "ddd"), OtherKind("k0", 0)}),
                             Stored("../up.txt", "passed over"),
                         }),
                   Group("a/../..", {Stored("hidden", "not walked"), Stored("h2", "no")}),
                   Stored("z", ""),
                   far,
               })},
        // Named in order after being written ahead, more of them than are ever under way.
        {"small files written ahead", Group("", {Stored("first", "1"), smallFiles})},
    };
    for (const auto& [name, root] : cases) {
        SCOPED_TRACE(name);
        std::vector<TFileSeen> files;
        FilesTheWalkHandles(root, "", files);
        std::uint64_t bytes = 0;
        for (const TFileSeen& f : files)
            bytes += f.Size;
        TTempDir dir;
        TFakeOps ops;
        const auto run = RunArchive(dir, BuildArchive(root).Bytes, ops);
        const std::string out = dir / "out";

        ASSERT_EQ(ops.RunReports.size(), files.size() + 1);
        const auto files32 = static_cast<std::uint32_t>(files.size());
        EXPECT_EQ(Fields(ops.RunReports[0].Progress), Fields({true, 0, files32, 0, bytes}));
        EXPECT_EQ(ops.RunReports[0].LinesBefore, 1u); // after the root's line
        std::uint64_t done = 0;
        for (std::uint32_t k = 1; k <= files32; ++k) {
            const TFileSeen& file = files[k - 1];
            SCOPED_TRACE(file.Path);
            done += file.Size;
            const auto& report = ops.RunReports[k];
            EXPECT_EQ(Fields(report.Progress), Fields({true, k, files32, done, bytes}));
            ASSERT_GE(report.LinesBefore, 1u);
            ASSERT_LE(report.LinesBefore, run.Lines.size());
            const std::string& line = run.Lines[report.LinesBefore - 1];
            const std::string suffix = ": " + JoinPath(out, file.Path);
            EXPECT_EQ(line.substr(line.size() - std::min(line.size(), suffix.size())), suffix);
        }
        EXPECT_EQ(ops.RunReports.back().Progress.Percent(), 100u);
    }
}

// Inside a large item the walk reports the run's progress every TItemProgress::Step bytes
// written, each time letting the front end's events through, on its own thread; the item's bar
// follows the bytes (a raw copy moves none). The item's share stays below its size and only the
// report after it counts it whole, so that the progress only ever grows and ends at its totals.
TEST(RunProgress, MovesInsideALargeItem) {
    const std::uint64_t step = TItemProgress::Step;
    const auto text = [](std::uint64_t size) { return TextData(std::size_t(size), 7); };
    const TBytes noise = NoiseData(std::size_t(2 * step + 999), 7);
    struct TCase {
        const char* Name;
        TEntry Item; // named "big"
        bool Raw;
        std::uint64_t Written; // the bytes its writer goes through
        bool Bar;
    };
    const TCase cases[] = {
        {"stored", Stored("big", text(2 * step + 12345)), false, 2 * step + 12345, true},
        {"stored, two steps exactly", Stored("big", text(2 * step)), false, 2 * step, true},
        {"stored, just below a step", Stored("big", text(step - 1)), false, step - 1, true},
        {"compressed", Compressed("big", text(2 * step + 12345)), false, 2 * step + 12345, true},
        {"compressed, two steps exactly", Compressed("big", text(2 * step)), false, 2 * step, true},
        // From chunk 1's data to the end of the last chunk.
        {"copied raw", Compressed("big", noise), true, ChunkStream(Chunks(noise)).size() - 4,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto size = static_cast<std::uint32_t>(c.Item.Data.size());
        const TEntry root =
            Group("", {Stored("first", "12345"), Group("g", {c.Item}), Stored("after", "z")});
        TTempDir dir;
        TFakeOps ops;
        ops.Raw = c.Raw;
        const std::string big = JoinPath(dir / "out", NativePath("g/big"));
        const std::thread::id walk = std::this_thread::get_id();
        std::size_t pumpsInside = 0;
        ops.OnPump = [&](TFakeOps& o) {
            EXPECT_EQ(std::this_thread::get_id(), walk);
            // The item's path is shown and its line not yet logged.
            if (!o.Statuses.empty() && o.Statuses.back() == big && !o.Lines.back().ends_with(big))
                ++pumpsInside;
        };
        const auto run = RunArchive(dir, BuildArchive(root).Bytes, ops);
        ASSERT_EQ(run.Error, std::nullopt);
        EXPECT_EQ(ReadFile(big).size(), c.Raw ? c.Written : size);

        const auto line = std::find_if(run.Lines.begin(), run.Lines.end(),
                                       [&](const std::string& l) { return l.ends_with(big); });
        ASSERT_NE(line, run.Lines.end());
        const auto before = static_cast<std::size_t>(line - run.Lines.begin());
        // The item's share after every whole step, of the bytes its writer goes through.
        std::vector<std::uint64_t> expected;
        for (std::uint64_t done = step; done < c.Written; done += step)
            expected.push_back(5 + std::uint64_t{size} * done / c.Written);
        std::vector<std::uint64_t> inside;
        for (const auto& report : ops.RunReports)
            if (report.LinesBefore == before) {
                EXPECT_EQ(report.Progress.FilesDone, 1u);
                inside.push_back(report.Progress.BytesDone);
            }
        EXPECT_EQ(inside, expected);
        EXPECT_EQ(pumpsInside, expected.size());

        // Never backwards, never past the totals, and the item whole once done.
        const std::uint64_t total = 5 + std::uint64_t{size} + 1;
        std::uint64_t last = 0;
        unsigned lastPercent = 0;
        for (const auto& report : ops.RunReports) {
            const TRunProgress& p = report.Progress;
            EXPECT_TRUE(p.Counted);
            EXPECT_EQ(p.BytesTotal, total);
            EXPECT_GE(p.BytesDone, last);
            EXPECT_GE(p.Percent(), lastPercent);
            EXPECT_LE(p.BytesDone, total);
            if (p.FilesDone == 2) {
                EXPECT_EQ(report.LinesBefore, before + 1);
                EXPECT_EQ(p.BytesDone, 5 + std::uint64_t{size});
            }
            last = p.BytesDone;
            lastPercent = p.Percent();
        }
        EXPECT_EQ(Fields(ops.RunReports.back().Progress), Fields({true, 3, 3, total, total}));

        // The item's bar: 0, up to its size, and 0 again.
        if (!c.Bar) {
            EXPECT_TRUE(ops.ProgressMax.empty());
            EXPECT_TRUE(ops.ProgressPos.empty());
            continue;
        }
        EXPECT_EQ(ops.ProgressMax, std::vector<std::uint32_t>{size});
        ASSERT_GE(ops.ProgressPos.size(), 3u);
        EXPECT_EQ(ops.ProgressPos.front(), 0u);
        EXPECT_EQ(ops.ProgressPos.back(), 0u);
        EXPECT_EQ(ops.ProgressPos[ops.ProgressPos.size() - 2], size);
        EXPECT_TRUE(std::is_sorted(ops.ProgressPos.begin(), ops.ProgressPos.end() - 1));
        // Where the run's progress went inside the item, the bar had gone too.
        for (const std::uint64_t done : expected)
            EXPECT_TRUE(std::find(ops.ProgressPos.begin(), ops.ProgressPos.end(), done - 5) !=
                        ops.ProgressPos.end())
                << done;
    }
}

TEST(RunProgress, PercentGoesByBytesOrByFiles) {
    TEntry nowhere = Group("lost", {});
    nowhere.Offset = 0x7000000; // the count cannot read it
    struct TCase {
        const char* Name;
        TEntry Root;
        std::vector<unsigned> Percents; // at the count, then after every file
    };
    const TCase cases[] = {
        {"by bytes", Group("", {Stored("one", "1"), Stored("three", "333")}), {0, 25, 100}},
        {"by bytes, the larger first",
         Group("", {Stored("three", "333"), Stored("one", "1")}),
         {0, 75, 100}},
        {"by files when every file is empty",
         Group("", {Stored("e1", ""), Stored("e2", ""), OtherKind("k", 9), Stored("e3", "")}),
         {0, 33, 66, 100}},
        {"an empty archive", Group("", {}), {100}},
        {"not counted", Group("", {Stored("one", "1"), nowhere}), {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        RunArchive(dir, BuildArchive(c.Root).Bytes, ops);
        std::vector<unsigned> percents;
        for (const auto& report : ops.RunReports)
            percents.push_back(report.Progress.Percent());
        EXPECT_EQ(percents, c.Percents);
    }
}

// A stop ends the run short of its totals; one asked before the count ends leaves it not
// counted. A long catalogue lets events through while it is counted.
TEST(RunProgress, AStoppedRunStopsShort) {
    TEntry manyRecords = Group("g1", {});
    for (std::uint32_t i = 0; i < CountPumpRecords; ++i)
        manyRecords.Children.push_back(OtherKind("k", 9));
    const TEntry longCatalogue = Group("", {manyRecords, Group("g2", {Stored("f", "x")})});
    struct TCase {
        const char* Name;
        TEntry Root;
        std::function<void(TFakeOps&)> OnPump;
        bool StoppedFirst;
        std::vector<std::tuple<bool, std::uint32_t, std::uint32_t, std::uint64_t, std::uint64_t>>
            Reports;
        int Pumps;
    };
    const TCase cases[] = {
        {"stopped after the second file",
         SampleTree(),
         [](TFakeOps& o) {
             if (o.Lines.back().ends_with(NativePath("/sub/b.txt")))
                 o.StopFlag = true;
         },
         false,
         {{true, 0, 4, 0, 18}, {true, 1, 4, 5, 18}, {true, 2, 4, 9, 18}},
         3},
        {"stopped before the run", SampleTree(), nullptr, true, {{false, 0, 0, 0, 0}}, 0},
        {"stopped while counting",
         longCatalogue,
         [](TFakeOps& o) { o.StopFlag = true; },
         false,
         {{false, 0, 0, 0, 0}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        ops.OnPump = c.OnPump;
        ops.StopFlag = c.StoppedFirst;
        const auto run = RunArchive(dir, BuildArchive(c.Root).Bytes, ops);
        EXPECT_EQ(run.Error, std::nullopt);
        std::vector<std::tuple<bool, std::uint32_t, std::uint32_t, std::uint64_t, std::uint64_t>>
            reports;
        for (const auto& report : ops.RunReports)
            reports.push_back(Fields(report.Progress));
        EXPECT_EQ(reports, c.Reports);
        EXPECT_LT(ops.RunReports.back().Progress.Percent(), 100u);
        EXPECT_EQ(ops.Pumps, c.Pumps);
        EXPECT_EQ(run.Tally.Files, ops.RunReports.back().Progress.FilesDone);
    }
}

// Where the count cannot read the catalogue the run is not counted, and the walk logs and ends
// exactly as it would without a count; a group the walk passes over is not read by the count
// either, whatever it holds.
TEST(RunProgress, WhatTheCountCannotReadIsLeftToTheWalk) {
    struct TCase {
        const char* Name;
        std::function<TArchive()> Make;
        std::function<Lines(const std::string& out)> Expected;
        std::optional<std::string> Error;
        bool Counted;
    };
    const auto sampleCut = [] {
        auto a = BuildArchive(Group(
            "", {Stored("a", "alpha"), Group("sub", {Stored("b", "beta"), Stored("c", "gamma")})}));
        a.Bytes.resize(a.Places["sub"].DataAt + GroupHeaderSize + ItemRecordSize + 100);
        return a;
    };
    const TCase cases[] = {
        {"a group cycle filling the group table",
         [] {
             auto a = BuildArchive(Group("", {Group("s", {})}));
             PutWord(a.Bytes, a.Places["s"].RecordAt + RecOffset,
                     static_cast<std::uint32_t>(a.Places[""].DataAt));
             return a;
         },
         [](const std::string& out) {
             Lines lines;
             std::string path = out;
             for (int g = 0; g <= 1000; ++g, path += NativePath("/s"))
                 lines.push_back("GRP : " + path);
             return lines;
         },
         "Range check error", false},
        {"an item table cut short", sampleCut,
         [](const std::string& out) {
             return Lines{"GRP : " + out, "FILE: " + out + NativePath("/a"),
                          "GRP : " + out + NativePath("/sub")};
         },
         "Read beyond end of file", false},
        {"the root past the end",
         [] {
             auto a = BuildArchive(SampleTree());
             PutWord(a.Bytes, 0, 0x7000000);
             return a;
         },
         [](const std::string& out) { return Lines{"GRP : " + out}; }, "Read beyond end of file",
         false},
        {"an item total of 2^31 in a sub-group",
         [] {
             TEntry sub = Group("sub", {Stored("x", "1")});
             sub.ItemTotal = 0x80000000;
             return BuildArchive(Group("", {Stored("a", "1"), sub}));
         },
         [](const std::string& out) {
             return Lines{"GRP : " + out, "FILE: " + out + NativePath("/a"),
                          "GRP : " + out + NativePath("/sub")};
         },
         "Range check error", false},
        {"a group passed over that points nowhere",
         [] {
             TEntry up = Group("x/..", {Stored("y", "1")});
             up.Offset = 0x7000000;
             return BuildArchive(Group("", {Stored("a", "1"), up}));
         },
         [](const std::string& out) {
             return Lines{"GRP : " + out, "FILE: " + out + NativePath("/a"),
                          "SKIP: " + JoinPath(out, "x/..")};
         },
         std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TFakeOps ops;
        const auto run = RunArchive(dir, c.Make().Bytes, ops);
        EXPECT_EQ(run.Error, c.Error);
        EXPECT_EQ(run.Lines, c.Expected(dir / "out"));
        ASSERT_FALSE(ops.RunReports.empty());
        EXPECT_EQ(ops.RunReports[0].Progress.Counted, c.Counted);
        // Not counted, the files the walk handles still move it on, one by one.
        for (std::uint32_t k = 0; k < ops.RunReports.size(); ++k) {
            EXPECT_EQ(ops.RunReports[k].Progress.Counted, c.Counted);
            EXPECT_EQ(ops.RunReports[k].Progress.FilesDone, k);
            if (!c.Counted) {
                EXPECT_EQ(ops.RunReports[k].Progress.FilesTotal, 0u);
                EXPECT_EQ(ops.RunReports[k].Progress.BytesTotal, 0u);
            }
        }
    }
}

} // namespace
