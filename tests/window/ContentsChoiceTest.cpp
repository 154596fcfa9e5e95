// Check boxes over an archive's contents, the selected paths they make, and the runs given them.
#include "window/ContentsChoice.h"

#include "run/Runner.h"
#include "tests/support/RunHelpers.h"
#include "tests/window/ContentsTrees.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// One click: a path ("" for the whole archive) checked or unchecked.
struct TClick {
    std::string Path;
    // The state asked for, not a toggle: asking for the same state twice is the same as asking
    // once.
    bool Checked;
};

// Clicks are applied in order, each on the state the ones before it left. As "" stands for the
// root here, an entry whose own path is "" cannot be clicked this way; the test of names ending
// empty calls SetChecked itself.
void Apply(TContentsChoice& choice, const TContents& contents, const std::vector<TClick>& clicks) {
    for (const TClick& click : clicks)
        choice.SetChecked(click.Path.empty() ? ContentsRoot : IndexOf(contents, click.Path),
                          click.Checked);
}

// Every entry that is not unchecked, in walk order: "C path" or "P path".
Lines States(const TContentsChoice& choice, const TContents& contents) {
    // The root is not an entry, so its state is missing from this list and each case gives it
    // separately. An entry left out of the list is unchecked.
    Lines states;
    for (std::uint32_t i = 0; i < contents.Count(); ++i) {
        const TCheck check = choice.Check(static_cast<std::int32_t>(i));
        if (check != TCheck::Unchecked)
            states.push_back((check == TCheck::Checked ? "C " : "P ") + contents.Entry(i).Path);
    }
    return states;
}

