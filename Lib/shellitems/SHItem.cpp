#include "SHItem.h"

#include "Win/File.h"
#include "Win/Gui/QtConvert.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

using namespace Win;

namespace
{

bool Exists(const std::wstring& sPath)
{
    // A dangling symbolic link is still an entry of its folder.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(ToOsPath(sPath), ec));
}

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

std::wstring Lower(std::wstring_view s)
{
    return FromQString(ToQString(s).toCaseFolded());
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
    if (m_sPath.empty() || !Exists(m_sPath))
        return;
    m_sName = NameOf(m_sPath);
    m_nDirectory = IsDirectory(m_sPath) ? 1 : 0;
    const QMimeDatabase mimes;
    const QString sFile = ToQString(m_sPath);
    m_sType = FromQString(m_nDirectory ? mimes.mimeTypeForName(QStringLiteral("inode/directory")).comment()
                                       : mimes.mimeTypeForFile(sFile).comment());
    if (!m_nDirectory)
        m_sExtension = ExtensionOf(m_sName);
}

int CSHItem::CanRename() const
{
    if (m_sPath.empty() || !Exists(m_sPath))
        return 0;
    const std::wstring sFolder = FolderOf(m_sPath);
    if (sFolder.empty())
        return 0;
    // Renaming writes the folder's entry list.
    return ::access(ToOsPath(sFolder).c_str(), W_OK | X_OK) == 0 ? 1 : 0;
}

int CSHItem::GetHasSubFolder() const
{
    if (m_sPath.empty())
        return 0;
    DIR* pDir = ::opendir(ToOsPath(m_sPath).c_str());
    if (!pDir)
        return 0;
    int nHas = 0;
    while (const dirent* pEntry = ::readdir(pDir))
    {
        const std::string_view sName = pEntry->d_name;
        if (sName != "." && sName != "..")
        {
            nHas = 1;
            break;
        }
    }
    ::closedir(pDir);
    return nHas;
}

HICON CSHItem::GetIcon()
{
    if (!m_hIcon && !m_sPath.empty() && qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        const QFileIconProvider provider;
        const QIcon icon = provider.icon(QFileInfo(ToQString(m_sPath)));
        if (!icon.isNull())
            m_hIcon = CreateIconFromImage(icon.pixmap(16, 16).toImage());
    }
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
    const std::wstring sWanted = Lower(sName);
    for (std::size_t i = 0; i < m_aItems.size(); ++i)
    {
        const CSHItem& item = m_aItems[i];
        if (item.GetIsDirectory() == nIsDirectory && Lower(item.GetItemName()) == sWanted)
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
