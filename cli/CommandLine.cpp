// The command line's commands and options, declared once with CLI11, and their parsing.
#include "cli/CommandLine.h"

#include "archive/PathSelection.h"
#include "cli/HelpFormat.h"
#include "platform/Paths.h"

#include <CLI/CLI.hpp>

namespace dorvane {

namespace {

// Used both as the name CLI11 prints and in the hint HelpHint builds, so the two agree.
const char* const ProgramName = "dorvane-cli";

// The program's commands and options, bound to `cmd`; help and errors are left to the caller.
class TParser {
public:
    TParser(TCommandLine& cmd, TPathRules rules)
        : App("Unpacks and packs a game's PKG archives and ZL files.") {
        App.name(ProgramName);
        App.formatter(Format);
        App.set_help_flag("-h,--help", "show this help; COMMAND --help shows a command's");
        // The version is the program's to print: CLI11 only reports that it was asked for.
        App.set_version_flag("--version", "", "show the version");
        App.require_subcommand(1);
        // A path such as "/out.zl" is an operand on every system; CLI11 would otherwise take
        // it for a Windows-style option there. Set before the commands, which inherit it.
        App.allow_windows_style_options(false);
        App.footer("Each command's log lines go to standard output, one a line; errors go to\n"
                   "standard error. Ctrl-C stops before the next item; a second Ctrl-C stops\n"
                   "at once. Exit status: 0 finished, 1 error, 2 bad usage, 130 stopped.");

        CLI::App* pkg = Command(
            "pkg", "[--addr] [--raw] [--keep] {ARCHIVE DEST [PATH...] | --each DEST ARCHIVE...}",
            "unpack an archive into DEST", TCommandLine::TAction::Pkg, cmd);
        pkg->description("Unpacks the archive ARCHIVE into the folder DEST: every item, or only\n"
                         "the items the PATHs name. The log lines name what is written.\n"
                         "With --each, unpacks every ARCHIVE in turn, each into a folder of its\n"
                         "own name (without its extension) under DEST; the exit status is the\n"
                         "worst of theirs.");
        AddrFlag(pkg, cmd);
        pkg->add_flag("--raw", cmd.Raw, "copy compressed items without decompressing them");
        pkg->add_flag("--keep", cmd.Keep, "leave a file that stands at an item's path as it is");
        pkg->add_flag("--each", cmd.Each,
                      "take DEST first, then one or more archives, each into DEST/its name");
        Operand(pkg, "ARCHIVE", cmd.Input, "the PKG archive");
        // Required but for --each, which takes one operand fewer at the least.
        PkgDest = Operand(pkg, "DEST", cmd.Folder, "the folder to unpack into, made if missing");
        PkgDest->required(false);
        // Checked once the parse tells whether they are PATHs or, with --each, archives.
        pkg->add_option("PATH", cmd.Paths, PathHelp(rules))->type_name("");

        CLI::App* zl = Command("zl", "[--addr] FILE DEST", "unpack one ZL file into DEST",
                               TCommandLine::TAction::Zl, cmd);
        zl->description("Unpacks the ZL file FILE into the folder DEST, under FILE's name.");
        AddrFlag(zl, cmd);
        Operand(zl, "FILE", cmd.Input, "the ZL file");
        Operand(zl, "DEST", cmd.Folder, "the folder to unpack into, made if missing");

        CLI::App* list =
            Command("list", "[--long | --json | --sum] ARCHIVE",
                    "list the archive's groups and files", TCommandLine::TAction::List, cmd);
        list->description(
            "Lists the groups and items of the archive ARCHIVE, one a line, in the\n"
            "order a run walks them. Nothing is written. --json and --sum write one JSON\n"
            "object a line, with the keys path, kind, size, packed and address (and\n"
            "sha256), in that order.");
        CLI::Option* longForm =
            list->add_flag("--long", cmd.Long, "show each line's size and address");
        CLI::Option* json =
            list->add_flag("--json", cmd.Json, "one JSON object a line, for programs to read");
        CLI::Option* sum = list->add_flag(
            "--sum", cmd.Sum,
            "as --json, with each file's SHA-256 of what unpacking\nwrites, all files read");
        longForm->excludes(json)->excludes(sum);
        Operand(list, "ARCHIVE", cmd.Input, "the PKG archive");

        CLI::App* test = Command("test", "[--addr] ARCHIVE...", "check archives, writing nothing",
                                 TCommandLine::TAction::Test, cmd);
        test->description(
            "Reads and inflates every file of each ARCHIVE as 'pkg' would, and writes\n"
            "nothing. A BAD line names each damaged file (after its archive's name when\n"
            "there are several). Exit status 0 when every file is whole.");
        AddrFlag(test, cmd);
        Operands(test, "ARCHIVE", cmd.Inputs, "the PKG archives");

        CLI::App* testZl = Command("test-zl", "[--addr] FILE...", "check ZL files, writing nothing",
                                   TCommandLine::TAction::TestZl, cmd);
        testZl->description("Inflates each ZL file FILE as 'zl' would, and writes nothing. A BAD\n"
                            "line names each damaged one. Exit status 0 when every one is whole.");
        AddrFlag(testZl, cmd);
        Operands(testZl, "FILE", cmd.Inputs, "the ZL files");

        CLI::App* packZl =
            Command("pack-zl", "[--zl01] [--level N] FILE OUT", "pack one file as a ZL file",
                    TCommandLine::TAction::PackZl, cmd);
        packZl->description(
            "Packs the file FILE as the ZL file OUT, which 'zl' unpacks back to FILE.\n"
            "FILE must hold something and less than 256 MiB.");
        packZl->add_flag("--zl01", cmd.Zl01, "write the older form, with no length in its header");
        LevelOption(packZl, cmd);
        Operand(packZl, "FILE", cmd.Input, "the file to pack");
        Operand(packZl, "OUT", cmd.Output,
                "the ZL file to write, replaced if there; its folder made if missing");

        CLI::App* repack =
            Command("repack", "[--add] [--level N] ARCHIVE DIR OUT",
                    "patch an archive with the files in DIR", TCommandLine::TAction::Repack, cmd);
        repack->description(
            "Writes OUT, a copy of the archive ARCHIVE in which every item whose file in\n"
            "DIR (where 'pkg' unpacks it) holds something new takes that content. All\n"
            "else stays byte for byte; files in DIR that the archive does not name are\n"
            "reported and not packed, or with --add added (new folders as new groups).\n"
            "The log lines name the files put back and added.");
        repack->add_flag("--add", cmd.AddNew, "add the files of DIR the archive does not name");
        LevelOption(repack, cmd);
        Operand(repack, "ARCHIVE", cmd.Input, "the PKG archive");
        Operand(repack, "DIR", cmd.Folder, "the folder of files, laid out as 'pkg' unpacks them");
        Operand(repack, "OUT", cmd.Output,
                "the archive to write, replaced if there; its folder made if missing; not ARCHIVE");
    }

