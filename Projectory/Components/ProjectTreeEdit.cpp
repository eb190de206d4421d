// The tree edits the user asks for from the project tree: new files and folders, existing files
// and folders added, items removed and renamed. Every edit goes through the tree in sibling order
// and announces each node, so that the tree bar follows without a rebuild; the removed and added
// sets reach the project file at the next close.

#include "Projectory/Components/Projectory.h"

#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/ITemplateManager.h"
#include "Lib/dialogs/FolderDialog.h"
#include "Polyglot/Polyglot.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"

#include <algorithm>

namespace QM::Projectory
{

namespace
{

std::wstring Translated(const char* pszEnglish)
{
    return QM::Polyglot::CPolyglot::LoadStr(std::string(pszEnglish));
}

void Say(const std::wstring& sText)
{
    Win::MessageBox(nullptr, sText, std::wstring(), Win::MB_OK);
}

// The path with "\\" read as a separator and one trailing separator dropped.
std::wstring NormalisedPath(std::wstring sPath)
{
    std::replace(sPath.begin(), sPath.end(), L'\\', L'/');
    if (sPath.size() > 1 && sPath.back() == L'/')
        sPath.pop_back();
    return sPath;
}

// Whether sFolder is sPath itself or one of its folders, compared by whole components.
bool IsPathOrBelow(const std::wstring& sPath, const std::wstring& sFolder)
{
    return Win::PathsEqual(sPath, sFolder) || Win::PathIsInFolder(sPath, sFolder);
}

std::wstring FolderPart(const std::wstring& sPath)
{
    const std::size_t nAt = sPath.find_last_of(L'/');
    return nAt == std::wstring::npos ? std::wstring() : sPath.substr(0, nAt);
}

} // namespace

IProjectory::sibling_iterator CProjectory::InsertPath(sibling_iterator parent, const std::wstring& sPath,
                                                      unsigned nKind)
{
    SProjectNode node;
    node.path = sPath;
    node.kind = nKind;
    node.icon = GetFileIconIndex(sPath);
    return InsertSorted(parent, std::move(node));
}

IProjectory::sibling_iterator CProjectory::DeepestFolderOf(const std::wstring& sPath) const
{
    sibling_iterator found;
    sibling_iterator root = m_tree.begin();
    if (root == m_tree.end())
        return found;
    sibling_iterator parent = root;
    bool bDescended = true;
    while (bDescended)
    {
        bDescended = false;
        for (sibling_iterator it = parent.begin(); it != parent.end(); ++it)
            if (it->kind != kProjectRootNode && IsPathOrBelow(sPath, it->path))
            {
                found = it;
                parent = it;
                bDescended = true;
                break;
            }
    }
    return found;
}

IProjectory::sibling_iterator CProjectory::CopySubtree(sibling_iterator parent, sibling_iterator source)
{
    SProjectNode copy = *source;
    copy.expanded = 0;
    sibling_iterator top = InsertSorted(parent, std::move(copy));
    // Parents before children, as a reader of the signals expects.
    std::vector<std::pair<sibling_iterator, sibling_iterator>> aPending{{source, top}};
    while (!aPending.empty())
    {
        auto [from, to] = aPending.back();
        aPending.pop_back();
        for (sibling_iterator child = from.begin(); child != from.end(); ++child)
        {
            SProjectNode node = *child;
            node.expanded = 0;
            sibling_iterator made = InsertSorted(to, std::move(node));
            if (child.node()->first)
                aPending.emplace_back(child, made);
        }
    }
    return top;
}

void CProjectory::AddFile(const std::wstring& sGiven)
{
    if (!IsOpened() || sGiven.empty())
        return;
    const std::wstring sPath = NormalisedPath(sGiven);
    sibling_iterator anchor = DeepestFolderOf(sPath);
    if (!anchor.is_valid())
        return; // directly in the project folder, or outside it
    std::wstring sRest = sPath.substr(std::min(anchor->path.size(), sPath.size()));
    if (!sRest.empty() && sRest.front() == L'/')
        sRest.erase(0, 1);
    if (sRest.empty())
        return; // already in the tree
    const std::wstring sComponent = sRest.substr(0, sRest.find(L'/'));
    SProjectNode node;
    node.path = anchor->path + L"/" + sComponent;
    node.kind = Win::IsDirectory(node.path) ? kProjectFolderNode : kProjectFileNode;
    node.icon = GetFileIconIndex(node.path);
    CProjectTree temporary;
    const bool bFolder = node.kind == kProjectFolderNode;
    const std::wstring sNew = node.path;
    sibling_iterator top = temporary.append_child(temporary.head(), std::move(node));
    if (bFolder)
        ScanFolder(temporary, top, sNew);
    CopySubtree(anchor, top);
}

void CProjectory::ShowWrittenPaths(const std::vector<std::wstring>& aPaths)
{
    if (!IsOpened())
        return;
    const std::wstring sRoot = NormalisedPath(m_sProjectFolder);
    for (const std::wstring& sGiven : aPaths)
    {
        const std::wstring sPath = NormalisedPath(sGiven);
        if (!Win::PathIsInFolder(sPath, sRoot) || Win::PathsEqual(sPath, sRoot))
            continue;
        const sibling_iterator deepest = DeepestFolderOf(sPath);
        if (deepest.is_valid() && Win::PathsEqual(deepest->path, sPath))
            continue; // shown already
        const bool bFolder = Win::IsDirectory(sPath);
        if (!bFolder && !Win::FileExists(sPath))
            continue;
        // What a scan of the folder would show, and nothing else: each folder on the way neither
        // ignored nor removed, the path passing the filters, a file of a project type or added.
        bool bShown = m_filters.Accepts(sPath) && !m_removed.count(sPath) &&
                      (bFolder ? !IsIgnoredFolder(Win::Path::FileName(sPath))
                               : IsProjectFileType(sPath) || m_added.count(sPath) > 0);
        for (std::wstring s = FolderPart(sPath); bShown && !Win::PathsEqual(s, sRoot); s = FolderPart(s))
            bShown = !IsIgnoredFolder(Win::Path::FileName(s)) && !m_removed.count(s) && m_filters.Accepts(s);
        if (!bShown)
            continue;
        const sibling_iterator anchor = EnsureFolderPath(sPath);
        if (anchor != m_tree.end())
            InsertPath(anchor, sPath, bFolder ? kProjectFolderNode : kProjectFileNode);
    }
}

IProjectory::sibling_iterator CProjectory::EnsureFolderPath(const std::wstring& sFilePath)
{
    const std::wstring sFolder = FolderPart(NormalisedPath(sFilePath));
    sibling_iterator anchor = DeepestFolderOf(sFolder);
    std::wstring sAnchorPath;
    if (!anchor.is_valid())
    {
        if (!IsOpened() || !IsPathOrBelow(sFolder, m_sProjectFolder))
            return m_tree.end();
        anchor = m_tree.begin();
        sAnchorPath = m_sProjectFolder;
    }
    else
        sAnchorPath = anchor->path;
    std::vector<std::wstring> aBetween;
    for (std::wstring s = sFolder; !Win::PathsEqual(s, sAnchorPath) && s.find(L'/') != std::wstring::npos;
         s = FolderPart(s))
        aBetween.push_back(s);
    for (auto it = aBetween.rbegin(); it != aBetween.rend(); ++it)
    {
        m_removed.erase(*it);
        anchor = InsertPath(anchor, *it, kProjectFolderNode);
    }
    return anchor;
}

std::wstring CProjectory::MakeUniqueName(sibling_iterator parent, const std::wstring& sPrefix,
                                         const std::wstring& sSuffix)
{
    const std::wstring sBase =
        (parent.is_valid() && parent->kind == kProjectFolderNode ? parent->path : m_sProjectFolder) + L"/";
    for (unsigned n = 0;; ++n)
    {
        std::wstring sPath = sBase + sPrefix + std::to_wstring(n) + sSuffix;
        if (!Win::EntryExists(sPath))
            return sPath;
    }
}

bool CProjectory::CreateNewFile(sibling_iterator parent, const std::wstring& sTemplate)
{
    QM::SDK::IMainFrame* pFrame = FrameOf(m_pApp);
    QM::SDK::ITemplateManager* pTemplates = pFrame ? pFrame->GetTemplateManager() : nullptr;
    if (!pTemplates)
        return false;
    std::wstring sExtension, sContent;
    try
    {
        sExtension = pTemplates->GetTemplateExt(sTemplate);
        sContent = pTemplates->GetTemplateContent(sTemplate);
    }
    catch (const QM::Base::CException&)
    {
        return false; // no such template
    }
    const std::wstring sPath = MakeUniqueName(parent, L"Quillmere", L"." + sExtension);
    // A new file gets what a new document gets: the default encoding and line break.
    QM::Encoding::IEncoding* pEncoding = m_pApp ? m_pApp->GetEncoding() : nullptr;
    const std::wstring sBreak = pEncoding ? pEncoding->GetDefaultLineBreak() : std::wstring(L"\n");
    std::wstring sText;
    for (std::size_t i = 0; i < sContent.size(); ++i)
    {
        if (sContent[i] == L'\r' && i + 1 < sContent.size() && sContent[i + 1] == L'\n')
            continue;
        if (sContent[i] == L'\n')
            sText += sBreak;
        else
            sText += sContent[i];
    }
    std::string bytes;
    if (QM::Encoding::IEnc* pEnc = pEncoding ? pEncoding->GetDefaultEncoding() : nullptr)
    {
        QM::Encoding::IEnc::StringBuffer bom;
        pEnc->WriteBOM(bom);
        std::unique_ptr<QM::Encoding::IEnc::StringBuffer> pBytes(pEnc->Encode(sText));
        bytes = bom.ToString() + (pBytes ? pBytes->ToString() : std::string());
    }
    else
        bytes = Win::ToUtf8(sText);
    try
    {
        Win::WriteFileAtomic(sPath, bytes);
    }
    catch (const Win::CSystemError& error)
    {
        Say(Win::FromUtf8(error.what()));
        return false;
    }
    if (m_filters.Accepts(sPath))
    {
        InsertPath(parent, sPath, kProjectFileNode);
    }
    return true;
}

bool CProjectory::CreateNewFolder(sibling_iterator parent)
{
    const std::wstring sPath = MakeUniqueName(parent, L"folder", L"");
    try
    {
        Win::CreateFolder(sPath, true);
    }
    catch (const Win::CSystemError& error)
    {
        Say(Win::FromUtf8(error.what()));
        return false;
    }
    if (m_filters.Accepts(sPath))
    {
        InsertPath(parent, sPath, kProjectFolderNode);
    }
    return true;
}

void CProjectory::AddExistingFiles(const SProjectNode& folder)
{
    std::wstring sList;
    for (const std::wstring& sExtension : m_extensions.Extensions())
        sList += L"*." + sExtension + L"; ";
    Win::SFileDialogOptions options;
    options.sFilter = L"Supported file types (" + sList + L")|" + sList + L"| All Files (*.*)|*.*||";
    options.bMultiSelect = true;
    options.sInitialFolder = folder.kind == kProjectFolderNode ? folder.path : m_sProjectFolder;
    std::optional<std::vector<std::wstring>> aChosen = Win::PickOpenFiles(options);
    if (!aChosen || aChosen->empty())
        return;
    sibling_iterator anchor = EnsureFolderPath(aChosen->front());
    if (anchor == m_tree.end())
    {
        Say(Translated("This item is not in project folder!"));
        return;
    }
    for (const std::wstring& sPath : *aChosen)
    {
        if (!Win::FileExists(sPath))
            continue;
        bool bThere = false;
        for (sibling_iterator it = anchor.begin(); it != anchor.end() && !bThere; ++it)
            bThere = it->kind == kProjectFileNode && it->path == sPath;
        if (bThere)
            continue;
        if (m_removed.erase(sPath) == 0 && !IsProjectFileType(sPath))
            m_added.insert(sPath);
        InsertPath(anchor, sPath, kProjectFileNode);
    }
}

void CProjectory::AddExistingFolder()
{
    CFolderDialog dialog(nullptr, m_sProjectFolder.c_str());
    if (dialog.DoModal() != Win::IDOK)
        return;
    const std::wstring sFolder = NormalisedPath(dialog.GetFolder());
    // The folder must be the project folder or lie below it: a folder whose name merely
    // contains the project folder's is another folder.
    if (!IsOpened() || !IsPathOrBelow(sFolder, m_sProjectFolder))
    {
        Say(Translated("This item is not in project folder!"));
        return;
    }
    if (!Win::IsDirectory(sFolder))
        return;
    for (auto it = m_removed.begin(); it != m_removed.end();)
        it = IsPathOrBelow(*it, sFolder) ? m_removed.erase(it) : std::next(it);
    ReloadProject();
}

void CProjectory::RemoveItem(sibling_iterator position, bool bRemember)
{
    if (!position.is_valid())
        return;
    // Post-order: every child's subtree before the next child, the node last.
    std::vector<sibling_iterator> aOrder;
    std::vector<std::pair<sibling_iterator, bool>> aStack{{position, false}};
    while (!aStack.empty())
    {
        auto [it, bVisited] = aStack.back();
        aStack.pop_back();
        if (bVisited)
        {
            aOrder.push_back(it);
            continue;
        }
        aStack.emplace_back(it, true);
        std::vector<sibling_iterator> aChildren;
        for (sibling_iterator child = it.begin(); child != it.end(); ++child)
            aChildren.push_back(child);
        for (auto c = aChildren.rbegin(); c != aChildren.rend(); ++c)
            aStack.emplace_back(*c, false);
    }
    for (sibling_iterator it : aOrder)
    {
        if (bRemember && (it->kind == kProjectFolderNode || IsProjectFileType(it->path)))
            m_removed.insert(it->path);
        else
            m_added.erase(it->path);
        sigItemRemoved(it);
        m_tree.erase(it);
    }
}

bool CProjectory::IsPlainName(const std::wstring& sName)
{
    return !sName.empty() && sName != L"." && sName != L".." && sName.find(L'/') == std::wstring::npos &&
           sName.find(L'\0') == std::wstring::npos;
}

void CProjectory::RenameItem(sibling_iterator position, const std::wstring& sNewName)
{
    if (!position.is_valid())
        return;
    // A name with a separator would move the file into another folder, "." and ".." onto a
    // folder above: refused before anything is touched.
    if (!IsPlainName(sNewName))
    {
        Say(Translated("Invalid file name."));
        return;
    }
    const std::wstring sOld = position->path;
    const unsigned nKind = position->kind;
    const std::wstring sNew = FolderPart(sOld) + L"/" + sNewName;
    QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (sNewName == Win::Path::FileName(sOld))
        return; // the same name: nothing to do
    QM::SDK::IStandartDocument* pDocument = nullptr;
    try
    {
        pDocument = pManager ? pManager->FindStandartDocument(sOld) : nullptr;
    }
    catch (const std::exception&)
    {
        pDocument = nullptr; // no document open for it
    }
    if (pDocument)
    {
        if (!pDocument->Rename(sNew))
            return;
    }
    else
    {
        // POSIX rename replaces an existing target silently: this check is what keeps it.
        if (!Win::PathsEqual(sOld, sNew) && Win::EntryExists(sNew))
        {
            if (nKind == kProjectFolderNode)
            {
                Say(L"Cannot rename folder.\r\n Folder " + sNew + L" already exists");
                return;
            }
            if (Win::IsDirectory(sNew))
            {
                Say(Translated("Cannot rename file/folder."));
                return;
            }
            if (Win::MessageBox(nullptr, L"File " + sNew + L" already exists.\r\nDo you want to replace it?",
                                std::wstring(), Win::MB_YESNO) != Win::IDYES)
                return;
            try
            {
                Win::RemoveFile(sNew);
            }
            catch (const Win::CSystemError&)
            {
            }
        }
        try
        {
            Win::RenameFile(sOld, sNew);
        }
        catch (const Win::CSystemError&)
        {
            Say(Translated("Invalid file name."));
            return;
        }
    }
    if (nKind == kProjectRootNode)
    {
        m_sProjectFile = sNew;
        CloseProject(false);
        OpenProject(sNew);
        return;
    }
    if (nKind == kProjectFolderNode)
    {
        ReloadProject();
        return;
    }
    sibling_iterator parent = position.parent_position();
    m_added.erase(sOld);
    sigItemRemoved(position);
    m_tree.erase(position);
    if (!Win::FileExists(sNew))
        return;
    for (sibling_iterator it = parent.begin(); it != parent.end(); ++it)
        if (it->kind == kProjectFileNode && it->path == sNew)
            return;
    if (m_removed.erase(sNew) == 0 && !IsProjectFileType(sNew))
        m_added.insert(sNew);
    InsertPath(parent, sNew, kProjectFileNode);
}

std::vector<std::wstring> CProjectory::DeleteFromDisk(const std::wstring& sPath)
{
    std::vector<std::wstring> aFailed;
    // Depth first without recursion; a folder is removed once everything in it went. A symbolic
    // link is removed as itself: following it would delete files outside the project.
    struct SFolder
    {
        std::wstring sPath;
        bool bListed;
    };
    auto removeEntry = [&aFailed](const std::wstring& s)
    {
        try
        {
            Win::RemoveFile(s);
        }
        catch (const Win::CSystemError&)
        {
            aFailed.push_back(s);
        }
    };
    if (Win::IsSymbolicLink(sPath) || !Win::IsDirectory(sPath))
    {
        removeEntry(sPath);
        return aFailed;
    }
    std::vector<SFolder> aStack{{sPath, false}};
    while (!aStack.empty())
    {
        SFolder& top = aStack.back();
        if (top.bListed)
        {
            const std::wstring sFolder = top.sPath;
            aStack.pop_back();
            const bool bChildFailed = std::any_of(aFailed.begin(), aFailed.end(), [&](const std::wstring& s)
                                                  { return Win::PathIsInFolder(s, sFolder); });
            if (bChildFailed)
                continue; // its entries are listed; the folder stays because of them
            try
            {
                Win::RemoveFolder(sFolder, false);
            }
            catch (const Win::CSystemError&)
            {
                aFailed.push_back(sFolder);
            }
            continue;
        }
        top.bListed = true;
        const std::wstring sFolder = top.sPath;
        std::vector<Win::SDirEntry> aEntries;
        try
        {
            aEntries = Win::ListDirectory(sFolder);
        }
        catch (const Win::CSystemError&)
        {
            aFailed.push_back(sFolder);
            aStack.pop_back();
            continue;
        }
        for (const Win::SDirEntry& entry : aEntries)
        {
            const std::wstring sEntry = sFolder + L"/" + entry.sName;
            if (Win::IsSymbolicLink(sEntry) || !entry.bIsFolder)
                removeEntry(sEntry);
            else
                aStack.push_back({sEntry, false});
        }
    }
    return aFailed;
}

} // namespace QM::Projectory
