// The command line parsed: each command with its options, bad usage, each command's help.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace dorvane;

namespace {

// Options are taken before, between and after the operands. The first operand goes to Input and
// the second to Folder, and what follows for pkg goes to Paths in the order given, a trailing '/'
// kept. Each row is compared field by field, so an option that sets a field it should not is
// caught as well as one that is lost.
TEST(CommandLine, ParsesEachCommandWithItsOptionsAnywhere) {
    using TAction = TCommandLine::TAction;
    // The rows are filled by position and four bools stand side by side, so a new or moved field
    // compiles in the wrong place without complaint: keep the order Addr, Raw, Keep, Long in every
    // row. Dest is what the parsed result calls Folder.
    struct TCase {
        std::vector<std::string> Args;
        TAction Action;
        bool Addr, Raw, Keep, Long;
        std::string Input, Dest;
        std::vector<std::string> Paths;
    };
    // After "--" nothing is an option. In the third row "--odd.pkg" becomes Input, "out" Folder
    // and "--x" the only path, with all four flags left false. The list rows expect an empty Dest,
    // for that command takes the archive alone.
    const TCase cases[] = {
        {{"pkg", "--addr", "a.pkg", "--raw", "out"},
         TAction::Pkg,
         true,
         true,
         false,
         false,
         "a.pkg",
         "out",
         {}},
        {{"pkg", "a.pkg", "out", "data/*.txt", "--keep", "Ресурсы/"},
         TAction::Pkg,
         false,
         false,
         true,
         false,
         "a.pkg",
         "out",
         {"data/*.txt", "Ресурсы/"}},
        {{"pkg", "--", "--odd.pkg", "out", "--x"},
         TAction::Pkg,
         false,
         false,
         false,
         false,
         "--odd.pkg",
         "out",
         {"--x"}},
        {{"zl", "--addr", "rus.dat", "out"},
         TAction::Zl,
         true,
         false,
         false,
         false,
         "rus.dat",
         "out",
         {}},
        {{"list", "a.pkg", "--long"}, TAction::List, false, false, false, true, "a.pkg", "", {}},
        {{"list", "a.pkg"}, TAction::List, false, false, false, false, "a.pkg", "", {}},
        // Operands that start with '/' are operands on every system, never options.
        {{"pkg", "/a.pkg", "/out", "/addr", "/data/*.txt"},
         TAction::Pkg,
         false,
         false,
         false,
         false,
         "/a.pkg",
         "/out",
         {"/addr", "/data/*.txt"}},
    };
    for (const auto& c : cases) {
        // The rows have no names, so the printed arguments are what tells which one failed.
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        // Good usage must not throw. Nothing here catches TUsageError, so a row refused by mistake
        // ends the test and the rows after it are not tried.
        const TCommandLine cmd = ParseCommandLine(c.Args);
        EXPECT_EQ(cmd.Action, c.Action);
        EXPECT_EQ(cmd.ShowAddr, c.Addr);
        EXPECT_EQ(cmd.Raw, c.Raw);
        EXPECT_EQ(cmd.Keep, c.Keep);
        EXPECT_EQ(cmd.Long, c.Long);
        EXPECT_EQ(cmd.Input, c.Input);
        EXPECT_EQ(cmd.Folder, c.Dest);
        EXPECT_EQ(cmd.Paths, c.Paths);
    }
    // The version is asked for without any command before it, and only the action matters.
    EXPECT_EQ(ParseCommandLine({"--version"}).Action, TAction::Version);
}

// The commands that take many inputs keep them in order; --each reads DEST first, and its
// operands are archives, not PATHs.
TEST(CommandLine, ParsesTheCommandsOfManyInputsAndTheListingForms) {
    using TAction = TCommandLine::TAction;
    struct TCase {
        std::vector<std::string> Args;
        TAction Action;
        bool Addr, Each, Json, Sum;
        std::string Dest;
        std::vector<std::string> Inputs;
    };
    const TCase cases[] = {
        {{"test", "a.pkg"}, TAction::Test, false, false, false, false, "", {"a.pkg"}},
        {{"test", "a.pkg", "--addr", "b[1].pkg"},
         TAction::Test,
         true,
         false,
         false,
         false,
         "",
         {"a.pkg", "b[1].pkg"}},
        {{"test-zl", "rus.dat", "x.dat"},
         TAction::TestZl,
         false,
         false,
         false,
         false,
         "",
         {"rus.dat", "x.dat"}},
        {{"pkg", "--each", "out", "a.pkg", "--keep", "b[1].pkg", "c.pkg"},
         TAction::Pkg,
         false,
         true,
         false,
         false,
         "out",
         {"a.pkg", "b[1].pkg", "c.pkg"}},
        {{"pkg", "out", "a.pkg", "--each"},
         TAction::Pkg,
         false,
         true,
         false,
         false,
         "out",
         {"a.pkg"}},
        {{"list", "--json", "a.pkg"}, TAction::List, false, false, true, false, "", {}},
        {{"list", "a.pkg", "--sum"}, TAction::List, false, false, false, true, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TCommandLine cmd = ParseCommandLine(c.Args);
        EXPECT_EQ(cmd.Action, c.Action);
        EXPECT_EQ(cmd.ShowAddr, c.Addr);
        EXPECT_EQ(cmd.Each, c.Each);
        EXPECT_EQ(cmd.Json, c.Json);
        EXPECT_EQ(cmd.Sum, c.Sum);
        EXPECT_EQ(cmd.Folder, c.Dest);
        EXPECT_EQ(cmd.Inputs, c.Inputs);
        EXPECT_TRUE(cmd.Paths.empty());
        EXPECT_EQ(cmd.Input, c.Action == TAction::List ? "a.pkg" : "");
    }
}

// The packing commands take their options before, between and after the operands, and the
// level from the lowest to the highest there is.
TEST(CommandLine, ParsesThePackingCommandsWithTheirOptionsAnywhere) {
    using TAction = TCommandLine::TAction;
    // Dest is filled for repack alone, which reads a folder besides the archive. For pack-zl the
    // second operand is the file to write, so it must land in Output and leave Folder empty.
    struct TCase {
        std::vector<std::string> Args;
        TAction Action;
        bool Zl01;
        int Level;
        std::string Input, Dest, Output;
    };
    // Rows without --level expect the default, 9. The value may follow as its own argument or
    // after '=', and both ends of the range, 0 and 12, are accepted. Read as octal, "012" would
    // give 10 and "09" would be no number, which is why those two stand for the leading zeros.
    const TCase cases[] = {
        {{"pack-zl", "a.txt", "a.dat"}, TAction::PackZl, false, 9, "a.txt", "", "a.dat"},
        {{"pack-zl", "--zl01", "a.txt", "--level", "0", "a.dat"},
         TAction::PackZl,
         true,
         0,
         "a.txt",
         "",
         "a.dat"},
        {{"pack-zl", "a.txt", "a.dat", "--level=12", "--zl01"},
         TAction::PackZl,
         true,
         12,
         "a.txt",
         "",
         "a.dat"},
        {{"pack-zl", "--", "--odd.txt", "out.dat"},
         TAction::PackZl,
         false,
         9,
         "--odd.txt",
         "",
         "out.dat"},
        {{"repack", "a.pkg", "dir", "new.pkg"},
         TAction::Repack,
         false,
         9,
         "a.pkg",
         "dir",
         "new.pkg"},
        {{"repack", "--level", "12", "a.pkg", "dir", "new.pkg"},
         TAction::Repack,
         false,
         12,
         "a.pkg",
         "dir",
         "new.pkg"},
        {{"repack", "a.pkg", "--level", "0", "dir", "new.pkg"},
         TAction::Repack,
         false,
         0,
         "a.pkg",
         "dir",
         "new.pkg"},
        {{"repack", "Ресурсы.pkg", "папка", "новый.pkg", "--level=1"},
         TAction::Repack,
         false,
         1,
         "Ресурсы.pkg",
         "папка",
         "новый.pkg"},
        // Decimal whatever its leading zeros: never octal.
        {{"repack", "--level", "012", "a.pkg", "dir", "new.pkg"},
         TAction::Repack,
         false,
         12,
         "a.pkg",
         "dir",
         "new.pkg"},
        {{"pack-zl", "--level=09", "a.txt", "a.dat"},
         TAction::PackZl,
         false,
         9,
         "a.txt",
         "",
         "a.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TCommandLine cmd = ParseCommandLine(c.Args);
        EXPECT_EQ(cmd.Action, c.Action);
        EXPECT_EQ(cmd.Zl01, c.Zl01);
        EXPECT_EQ(cmd.Level, c.Level);
        EXPECT_EQ(cmd.Input, c.Input);
        EXPECT_EQ(cmd.Folder, c.Dest);
        EXPECT_EQ(cmd.Output, c.Output);
        // The last operand of a packing command is Output: were repack's third one treated as it
        // is for pkg, "new.pkg" would turn up here as a path.
        EXPECT_TRUE(cmd.Paths.empty());
    }
}

TEST(CommandLine, BadUsageSendsToTheHelpOfTheCommandConcerned) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Text; // a part of the error's text
        std::string Hint;
    };
    const TCase cases[] = {
        {{}, "A subcommand is required", "Try 'dorvane-cli --help'."},
        {{"unpack", "a", "b"}, "unknown command 'unpack'", "Try 'dorvane-cli --help'."},
        {{"--bogus"}, "--bogus", "Try 'dorvane-cli --help'."},
        {{"pkg", "a"}, "DEST is required", "Try 'dorvane-cli pkg --help'."},
        {{"pkg", "--bogus", "a", "b"}, "--bogus", "Try 'dorvane-cli pkg --help'."},
        {{"pkg", "a", "b", ""}, "an empty PATH names no item", "Try 'dorvane-cli pkg --help'."},
        {{"pkg", "a", "b", "//"}, "an empty PATH names no item", "Try 'dorvane-cli pkg --help'."},
        {{"pkg", "a", "b", "data/[ab"},
         "PATH: data/[ab: a '[' that no ']' closes matches nothing",
         "Try 'dorvane-cli pkg --help'."},
        {{"zl", "--raw", "a", "b"}, "--raw", "Try 'dorvane-cli zl --help'."},
        {{"zl", "a", "b", "c"}, "c", "Try 'dorvane-cli zl --help'."},
        {{"list"}, "ARCHIVE is required", "Try 'dorvane-cli list --help'."},
        {{"list", "--keep", "a"}, "--keep", "Try 'dorvane-cli list --help'."},
        {{"list", "a", "b"}, "b", "Try 'dorvane-cli list --help'."},
        {{"list", "--long", "--json", "a"}, "excludes", "Try 'dorvane-cli list --help'."},
        {{"list", "--sum", "a", "--long"}, "excludes", "Try 'dorvane-cli list --help'."},
        {{"test"}, "ARCHIVE is required", "Try 'dorvane-cli test --help'."},
        {{"test", "a", ""},
         "ARCHIVE: an empty path names no file",
         "Try 'dorvane-cli test --help'."},
        {{"test", "--raw", "a"}, "--raw", "Try 'dorvane-cli test --help'."},
        {{"test-zl"}, "FILE is required", "Try 'dorvane-cli test-zl --help'."},
        {{"pkg", "--each", "out"}, "ARCHIVE is required", "Try 'dorvane-cli pkg --help'."},
        {{"pkg", "--each", "out", "a", ""},
         "ARCHIVE: an empty path names no file",
         "Try 'dorvane-cli pkg --help'."},
        // The level: one below and one above the range, and what is no whole number.
        {{"pack-zl", "--level", "-1", "a", "b"},
         "N must be a whole number from 0 to 12, not '-1'",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "13", "a", "b"}, "not '13'", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "0x5", "a", "b"}, "not '0x5'", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "+5", "a", "b"}, "not '+5'", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "00100", "a", "b"},
         "not '00100'",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a", "b", "--level=nine"}, "nine", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--level", "1.5", "a", "b"}, "1.5", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a", "b", "--level"}, "--level", "Try 'dorvane-cli pack-zl --help'."},
        {{"repack", "--level", "-1", "a", "d", "o"},
         "not '-1'",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d", "o", "--level", "13"},
         "not '13'",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "--level", "", "d", "o"}, "--level", "Try 'dorvane-cli repack --help'."},
        // Operands missing, empty, or one too many; another command's options.
        {{"pack-zl"}, "FILE is required", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a"}, "OUT is required", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "", "b"},
         "FILE: an empty path names no file",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a", ""},
         "OUT: an empty path names no file",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "a", "b", "c"}, "not expected: c", "Try 'dorvane-cli pack-zl --help'."},
        {{"pack-zl", "--raw", "a", "b"},
         "not expected: --raw",
         "Try 'dorvane-cli pack-zl --help'."},
        {{"repack"}, "ARCHIVE is required", "Try 'dorvane-cli repack --help'."},
        {{"repack", "a"}, "DIR is required", "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d"}, "OUT is required", "Try 'dorvane-cli repack --help'."},
        {{"repack", "", "d", "o"},
         "ARCHIVE: an empty path names no file",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "", "o"},
         "DIR: an empty path names no file",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d", ""},
         "OUT: an empty path names no file",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d", "o", "x"}, "not expected: x", "Try 'dorvane-cli repack --help'."},
        {{"repack", "--zl01", "a", "d", "o"},
         "not expected: --zl01",
         "Try 'dorvane-cli repack --help'."},
        {{"repack", "a", "d", "o", "--keep"},
         "not expected: --keep",
         "Try 'dorvane-cli repack --help'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        try {
            ParseCommandLine(c.Args);
            ADD_FAILURE() << "accepted";
        } catch (const TUsageError& e) {
            EXPECT_NE(e.Text.find(c.Text), std::string::npos) << e.Text;
            EXPECT_EQ(HelpHint(e), c.Hint);
        }
    }
}

