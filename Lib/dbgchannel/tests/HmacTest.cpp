#include "Lib/dbgchannel/Handshake.h"
#include "Lib/dbgchannel/Hmac.h"

#include <gtest/gtest.h>

using namespace QM::DbgChannel;

namespace
{

std::string Bytes(std::size_t n, unsigned char c)
{
    return std::string(n, char(c));
}

} // namespace

// RFC 4231, test cases 1 to 7 (case 5 compares the first 128 bits, as the RFC does).
TEST(HmacSha256, Rfc4231Vectors)
{
    std::string sCounting;
    for (int i = 1; i <= 25; ++i)
        sCounting += char(i);
    const struct
    {
        std::string sKey;
        std::string sData;
        std::string sMac;
    } cases[] = {
        {Bytes(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Bytes(20, 0xaa), Bytes(50, 0xdd), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {sCounting, Bytes(50, 0xcd), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {Bytes(20, 0x0c), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {Bytes(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {Bytes(131, 0xaa),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    int nCase = 0;
    for (const auto& c : cases)
    {
        ++nCase;
        EXPECT_EQ(ToHex(HmacSha256(c.sKey, c.sData)).substr(0, c.sMac.size()), c.sMac) << "case " << nCase;
    }
}

// FIPS 180-4's examples, and messages of every length from 0 to 130 bytes (across two block
// boundaries, where the padding of a hand-written hash goes wrong), against digests worked out once.
TEST(HmacSha256, Sha256PaddingAtBlockEdges)
{
    EXPECT_EQ(ToHex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ToHex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(ToHex(Sha256(std::string(1000000, 'a'))),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // The digests of "", "a", "aa", ... up to 130 letters, chained into one.
    std::string sChain;
    for (std::size_t n = 0; n <= 130; ++n)
    {
        const Digest d = Sha256(std::string(n, 'a'));
        sChain.append(reinterpret_cast<const char*>(d.data()), d.size());
    }
    EXPECT_EQ(ToHex(Sha256(sChain)), "f908a43fc8456c583aacde0fb2627959f8513dc76d0c03979b7f945a7dd78f22");
}

// A text given in pieces of every size from 1 to 130 bytes (and in one piece after a first empty
// one) has the digest of the text given whole.
TEST(HmacSha256, Sha256OfPiecesEqualsTheWholeText)
{
    std::string sText;
    for (int i = 0; i < 5000; ++i)
        sText += char((i * 131 + 7) & 0xFF);
    const std::string sWhole = ToHex(Sha256(sText));
    for (std::size_t nPiece = 1; nPiece <= 130; ++nPiece)
    {
        CSha256 sha;
        sha.Add({});
        for (std::size_t n = 0; n < sText.size(); n += nPiece)
            sha.Add(std::string_view(sText).substr(n, nPiece));
        EXPECT_EQ(ToHex(sha.Finish()), sWhole) << "pieces of " << nPiece;
    }
}

TEST(HmacSha256, HexAndComparison)
{
    EXPECT_EQ(ToHex(std::string("\x00\x7f\x80\xff", 4)), "007f80ff");
    EXPECT_EQ(FromHex("007F80ff"), std::string("\x00\x7f\x80\xff", 4));
    EXPECT_FALSE(FromHex("abc"));
    EXPECT_FALSE(FromHex("zz"));
    EXPECT_TRUE(ConstantTimeEqual("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEqual("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEqual("abc", "ab"));
    EXPECT_TRUE(ParseKey(std::string(64, 'A')));
    EXPECT_FALSE(ParseKey(std::string(63, 'a')));
    EXPECT_FALSE(ParseKey(std::string(62, 'a') + "g0"));
}

// The two proofs are HMACs of the role word and both nonces, so neither end's proof can stand
// for the other's.
TEST(HmacSha256, ProofsOfTheHandshake)
{
    const std::string sKey = *ParseKey("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::string n1 = "00112233445566778899aabbccddeeff", n2 = "ffeeddccbbaa99887766554433221100";
    EXPECT_EQ(IdeProof(sKey, n1, n2), ToHex(HmacSha256(sKey, "ide" + n1 + n2)));
    EXPECT_EQ(EngineProof(sKey, n1, n2), ToHex(HmacSha256(sKey, "engine" + n1 + n2)));
    EXPECT_NE(IdeProof(sKey, n1, n2), EngineProof(sKey, n1, n2));
    EXPECT_NE(IdeProof(sKey, n1, n2), IdeProof(sKey, n2, n1));
}
