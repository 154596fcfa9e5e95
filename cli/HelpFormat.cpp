// Each command's help in the program's own layout, from CLI11's description of it.
#include "cli/HelpFormat.h"

#include <algorithm>
#include <vector>

namespace dorvane {

// Builds help text from CLI11's data and a table of synopses keyed by command name. Command fills
// that table and the make_ overrides read it, so entries must be added before help is asked for. A
// command without one still gets a plain line.
THelpFormatter::THelpFormatter() {
    label("REQUIRED", "");
    label("Positionals", "Arguments");
    column_width(14);
}

void THelpFormatter::Command(const std::string& command, std::string synopsis,
                             std::string summary) {
    // Registering the same name again replaces its earlier texts.
    Commands[command] = {std::move(synopsis), std::move(summary)};
}

std::string THelpFormatter::make_help(const CLI::App* app, std::string name,
                                      CLI::AppFormatMode mode) const {
    // CLI11 asks for this mode when a subcommand's help is expanded inside its parent's.
    if (mode == CLI::AppFormatMode::Sub)
        return make_expanded(app);
    // The usage first, as a reader looks for it, then what the command does.
    std::string help = make_usage(app, name) + "\n" + app->get_description() + "\n";
    help += make_positionals(app);
    help += make_groups(app, mode);
    help += make_subcommands(app, mode);
    return help + "\n" + make_footer(app);
}

std::string THelpFormatter::make_usage(const CLI::App* app, std::string name) const {
    const auto found = Commands.find(app->get_name());
    const std::string synopsis = found != Commands.end() ? found->second.Synopsis : "COMMAND ...";
    return "Usage: " + name + " " + synopsis + "\n";
}

std::string THelpFormatter::make_subcommand(const CLI::App* sub) const {
    const auto found = Commands.find(sub->get_name());
    if (found == Commands.end())
        return "  " + sub->get_name() + "\n";
    // The name is put in front here, so a synopsis must not repeat it.
    return "  " + sub->get_name() + " " + found->second.Synopsis + "\n      " +
           found->second.Summary + "\n";
}

std::string THelpFormatter::make_option_opts(const CLI::Option* opt) const {
    std::string opts = CLI::Formatter::make_option_opts(opt);
    if (opt->get_excludes().empty())
        return opts;
    // CLI11 names the options one excludes in the order of their addresses, which differ from
    // one process to another: by name instead, the same help every time.
    const std::string label = " " + get_label("Excludes") + ":";
    opts.erase(opts.rfind(label));
    std::vector<std::string> names;
    for (const CLI::Option* other : opt->get_excludes())
        names.push_back(other->get_name());
    std::sort(names.begin(), names.end());
    opts += label;
    for (const std::string& name : names)
        opts += " " + name;
    return opts;
}

} // namespace dorvane
