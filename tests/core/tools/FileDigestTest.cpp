/*
 * Checks the SHA-256 helper on bytes in memory and on files, which must agree for the same
 * contents. Short inputs are held against published digests, and a large file against the digest
 * of its own bytes.
 */
#include "TempHome.h"

#include "core/tools/FileDigest.h"

#include <QFile>

namespace {

const QString kEmptyDigest = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
const QString kAbcDigest = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

class FileDigestTest : public TempHomeTest
{
};

} // namespace

TEST_F(FileDigestTest, KnownDigestsOfBytesAndFiles)
{
    EXPECT_EQ(FileDigest::sha256Hex(QByteArray()), kEmptyDigest);
    EXPECT_EQ(FileDigest::sha256Hex(QByteArray("abc")), kAbcDigest);
    EXPECT_EQ(FileDigest::sha256Hex(writeFile(QStringLiteral("empty"), {})), kEmptyDigest);
    EXPECT_EQ(FileDigest::sha256Hex(writeFile(QStringLiteral("abc"), "abc")), kAbcDigest);
}

TEST_F(FileDigestTest, FileSpanningManyBlocksMatchesItsBytes)
{
    // Running numbers keep the contents from repeating, so a block skipped, read twice or swapped
    // would change the digest. The odd 17 bytes make the last block a partial one.
    QByteArray contents;
    for (int i = 0; contents.size() < 3 * 1024 * 1024 + 17; ++i)
        contents.append(QByteArray::number(i));
    EXPECT_EQ(FileDigest::sha256Hex(writeFile(QStringLiteral("large"), contents)), FileDigest::sha256Hex(contents));
}

TEST_F(FileDigestTest, UnreadableFileGivesNoDigest)
{
    // An empty digest is the only sign of failure. The second path is a folder, which cannot be
    // read as a file.
    EXPECT_EQ(FileDigest::sha256Hex(homePath(QStringLiteral("missing"))), QString());
    EXPECT_EQ(FileDigest::sha256Hex(homePath()), QString());
}
