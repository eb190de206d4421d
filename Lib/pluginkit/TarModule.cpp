// The tar.gz reader over libarchive's read side (the module libqm_pluginkit_tar.so; see
// TarReader.h). Only the read side: members are handed out, never written by libarchive.
#include "Lib/pluginkit/TarReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using QM::PluginKit::Tar::EMember;
using QM::PluginKit::Tar::SMember;

struct SArchiveFree
{
    void operator()(archive* p) const { archive_read_free(p); }
};

EMember KindOf(archive_entry* pEntry)
{
    if (archive_entry_hardlink(pEntry))
        return EMember::HardLink;
    switch (archive_entry_filetype(pEntry))
    {
    case AE_IFREG: return EMember::File;
    case AE_IFDIR: return EMember::Folder;
    case AE_IFLNK: return EMember::SymbolicLink;
    default: return EMember::Special;
    }
}

std::string ErrorOf(archive* a, const char* szOtherwise)
{
    return archive_error_string(a) ? archive_error_string(a) : szOtherwise;
}

// The next block of the entry's data where libarchive holds it, and its offset in the entry: 1; 0
// at the entry's end; -1 with sError when it cannot be read.
int NextBlock(archive* a, const char*& pBlock, std::size_t& nBlock, std::uint64_t& nOffset, std::string& sError)
{
    const void* p = nullptr;
    la_int64_t nAt = 0;
    const int nRead = archive_read_data_block(a, &p, &nBlock, &nAt);
    if (nRead == ARCHIVE_EOF)
        return 0;
    if (nRead != ARCHIVE_OK && nRead != ARCHIVE_WARN)
    {
        sError = ErrorOf(a, "the archive's data cannot be read");
        return -1;
    }
    pBlock = static_cast<const char*>(p);
    nOffset = std::uint64_t(std::max<la_int64_t>(nAt, 0));
    return 1;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int QmPluginKitTarInflate(const std::string& sPath,
                                                                             std::uint64_t nMaxBytes,
                                                                             std::string& sOut, std::string& sError)
{
    sOut.clear();
    std::unique_ptr<archive, SArchiveFree> pArchive(archive_read_new());
    archive* a = pArchive.get();
    // The stream itself as one member: gzip undone, or a plain tar as it is.
    archive_read_support_filter_gzip(a);
    archive_read_support_format_raw(a);
    if (archive_read_open_filename(a, sPath.c_str(), 256 << 10) != ARCHIVE_OK)
    {
        sError = ErrorOf(a, "the archive cannot be opened");
        return -1;
    }
    // Room for the whole stream at once, as gzip's trailer gives its length (modulo 4 GiB): grown
    // by doubling, a release's stream was copied over again several times.
    if (std::ifstream file{sPath, std::ios::binary}; file.seekg(-4, std::ios::end))
    {
        unsigned char trailer[4] = {};
        if (file.read(reinterpret_cast<char*>(trailer), 4))
        {
            std::uint64_t nLength = 0;
            for (int i = 3; i >= 0; --i)
                nLength = nLength << 8 | trailer[i];
            sOut.reserve(std::size_t(std::min(nMaxBytes, nLength)));
        }
    }
    archive_entry* pEntry = nullptr;
    if (archive_read_next_header(a, &pEntry) != ARCHIVE_OK)
    {
        sError = ErrorOf(a, "the archive cannot be read");
        return -1;
    }
    for (;;)
    {
        const char* pBlock = nullptr;
        std::size_t nBlock = 0;
        std::uint64_t nOffset = 0;
        const int nRead = NextBlock(a, pBlock, nBlock, nOffset, sError);
        if (nRead == 0)
            return 1;
        if (nRead < 0)
        {
            sOut.clear();
            return -1;
        }
        if (sOut.size() + nBlock > nMaxBytes)
        {
            sOut = std::string();
            return 0;
        }
        sOut.append(pBlock, nBlock);
    }
}

extern "C" __attribute__((visibility("default"))) bool
QmPluginKitTarWalk(const QM::PluginKit::Tar::SSource& source, const std::function<int(const SMember&)>& fnMember,
                   const std::function<bool(const char*, std::size_t)>& fnData, std::string& sError)
{
    std::unique_ptr<archive, SArchiveFree> pArchive(archive_read_new());
    archive* a = pArchive.get();
    archive_read_support_filter_gzip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    const int nOpen = source.pData ? archive_read_open_memory(a, source.pData, source.nSize)
                                   : archive_read_open_filename(a, source.sPath.c_str(), 256 << 10);
    if (nOpen != ARCHIVE_OK)
    {
        sError = ErrorOf(a, "the archive cannot be opened");
        return false;
    }
    for (;;)
    {
        archive_entry* pEntry = nullptr;
        const int nHeader = archive_read_next_header(a, &pEntry);
        if (nHeader == ARCHIVE_EOF)
            return true;
        if (nHeader != ARCHIVE_OK && nHeader != ARCHIVE_WARN)
        {
            sError = ErrorOf(a, "a member cannot be read");
            return false;
        }
        SMember member;
        const char* pszName = archive_entry_pathname_utf8(pEntry);
        if (!pszName)
            pszName = archive_entry_pathname(pEntry);
        member.sName = pszName ? pszName : "";
        member.eKind = KindOf(pEntry);
        member.nMode = unsigned(archive_entry_perm(pEntry));
        member.nModified = archive_entry_mtime(pEntry);
        member.nSize = archive_entry_size_is_set(pEntry) ? std::uint64_t(archive_entry_size(pEntry)) : 0;
        const int nAnswer = fnMember(member);
        if (nAnswer < 0)
            return true;
        if (nAnswer == 0)
            continue;
        if (source.pData)
        {
            // In memory the blocks are the stream's own bytes, handed on where they lie; a sparse
            // member's holes come as zeros.
            static const char s_zeros[64 << 10] = {};
            std::uint64_t nAt = 0;
            const auto Zeros = [&](std::uint64_t nTo)
            {
                for (; nAt < nTo; nAt += std::min<std::uint64_t>(sizeof s_zeros, nTo - nAt))
                    if (!fnData(s_zeros, std::size_t(std::min<std::uint64_t>(sizeof s_zeros, nTo - nAt))))
                        return false;
                return true;
            };
            for (;;)
            {
                const char* pBlock = nullptr;
                std::size_t nBlock = 0;
                std::uint64_t nOffset = 0;
                const int nRead = NextBlock(a, pBlock, nBlock, nOffset, sError);
                if (nRead == 0)
                    break;
                if (nRead < 0)
                    return false;
                if (!Zeros(nOffset))
                    return true;
                if (nBlock > 0 && !fnData(pBlock, nBlock))
                    return true;
                nAt += nBlock;
            }
            if (!Zeros(member.nSize))
                return true;
            continue;
        }
        char buffer[64 << 10];
        for (;;)
        {
            const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
            if (n < 0)
            {
                sError = ErrorOf(a, "a member's data cannot be read");
                return false;
            }
            if (n == 0)
                break;
            if (!fnData(buffer, std::size_t(n)))
                return true;
        }
    }
}
