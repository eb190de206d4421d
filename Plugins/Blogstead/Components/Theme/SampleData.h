#pragma once
// The invented site every theme preview shows: its authors, link lists, category and page trees,
// comments, tags, the pages of a multi-page post and the date of the post. Nothing reads a file,
// a database or a setting: the values are the plug-in's own and the same in every preview. Each
// converter that prints a part of it keeps its own copy, made in its constructor.

#include <cstdint>
#include <string>
#include <vector>

namespace Blogstead
{

struct SSampleAuthor
{
    std::wstring m_sName, m_sFirstName, m_sSecondName;
    // Only ever printed, so kept as text.
    std::wstring m_sPosts;
    bool operator==(const SSampleAuthor&) const = default;
};

struct SSampleCategory
{
    std::wstring m_sName, m_sPosts;
    bool operator==(const SSampleCategory&) const = default;
};

struct SSamplePage
{
    std::wstring m_sTitle, m_sDate, m_sModified;
    bool operator==(const SSamplePage&) const = default;
};

struct SSampleTag
{
    std::wstring m_sName;
    // Tag counts size the cloud's words, so they are numbers.
    std::int32_t m_nCount = 0;
    bool operator==(const SSampleTag&) const = default;
};

// An ordered tree: the top node's record is empty and never printed; its children are the
// top-level entries, each node's children in the order they were added.
template <class TRecord>
struct SSampleNode
{
    TRecord m_record;
    std::vector<SSampleNode> m_children;

    SSampleNode& Add(TRecord record)
    {
        m_children.push_back({std::move(record), {}});
        return m_children.back();
    }
    bool operator==(const SSampleNode&) const = default;
};

using SSampleCategoryTree = SSampleNode<SSampleCategory>;
using SSamplePageTree = SSampleNode<SSamplePage>;

// The post's date, Monday, January 5, 2009, 9:30:15 in the morning (UTC), one text per part.
struct SSampleDate
{
    std::wstring m_sHour12 = L"9", m_sHour24 = L"9", m_sMinutes = L"30", m_sSeconds = L"15", m_sMeridiem = L"am";
    std::wstring m_sDay = L"5", m_sIsoWeekDay = L"1", m_sDaySuffix = L"th", m_sMonth = L"1";
    std::wstring m_sShortDay = L"Mon", m_sLongDay = L"Monday", m_sShortMonth = L"Jan", m_sLongMonth = L"January";
    std::wstring m_sYear = L"2009";
    bool operator==(const SSampleDate&) const = default;
};

// The link lists: three link categories and every link (names only: each address is empty).
struct SSampleBookmarks
{
    std::vector<std::vector<std::wstring>> m_categories;
    std::vector<std::wstring> m_all;
};

struct SSampleComments
{
    std::vector<std::wstring> m_comments, m_trackbacks, m_pingbacks;
};

// The tags by name and by count (ascending), and a fixed shuffle: positions into either list.
struct SSampleTags
{
    std::vector<SSampleTag> m_byName, m_byCount;
    std::vector<int> m_random;
    std::int32_t SmallestCount() const { return m_byCount.front().m_nCount; }
    std::int32_t LargestCount() const { return m_byCount.back().m_nCount; }
};

std::vector<SSampleAuthor> SampleAuthors();
SSampleBookmarks SampleBookmarks();
SSampleCategoryTree SampleCategories();
SSamplePageTree SamplePages();
SSampleComments SampleComments();
SSampleTags SampleTags();
// The page numbers of the sample multi-page post.
std::vector<std::wstring> SamplePostPages();

// The date formatted as PHP's date() formats it with this format, in UTC and with English names.
// A backslash prints the character after it as it is.
std::wstring FormatDate(const SSampleDate& date, const std::wstring& sFormat);

} // namespace Blogstead
