// SHA-256 on Windows: the system's cryptography primitives (CNG).
#include "platform/Sha256.h"

#include <windows.h>

#include <algorithm>
#include <bcrypt.h>
#include <new>

namespace dorvane {

namespace {

// Fails only where the system lacks the algorithm or the memory for it.
void Check(NTSTATUS status) {
    if (!BCRYPT_SUCCESS(status))
        throw std::bad_alloc();
}

} // namespace

struct TSha256::TState {
    BCRYPT_ALG_HANDLE Algorithm = nullptr;
    BCRYPT_HASH_HANDLE Hash = nullptr;
    ~TState() {
        if (Hash)
            BCryptDestroyHash(Hash);
        if (Algorithm)
            BCryptCloseAlgorithmProvider(Algorithm, 0);
    }
};

TSha256::TSha256() : State(std::make_unique<TState>()) {
    // A reusable hash starts anew after each digest, as the interface promises.
    Check(BCryptOpenAlgorithmProvider(&State->Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                      BCRYPT_HASH_REUSABLE_FLAG));
    Check(BCryptCreateHash(State->Algorithm, &State->Hash, nullptr, 0, nullptr, 0,
                           BCRYPT_HASH_REUSABLE_FLAG));
}

TSha256::~TSha256() = default;

void TSha256::Add(std::span<const std::uint8_t> bytes) {
    // Handed on in pieces the call's length can hold.
    constexpr std::size_t most = 1u << 30;
    for (std::size_t at = 0; at < bytes.size(); at += most) {
        const std::size_t count = std::min(most, bytes.size() - at);
        Check(BCryptHashData(State->Hash, const_cast<PUCHAR>(bytes.data() + at),
                             static_cast<ULONG>(count), 0));
    }
}

TSha256Digest TSha256::Finish() {
    TSha256Digest digest{};
    Check(BCryptFinishHash(State->Hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    return digest;
}

} // namespace dorvane
