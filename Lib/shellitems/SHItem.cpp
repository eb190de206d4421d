#include "SHItem.h"

#include "Win/CharType.h"
#include "Win/File.h"
#include "Win/Shell.h"

#include <algorithm>
#include <stdexcept>

using namespace Win;

namespace
{

std::wstring NameOf(const std::wstring& sPath)
{
    std::size_t nEnd = sPath.find_last_not_of(L'/');
    if (nEnd == std::wstring::npos)
        return sPath.empty() ? std::wstring() : std::wstring(L"/");
    const std::size_t nSlash = sPath.rfind(L'/', nEnd);
    const std::size_t nStart = nSlash == std::wstring::npos ? 0 : nSlash + 1;
    return sPath.substr(nStart, nEnd + 1 - nStart);
}

std::wstring FolderOf(const std::wstring& sPath)
{
    const std::size_t nEnd = sPath.find_last_not_of(L'/');
    if (nEnd == std::wstring::npos)
        return {};
    const std::size_t nSlash = sPath.rfind(L'/', nEnd);
    if (nSlash == std::wstring::npos)
        return {};
    const std::size_t nFolderEnd = sPath.find_last_not_of(L'/', nSlash);
    return nFolderEnd == std::wstring::npos ? std::wstring(L"/") : sPath.substr(0, nFolderEnd + 1);
}

// The extension of a file name with its dot, from the last dot on; empty without one.
std::wstring ExtensionOf(const std::wstring& sName)
{
    const std::size_t nDot = sName.rfind(L'.');
    return nDot == std::wstring::npos ? std::wstring() : sName.substr(nDot);
}

} // namespace

CSHItem CSHItem::FromPath(const std::wstring& sPath)
{
    CSHItem item;
    item.SetPidlFQ(sPath);
    item.SetParentFolder(FolderOf(sPath));
    item.SetPidlRel(NameOf(sPath));
    item.GetAllInfo();
    return item;
}

void CSHItem::GetAllInfo()
{
    if (m_sPath.empty() || !EntryExists(m_sPath))
        return;
    m_sName = NameOf(m_sPath);
    m_nDirectory = IsDirectory(m_sPath) ? 1 : 0;
    m_sType = GetFileTypeName(m_sPath, m_nDirectory != 0);
    if (!m_nDirectory)
        m_sExtension = ExtensionOf(m_sName);
}

int CSHItem::CanRename() const
{
    if (m_sPath.empty() || !EntryExists(m_sPath))
        return 0;
    const std::wstring sFolder = FolderOf(m_sPath);
    if (sFolder.empty())
        return 0;
    // Renaming writes the folder's entry list.
    return CanAddFilesTo(sFolder) ? 1 : 0;
}

int CSHItem::GetHasSubFolder() const
{
    return !m_sPath.empty() && FolderHasEntries(m_sPath) ? 1 : 0;
}

HICON CSHItem::GetIcon()
{
    if (!m_hIcon)
        m_hIcon = LoadFileIcon(m_sPath, 16);
    return m_hIcon;
}

bool CSHItem::operator>(const CSHItem& other) const
{
    if (m_nDirectory != other.m_nDirectory)
        return !m_nDirectory; // a file sorts after a folder
    return m_sName > other.m_sName;
}

// ---- CSHItemsArray ---------------------------------------------------------------------

void CSHItemsArray::AddItem(const CSHItem& item)
{
    if (m_aItems.size() == m_aItems.capacity())
    {
        // Grows by an eighth, at least 4 and at most 1024 items at a time.
        const std::size_t nGrow = std::clamp<std::size_t>(m_aItems.size() / 8, 4, 1024);
        m_aItems.reserve(m_aItems.size() + nGrow);
    }
    m_aItems.push_back(item);
}

CSHItem CSHItemsArray::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        throw std::invalid_argument("CSHItemsArray::GetAt: index " + std::to_string(nIndex) +
                                    " is outside the array of " + std::to_string(GetCount()));
    return m_aItems[std::size_t(nIndex)];
}

void CSHItemsArray::RemoveAt(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_aItems.erase(m_aItems.begin() + nIndex);
}

void CSHItemsArray::RemoveAll()
{
    std::vector<CSHItem>().swap(m_aItems);
}

int CSHItemsArray::FindByFileNameAndDirAttribute(const std::wstring& sName, int nIsDirectory) const
{
    const std::wstring sWanted = FoldCase(sName);
    for (std::size_t i = 0; i < m_aItems.size(); ++i)
    {
        const CSHItem& item = m_aItems[i];
        if (item.GetIsDirectory() == nIsDirectory && FoldCase(item.GetItemName()) == sWanted)
            return int(i);
    }
    return -1;
}

void CSHItemsArray::Sort()
{
    std::stable_sort(m_aItems.begin(), m_aItems.end(),
                     [](const CSHItem& a, const CSHItem& b) { return b > a; });
}

bool CSHItemsArray::AddFolderContents(const std::wstring& sFolder)
{
    std::vector<SDirEntry> aEntries;
    try
    {
        aEntries = ListDirectory(sFolder);
    }
    catch (const CFileError&)
    {
        return false;
    }
    const std::wstring sBase = sFolder.empty() || sFolder.back() == L'/' ? sFolder : sFolder + L'/';
    for (const SDirEntry& entry : aEntries)
        AddItem(CSHItem::FromPath(sBase + entry.sName));
    return true;
}
