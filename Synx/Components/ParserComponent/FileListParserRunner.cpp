#include "Synx/Components/ParserComponent/FileListParserRunner.h"

#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Win/File.h"

#include <exception>

namespace QM::SyntaxParser
{

namespace
{
constexpr const char* kSource = "Components/FileListParserRunner";

} // namespace

CFileListParserRunner::CFileListParserRunner(QM::SDK::IApplication* pApplication, ISynxDocumentManager* pDocuments,
                                             ICodeStructureTrees* pTarget)
    : m_pDocuments(pDocuments), m_pTarget(pTarget), m_pSelf(std::make_shared<CFileListParserRunner*>(this))
{
    using QM::Projectory::IProjectory;
    if (IProjectory* pProject = QM::Projectory::FindProjectory(pApplication))
    {
        m_aConnections.emplace_back(pProject->sigProjectOpened.connect([this](IProjectory* p) { RebuildFileList(p); }));
        m_aConnections.emplace_back(pProject->sigProjectClosed.connect([this](IProjectory* p) { ClearFileList(p); }));
        m_aConnections.emplace_back(pProject->sigItemAdded.connect(
            [this](QM::Projectory::CProjectTree::sibling_iterator node) { OnItemAdded(node); }));
        if (pProject->IsOpened())
            RebuildFileList(pProject);
    }
}

CFileListParserRunner::~CFileListParserRunner()
{
    *m_pSelf = nullptr;
    m_nValid = 100;
}

void CFileListParserRunner::ParseSourceDirectory(const std::wstring& sSetting)
{
    if (sSetting.empty())
        return;
    const std::size_t nLast = sSetting.find_last_of(L"/\\");
    if (nLast == std::wstring::npos)
        return;
    // Either separator ends the folder; the files are named with this system's own.
    const std::wstring sFolder = sSetting.substr(0, nLast) + L"/";
    std::wstring sMask = sSetting.substr(nLast + 1);
    if (sMask.empty())
        sMask = L"*";
    std::vector<Win::SDirEntry> aEntries;
    try
    {
        aEntries = Win::ListDirectory(sFolder, sMask);
    }
    catch (const std::exception&)
    {
        throw QM::Base::CCriticalError("hSearch != INVALID_HANDLE_VALUE", 90, kSource);
    }
    std::vector<std::wstring> aFiles;
    for (const Win::SDirEntry& entry : aEntries)
        if (!entry.bIsFolder)
            aFiles.push_back(sFolder + entry.sName);
    ParseFiles(aFiles);
}

void CFileListParserRunner::RebuildFileList(QM::Projectory::IProjectory* pProject)
{
    if (const QM::Projectory::CProjectTree* pTree = pProject ? pProject->GetProjectTree() : nullptr)
        AppendProjectFiles(pTree->begin(), pTree->end(), m_aProjectFiles);
    sigFileListRebuilt(pProject);
}

void CFileListParserRunner::ClearFileList(QM::Projectory::IProjectory*)
{
    m_aProjectFiles.clear();
}

void CFileListParserRunner::OnItemAdded(QM::Projectory::CProjectTree::sibling_iterator node)
{
    std::vector<std::wstring> aFiles;
    if (Win::IsDirectory(node->path))
        AppendProjectFiles(node.begin(), node.end(), aFiles);
    else
        aFiles.push_back(node->path);
    m_aProjectFiles.insert(m_aProjectFiles.end(), aFiles.begin(), aFiles.end());
    ParseFiles(aFiles);
}

void CFileListParserRunner::OnDocumentClosing(QM::SDK::IDocument* pDocument)
{
    if (!QM::Base::IsAlive(pDocument))
        return;
    const std::wstring sPath = pDocument->GetPathName();
    for (const std::wstring& sFile : m_aProjectFiles)
        if (sFile == sPath)
        {
            ParseFiles({sPath});
            return;
        }
}

void CFileListParserRunner::ParseFiles(const std::vector<std::wstring>& aFiles)
{
    if (!m_pDocuments)
        return;
    for (const std::wstring& sPath : aFiles)
    {
        try
        {
            m_pDocuments->GetFileDocument(sPath, m_pTarget);
        }
        catch (const std::exception&)
        {
            // A file no factory takes, or that cannot be read, is left out.
        }
    }
}

void CFileListParserRunner::WatchDocument(QM::SDK::IDocument* pHost)
{
    if (!pHost)
        return;
    pHost->sigDestroying.connect(
        [pSelf = std::weak_ptr<CFileListParserRunner*>(m_pSelf)](QM::SDK::IDocument* pDocument)
        {
            if (const auto p = pSelf.lock(); p && *p)
                (*p)->OnDocumentClosing(pDocument);
        });
}

} // namespace QM::SyntaxParser
