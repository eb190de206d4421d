#include "Lib/pluginkit/Zip.h"

#include "Lib/helpers/Checksum.h"
#include "Win/CodePage.h"
#include "Win/ConfinedTree.h"
#include "Win/File.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace QM::PluginKit
{

namespace
{

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kBlock = 256u << 10;
// 1601 to 1970 in seconds, and a file time's units in a second.
constexpr std::int64_t kEpochDelta = 11644473600LL;
constexpr std::int64_t kFileTimeUnits = 10000000LL;

std::uint16_t U16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t U32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint64_t U64(const unsigned char* p)
{
    return std::uint64_t(U32(p)) | (std::uint64_t(U32(p + 4)) << 32);
}

// One record of the central directory as it stands.
struct SCentral
{
    std::string name;
    std::uint16_t nMadeBy = 0;
    std::uint16_t nFlags = 0;
    std::uint16_t nMethod = 0;
    std::uint16_t nDosTime = 0;
    std::uint16_t nDosDate = 0;
    std::uint32_t nCrc = 0;
    std::uint64_t nCompressed = 0;
    std::uint64_t nUncompressed = 0;
    std::uint32_t nExternal = 0;
    std::uint64_t nLocalOffset = 0;
};

std::int64_t FileTimeOfUnix(std::int64_t nUnix)
{
    return (nUnix + kEpochDelta) * kFileTimeUnits;
}

// The DOS date and time read as this machine's local time.
std::int64_t UnixOfDos(std::uint16_t nDate, std::uint16_t nTime)
{
    std::tm tm{};
    tm.tm_year = ((nDate >> 9) & 0x7f) + 80;
    tm.tm_mon = ((nDate >> 5) & 0x0f) - 1;
    tm.tm_mday = nDate & 0x1f;
    tm.tm_hour = (nTime >> 11) & 0x1f;
    tm.tm_min = (nTime >> 5) & 0x3f;
    tm.tm_sec = (nTime & 0x1f) * 2;
    tm.tm_isdst = -1;
    return std::int64_t(std::mktime(&tm));
}

} // namespace

struct SZipHandle : SZipHandleKind
{
    Win::CFile file;
    std::wstring sBase;
    std::unique_ptr<Win::CConfinedTree> pTree;
    std::vector<SCentral> aEntries;
    int nCached = -1;
    SZipEntry cached;
    bool bOpen = false;

    std::uint32_t Open(const std::wstring& sPath);
    std::uint32_t ReadEntry(int nIndex, SZipEntry& entry);
    std::uint32_t Extract(int nIndex, const std::wstring& sTarget, const Win::CStopFlag* pStop, bool* pNew);
};

bool SZipEntry::IsSpecial() const
{
    const std::uint32_t nType = nPosixMode & 0170000;
    return nType == 0020000 || nType == 0060000 || nType == 0010000 || nType == 0140000;
}

std::int64_t SZipEntry::LastWriteUnix() const
{
    return nLastWriteTime / kFileTimeUnits - kEpochDelta;
}

std::uint32_t SZipHandle::Open(const std::wstring& sPath)
{
    if (bOpen)
        return kZipSecondOpen;
    try
    {
        file.Open(sPath, Win::CFile::EMode::Read);
        const std::uint64_t nLength = file.GetLength();
        // The end record, searched from the end over the longest comment there can be.
        const std::uint64_t nTail = std::min<std::uint64_t>(nLength, 22 + 0xffff);
        std::vector<unsigned char> tail(nTail);
        if (file.ReadAt(nLength - nTail, tail.data(), tail.size()) != tail.size() || nTail < 22)
            return kZipNotZip;
        std::size_t nEnd = std::string_view::npos;
        for (std::size_t i = nTail - 22 + 1; i-- > 0;)
            if (U32(&tail[i]) == kEndSignature && i + 22 + U16(&tail[i + 20]) <= nTail)
            {
                nEnd = i;
                break;
            }
        if (nEnd == std::string_view::npos)
            return kZipNotZip;
        const std::uint64_t nEndOffset = nLength - nTail + nEnd;
        std::uint64_t nCount = U16(&tail[nEnd + 10]);
        std::uint64_t nDirSize = U32(&tail[nEnd + 12]);
        std::uint64_t nDirOffset = U32(&tail[nEnd + 16]);
        std::uint64_t nDirEnd = nEndOffset;
        if (nCount == 0xffff || nDirSize == 0xffffffffu || nDirOffset == 0xffffffffu)
        {
            unsigned char locator[20], end64[56];
            if (nEndOffset < 20 || file.ReadAt(nEndOffset - 20, locator, 20) != 20 ||
                U32(locator) != kZip64LocatorSignature)
                return kZipNotZip;
            const std::uint64_t nEnd64 = U64(locator + 8);
            if (nEnd64 + 56 > nEndOffset - 20 || file.ReadAt(nEnd64, end64, 56) != 56 ||
                U32(end64) != kZip64EndSignature)
                return kZipNotZip;
            nCount = U64(end64 + 32);
            nDirSize = U64(end64 + 40);
            nDirOffset = U64(end64 + 48);
            nDirEnd = nEnd64;
        }
        if (nDirOffset > nDirEnd || nDirSize > nDirEnd - nDirOffset || nCount > nDirSize / 46)
            return kZipNotZip;
        std::vector<unsigned char> dir(nDirSize);
        if (file.ReadAt(nDirOffset, dir.data(), dir.size()) != dir.size())
            return kZipNotZip;
        aEntries.reserve(nCount);
        std::size_t nAt = 0;
        for (std::uint64_t n = 0; n < nCount; ++n)
        {
            if (nAt + 46 > dir.size() || U32(&dir[nAt]) != kCentralSignature)
                return kZipNotZip;
            const unsigned char* p = &dir[nAt];
            SCentral c;
            c.nMadeBy = U16(p + 4);
            c.nFlags = U16(p + 8);
            c.nMethod = U16(p + 10);
            c.nDosTime = U16(p + 12);
            c.nDosDate = U16(p + 14);
            c.nCrc = U32(p + 16);
            c.nCompressed = U32(p + 20);
            c.nUncompressed = U32(p + 24);
            const std::size_t nName = U16(p + 28), nExtra = U16(p + 30), nComment = U16(p + 32);
            c.nExternal = U32(p + 38);
            c.nLocalOffset = U32(p + 42);
            if (nAt + 46 + nName + nExtra + nComment > dir.size())
                return kZipNotZip;
            c.name.assign(reinterpret_cast<const char*>(p + 46), nName);
            // ZIP64: the fields that stand at their maximum follow in the extra block 0x0001.
            const unsigned char* pExtra = p + 46 + nName;
            for (std::size_t i = 0; i + 4 <= nExtra;)
            {
                const std::uint16_t nTag = U16(pExtra + i), nSize = U16(pExtra + i + 2);
                if (i + 4 + nSize > nExtra)
                    break;
                if (nTag == 0x0001)
                {
                    std::size_t k = i + 4;
                    const std::size_t kEndOf = i + 4 + nSize;
                    for (std::uint64_t* pField : {&c.nUncompressed, &c.nCompressed, &c.nLocalOffset})
                        if (*pField == 0xffffffffu && k + 8 <= kEndOf)
                        {
                            *pField = U64(pExtra + k);
                            k += 8;
                        }
                }
                i += 4 + nSize;
            }
            aEntries.push_back(std::move(c));
            nAt += 46 + nName + nExtra + nComment;
        }
    }
    catch (const Win::CFileError&)
    {
        return kZipCannotOpen;
    }
    bOpen = true;
    return kZipOk;
}

std::uint32_t SZipHandle::ReadEntry(int nIndex, SZipEntry& entry)
{
    if (nIndex == nCached)
    {
        entry = cached;
        return kZipOk;
    }
    const SCentral& c = aEntries[std::size_t(nIndex)];
    SZipEntry e;
    e.nIndex = nIndex;
    e.sName = (c.nFlags & 0x0800) ? Win::FromUtf8(c.name) : Win::MultiByteToWide(437, c.name);
    e.nMethod = c.nMethod;
    e.nCrc = c.nCrc;
    e.nCompressedSize = c.nCompressed;
    e.nUncompressedSize = c.nUncompressed;
    e.nLocalHeaderOffset = c.nLocalOffset;
    if ((c.nMadeBy >> 8) == 3)
        e.nPosixMode = c.nExternal >> 16;
    e.nAttributes = kZipAttrNormal;
    if ((c.nExternal & 0x10) || (c.nExternal & (1u << 30)))
        e.nAttributes |= kZipAttrDirectory;
    if (c.nExternal & 0x20)
        e.nAttributes |= kZipAttrArchive;
    if (c.nExternal & 0x02)
        e.nAttributes |= kZipAttrHidden;
    if (c.nExternal & 0x01)
        e.nAttributes |= kZipAttrReadOnly;
    if (c.nExternal & 0x04)
        e.nAttributes |= kZipAttrSystem;
    // A name ending with "/" is a folder whatever the attributes say.
    if (!c.name.empty() && c.name.back() == '/')
        e.nAttributes |= kZipAttrDirectory;
    e.nAccessTime = e.nCreationTime = e.nLastWriteTime = FileTimeOfUnix(UnixOfDos(c.nDosDate, c.nDosTime));

    unsigned char local[30];
    try
    {
        if (file.ReadAt(c.nLocalOffset, local, 30) != 30 || U32(local) != kLocalSignature)
            return kZipLocalHeader;
        const std::uint16_t nMethod = U16(local + 8);
        if ((nMethod != 0 && nMethod != 8) || nMethod != c.nMethod)
            return kZipLocalHeader;
        const std::size_t nName = U16(local + 26), nExtra = U16(local + 28);
        std::vector<unsigned char> extra(nExtra);
        if (nExtra > 0 && file.ReadAt(c.nLocalOffset + 30 + nName, extra.data(), nExtra) != nExtra)
            return kZipExtraField;
        e.nDataOffset = c.nLocalOffset + 30 + nName + nExtra;
        // The extended timestamp ("UT"): its flags say which times follow, each 32 bits of Unix time.
        for (std::size_t i = 0; nExtra > 4 && i + 5 <= nExtra;)
        {
            const std::uint16_t nSize = U16(&extra[i + 2]);
            if (extra[i] == 'U' && extra[i + 1] == 'T')
            {
                const unsigned char nWhich = extra[i + 4];
                std::size_t k = i + 5;
                const std::size_t nBlockEnd = std::min<std::size_t>(nExtra, i + 4 + nSize);
                for (auto [nBit, pTime] : {std::pair{1, &e.nLastWriteTime}, std::pair{2, &e.nAccessTime},
                                           std::pair{4, &e.nCreationTime}})
                    if ((nWhich & nBit) && k + 4 <= nBlockEnd)
                    {
                        *pTime = FileTimeOfUnix(std::int32_t(U32(&extra[k])));
                        k += 4;
                    }
                break;
            }
            i += 4 + nSize;
        }
    }
    catch (const Win::CFileError&)
    {
        return kZipExtraField;
    }
    cached = e;
    nCached = nIndex;
    entry = std::move(e);
    return kZipOk;
}

std::uint32_t SZipHandle::Extract(int nIndex, const std::wstring& sTarget, const Win::CStopFlag* pStop, bool* pNew)
{
    SZipEntry e;
    if (const std::uint32_t nResult = ReadEntry(nIndex, e))
        return nResult;
    if (!Win::CConfinedTree::IsSafePath(sTarget))
        return kZipUnsafeName;
    try
    {
        if (!pTree)
            pTree = std::make_unique<Win::CConfinedTree>(sBase);
    }
    catch (const Win::CFileError&)
    {
        return kZipCannotOpen;
    }
    if (e.IsDirectory())
    {
        try
        {
            pTree->MakeFolder(sTarget, e.nPosixMode ? e.nPosixMode : 0755);
            return kZipOk;
        }
        catch (const Win::CFileError&)
        {
            return kZipCannotOpen;
        }
    }
    // Beside the target under a name of its own, renamed over it when whole.
    std::optional<Win::CConfinedFile> out;
    try
    {
        out.emplace(*pTree, sTarget, UnpackTempName(std::size_t(nIndex)), e.nPosixMode ? e.nPosixMode : 0644);
    }
    catch (const Win::CFileError&)
    {
        return kZipCannotOpen;
    }
    std::uint32_t nResult = kZipOk;
    std::uint32_t nCrc = 0;
    std::uint64_t nWritten = 0;
    try
    {
        std::vector<char> in(kBlock), buffer(kBlock);
        std::uint64_t nRead = 0;
        if (e.nMethod == 0)
        {
            if (e.nCompressedSize != e.nUncompressedSize)
                nResult = kZipLocalHeader;
            while (nResult == kZipOk && nRead < e.nCompressedSize)
            {
                if (pStop && pStop->IsSet())
                {
                    nResult = kZipReadWrite;
                    break;
                }
                const std::size_t n = std::size_t(std::min<std::uint64_t>(kBlock, e.nCompressedSize - nRead));
                if (file.ReadAt(e.nDataOffset + nRead, in.data(), n) != n)
                {
                    nResult = kZipReadWrite;
                    break;
                }
                nRead += n;
                nCrc = QM::Base::Crc32(std::string_view(in.data(), n), nCrc);
                out->Write(in.data(), n);
                nWritten += n;
            }
        }
        else
        {
            z_stream zs{};
            if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
                nResult = kZipReadWrite;
            int nZ = Z_OK;
            while (nResult == kZipOk && nZ != Z_STREAM_END)
            {
                if (pStop && pStop->IsSet())
                {
                    nResult = kZipReadWrite;
                    break;
                }
                if (zs.avail_in == 0)
                {
                    const std::size_t n = std::size_t(std::min<std::uint64_t>(kBlock, e.nCompressedSize - nRead));
                    if (n == 0 || file.ReadAt(e.nDataOffset + nRead, in.data(), n) != n)
                    {
                        nResult = kZipReadWrite;
                        break;
                    }
                    nRead += n;
                    zs.next_in = reinterpret_cast<Bytef*>(in.data());
                    zs.avail_in = uInt(n);
                }
                // Never more than one byte past the declared size: a bomb stops there.
                const std::uint64_t nRoom = e.nUncompressedSize + 1 - nWritten;
                zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
                zs.avail_out = uInt(std::min<std::uint64_t>(kBlock, nRoom));
                nZ = inflate(&zs, Z_NO_FLUSH);
                if (nZ != Z_OK && nZ != Z_STREAM_END && nZ != Z_BUF_ERROR)
                {
                    nResult = kZipReadWrite;
                    break;
                }
                const std::size_t nOut = std::size_t(zs.next_out - reinterpret_cast<Bytef*>(buffer.data()));
                nWritten += nOut;
                if (nWritten > e.nUncompressedSize)
                {
                    nResult = kZipLimit;
                    break;
                }
                nCrc = QM::Base::Crc32(std::string_view(buffer.data(), nOut), nCrc);
                out->Write(buffer.data(), nOut);
                if (nZ == Z_BUF_ERROR && nOut == 0 && zs.avail_in != 0)
                {
                    nResult = kZipReadWrite;
                    break;
                }
            }
            inflateEnd(&zs);
        }
        if (nResult == kZipOk && nWritten != e.nUncompressedSize)
            nResult = kZipReadWrite;
        if (nResult == kZipOk && nCrc != e.nCrc)
            nResult = kZipCrc;
        if (nResult == kZipOk)
        {
            out->PutInPlace(e.LastWriteUnix());
            if (pNew)
                *pNew = out->IsNew();
        }
    }
    catch (const Win::CFileError&)
    {
        nResult = kZipReadWrite;
    }
    // A file not put in place takes its temporary with it.
    out.reset();
    return nResult;
}

std::wstring UnpackTempName(std::size_t nIndex)
{
    return L".qm-unpack-" + std::to_wstring(nIndex) + L".part";
}

HZIPARCHIVE OpenZipArchive(const std::wstring& sPath, const std::wstring& sBaseFolder, std::uint32_t* pResult)
{
    auto pHandle = std::make_unique<SZipHandle>();
    pHandle->sBase = sBaseFolder;
    const std::uint32_t nResult = pHandle->Open(sPath);
    if (pResult)
        *pResult = nResult;
    return nResult == kZipOk ? pHandle.release() : nullptr;
}

std::uint32_t ReopenZipArchive(HZIPARCHIVE hZip, const std::wstring& sPath)
{
    if (!hZip)
        return kZipBadArguments;
    if (hZip->nKind != 1)
        return kZipWrongHandle;
    return hZip->Open(sPath);
}

int GetZipEntryCount(HZIPARCHIVE hZip)
{
    if (!hZip || hZip->nKind != 1)
        return -1;
    return int(hZip->aEntries.size());
}

std::uint32_t GetZipEntry(HZIPARCHIVE hZip, int nIndex, SZipEntry* pEntry)
{
    if (!hZip || !pEntry)
        return kZipBadArguments;
    if (hZip->nKind != 1)
        return kZipWrongHandle;
    if (nIndex < -1 || nIndex >= int(hZip->aEntries.size()))
        return kZipBadArguments;
    if (nIndex == -1)
    {
        *pEntry = SZipEntry{};
        pEntry->nIndex = int(hZip->aEntries.size());
        return kZipOk;
    }
    return hZip->ReadEntry(nIndex, *pEntry);
}

std::uint32_t ExtractZipEntry(HZIPARCHIVE hZip, int nIndex, const std::wstring& sTarget, const Win::CStopFlag* pStop,
                              bool* pNew)
{
    if (!hZip)
        return kZipBadArguments;
    if (hZip->nKind != 1)
        return kZipWrongHandle;
    if (nIndex < 0 || nIndex >= int(hZip->aEntries.size()))
        return kZipBadArguments;
    return hZip->Extract(nIndex, sTarget, pStop, pNew);
}

std::uint32_t CloseZipArchive(HZIPARCHIVE hZip)
{
    if (!hZip)
        return kZipBadArguments;
    if (hZip->nKind != 1)
        return kZipWrongHandle;
    delete hZip;
    return kZipOk;
}

} // namespace QM::PluginKit
