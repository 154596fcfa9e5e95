// Fuzz target: a whole archive run, nothing created outside the destination.
//
// A whole archive run on the fuzzer's bytes, into a destination three folders deep, checking
// that nothing is ever created beside or above the destination.
#include "archive/PkgUnpacker.h"
#include "fuzz/FuzzSupport.h"
#include "run/RunGuard.h"

using namespace dorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TScratch scratch;
    const std::string root = scratch.Path();
    fuzz::WriteBytes(root + "/in.pkg", data, size);
    for (bool raw : {false, true}) {
        fuzz::TFuzzOps ops(raw);
        TPkgUnpacker unpacker(ops);
        RunGuarded([&] { unpacker.UnpackPkg(root + "/in.pkg", root + "/a/b/out"); });
        fuzz::ExpectOnly(root, {"in.pkg", "a"});
        fuzz::ExpectOnly(root + "/a", {"b"});
        fuzz::ExpectOnly(root + "/a/b", {"out"});
    }
    return 0;
}
