// The checksums the caches record against zlib's own CRC-32 of the same bytes: every length
// around the folding's steps of 16 and 64 bytes, checksums carried on from earlier bytes, and
// files read in blocks.
#include "Lib/helpers/Checksum.h"

#include "Win/File.h"
#include "Lib/testing/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace
{

std::uint32_t ZlibCrc32(std::string_view bytes, std::uint32_t nStart = 0)
{
    return static_cast<std::uint32_t>(
        crc32(nStart, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string RandomBytes(std::mt19937& random, std::size_t nSize)
{
    std::string s(nSize, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

} // namespace

TEST(ChecksumTest, Crc32IsZlibsForEveryLengthStartAndAlignment)
{
    std::mt19937 random(20261230);
    const std::string sBytes = RandomBytes(random, 4096 + 64);
    for (std::size_t nLength = 0; nLength <= 600; ++nLength)
        for (const std::size_t nOffset : {std::size_t(0), std::size_t(1), std::size_t(7)})
        {
            const std::string_view part = std::string_view(sBytes).substr(nOffset, nLength);
            ASSERT_EQ(QM::Base::Crc32(part), ZlibCrc32(part)) << nLength << " bytes at " << nOffset;
        }
    // Carried on: the checksum of the whole is that of its two parts one after the other.
    for (int nRound = 0; nRound < 200; ++nRound)
    {
        const std::size_t nSplit = random() % sBytes.size();
        const std::uint32_t nFirst = QM::Base::Crc32(std::string_view(sBytes).substr(0, nSplit));
        ASSERT_EQ(nFirst, ZlibCrc32(std::string_view(sBytes).substr(0, nSplit)));
        ASSERT_EQ(QM::Base::Crc32(std::string_view(sBytes).substr(nSplit), nFirst), ZlibCrc32(sBytes)) << nSplit;
    }
    // Some known values.
    EXPECT_EQ(QM::Base::Crc32(""), 0u);
    EXPECT_EQ(QM::Base::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(QM::Base::Crc32(std::string(1000, 'a')), ZlibCrc32(std::string(1000, 'a')));
}

TEST(ChecksumTest, AFilesChecksumIsZlibsOfItsBytes)
{
    QM::Testing::CTempFolder folder("qm_checksum");
    std::mt19937 random(7);
    // Empty, short, and across the blocks the file is read in.
    for (const std::size_t nSize : {std::size_t(0), std::size_t(63), std::size_t(1) << 16, (std::size_t(1) << 17) + 13})
    {
        const std::string sBytes = RandomBytes(random, nSize);
        const std::wstring sPath = folder.W() + L"/f" + std::to_wstring(nSize);
        Win::WriteFileAtomic(sPath, sBytes);
        std::uint32_t nCrc = 1;
        ASSERT_TRUE(QM::Base::FileCrc32(sPath, nCrc));
        EXPECT_EQ(nCrc, ZlibCrc32(sBytes)) << nSize;
        EXPECT_EQ(QM::Base::FileChecksum(sPath), static_cast<std::int32_t>(ZlibCrc32(sBytes))) << nSize;
    }
    std::uint32_t nCrc = 1;
    EXPECT_FALSE(QM::Base::FileCrc32(folder.W() + L"/missing", nCrc));
    EXPECT_EQ(nCrc, 0u);
}
