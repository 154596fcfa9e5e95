// Keep: what stands at an item's path is left as it is and logged as KEEP.
#include "tests/archive/SystemCases.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// Whatever stands at an item's path is kept as it is, with a KEEP line in place of the item's,
// showing its address like every line; the item counts as done and kept, not as written.
TEST(Keep, LeavesWhateverStandsAtAnItemsPath) {
    std::vector<TStandingCase> cases = {
        {"a file", [](const std::string& at) { WriteFile(at, ToBytes("old")); },
         [](const std::string& at) { EXPECT_EQ(Slurp(at), "old"); }},
        {"a read-only file",
         [](const std::string& at) {
             WriteFile(at, ToBytes("old"));
             MakeReadOnly(at);
         },
         [](const std::string& at) { EXPECT_EQ(Slurp(at), "old"); }},
        {"a folder", [](const std::string& at) { std::filesystem::create_directory(PathOf(at)); },
         [](const std::string& at) {
             EXPECT_TRUE(IsDir(at));
             EXPECT_TRUE(ListDir(at).empty());
         }},
    };
    // Small stored files (written ahead), a large one and a compressed one.
    const std::vector<std::string> names = {"small", "big", "packed"};
    const TEntry root =
        Group("", {Group("g", {Stored("small", "new"), Stored("big", TextData(2 * 1024 * 1024)),
                               Compressed("packed", TextData(5000)), Stored("fresh", "fresh")})});
    const TArchive archive = BuildArchive(root);
    for (auto& c : SystemStandingCases())
        cases.push_back(std::move(c));
    for (const auto& c : cases)
        for (const std::string& name : names)
            for (const bool shown : {false, true}) {
                SCOPED_TRACE(std::string(c.Name) + " at " + name + (shown ? ", addresses" : ""));
                TTempDir dir;
                const std::string out = dir / "out";
                std::filesystem::create_directories(out + NativePath("/g"));
                c.Place(out + NativePath("/g/") + name);
                TFakeOps ops;
                ops.Addr = shown;
                const auto run =
                    RunArchive(dir, archive.Bytes, ops, out, RealFileSystem(), {{}, true});
                EXPECT_EQ(run.Error, std::nullopt);
                Lines expected = {ExpectedLine("GRP ", shown, 8, out),
                                  ExpectedLine("GRP ", shown, archive.Places.at("g").DataAt + 4,
                                               out + NativePath("/g"))};
                for (const std::string item : {"small", "big", "packed", "fresh"})
                    expected.push_back(ExpectedLine(item == name       ? "KEEP"
                                                    : item == "packed" ? "ZL02"
                                                                       : "FILE",
                                                    shown,
                                                    archive.Places.at("g/" + item).DataAt + 4,
                                                    out + NativePath("/g/") + item));
                EXPECT_EQ(run.Lines, expected);
                c.Check(out + NativePath("/g/") + name);
                EXPECT_EQ(Slurp(out + NativePath("/g/fresh")), "fresh");
                // Done for the progress, not written for the tally.
                ASSERT_FALSE(ops.RunReports.empty());
                EXPECT_EQ(ops.RunReports.back().Progress.FilesDone, 4u);
                EXPECT_EQ(ops.RunReports.back().Progress.BytesDone,
                          ops.RunReports.back().Progress.BytesTotal);
                EXPECT_EQ(run.Tally.Files, 3u);
                EXPECT_EQ(run.Tally.Kept, 1u);
            }
}

// Two items of one name in one group: the first is written, the second is kept, though both
// were started ahead of their turns; the first one's content stays on disk. Without Keep the
// second replaces the first, as always.
TEST(Keep, TheSecondOfTwoItemsOfOneNameIsKept) {
    std::vector<TEntry> items;
    for (int f = 0; f < 20; ++f)
        items.push_back(Stored("f" + std::to_string(f % 10), "content " + std::to_string(f)));
    // Written after the kept ones: what was started ahead for them is gone by its turn.
    items.push_back(Stored("last", "end"));
    const TBytes archive = BuildArchive(Group("", {Group("g", items)})).Bytes;
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "replace");
        TTempDir dir;
        TFakeOps ops;
        const std::string out = dir / "out";
        // The writer is given time to start every file ahead.
        ops.OnPump = [](TFakeOps& o) {
            if (o.Pumps == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        const auto run = RunArchive(dir, archive, ops, out, RealFileSystem(), {{}, keep});
        EXPECT_EQ(run.Error, std::nullopt);
        ASSERT_EQ(run.Lines.size(), 23u);
        for (int f = 0; f < 20; ++f) {
            const std::string tag = keep && f >= 10 ? "KEEP" : "FILE";
            EXPECT_EQ(run.Lines[2 + f],
                      tag + ": " + out + NativePath("/g/f") + std::to_string(f % 10));
        }
        for (int f = 0; f < 10; ++f)
            EXPECT_EQ(Slurp(out + NativePath("/g/f") + std::to_string(f)),
                      "content " + std::to_string(keep ? f : f + 10));
        EXPECT_EQ(run.Lines[22], "FILE: " + out + NativePath("/g/last"));
        EXPECT_EQ(Slurp(out + NativePath("/g/last")), "end");
        EXPECT_EQ(ListDir(out + NativePath("/g")).size(), 11u); // nothing else, no temporary name
        EXPECT_EQ(run.Tally.Files, keep ? 11u : 21u);
        EXPECT_EQ(run.Tally.Kept, keep ? 10u : 0u);
        EXPECT_EQ(ops.RunReports.back().Progress.FilesDone, 21u);
    }
}

} // namespace