// Each case starts from a fresh choice, applies its clicks, and compares four views of the result:
// the root's box, the entries' boxes, the selected paths and the number of files. They can differ:
// an empty group is checked and selected, yet counts no file.
TEST(ContentsChoice, GroupsFollowWhatTheyHoldAndTheSelectionNamesTheChecked) {
    struct TCase {
        const char* Name;
        std::vector<TClick> Clicks;
        TCheck Root;
        Lines States;
        std::vector<std::string> Selection;
        std::uint32_t Files;
    };
    using C = TCheck;
    // All 23 entries: 15 files, 5 groups, and 3 that no run writes (data/odd, ../up and g/..).
    // Those three have no state of their own and show their holder's when it is checked. When the
    // holder is only partly checked they show as unchecked, which is why "everything but one"
    // lists neither ../up nor g/.. .
    const Lines all = {"C readme.txt",
                       "C data",
                       "C data/a.TXT",
                       "C data/b.bin",
                       "C data/deep",
                       "C data/deep/c.txt",
                       "C data/deep/empty",
                       "C data/odd",
                       "C Папка",
                       "C Папка/Файл.txt",
                       "C Папка/ЁЛКА",
                       "C Папка/Ґ.dat",
                       "C star",
                       "C star/a*b",
                       "C star/aXb",
                       "C star/[x].txt",
                       "C star/x.txt",
                       "C star/q?",
                       "C star/qq",
                       "C star/back\\slash",
                       "C ../up",
                       "C g/..",
                       "C dir/inner.txt"};
    // The shortest selection for everything: a wholly checked group stands for what it holds. The
    // entries ../up and g/.. are left out although their boxes show as checked, since no run
    // writes them.
    const std::vector<std::string> top = {"readme.txt", "data", "Папка", "star", "dir/inner.txt"};
    // To trace one case: with data checked and data/deep/c.txt then unchecked, data/deep still
    // holds the checked group empty, so it and data become partial. Neither can be selected whole
    // any more, so the selection names a.TXT, b.bin and data/deep/empty, and the count falls from
    // 3 to 2. Checking c.txt again brings back the single path data.
    const TCase cases[] = {
        {"nothing", {}, C::Unchecked, {}, {}, 0},
        {"one file deep down",
         {{"data/deep/c.txt", true}},
         C::Partial,
         {"P data", "P data/deep", "C data/deep/c.txt"},
         {"data/deep/c.txt"},
         1},
        {"a group: all it holds, by its own path",
         {{"data/deep", true}},
         C::Partial,
         {"P data", "C data/deep", "C data/deep/c.txt", "C data/deep/empty"},
         {"data/deep"},
         1},
        {"a group with an unknown record: it shows its group's state",
         {{"data", true}},
         C::Partial,
         {"C data", "C data/a.TXT", "C data/b.bin", "C data/deep", "C data/deep/c.txt",
          "C data/deep/empty", "C data/odd"},
         {"data"},
         3},
        {"one file taken out of a checked group",
         {{"data", true}, {"data/b.bin", false}},
         C::Partial,
         {"P data", "C data/a.TXT", "C data/deep", "C data/deep/c.txt", "C data/deep/empty"},
         {"data/a.TXT", "data/deep"},
         2},
        {"checked one by one, the group becomes checked (the unknown record does not count)",
         {{"data/a.TXT", true},
          {"data/b.bin", true},
          {"data/deep/c.txt", true},
          {"data/deep/empty", true}},
         C::Partial,
         {"C data", "C data/a.TXT", "C data/b.bin", "C data/deep", "C data/deep/c.txt",
          "C data/deep/empty", "C data/odd"},
         {"data"},
         3},
        {"an empty group alone keeps its own box",
         {{"data/deep/empty", true}},
         C::Partial,
         {"P data", "P data/deep", "C data/deep/empty"},
         {"data/deep/empty"},
         0},
        {"a change two levels down and back",
         {{"data", true}, {"data/deep/c.txt", false}, {"data/deep/c.txt", true}},
         C::Partial,
         {"C data", "C data/a.TXT", "C data/b.bin", "C data/deep", "C data/deep/c.txt",
          "C data/deep/empty", "C data/odd"},
         {"data"},
         3},
        {"a change two levels down",
         {{"data", true}, {"data/deep/c.txt", false}},
         C::Partial,
         {"P data", "C data/a.TXT", "C data/b.bin", "P data/deep", "C data/deep/empty"},
         {"data/a.TXT", "data/b.bin", "data/deep/empty"},
         2},
        {"everything", {{"", true}}, C::Checked, all, top, 15},
        {"every top group checked one by one",
         {{"readme.txt", true},
          {"data", true},
          {"Папка", true},
          {"star", true},
          {"dir/inner.txt", true}},
         C::Checked,
         all,
         top,
         15},
        {"everything, then nothing", {{"", true}, {"", false}}, C::Unchecked, {}, {}, 0},
        {"names that would be patterns are escaped",
         {{"star/a*b", true},
          {"star/[x].txt", true},
          {"star/q?", true},
          {"star/back\\slash", true}},
         C::Partial,
         {"P star", "C star/a*b", "C star/[x].txt", "C star/q?", "C star/back\\slash"},
         {"star/a\\*b", "star/\\[x].txt", "star/q\\?", "star/back\\\\slash"},
         4},
        {"everything but one",
         {{"", true}, {"star/aXb", false}},
         C::Partial,
         {"C readme.txt",
          "C data",
          "C data/a.TXT",
          "C data/b.bin",
          "C data/deep",
          "C data/deep/c.txt",
          "C data/deep/empty",
          "C data/odd",
          "C Папка",
          "C Папка/Файл.txt",
          "C Папка/ЁЛКА",
          "C Папка/Ґ.dat",
          "P star",
          "C star/a*b",
          "C star/[x].txt",
          "C star/x.txt",
          "C star/q?",
          "C star/qq",
          "C star/back\\slash",
          "C dir/inner.txt"},
         {"readme.txt", "data", "Папка", "star/a\\*b", "star/\\[x].txt", "star/x.txt", "star/q\\?",
          "star/qq", "star/back\\\\slash", "dir/inner.txt"},
         14},
        {"Cyrillic names",
         {{"Папка", true}, {"Папка/ЁЛКА", false}},
         C::Partial,
         {"P Папка", "C Папка/Файл.txt", "C Папка/Ґ.dat"},
         {"Папка/Файл.txt", "Папка/Ґ.dat"},
         2},
        {"what no run writes cannot be checked alone",
         {{"../up", true}, {"g/..", true}, {"data/odd", true}},
         C::Unchecked,
         {},
         {},
         0},
        {"nor unchecked alone",
         {{"", true}, {"../up", false}, {"data/odd", false}},
         C::Checked,
         all,
         top,
         15},
        {"a file checked twice counts once",
         {{"readme.txt", true},
          {"readme.txt", true},
          {"", true},
          {"readme.txt", false},
          {"readme.txt", false}},
         C::Partial,
         {"C data",
          "C data/a.TXT",
          "C data/b.bin",
          "C data/deep",
          "C data/deep/c.txt",
          "C data/deep/empty",
          "C data/odd",
          "C Папка",
          "C Папка/Файл.txt",
          "C Папка/ЁЛКА",
          "C Папка/Ґ.dat",
          "C star",
          "C star/a*b",
          "C star/aXb",
          "C star/[x].txt",
          "C star/x.txt",
          "C star/q?",
          "C star/qq",
          "C star/back\\slash",
          "C dir/inner.txt"},
         {"data", "Папка", "star", "dir/inner.txt"},
         14},
    };
    TTempDir dir;
    WriteFile(dir / "in.pkg", BuildArchive(ContentsTree()).Bytes);
    const TContents contents = TContents::Read(dir / "in.pkg");
    for (const auto& c : cases) {
        // Names the case in a failure message, as the checks below are shared by the whole table.
        SCOPED_TRACE(c.Name);
        TContentsChoice choice(contents);
        Apply(choice, contents, c.Clicks);
        EXPECT_EQ(choice.Check(ContentsRoot), c.Root);
        EXPECT_EQ(States(choice, contents), c.States);
        EXPECT_EQ(choice.Selection(), c.Selection);
        EXPECT_EQ(choice.CheckedFiles(), c.Files);
    }
}

