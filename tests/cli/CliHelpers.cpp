// Running dorvane-cli from the tests and reading what it printed.
#include "tests/cli/CliHelpers.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

namespace dorvane::test {

using namespace fixtures;

// Starts the programs under test and turns what they print or write into values that tests can
// compare. RunCli evens out the line ends, after which SplitLines and WithoutAddresses can work on
// the text. Differences compares two folders through the sorted lists from FilesBelow, and WaitFor
// polls a condition until a deadline.
TProgramRun RunCli(const TTempDir& dir, std::vector<std::string> args,
                   const std::function<void(TProcessId)>& during,
                   const std::vector<std::string>& extraEnv, std::chrono::seconds endLimit) {
    args.insert(args.begin(), DORVANE_CLI_PATH);
    TProgramRun run = RunProgram(dir, args, during, extraEnv, endLimit);
    if (LineEnd != "\n") {
        run.Out = ReplaceAll(run.Out, std::string(LineEnd), "\n");
        run.Err = ReplaceAll(run.Err, std::string(LineEnd), "\n");
    }
    return run;
}

// A final line end adds no empty line, but empty lines between others are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string WithoutAddresses(const std::string& text) {
    const auto hex = [&](std::size_t i) {
        return i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) &&
               !std::islower(static_cast<unsigned char>(text[i]));
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t run = 0;
        while (hex(i + run))
            ++run;
        // The whole run is measured before anything is copied, so nine digits pass through
        // unchanged and do not have their first eight masked.
        if (run == 8) {
            out += "XXXXXXXX";
            i += run;
        } else {
            out += text.substr(i, run == 0 ? 1 : run);
            i += run == 0 ? 1 : run;
        }
    }
    return out;
}

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, as an empty text is found at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

int MakeSamples(const std::string& folder) {
    std::filesystem::create_directories(PathOf(folder));
    const TTempDir capture;
    return RunProgram(capture, {DORVANE_MAKE_SAMPLES_PATH, folder}).Status;
}

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(PathOf(folder)))
        if (e.is_regular_file())
            files.push_back(
                Utf8Of(std::filesystem::relative(e.path(), PathOf(folder)).generic_u8string()));
    // Differences relies on this order for its set difference and binary search.
    std::sort(files.begin(), files.end());
    return files;
}

// Names held by one side come first, then shared files whose bytes differ: {x, y} against {y, z}
// with unequal y gives x, z, y. Empty folders go unnoticed.
std::vector<std::string> Differences(const std::string& a, const std::string& b) {
    const std::vector<std::string> inA = FilesBelow(a), inB = FilesBelow(b);
    std::vector<std::string> differ;
    std::set_symmetric_difference(inA.begin(), inA.end(), inB.begin(), inB.end(),
                                  std::back_inserter(differ));
    for (const auto& file : inA)
        if (std::binary_search(inB.begin(), inB.end(), file) &&
            ReadFile(JoinPath(a, file)) != ReadFile(JoinPath(b, file)))
            differ.push_back(file);
    return differ;
}

bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + WaitLimit;
    // The condition is tested before the clock, so one that already holds returns at once without
    // sleeping.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace dorvane::test