    // The empty filter passed to get_subcommands makes it return every declared command; called
    // without an argument, as in FailedCommand, it returns only those met while parsing. Names are
    // compared exactly, case included.
    bool Knows(const std::string& command) const {
        for (const CLI::App* sub : App.get_subcommands({}))
            if (sub->get_name() == command)
                return true;
        return false;
    }

    // Whether `command` has an operand that takes any number of values.
    bool TakesList(const std::string& command) const {
        for (const CLI::App* sub : App.get_subcommands({}))
            if (sub->get_name() == command)
                for (const CLI::Option* option : sub->get_options())
                    if (option->get_positional() && option->get_items_expected_max() > 1)
                        return true;
        return false;
    }

    CLI::App App;
    CLI::Option* PkgDest = nullptr;

private:
    // Registers a command in two places: with CLI11 for parsing, and with the help formatter,
    // which is given the synopsis and summary. A command added to App directly would miss the
    // second.
    CLI::App* Command(const char* name, const char* synopsis, const char* summary,
                      TCommandLine::TAction action, TCommandLine& cmd) {
        CLI::App* sub = App.add_subcommand(name);
        sub->group("Commands");
        Format->Command(name, synopsis, summary);
        sub->set_help_flag("-h,--help", "show this help");
        // Runs once the command has been parsed. `action` is captured by value because the
        // parameter is gone by then; `cmd` is the caller's object and still there.
        sub->callback([&cmd, action] { cmd.Action = action; });
        return sub;
    }