// PATHs are kept as typed, with the rules they are to be read by; those rules decide which are
// empty and what the help says of them.
// A PATH with a '[' that no ']' closes can match nothing: bad usage, named as typed, before
// anything is done. Where the rules make a '[' literal, it is taken.
TEST(CommandLine, APathLeavingASetOpenIsBadUsage) {
    const TPathRules archive{}, windows{.BackslashSeparates = true, .IgnoreCase = true};
    struct TCase {
        TPathRules Rules;
        std::vector<std::string> Paths;
        std::string Refused; // the PATH named, or none
    };
    const TCase cases[] = {
        {archive, {"[ab"}, "[ab"},
        {archive, {"data/[ab/x.txt"}, "data/[ab/x.txt"},
        {archive, {"ok", "**/x[", "y["}, "**/x["}, // the first of them
        {archive, {"[]"}, "[]"},                   // the ']' is one of the set
        {archive, {"[!]"}, "[!]"},
        {archive, {"[]]", "[!]]", "[ab]", "**/*.txt"}, ""},
        {archive, {"\\[ab", "data/\\[x"}, ""}, // a literal '['
        {archive, {"[[]ab", "[[]", "[a,b]"}, ""},
        {archive, {"[\\]"}, "[\\]"},
        {windows, {"[[]ab", "DATA\\[[]x]", "[[]"}, ""},
        {windows, {"data\\[ab"}, "data\\[ab"},
        {windows, {"\\[ab"}, "\\[ab"}, // '\' separates: no escape
        {windows, {"DATA\\**\\[a"}, "DATA\\**\\[a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Paths) + " by rules " +
                     std::to_string(c.Rules.BackslashSeparates));
        std::vector<std::string> args = {"pkg", "a", "b"};
        args.insert(args.end(), c.Paths.begin(), c.Paths.end());
        try {
            const TCommandLine cmd = ParseCommandLine(args, c.Rules);
            EXPECT_EQ(c.Refused, "") << "accepted";
            EXPECT_EQ(cmd.Paths, c.Paths);
        } catch (const TUsageError& e) {
            EXPECT_EQ(e.Text, "PATH: " + c.Refused +
                                  ": a '[' that no ']' closes matches nothing; a literal '[' is "
                                  "written [[]");
            EXPECT_EQ(HelpHint(e), "Try 'dorvane-cli pkg --help'.");
        }
    }
    // With --each the operands are archives, not PATHs: their names are the user's to choose.
    const TCommandLine each = ParseCommandLine({"pkg", "--each", "out", "a[1.pkg", "b["}, archive);
    EXPECT_EQ(each.Inputs, (std::vector<std::string>{"a[1.pkg", "b["}));
}

