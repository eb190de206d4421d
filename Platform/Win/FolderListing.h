#pragma once
// A folder's entries in name order, as ListDirectory gives them, handed one at a time: the names
// are read (and sorted) at once, and each entry is looked at, relative to the open folder, only
// when it is asked for. A walk that hands what it finds on to other threads (the project's parse)
// can hand the first files over before the folder's last one has been looked at, and no look
// walks down the whole path again. ListDirectory lists through it (both live in File.cpp).

#include "Win/File.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{

class CFolderListing
{
public:
    // Reads the folder's names; throws CFileError as ListDirectory does when it cannot. With a
    // wildcard, only the names that match it (see MatchWildcard) are listed.
    explicit CFolderListing(std::wstring_view path);
    CFolderListing(std::wstring_view path, std::wstring_view wildcard);
    ~CFolderListing();
    CFolderListing(CFolderListing&& other) noexcept;
    CFolderListing& operator=(CFolderListing&& other) noexcept;
    CFolderListing(const CFolderListing&) = delete;
    CFolderListing& operator=(const CFolderListing&) = delete;

    // The next entry, looked at now, as ListDirectory tells it; false at the end. An entry that
    // has gone since the names were read is passed over. With pbIsLink, whether the entry is
    // itself a symbolic link (the entry tells what it leads to). Never throws.
    bool Next(SDirEntry& entry, bool* pbIsLink = nullptr);

private:
    struct SName
    {
        std::wstring sName;
        std::string osName;
        unsigned char nType = 0; // the listing's kind of the entry (DT_*), DT_UNKNOWN when it tells none
    };
    void Open(std::wstring_view path, const std::wstring_view* pWildcard);

    void* m_pDir = nullptr; // the DIR stream, whose descriptor the looks are relative to
    std::vector<SName> m_aNames;
    std::size_t m_nNext = 0;
};

} // namespace Win
