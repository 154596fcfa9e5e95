// THelpFormatter: CLI11's help in the program's own layout.
#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <string>

namespace dorvane {

// Help in the program's own layout: each command's usage line is its synopsis, the program's
// help lists the commands by their synopses, and operands are "Arguments".
class THelpFormatter : public CLI::Formatter {
public:
    THelpFormatter();

    // How the command `command` is called, and what it does in a few words for the program's
    // list of commands.
    void Command(const std::string& command, std::string synopsis, std::string summary);

    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    std::string make_option_opts(const CLI::Option* opt) const override;

private:
    struct TCommand {
        std::string Synopsis;
        std::string Summary;
    };
    std::map<std::string, TCommand> Commands;
};

} // namespace dorvane
