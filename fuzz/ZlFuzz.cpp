// A single-file run on the fuzzer's bytes, checking that only the one output file can appear.
#include "archive/ZlFile.h"
#include "fuzz/FuzzSupport.h"
#include "run/RunGuard.h"

#include <cstdlib>
#include <filesystem>

using namespace dorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TScratch scratch;
    const std::string root = scratch.Path();
    fuzz::WriteBytes(root + "/in.dat", data, size);
    fuzz::TFuzzOps ops(false);
    auto error = RunGuarded([&] { UnpackZL(ops, root + "/in.dat", root + "/out"); });
    fuzz::ExpectOnly(root, {"in.dat", "out"});
    fuzz::ExpectOnly(root + "/out", {"in.dat"});
    if (error && std::filesystem::exists(root + "/out/in.dat"))
        std::abort(); // a failed run leaves no output behind
    return 0;
}