// An argument in brackets is one value, as typed, whatever CLI11 would make of a list.
TEST(CommandLine, ArgumentsInBracketsAreKeptWhole) {
    const TCommandLine pkg = ParseCommandLine({"pkg", "[a].pkg", "[out]", "[x]", "[a,b]", "[]]"});
    EXPECT_EQ(pkg.Input, "[a].pkg");
    EXPECT_EQ(pkg.Folder, "[out]");
    EXPECT_EQ(pkg.Paths, (std::vector<std::string>{"[x]", "[a,b]", "[]]"}));
    const TCommandLine each = ParseCommandLine({"pkg", "--each", "[out]", "[1]", "[2,3]"});
    EXPECT_EQ(each.Folder, "[out]");
    EXPECT_EQ(each.Inputs, (std::vector<std::string>{"[1]", "[2,3]"}));
    const TCommandLine repack = ParseCommandLine({"repack", "[a]", "[d]", "[o]"});
    EXPECT_EQ(repack.Input, "[a]");
    EXPECT_EQ(repack.Folder, "[d]");
    EXPECT_EQ(repack.Output, "[o]");
    EXPECT_EQ(ParseCommandLine({"test", "[a]", "[b]"}).Inputs,
              (std::vector<std::string>{"[a]", "[b]"}));
    // And named as typed when it is not expected.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pack-zl", "a", "b", "[c,d]", "e"},
          std::vector<std::string>{"zl", "[a]", "b", "[c,d]", "e"}}) {
        try {
            ParseCommandLine(args);
            ADD_FAILURE() << "accepted";
        } catch (const TUsageError& e) {
            EXPECT_NE(e.Text.find("not expected: e [c,d]"), std::string::npos) << e.Text;
        }
    }
}