    // Although declared below App and the constructor, this is initialized before the
    // constructor's body runs, so the body can hand it to App and use it in Command.
    std::shared_ptr<THelpFormatter> Format = std::make_shared<THelpFormatter>();

    static std::string PathHelp(TPathRules rules) {
        std::string help = "an item or group as 'list' shows it; *, ? and [...] match\n"
                           "within one name, ** as a whole name any number of levels;\n"
                           "a group takes everything below it";
        if (rules.BackslashSeparates)
            help += ";\n'\\' or '/' between names; a literal *, ? or [ as [*], [?], [[]";
        if (rules.IgnoreCase)
            help += ";\nnames match whatever their case";
        return help;
    }

    static void AddrFlag(CLI::App* sub, TCommandLine& cmd) {
        sub->add_flag("--addr", cmd.ShowAddr, "show each line's address in the file");
    }

    // The value is checked as text before the function converts it, so the stoi there sees only
    // what the check let through. Without --level the function is not run and cmd.Level keeps its
    // initial value.
    static void LevelOption(CLI::App* sub, TCommandLine& cmd) {
        // Read as plain decimal: CLI11 would take "012" as octal and "0x5" as hexadecimal.
        sub->add_option_function<std::string>(
               "--level", [&cmd](const std::string& value) { cmd.Level = std::stoi(value); },
               "compression: 0 (stored) to 12 (smallest); 9 by default")
            ->type_name("N")
            ->check(
                [](const std::string& value) {
                    // Leading zeros aside, at most two digits: no number to overflow.
                    const std::size_t first = value.find_first_not_of('0');
                    // "012" has its first nonzero digit at index 1, leaving two digits, and is
                    // read as 12. "100" leaves three and is refused without being converted, "0x5"
                    // and "-1" fail on a character, and "13" passes here but fails the comparison
                    // below. For "000" no such digit is found, which is tested first so that npos
                    // is not subtracted.
                    const bool digits =
                        !value.empty() &&
                        value.find_first_not_of("0123456789") == std::string::npos &&
                        (first == std::string::npos || value.size() - first <= 2);
                    return digits && std::stoi(value) <= 12
                               ? std::string()
                               : "N must be a whole number from 0 to 12, not '" + value + "'";
                },
                "");
    }

    // One or more operands, none of them empty.
    static void Operands(CLI::App* sub, const char* name, std::vector<std::string>& into,
                         const char* description) {
        NotEmpty(sub->add_option(name, into, description));
    }

    static CLI::Option* Operand(CLI::App* sub, const char* name, std::string& into,
                                const char* description) {
        return NotEmpty(sub->add_option(name, into, description));
    }

