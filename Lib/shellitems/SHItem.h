#pragma once
// Items of a file browser: one file or folder with its display name, type
// name, extension, folder flag and small icon, and an ordered array of them
// with lookup by name.
//
// An item is named by its path. Where a Windows shell item holds identifier
// lists and a parent folder object, this one holds the item's full path (the
// "fully qualified identifier"), its name within its folder (the "relative
// identifier") and the folder's path. Copies share the icon handle; freeing
// it (Win::DestroyIcon) is the owner's business, never the item's.

#include "Win/Gui/Image.h"

#include <string>
#include <vector>

class CSHItem
{
public:
    CSHItem() = default;

    const std::wstring& GetParentFolder() const { return m_sParentFolder; }
    void SetParentFolder(const std::wstring& sFolder) { m_sParentFolder = sFolder; }
    const std::wstring& GetPidlFQ() const { return m_sPath; }
    void SetPidlFQ(const std::wstring& sPath) { m_sPath = sPath; }
    const std::wstring& GetPidlRel() const { return m_sRelative; }
    void SetPidlRel(const std::wstring& sName) { m_sRelative = sName; }

    std::wstring GetItemName() const { return m_sName; }
    std::wstring GetItemType() const { return m_sType; }
    std::wstring GetItemExtension() const { return m_sExtension; }
    int GetIsDirectory() const { return m_nDirectory; }
    int GetUnsortedFolder() const { return m_nUnsortedFolder; }
    void SetUnsortedFolder(int nUnsorted) { m_nUnsortedFolder = nUnsorted; }
    // The icon held, without loading one.
    Win::HICON GetIconProtected() const { return m_hIcon; }

    // Reads the display name, type name and folder flag of the item's path, and for a file
    // its extension ("." included). Nothing changes when there is no path or it cannot be read.
    void GetAllInfo();
    // The item's file-system path; empty when it has none.
    std::wstring GetFullPathNameW() const { return m_sPath; }
    // Non-zero when the item can be renamed: it exists and its folder may be written.
    int CanRename() const;
    // 1 when the item is a folder with at least one entry, hidden ones included.
    int GetHasSubFolder() const;
    // The small icon of the item, asked for once and then kept; null when there is none.
    Win::HICON GetIcon();

    // A file browser's order: folders before files, then names compared case-sensitively
    // (code point by code point, so upper case comes before lower case).
    bool operator>(const CSHItem& other) const;

    // An item for the path with its folder, name and information filled in.
    static CSHItem FromPath(const std::wstring& sPath);

private:
    std::wstring m_sParentFolder;
    std::wstring m_sPath;
    std::wstring m_sRelative;
    std::wstring m_sName;
    std::wstring m_sExtension;
    std::wstring m_sType;
    int m_nDirectory = 0;
    Win::HICON m_hIcon = nullptr;
    int m_nUnsortedFolder = 0;
};

class CSHItemsArray
{
public:
    int GetCount() const { return int(m_aItems.size()); }
    void AddItem(const CSHItem& item);
    // A copy of the item; std::invalid_argument for an index outside the array.
    CSHItem GetAt(int nIndex) const;
    void RemoveAt(int nIndex); // nothing for an index outside the array
    void RemoveAll();
    // The first item whose display name equals sName ignoring case and whose folder flag is
    // nIsDirectory; -1 when there is none.
    int FindByFileNameAndDirAttribute(const std::wstring& sName, int nIsDirectory) const;

    // Orders the items as a file browser lists them (CSHItem::operator>); stable.
    void Sort();
    // Appends an item for every entry of the folder, hidden ones included, sorted by name.
    // False, with nothing added, when the folder cannot be read.
    bool AddFolderContents(const std::wstring& sFolder);

private:
    std::vector<CSHItem> m_aItems;
};