TEST(CommandLine, PathsComeWithTheRulesTheyAreReadBy) {
    const TPathRules archive{}, windows{.BackslashSeparates = true, .IgnoreCase = true},
        anyCase{.IgnoreCase = true};
    struct TCase {
        TPathRules Rules;
        std::string Path;
        bool Empty;
    };
    const TCase cases[] = {
        {archive, "data\\units.txt", false},
        {windows, "data\\units.txt", false},
        {archive, "\\", false},
        {windows, "\\", true},
        {windows, "/\\/", true},
        {anyCase, "\\", false},
        {windows, "//", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path + " by rules " + std::to_string(c.Rules.BackslashSeparates) +
                     std::to_string(c.Rules.IgnoreCase));
        try {
            const TCommandLine cmd = ParseCommandLine({"pkg", "a", "b", c.Path}, c.Rules);
            EXPECT_FALSE(c.Empty) << "accepted";
            EXPECT_EQ(cmd.Paths, std::vector<std::string>{c.Path});
            EXPECT_EQ(cmd.PathRules.BackslashSeparates, c.Rules.BackslashSeparates);
            EXPECT_EQ(cmd.PathRules.IgnoreCase, c.Rules.IgnoreCase);
        } catch (const TUsageError& e) {
            EXPECT_TRUE(c.Empty) << e.Text;
            EXPECT_NE(e.Text.find("an empty PATH names no item"), std::string::npos) << e.Text;
        }
    }
    for (const TPathRules& rules : {archive, windows, anyCase}) {
        const std::string help = ParseCommandLine({"pkg", "--help"}, rules).HelpText;
        EXPECT_EQ(help.find("[*]") != std::string::npos, rules.BackslashSeparates) << help;
        EXPECT_EQ(help.find("whatever their case") != std::string::npos, rules.IgnoreCase) << help;
        EXPECT_NE(help.find("** as a whole name any number of levels"), std::string::npos) << help;
    }
}