// Every file below `folder`, sorted, '/' between names.
Lines FilesIn(const std::string& folder) {
    Lines files;
    // A folder that is not there counts as holding no files; the directory iterator would throw on
    // it.
    if (!IsDir(folder))
        return files;
    // Folders are passed over, so an empty one leaves no trace in the result: the case that
    // selects data/deep/empty expects an empty list.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    // The iterator promises no order, and the expected lists are compared in order.
    std::sort(files.begin(), files.end());
    return files;
}

// The contents' tree, with a group whose record leads to another group's header: its items
// are read, and unpacked, under both names.
TArchive SharedTree() {
    TEntry root = ContentsTree();
    root.Children.push_back(
        Group("shared", {Stored("s1", "1"), Group("sub", {Stored("s2", "2")})}));
    // Built empty, so that its record exists and can be redirected once the offsets are known.
    root.Children.push_back(Group("alias", {}));
    TArchive archive = BuildArchive(root);
    // Places is filled by BuildArchive, so this must come after it. The offset in alias's record
    // is overwritten with the place of shared's data; reading alias then finds alias/s1, alias/sub
    // and alias/sub/s2, the same items that stand under shared.
    PutWord(archive.Bytes, archive.Places["alias"].RecordAt + RecOffset,
            static_cast<std::uint32_t>(archive.Places["shared"].DataAt));
    return archive;
}

// A run given the Selection writes exactly the files checked, and every path it is given
// matches something. (Sorted by their bytes: Cyrillic names last.)
TEST(ContentsChoice, ARunGivenTheSelectionWritesExactlyTheCheckedFiles) {
    struct TCase {
        const char* Name;
        std::vector<TClick> Clicks;
        Lines Files;
    };
    // The plain neighbours show whether escaping works: as a pattern, star/a*b would also match
    // star/aXb, and star/[x].txt would match star/x.txt instead of itself. In "everything but a
    // few" the tree has 19 files, as s1 and s2 each count under both names; five are taken out,
    // one of them through the group alias/sub, and 14 are left.
    const TCase cases[] = {
        {"names holding pattern characters",
         {{"star/a*b", true},
          {"star/[x].txt", true},
          {"star/q?", true},
          {"star/back\\slash", true}},
         {"star/[x].txt", "star/a*b", "star/back\\slash", "star/q?"}},
        {"their plain neighbours",
         {{"star/aXb", true}, {"star/x.txt", true}, {"star/qq", true}},
         {"star/aXb", "star/qq", "star/x.txt"}},
        {"Cyrillic names",
         {{"Папка/Файл.txt", true}, {"Папка/ЁЛКА", true}},
         {"Папка/ЁЛКА", "Папка/Файл.txt"}},
        // Less the item named "dir/inner.txt": no run writes it where no folder "dir" stands.
        {"everything but a few",
         {{"", true},
          {"star/aXb", false},
          {"data/deep/c.txt", false},
          {"alias/sub", false},
          {"Папка/Ґ.dat", false},
          {"dir/inner.txt", false}},
         {"alias/s1", "data/a.TXT", "data/b.bin", "readme.txt", "shared/s1", "shared/sub/s2",
          "star/[x].txt", "star/a*b", "star/back\\slash", "star/q?", "star/qq", "star/x.txt",
          "Папка/ЁЛКА", "Папка/Файл.txt"}},
        {"one name of a shared group", {{"alias/s1", true}}, {"alias/s1"}},
        {"the other name, whole", {{"shared", true}}, {"shared/s1", "shared/sub/s2"}},
        {"a group inside it", {{"alias/sub", true}}, {"alias/sub/s2"}},
        {"an empty group makes no file", {{"data/deep/empty", true}}, {}},
    };
    TTempDir dir;
    const std::string archive = dir / "in.pkg";
    WriteFile(archive, SharedTree().Bytes);
    const TContents contents = TContents::Read(archive);
    // Contents can also be read in part, with an error text; the expected lists hold for a whole
    // read.
    ASSERT_EQ(contents.ErrorText(), "");
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TContentsChoice choice(contents);
        Apply(choice, contents, c.Clicks);
        // The files the boxes say are checked: the expected ones, no more.
        Lines checked;
        for (const TContentsEntry& e : contents.All())
            if (e.IsFile() && choice.Check(IndexOf(contents, e.Path)) == TCheck::Checked)
                checked.push_back(e.Path);
        // Entries come in walk order, with readme.txt first, while the expected files are sorted
        // by bytes.
        std::sort(checked.begin(), checked.end());
        EXPECT_EQ(checked, c.Files);
        // A shared item counts once for each name it is checked under.
        EXPECT_EQ(choice.CheckedFiles(), c.Files.size());

        // Each run gets a folder of its own, so files left by one case cannot pass for the output
        // of the next.
        const std::string out = dir / ("out" + std::to_string(++round));
        TFakeOps ops;
        TRunner runner(ops);
        TRunInput input(TRunInput::TMode::Archive, archive, out);
        input.Selection = choice.Selection();
        // Holds for the last case too: an empty group makes no file but is still named by its
        // path.
        ASSERT_FALSE(input.Selection.empty());
        // Lives to the end of this round, so it covers the run and the checks after it.
        const THangGuard guard("the run of the selection");
        const std::optional<TRunEnd> end = runner.Run(input);
        // Stops the test here, as the lines below read through end and need a value in it.
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, std::nullopt);
        EXPECT_EQ(end->Unmatched, std::vector<std::string>{});
        // Compared as whole lists, so a file too many fails just as a missing one does.
        EXPECT_EQ(FilesIn(out), c.Files);
    }
}

