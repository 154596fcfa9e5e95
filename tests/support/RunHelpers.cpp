#include "tests/support/RunHelpers.h"

#include "archive/PkgUnpacker.h"

namespace dorvane::test {

std::optional<std::string> RunArchive(const TTempDir& dir, const TBytes& archive, TFakeOps& ops,
                                      const std::string& dest) {
    const std::string input = dir / "in.pkg";
    WriteFile(input, archive);
    TPkgUnpacker unpacker(ops);
    return RunGuarded([&] { unpacker.UnpackPkg(input, dest.empty() ? dir / "out" : dest); });
}

std::string Slurp(const std::string& path) {
    auto bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace dorvane::test
