/*
 * Compares the streaming SHA-256 with known digests and with Qt's hash over the whole input. One
 * hasher serves every check in turn, so each depends on result() having reset it.
 */
#include "SorvelStorage/ContentDigest.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

QByteArray hexOf(Sha256Stream& hasher) { return hasher.result().toHex(); }

} // namespace

// The published test vectors, and bytes fed in uneven pieces giving what one pass over them gives.
TEST(ContentDigest, Sha256MatchesTheStandardVectorsWhateverThePieces)
{
    Sha256Stream hasher;
    EXPECT_EQ(hexOf(hasher), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    hasher.addData("abc");
    EXPECT_EQ(hexOf(hasher), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // After a result the hasher starts over.
    hasher.addData("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    EXPECT_EQ(hexOf(hasher), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

    QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // The product alone repeats every 256 bytes; the shifted index changes every 512, so swapped
    // or repeated blocks alter the digest.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    for (const qsizetype piece : {qsizetype(1), qsizetype(63), qsizetype(64), qsizetype(1 << 20), bytes.size()}) {
        // SHA-256 works in 64-byte blocks, so pieces of 63 straddle them. With 1 << 20 three full
        // pieces are followed by one of 17 bytes.
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            hasher.addData(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        EXPECT_EQ(hasher.result(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)) << "pieces of " << piece;
    }
}
