// SHA-256 on Linux: nettle's.
#include "platform/Sha256.h"

#include <nettle/sha2.h>

namespace dorvane {

struct TSha256::TState {
    sha256_ctx Context;
};

TSha256::TSha256() : State(std::make_unique<TState>()) {
    sha256_init(&State->Context);
}

TSha256::~TSha256() = default;

void TSha256::Add(std::span<const std::uint8_t> bytes) {
    sha256_update(&State->Context, bytes.size(), bytes.data());
}

TSha256Digest TSha256::Finish() {
    TSha256Digest digest{};
    sha256_digest(&State->Context, digest.size(), digest.data()); // and starts anew
    return digest;
}

} // namespace dorvane
