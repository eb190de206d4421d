// The tar.gz reader over libarchive's read side (the module libqm_pluginkit_tar.so; see
// TarReader.h). Only the read side: members are handed out, never written by libarchive.
#include "Lib/pluginkit/TarReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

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

} // namespace

extern "C" __attribute__((visibility("default"))) bool
QmPluginKitTarWalk(const std::string& sPath, const std::function<int(const SMember&)>& fnMember,
                   const std::function<bool(const char*, std::size_t)>& fnData, std::string& sError)
{
    std::unique_ptr<archive, SArchiveFree> pArchive(archive_read_new());
    archive* a = pArchive.get();
    archive_read_support_filter_gzip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    if (archive_read_open_filename(a, sPath.c_str(), 256 << 10) != ARCHIVE_OK)
    {
        sError = archive_error_string(a) ? archive_error_string(a) : "the archive cannot be opened";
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
            sError = archive_error_string(a) ? archive_error_string(a) : "a member cannot be read";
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
        char buffer[64 << 10];
        for (;;)
        {
            const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
            if (n < 0)
            {
                sError = archive_error_string(a) ? archive_error_string(a) : "a member's data cannot be read";
                return false;
            }
            if (n == 0)
                break;
            if (!fnData(buffer, std::size_t(n)))
                return true;
        }
    }
}
