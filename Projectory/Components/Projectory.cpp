#include "Projectory/Components/Projectory.h"

#include "Interface/Base/Exception.h"
#include "Interface/Explorer/IExplorer.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Interface/SDK/IStatusBar.h"
#include "Lib/xml/XmlParser.h"
#include "Polyglot/Polyglot.h"
#include "Projectory/Components/ExistingProjectType.h"
#include "Projectory/Components/NewProjectDlg.h"
#include "Kit/MDIFrameWnd.h"
#include "Win/Gui/Wnd.h"
#include "Win/CharType.h"
#include "Win/File.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"
#include "Win/Shell.h"

#include <algorithm>

namespace QM::Projectory
{

namespace
{

// A status-bar message for as long as an operation runs.
class CStatusMessage
{
public:
    CStatusMessage(QM::SDK::IApplication* pApp, const std::wstring& sText)
    {
        if (QM::SDK::IMainFrame* pFrame = CProjectory::FrameOf(pApp))
            if (QM::SDK::IStatusBarHandler* pHandler = pFrame->GetStatusBarHandler())
                m_pLayer = pHandler->AddLayer(0, sText);
    }
    ~CStatusMessage()
    {
        if (m_pLayer)
            m_pLayer->Release();
    }
    CStatusMessage(const CStatusMessage&) = delete;
    CStatusMessage& operator=(const CStatusMessage&) = delete;

private:
    QM::SDK::IStatusBarLayer* m_pLayer = nullptr;
};

void ShowProjectMessage(const std::wstring& sText)
{
    Win::MessageBox(nullptr, sText, std::wstring(), Win::MB_OK);
}

// The folder of the project file: the path cut at its last separator; the whole path when the
// separator is its first character or there is none.
std::wstring FolderOfProjectFile(const std::wstring& sPath)
{
    const std::size_t nAt = sPath.find_last_of(L"/\\");
    return nAt == std::wstring::npos || nAt == 0 ? sPath : sPath.substr(0, nAt);
}


} // namespace

QM::SDK::IMainFrame* CProjectory::FrameOf(QM::SDK::IApplication* pApp)
{
    try
    {
        return pApp ? pApp->GetMainFrame() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

std::vector<std::wstring> CProjectory::SplitList(const std::wstring& sList)
{
    std::vector<std::wstring> aPieces;
    std::size_t nStart = 0;
    while (nStart <= sList.size())
    {
        std::size_t nEnd = sList.find(L';', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = sList.size();
        if (nEnd > nStart)
            aPieces.push_back(sList.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return aPieces;
}

const std::vector<std::wstring>& CProjectory::StoredSettingKeys()
{
    static const std::vector<std::wstring> keys = {L"PM_URL",           L"PM_HOME_URL", L"PM_LIBS",
                                                   L"PM_FTP_CONNECTION", L"PM_FTP_DIR",  L"PM_FTP_UPLOAD_ON_SAVE"};
    return keys;
}

CProjectory::CProjectory() : m_extensions(this), m_uploader(this)
{
    // The built-in type is offered before any type a plug-in registers.
    m_aTypes.push_back(std::make_shared<CExistingProjectType>());
}

CProjectory::~CProjectory()
{
    if (m_pPropertyPage)
        QM::Base::SafeRelease(m_pPropertyPage);
}

void CProjectory::Initialise(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    m_appExit = pApp->sigAppExit.connect([this] { CloseProject(true); });
    CreateProjectSettings();
    m_extensions.Initialise(pApp);
    DeclareProjectPage();
    m_uploader.Initialise(pApp);
    if (QM::Explorer::IExplorer* pExplorer = QM::Explorer::FindExplorer(pApp))
    {
        m_explorerChanged = pExplorer->sigExplorerChanged.connect([this] { ReloadProject(); });
        m_downloaded = pExplorer->sigDownloaded.connect([this](const std::vector<std::wstring>& aPaths)
                                                        { ShowWrittenPaths(aPaths); });
    }
}

int CProjectory::CollateNoCase(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const wchar_t ca = Win::ToLowerChar(a[i]);
        const wchar_t cb = Win::ToLowerChar(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool CProjectory::GoesBefore(const SProjectNode& a, const SProjectNode& b)
{
    if (a.kind != b.kind)
        return a.kind > b.kind;
    // Names that differ only in letter case can both exist here: their exact spelling orders
    // them, so the order is total and a reload can match siblings in one walk.
    const int nOrder = CollateNoCase(a.path, b.path);
    return nOrder != 0 ? nOrder > 0 : a.path > b.path;
}

IProjectory::sibling_iterator CProjectory::InsertSorted(sibling_iterator parent, SProjectNode node)
{
    sibling_iterator it = parent.begin();
    for (; it != parent.end(); ++it)
        if (GoesBefore(node, *it))
            break;
    sibling_iterator inserted = m_tree.insert(it, std::move(node));
    sigItemAdded(inserted);
    return inserted;
}

// Building the tree --------------------------------------------------------------------------------

struct CProjectory::SScanEntry
{
    SProjectNode node;
    std::wstring sKey; // the path in lower case, for the sibling order
};

void CProjectory::BuildTree(CProjectTree& tree, CFolderListings* pListings)
{
    if (!Win::FileExists(m_sProjectFile))
        throw QM::Base::CCriticalError(std::string("PathFileExists(path.c_str())"), 197, "Components\\Projectory");
    tree.clear();
    m_filters.AddProjectFilter(this);
    SProjectNode root;
    root.path = m_sProjectFile;
    root.icon = m_hProjectIcon;
    root.kind = kProjectRootNode;
    sibling_iterator rootPos = tree.append_child(tree.head(), std::move(root));
    ScanFolder(tree, rootPos, m_sProjectFolder, pListings);
}

void CProjectory::ScanFolder(CProjectTree& tree, sibling_iterator parent, const std::wstring& sFolder,
                             CFolderListings* pListings)
{
    // A folder and the folders still to scan below it, without recursion: a deep tree cannot
    // exhaust the stack. Each scanned folder remembers what it is on disk and which folder holds
    // it, so that a symbolic link back to the folder itself or one above it is shown but not
    // entered: entering it would scan the same folders for ever.
    struct SScanned
    {
        Win::SFileIdentity identity;
        std::size_t nParent;
    };
    constexpr std::size_t kNoParent = std::size_t(-1);
    std::vector<SScanned> aScanned{{Win::IdentityOf(sFolder), kNoParent}};
    struct SPending
    {
        sibling_iterator position;
        std::wstring sPath;
        std::size_t nScanned;
    };
    std::vector<SPending> aPending{{parent, sFolder, 0}};
    auto enclosesItself = [&](const Win::SFileIdentity& identity, std::size_t nFrom)
    {
        if (identity == Win::SFileIdentity{})
            return false;
        for (std::size_t n = nFrom; n != kNoParent; n = aScanned[n].nParent)
            if (aScanned[n].identity == identity)
                return true;
        return false;
    };
    std::vector<SScanEntry> aEntries;
    while (!aPending.empty())
    {
        auto [position, sPath, nScanned] = std::move(aPending.back());
        aPending.pop_back();
        std::vector<Win::SDirEntry> aListed;
        try
        {
            aListed = Win::ListDirectory(sPath);
        }
        catch (const Win::CSystemError&)
        {
            continue; // an unreadable folder adds nothing
        }
        aEntries.clear();
        for (const Win::SDirEntry& entry : aListed)
        {
            if (entry.bIsFolder && IsIgnoredFolder(entry.sName))
                continue;
            std::wstring sFull = sPath;
            if (sFull.empty() || !Win::Path::IsSeparator(sFull.back()))
                sFull += L'/';
            sFull += entry.sName;
            if (m_removed.count(sFull) || !m_filters.Accepts(sFull))
                continue;
            if (!entry.bIsFolder && !IsProjectFileType(sFull) && !m_added.count(sFull))
                continue;
            SScanEntry scan;
            scan.node.kind = entry.bIsFolder ? kProjectFolderNode : kProjectFileNode;
            scan.node.icon = GetFileIconIndex(sFull);
            scan.sKey = Win::ToLowerCase(sFull);
            scan.node.path = std::move(sFull);
            aEntries.push_back(std::move(scan));
        }
        // One sort per folder puts the siblings in the order inserting them one by one would.
        std::sort(aEntries.begin(), aEntries.end(),
                         [](const SScanEntry& a, const SScanEntry& b)
                         {
                             if (a.node.kind != b.node.kind)
                                 return a.node.kind > b.node.kind;
                             return a.sKey != b.sKey ? a.sKey > b.sKey : a.node.path > b.node.path;
                         });
        for (SScanEntry& scan : aEntries)
        {
            const bool bFolder = scan.node.kind == kProjectFolderNode;
            sibling_iterator child = tree.append_child(position, std::move(scan.node));
            if (!bFolder)
                continue;
            const Win::SFileIdentity identity = Win::IdentityOf(child->path);
            if (enclosesItself(identity, nScanned))
                continue;
            aScanned.push_back({identity, nScanned});
            aPending.push_back({child, child->path, aScanned.size() - 1});
        }
        if (pListings)
            pListings->Add(sPath, aListed);
    }
}

// Open, close, reload --------------------------------------------------------------------------------

void CProjectory::OpenProject(const std::wstring& sPath)
{
    CStatusMessage status(m_pApp, QM::Polyglot::CPolyglot::LoadStr(std::string("Opening project...")));
    sigProjectOpening();
    if (IsOpened())
        CloseProject(false);
    if (!Win::FileExists(sPath) || Win::IsDirectory(sPath))
    {
        ShowProjectMessage(QM::Polyglot::CPolyglot::LoadStr(std::string("Cannot open project")) + L"\r\n" +
                    QM::Polyglot::CPolyglot::LoadStr(std::string("Project file is not exist")));
        return;
    }
    m_sProjectFile = sPath;
    m_sProjectFolder = FolderOfProjectFile(sPath);
    // Read once for every step of the open.
    std::unique_ptr<QM::XML::CXmlParser> pFile = LoadProjectFile();
    CFolderListings listings;
    try
    {
        ReadSettingsFrom(pFile.get());
        ReadRemovedAddedFrom(pFile.get());
        if (QM::SDK::IPreferenceVariable* pPath = GetSetting(L"PM_Path"))
            pPath->SetString(m_sProjectFile);
        BuildTree(m_tree, &listings);
    }
    catch (const QM::Base::CCriticalError&)
    {
        ShowProjectMessage(QM::Polyglot::CPolyglot::LoadStr(std::string("Can't open project")));
        return;
    }
    // The scan has just read every folder of the tree: its listings answer the change check
    // without reading the folders again.
    CheckFileCacheFrom(pFile.get(), &listings);
    listings = CFolderListings();
    sigProjectOpened(this);
    ReopenLastOpenedFilesFrom(pFile.get());
}

void CProjectory::CloseProject(bool bAtExit)
{
    if (!IsOpened())
        return;
    // The file as it stands. One that exists but does not parse is kept beside it first: the
    // close replaces it.
    std::unique_ptr<QM::XML::CXmlParser> pCurrent = LoadProjectFile();
    if (!pCurrent && Win::FileExists(m_sProjectFile))
        KeepUnreadableFile();
    // The rewritten file is made in memory; the veto decides what reaches the disk.
    std::unique_ptr<QM::XML::CXmlParser> pRewritten;
    try
    {
        pRewritten = BuildClosingDocument(pCurrent.get(), bAtExit);
    }
    catch (const QM::Base::CException&)
    {
        pRewritten.reset();
    }
    m_nCloseFlag = bAtExit ? 1 : 0;
    int nGoOn = 1;
    sigProjectClosing(this, nGoOn);
    if (nGoOn == 0)
    {
        // The project stays open: the file as it stands takes the settings and the three lists,
        // and keeps the file cache and every other component's element.
        if (pCurrent)
        {
            try
            {
                ApplyCloseElements(*pCurrent, bAtExit);
                SaveProjectFile(*pCurrent);
            }
            catch (const QM::Base::CException&)
            {
            }
        }
        else if (pRewritten)
            SaveProjectFile(*pRewritten);
        return;
    }
    if (pRewritten)
        SaveProjectFile(*pRewritten);
    pCurrent.reset();
    pRewritten.reset();
    // Handlers store their own elements now.
    sigProjectClosed(this);
    if (!bAtExit && m_pApp)
    {
        try
        {
            if (QM::SDK::IPropertyBar* pBar = m_pApp->GetPropertyBar())
                pBar->Clear();
        }
        catch (const QM::Base::CException&)
        {
            // No properties bar to clear.
        }
    }
    m_removed.clear();
    m_added.clear();
    WriteFilesCache();
    m_tree.clear();
    m_sProjectFile.clear();
    m_sProjectFolder.clear();
    if (QM::SDK::IPreferenceVariable* pLibs = GetSetting(L"PM_LIBS"))
        pLibs->SetString(L"");
}

void CProjectory::CopyChildren(sibling_iterator from, sibling_iterator to)
{
    // Parents before children, each inserted in sibling order and announced.
    std::vector<std::pair<sibling_iterator, sibling_iterator>> aPending{{from, to}};
    while (!aPending.empty())
    {
        auto [source, target] = aPending.back();
        aPending.pop_back();
        for (sibling_iterator child = source.begin(); child != source.end(); ++child)
        {
            sibling_iterator copy = InsertSorted(target, *child);
            if (child.node()->first)
                aPending.emplace_back(child, copy);
        }
    }
}

void CProjectory::ReloadProject()
{
    if (!IsOpened())
        return;
    CProjectTree fresh;
    try
    {
        BuildTree(fresh);
    }
    catch (const QM::Base::CCriticalError&)
    {
        ShowProjectMessage(QM::Polyglot::CPolyglot::LoadStr(std::string("Can't reload project")));
        return;
    }
    std::vector<sibling_iterator> aRemoved;
    std::vector<std::pair<sibling_iterator, sibling_iterator>> aAdded; // (fresh node, current parent)
    std::vector<std::pair<sibling_iterator, sibling_iterator>> aPairs;  // (current list's parent, fresh's)
    aPairs.emplace_back(m_tree.head(), fresh.head());
    while (!aPairs.empty())
    {
        auto [current, update] = aPairs.back();
        aPairs.pop_back();
        sibling_iterator c = current.begin();
        sibling_iterator f = update.begin();
        while (c != current.end() && f != update.end())
        {
            if (c->kind == f->kind && c->path == f->path)
            {
                aPairs.emplace_back(c, f);
                ++c;
                ++f;
            }
            else if (GoesBefore(*c, *f))
            {
                aRemoved.push_back(c);
                ++c;
            }
            else
            {
                aAdded.emplace_back(f, current);
                ++f;
            }
        }
        for (; c != current.end(); ++c)
            aRemoved.push_back(c);
        for (; f != update.end(); ++f)
            aAdded.emplace_back(f, current);
    }
    for (sibling_iterator it : aRemoved)
    {
        sigItemRemoved(it);
        m_tree.erase(it);
    }
    for (auto& [source, parent] : aAdded)
    {
        sibling_iterator copy = InsertSorted(parent, *source);
        CopyChildren(source, copy);
    }
}

// Questions about paths --------------------------------------------------------------------------------

std::wstring CProjectory::GetProjectName()
{
    std::wstring sName = Win::Path::FileName(m_sProjectFile);
    const std::size_t nAt = sName.find(L".qmpprj");
    return nAt == std::wstring::npos ? sName : sName.substr(0, nAt);
}

void CProjectory::GetFiles(std::vector<std::wstring>& aFiles)
{
    m_tree.pre_order(
        [&](sibling_iterator it)
        {
            if (it->kind == kProjectFileNode)
                aFiles.push_back(it->path);
        });
}

bool CProjectory::IsProjectFileType(const std::wstring& sPath)
{
    const std::wstring sName = Win::Path::FileName(sPath);
    const std::size_t nDot = sName.rfind(L'.');
    std::wstring sExtension = nDot == std::wstring::npos ? std::wstring() : sName.substr(nDot);
    if (sExtension.size() > 1 && sExtension[0] == L'.')
        sExtension.erase(0, 1);
    if (!sExtension.empty() && m_extensions.HasExtension(Win::ToLowerCase(sExtension)))
        return true;
    if (QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr)
        for (QM::SDK::IFileType* pType : pManager->GetFileTypes())
            if (pType && pType->IsMyFile(sPath))
                return true;
    return false;
}

bool CProjectory::IsIgnoredFolder(const std::wstring& sName)
{
    return m_extensions.IsIgnoredFolder(sName);
}

bool CProjectory::IsInProjectFolder(const std::wstring& sPath)
{
    // With no project open every path passes.
    if (m_sProjectFolder.empty())
        return true;
    return Win::PathIsInFolder(sPath, m_sProjectFolder);
}

Win::HICON CProjectory::GetFileIconIndex(const std::wstring& sPath)
{
    const std::wstring sName = Win::Path::FileName(sPath);
    const std::size_t nDot = sName.rfind(L'.');
    const std::wstring sExtension = nDot == std::wstring::npos ? std::wstring() : sName.substr(nDot + 1);
    if (!sExtension.empty())
    {
        const auto it = m_iconsByExtension.find(sExtension);
        if (it != m_iconsByExtension.end())
            return it->second;
    }
    // The desktop's icon name for the type stands for the shell's system image index: files of
    // one type share one icon.
    const std::wstring sType = Win::GetFileIconName(sPath, Win::IsDirectory(sPath));
    Win::HICON hIcon = nullptr;
    const auto it = m_iconsByType.find(sType);
    if (it != m_iconsByType.end())
        hIcon = it->second;
    else
    {
        hIcon = Win::LoadFileIcon(sPath, 16);
        m_iconsByType[sType] = hIcon;
    }
    if (!sExtension.empty())
        m_iconsByExtension[sExtension] = hIcon;
    return hIcon;
}

// Project types and tree edits ---------------------------------------------------------------------------

namespace
{

// The place of a type a plug-in registers once it is loaded; offers nothing itself.
class CKeptTypePlace final : public IProjectType
{
public:
    explicit CKeptTypePlace(std::wstring sName) : m_sName(std::move(sName)) {}
    int CreateProject(const std::wstring&, const std::wstring&, const std::wstring&) override { return 0; }
    std::wstring GetResultPath() override { return {}; }
    Win::HICON GetIcon() override { return nullptr; }
    Win::CBitmap* GetBitmap() override { return nullptr; }
    std::wstring GetDescription() override { return {}; }
    std::wstring GetName() override { return m_sName; }

private:
    std::wstring m_sName;
};

bool IsKeptPlace(const std::shared_ptr<IProjectType>& pType)
{
    return dynamic_cast<const CKeptTypePlace*>(pType.get()) != nullptr;
}

} // namespace

void CProjectory::RegisterProjectType(std::shared_ptr<IProjectType> pType)
{
    if (pType)
    {
        const std::wstring sName = pType->GetName();
        for (std::shared_ptr<IProjectType>& pHeld : m_aTypes)
            if (IsKeptPlace(pHeld) && pHeld->GetName() == sName)
            {
                pHeld = std::move(pType);
                return;
            }
    }
    m_aTypes.push_back(std::move(pType));
}

void CProjectory::KeepProjectTypePlace(const std::wstring& sName)
{
    m_aTypes.push_back(std::make_shared<CKeptTypePlace>(sName));
}

void CProjectory::RemoveProjectType(const std::shared_ptr<IProjectType>& pType)
{
    std::erase(m_aTypes, pType);
}

std::vector<std::shared_ptr<IProjectType>> CProjectory::GetProjectTypes()
{
    if (!m_aOffered.empty())
        return m_aOffered;
    sigProjectTypesAsked();
    std::vector<std::shared_ptr<IProjectType>> aTypes;
    for (const std::shared_ptr<IProjectType>& pType : m_aTypes)
        if (!IsKeptPlace(pType))
            aTypes.push_back(pType);
    return aTypes;
}

std::shared_ptr<IProjectType> CProjectory::FindProjectType(const std::wstring& sTypeName) const
{
    for (const std::shared_ptr<IProjectType>& pType : m_aTypes)
        if (pType && !IsKeptPlace(pType) && pType->GetName() == sTypeName)
            return pType;
    return nullptr;
}

Win::CWnd* CProjectory::MainWindowOf(QM::SDK::IApplication* pApp)
{
    QM::SDK::IMainFrame* pFrame = FrameOf(pApp);
    try
    {
        return pFrame ? pFrame->GetFrameWnd() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

void CProjectory::ShowNewProjectDialog(std::vector<std::shared_ptr<IProjectType>> aTypes)
{
    m_aOffered = std::move(aTypes);
    // The offered types are the dialog's only while it runs, however it ends.
    struct SForget
    {
        std::vector<std::shared_ptr<IProjectType>>& aOffered;
        ~SForget() { aOffered.clear(); }
    } forget{m_aOffered};
    CNewProjectDlg dialog(this, m_pApp, MainWindow());
    if (dialog.DoModal() != Win::IDOK || dialog.GetResultName().empty())
        return;
    CloseProject(false);
    CreateNewProject(dialog.GetResultName(), dialog.GetResultFolder(), dialog.GetResultTypeName(),
                     dialog.GetResultUrl());
}

void CProjectory::CreateNewProject(const std::wstring& sName, const std::wstring& sFolder,
                                   const std::wstring& sTypeName, const std::wstring& sUrl)
{
    const std::shared_ptr<IProjectType> pType = FindProjectType(sTypeName);
    if (!pType)
    {
        ShowProjectMessage(L"Unknown project type");
        return;
    }
    bool bCreatedFolder = false;
    // Removes the folder this call made, with whatever the type put there.
    auto removeCreatedFolder = [&]
    {
        if (bCreatedFolder)
            DeleteFromDisk(sFolder);
    };
    try
    {
        if (!Win::IsDirectory(sFolder))
        {
            try
            {
                Win::CreateFolder(sFolder, true);
            }
            catch (const std::exception&)
            {
                Win::MessageBox(nullptr, QM::Polyglot::CPolyglot::LoadStr(std::string("Cannot create such directory")),
                                std::wstring(), Win::MB_OK | Win::MB_ICONERROR);
                return;
            }
            bCreatedFolder = true;
        }
        if (pType->CreateProject(sName, sFolder, sUrl) == 0)
        {
            removeCreatedFolder();
            return;
        }
        Win::CWaitCursor wait;
        std::wstring sFile = sFolder;
        if (!sFile.empty() && !Win::Path::IsSeparator(sFile.back()))
            sFile += L'/';
        sFile += sName + L".qmpprj";
        WriteNewProjectFile(sFile, sUrl);
        OpenProject(sFile);
    }
    catch (...)
    {
        // A type that throws has failed as one that answers zero: its half-made folder goes.
        // A project that was written but could not be opened keeps its files.
        if (!IsOpened())
            removeCreatedFolder();
        ShowProjectMessage(L"Cannot create project. Undefined error.");
    }
}

} // namespace QM::Projectory