    // An empty operand would name the current folder to some calls and nothing to others.
    static CLI::Option* NotEmpty(CLI::Option* operand) {
        return operand->required()->type_name("")->check(
            [](const std::string& value) {
                return value.empty() ? std::string("an empty path names no file") : "";
            },
            "");
    }
};

// CLI11 reads a value of a list operand (PATH..., ARCHIVE...) that opens with '[' and ends with
// ']' as a list of values ("[a,b]"), which would take the set out of a PATH such as "[ab]" or
// "[[]". No argument can hold a NUL: one put before such an argument keeps it whole, and is taken
// off again. Only a command with a list operand gets it: that operand takes every operand beyond
// the others, so none is left over for an error's text, which a NUL would cut short.
constexpr char ListGuard = '\0';

std::string Guarded(const std::string& arg) {
    return arg.size() >= 2 && arg.front() == '[' && arg.back() == ']' ? ListGuard + arg : arg;
}

std::string Unguarded(std::string text) {
    std::erase(text, ListGuard);
    return text;
}

// The command named in a parse that failed, for the help that tells more.
std::string FailedCommand(const CLI::App& app) {
    // Empty when parsing failed before any command was reached; HelpHint then points to the
    // program's general help.
    const auto used = app.get_subcommands();
    return used.empty() ? std::string() : used.back()->get_name();
}

} // namespace

TPathRules SystemPathRules() {
    return {.BackslashSeparates = NameSeparators.find('\\') != std::string_view::npos,
            .IgnoreCase = NamesIgnoreCase};
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args, TPathRules rules) {
    TCommandLine cmd;
    cmd.PathRules = rules;
    TParser parser(cmd, rules);
    // CLI11 takes the arguments last first.
    const bool guarded = !args.empty() && parser.TakesList(args[0]);
    std::vector<std::string> reversed;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg)
        reversed.push_back(guarded ? Guarded(*arg) : *arg);
    // CLI11 would call a word that names no command a missing one.
    if (!args.empty() && !args[0].starts_with('-') && !parser.Knows(args[0]))
        throw TUsageError{"unknown command '" + args[0] + "'", ""};
    // Only help and the version come before the command; CLI11 would ask for a command.
    const auto programOption = [](const std::string& a) {
        return a == "-h" || a == "--help" || a == "--version";
    };
    if (!args.empty() && args[0].starts_with('-') && !programOption(args[0]))
        throw TUsageError{"unknown option '" + args[0] + "'", ""};
    try {
        parser.App.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        cmd.Action = TCommandLine::TAction::Help;
        cmd.HelpText = parser.App.help();
    } catch (const CLI::CallForVersion&) {
        cmd.Action = TCommandLine::TAction::Version;
    } catch (const CLI::ParseError& e) {
        throw TUsageError{Unguarded(e.what()), FailedCommand(parser.App)};
    }
    if (cmd.Action == TCommandLine::TAction::Pkg && parser.PkgDest->count() == 0)
        throw TUsageError{cmd.Each ? "ARCHIVE is required" : "DEST is required", "pkg"};
    for (std::string* text : {&cmd.Input, &cmd.Folder, &cmd.Output})
        *text = Unguarded(std::move(*text));
    for (std::vector<std::string>* texts : {&cmd.Inputs, &cmd.Paths})
        for (std::string& text : *texts)
            text = Unguarded(std::move(text));
    if (cmd.Action == TCommandLine::TAction::Pkg && cmd.Each) {
        // Read in the order the form gives them: DEST, then the archives.
        cmd.Inputs = {cmd.Folder};
        cmd.Inputs.insert(cmd.Inputs.end(), cmd.Paths.begin(), cmd.Paths.end());
        cmd.Folder = cmd.Input;
        cmd.Input.clear();
        cmd.Paths.clear();
        for (const std::string& archive : cmd.Inputs)
            if (archive.empty())
                throw TUsageError{"ARCHIVE: an empty path names no file", "pkg"};
    }
    for (const std::string& path : cmd.Paths) {
        if (path.find_first_not_of(rules.BackslashSeparates ? "/\\" : "/") == std::string::npos)
            throw TUsageError{"PATH: an empty PATH names no item", "pkg"};
        // Matching would take such a '[' for itself; more likely it was meant to open a set, and
        // a run that ends in "Not found" after a whole walk would say so too late.
        if (LeavesASetOpen(path, rules))
            throw TUsageError{"PATH: " + path +
                                  ": a '[' that no ']' closes matches nothing; a literal '[' is "
                                  "written [[]",
                              "pkg"};
    }
    return cmd;
}

// An error with Command "pkg" gives: Try 'dorvane-cli pkg --help'. With an empty Command the name
// is left out.
std::string HelpHint(const TUsageError& error) {
    std::string command = ProgramName;
    if (!error.Command.empty())
        command += " " + error.Command;
    return "Try '" + command + " --help'.";
}

} // namespace dorvane