TEST(CommandLine, EachCommandHasItsOwnHelp) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Usage; // the first line
        std::vector<std::string> Mentions;
    };
    const TCase cases[] = {
        {{"--help"},
         "Usage: dorvane-cli COMMAND ...",
         {"  pkg [--addr] [--raw] [--keep] {ARCHIVE DEST [PATH...] | --each DEST ARCHIVE...}\n",
          "  zl [--addr] FILE DEST\n", "  list [--long | --json | --sum] ARCHIVE\n",
          "  test [--addr] ARCHIVE...\n", "  test-zl [--addr] FILE...\n", "--version",
          "130 stopped"}},
        {{"pkg", "--help"},
         "Usage: dorvane-cli pkg [--addr] [--raw] [--keep] {ARCHIVE DEST [PATH...] | --each DEST "
         "ARCHIVE...}",
         {"--addr", "--raw", "--keep", "--each", "ARCHIVE", "DEST", "PATH"}},
        // Help is given even where the operands are missing or wrong.
        {{"pkg", "a.pkg", "-h"},
         "Usage: dorvane-cli pkg [--addr] [--raw] [--keep] {ARCHIVE DEST [PATH...] | --each DEST "
         "ARCHIVE...}",
         {"--keep"}},
        {{"zl", "--help"}, "Usage: dorvane-cli zl [--addr] FILE DEST", {"--addr", "FILE", "DEST"}},
        {{"list", "--help"},
         "Usage: dorvane-cli list [--long | --json | --sum] ARCHIVE",
         {"--long", "--json", "--sum", "SHA-256", "ARCHIVE"}},
        {{"test", "--help"}, "Usage: dorvane-cli test [--addr] ARCHIVE...", {"--addr", "BAD"}},
        {{"test-zl", "--help"}, "Usage: dorvane-cli test-zl [--addr] FILE...", {"FILE", "BAD"}},
        {{"--help"},
         "Usage: dorvane-cli COMMAND ...",
         {"  pack-zl [--zl01] [--level N] FILE OUT\n",
          "  repack [--add] [--level N] ARCHIVE DIR OUT\n"}},
        {{"pack-zl", "--help"},
         "Usage: dorvane-cli pack-zl [--zl01] [--level N] FILE OUT",
         {"--zl01", "--level N", "0 (stored) to 12", "9 by default", "FILE", "OUT", "256 MiB"}},
        {{"repack", "--help"},
         "Usage: dorvane-cli repack [--add] [--level N] ARCHIVE DIR OUT",
         {"--add", "--level N", "0 (stored) to 12", "ARCHIVE", "DIR", "OUT", "not ARCHIVE"}},
        {{"repack", "a.pkg", "-h"},
         "Usage: dorvane-cli repack [--add] [--level N] ARCHIVE DIR OUT",
         {"DIR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TCommandLine cmd = ParseCommandLine(c.Args);
        ASSERT_EQ(cmd.Action, TCommandLine::TAction::Help);
        EXPECT_EQ(cmd.HelpText.substr(0, cmd.HelpText.find('\n')), c.Usage);
        for (const auto& text : c.Mentions)
            EXPECT_NE(cmd.HelpText.find(text), std::string::npos) << text;
    }
    // A command's help is its own: the other commands' options are not in it.
    const std::string listHelp = ParseCommandLine({"list", "--help"}).HelpText;
    EXPECT_EQ(listHelp.find("--raw"), std::string::npos);
    EXPECT_EQ(listHelp.find("--keep"), std::string::npos);
    const std::string packHelp = ParseCommandLine({"pack-zl", "--help"}).HelpText;
    EXPECT_EQ(packHelp.find("ARCHIVE"), std::string::npos);
    EXPECT_EQ(packHelp.find("--addr"), std::string::npos);
    const std::string repackHelp = ParseCommandLine({"repack", "--help"}).HelpText;
    EXPECT_EQ(repackHelp.find("--zl01"), std::string::npos);
    EXPECT_EQ(repackHelp.find("--raw"), std::string::npos);
}

// The options one excludes are named in their own order, whatever the memory they were made in:
// the help is the same from one process, and one run, to another.
TEST(CommandLine, HelpNamesTheOptionsOneExcludesByName) {
    for (std::size_t round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        // Blocks of the size CLI11's options take, every other one freed, then the rest in turn.
        std::vector<std::unique_ptr<char[]>> held;
        for (std::size_t i = 0; i < 64; ++i)
            held.push_back(std::make_unique<char[]>(512 + 64 * (i % 16)));
        for (std::size_t i = round % 2; i < held.size(); i += 2 + round / 4)
            held[i].reset();
        const std::string help = ParseCommandLine({"list", "--help"}).HelpText;
        EXPECT_NE(help.find("--long Excludes: --json --sum\n"), std::string::npos) << help;
    }
}

} // namespace