// Records whose last name is empty: a file named "" or "x/", a group named "g/" or "". No
// selected path names such a file alone (a trailing '/' is dropped, and "" would select the whole
// archive), so checking one selects nothing; such a group is selected by what it holds.
TEST(ContentsChoice, NamesEndingEmptyNeverSelectMoreThanIsChecked) {
    struct TCase {
        const char* Name;
        // Looked up as entries even when empty: here "" means the file of that name, not the whole
        // archive as it does in TClick.
        std::vector<std::string> Checked; // paths checked one by one
        Lines Selection;
        std::uint32_t Files;
        // The bytes are needed because two entries can be written to one path: the item "/k" in
        // the group named "" and the plain item "k" both become the file k, and K or R tells which
        // one was written.
        std::map<std::string, std::string> Written; // by path, the bytes a run writes
    };
    // In the first case, checking "x/" must add nothing: selected as a path it would lose its
    // slash, name the group x and bring x/b along, so only a is selected and counted. The group
    // "g/" cannot be named by its own path either, so its item is selected as g//in, which the run
    // writes as g/in.
    const TCase cases[] = {
        {"a file named \"x/\" besides a group x", {"x/", "a"}, {"a"}, 1, {{"a", "A"}}},
        {"a file named \"\"", {"", "a"}, {"a"}, 1, {{"a", "A"}}},
        {"a group named \"g/\"", {"g/"}, {"g//in"}, 1, {{"g/in", "I"}}},
        {"an item of a group named \"\"", {"/k"}, {"/k"}, 1, {{"k", "K"}}},
        {"the plain item of that name", {"k"}, {"k"}, 1, {{"k", "R"}}},
    };
    TTempDir dir;
    const std::string archive = dir / "in.pkg";
    // Each item holds a different letter, so the bytes written show which record they came from.
    WriteFile(archive, BuildArchive(Group("", {Stored("a", "A"), Group("x", {Stored("b", "B")}),
                                               Stored("x/", "S"), Stored("", "E"),
                                               Group("g/", {Stored("in", "I")}),
                                               Group("", {Stored("k", "K")}), Stored("k", "R")}))
                           .Bytes);
    const TContents contents = TContents::Read(archive);
    ASSERT_EQ(contents.ErrorText(), "");
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TContentsChoice choice(contents);
        // Goes to SetChecked directly, since Apply would take "" for the root and check
        // everything.
        for (const std::string& path : c.Checked)
            choice.SetChecked(IndexOf(contents, path), true);
        EXPECT_EQ(choice.Selection(), c.Selection);
        EXPECT_EQ(choice.CheckedFiles(), c.Files);

        const std::string out = dir / ("out" + std::to_string(++round));
        TFakeOps ops;
        TRunner runner(ops);
        TRunInput input(TRunInput::TMode::Archive, archive, out);
        input.Selection = choice.Selection();
        const THangGuard guard("the run of the selection");
        const std::optional<TRunEnd> end = runner.Run(input);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->Error, std::nullopt);
        std::map<std::string, std::string> written;
        for (const std::string& file : FilesIn(out))
            written[file] = Slurp(out + "/" + file);
        // Comparing the whole map catches an extra file, such as x/b, as well as wrong bytes.
        EXPECT_EQ(written, c.Written);
    }
}

} // namespace
