// SHA-256 against the digests the standard gives for its own test messages.
#include "platform/Sha256.h"

#include <gtest/gtest.h>
#include <string>

using namespace dorvane;

namespace {

std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The messages of FIPS 180-2's examples and their digests, each handed over whole and in pieces
// of every size from 1 to 70 bytes, so that no split of a block changes the digest.
TEST(Sha256, GivesTheStandardsDigestsHoweverTheBytesAreSplit) {
    struct TCase {
        std::string Message;
        const char* Digest;
    };
    const TCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message.substr(0, 20));
        TSha256 sum;
        sum.Add(BytesOf(c.Message));
        EXPECT_EQ(HexText(sum.Finish()), c.Digest);
        for (std::size_t piece = 1; piece <= 70; ++piece) {
            for (std::size_t at = 0; at < c.Message.size(); at += piece)
                sum.Add(BytesOf(c.Message).subspan(at, std::min(piece, c.Message.size() - at)));
            ASSERT_EQ(HexText(sum.Finish()), c.Digest) << "in pieces of " << piece;
        }
    }
}

// A digest taken, the next starts anew: one object serves item after item.
TEST(Sha256, EachDigestStartsAnew) {
    TSha256 sum;
    sum.Add(BytesOf("first item"));
    sum.Finish();
    sum.Add(BytesOf("abc"));
    EXPECT_EQ(HexText(sum.Finish()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(HexText(sum.Finish()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace
