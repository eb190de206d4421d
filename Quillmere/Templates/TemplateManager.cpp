#include "Quillmere/Templates/TemplateManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Controls/IControlService.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IToolBar.h"
#include "Lib/navigator/PathNavigator.h"
#include "Logger/Logger.h"
#include "Quillmere/Templates/TemplateCommands.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Heap.h"
#include "Win/Folders.h"
#include "Win/Path.h"
#include "Win/Thread.h"
#include "Win/Types.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <optional>

namespace
{

constexpr Win::UINT kTemplateIcons = 216;
constexpr int kIconSize = 16;
constexpr Win::COLORREF kIconMask = Win::RGB(192, 192, 192);
const std::wstring kTextName = L"Text";

void LogProblem(int nLine, const std::string& sText)
{
    QM::Log::CMessageWriter(__FILE__, nLine, "Templates: " + sText);
}

std::wstring WithSeparator(std::wstring s)
{
    if (s.empty() || s.back() != L'/')
        s += L'/';
    return s;
}

std::wstring Lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return wchar_t(std::towlower(wint_t(c))); });
    return s;
}

} // namespace

CTemplateManager::CTemplateManager(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}

CTemplateManager::~CTemplateManager()
{
    FinishCopying();
    if (m_pIcons)
        m_pIcons->Release();
}

std::wstring CTemplateManager::GetTemplateName(const std::wstring& sPath)
{
    std::wstring sName = sPath;
    const std::size_t nSeparator = sName.find_last_of(L"\\/");
    if (nSeparator != std::wstring::npos)
        sName.erase(0, nSeparator + 1);
    const std::size_t nDot = sName.find(L'.');
    if (nDot != std::wstring::npos)
        sName.erase(nDot);
    return sName;
}

int CTemplateManager::GetTemplateIconIndex(const std::wstring& sExtension)
{
    static const wchar_t* const s_aKinds[] = {L"txt", L"php", L"html", L"xml", L"js", L"css", L"xsl"};
    for (int i = 0; i < int(std::size(s_aKinds)); ++i)
        if (sExtension == s_aKinds[i])
            return i;
    return 0;
}

std::wstring CTemplateManager::ReadTemplateFile(const std::wstring& sPath)
{
    return TemplateText(Win::ReadWholeFile(sPath));
}

std::wstring CTemplateManager::TemplateText(const std::string& bytes)
{
    std::wstring sText;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        sText = Win::FromUtf8(std::string_view(bytes).substr(3));
    else
        sText = Win::MultiByteToWide(Win::CP_ACP, bytes);
    // Read as lines: a carriage return before a line break is not kept, and the last line
    // has no break after it.
    std::wstring sResult;
    sResult.reserve(sText.size());
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        if (sText[i] == L'\r' && (i + 1 == sText.size() || sText[i + 1] == L'\n'))
            continue;
        sResult += sText[i];
    }
    if (!sResult.empty() && sResult.back() == L'\n')
        sResult.pop_back();
    return sResult;
}

void CTemplateManager::CopyMissingFiles(const std::wstring& sFrom, const std::wstring& sTo)
{
    WriteMissingFiles(sTo, MissingFiles(sFrom, sTo, nullptr));
}

std::vector<Win::SNewFile> CTemplateManager::MissingFiles(const std::wstring& sFrom, const std::wstring& sTo,
                                                          const std::vector<Win::SDirEntry>* pTargetEntries)
{
    std::vector<Win::SNewFile> aNew;
    if (!Win::IsDirectory(sFrom))
        return aNew;
    std::vector<Win::SDirEntry> aFiles;
    try
    {
        if (!pTargetEntries)
            Win::CreateFolder(sTo, true);
        aFiles = Win::ListDirectory(sFrom);
    }
    catch (const std::exception& e)
    {
        LogProblem(__LINE__, e.what());
        return aNew;
    }
    // Every entry of the folder counts, a link to nowhere as well: a name is never reused.
    auto Has = [&sTo, pTargetEntries](const std::wstring& sName)
    {
        if (!pTargetEntries)
            return Win::EntryExists(WithSeparator(sTo) + sName);
        return std::any_of(pTargetEntries->begin(), pTargetEntries->end(),
                           [&sName](const Win::SDirEntry& entry) { return entry.sName == sName; });
    };
    for (const Win::SDirEntry& file : aFiles)
    {
        if (file.bIsFolder)
            continue;
        if (Has(file.sName))
            continue; // the user's own copy, perhaps edited: never replaced
        try
        {
            aNew.push_back({file.sName, Win::ReadWholeFile(WithSeparator(sFrom) + file.sName)});
        }
        catch (const std::exception& e)
        {
            LogProblem(__LINE__, e.what());
        }
    }
    return aNew;
}

void CTemplateManager::WriteMissingFiles(const std::wstring& sTo, const std::vector<Win::SNewFile>& aNew)
{
    if (aNew.empty())
        return;
    // All in one go: a first start copies every shipped template.
    std::vector<std::string> aErrors;
    try
    {
        Win::WriteNewFiles(sTo, aNew, aErrors);
    }
    catch (const std::exception& e)
    {
        LogProblem(__LINE__, e.what());
    }
    for (const std::string& sError : aErrors)
        LogProblem(__LINE__, sError);
}

void CTemplateManager::FinishCopying()
{
    m_pCopy.reset(); // waits for the end of the thread
}

std::wstring CTemplateManager::GetTemplatesFolder() const
{
    if (!m_sUserFolder.empty())
        return m_sUserFolder;
    return m_pApp ? m_pApp->GetDataFolder() + L"Templates/" : std::wstring();
}

void CTemplateManager::LoadTemplates()
{
    LoadTemplates(m_pApp->GetProgramFolder() + L"Data/Templates/", m_pApp->GetDataFolder() + L"Templates/");
    if (QM::SDK::IQMRegistryManager* pStore = m_pApp->GetRegistryManager())
        m_conPortable = pStore->sigPortableModeChanged.connect(
            boost::bind(&CTemplateManager::OnPortableModeChanged, this, boost::placeholders::_1));
}

void CTemplateManager::LoadTemplates(const std::wstring& sShippedFolder, const std::wstring& sUserFolder)
{
    // A copy still being written into the folder of before is finished first.
    FinishCopying();
    m_sUserFolder = WithSeparator(sUserFolder);
    // The user's folder is read once, before the copy, which then needs no look at each name.
    std::optional<std::vector<Win::SDirEntry>> aListed;
    try
    {
        Win::CreateFolder(m_sUserFolder, true);
        aListed = Win::ListDirectory(m_sUserFolder);
    }
    catch (const std::exception& e)
    {
        LogProblem(__LINE__, e.what());
    }
    std::vector<Win::SNewFile> aNew = MissingFiles(sShippedFolder, m_sUserFolder, aListed ? &*aListed : nullptr);
    if (!m_pIcons && m_pApp && m_pApp->GetControlService())
        m_pIcons = m_pApp->GetControlService()->CreateIconList();
    if (m_pIcons)
        m_pIcons->Load(kTemplateIcons, kIconSize, kIconSize, kIconMask);

    m_aEntries.clear();
    std::vector<Win::SDirEntry> aFiles;
    if (aListed)
        aFiles = std::move(*aListed);
    else
        try
        {
            if (Win::IsDirectory(m_sUserFolder))
                aFiles = Win::ListDirectory(m_sUserFolder);
        }
        catch (const std::exception& e)
        {
            LogProblem(__LINE__, e.what());
        }
    std::optional<STemplateEntry> text;
    auto Add = [this, &text](const std::wstring& sFileName, std::wstring sContent)
    {
        STemplateEntry entry;
        entry.info.sPath = m_sUserFolder + sFileName;
        entry.info.sName = GetTemplateName(sFileName);
        entry.info.sExtension = QM::SDK::GetFileExtension(sFileName);
        entry.sContent = std::move(sContent);
        entry.hIcon = m_pIcons ? m_pIcons->GetIcon(GetTemplateIconIndex(entry.info.sExtension)) : nullptr;
        if (entry.info.sName == kTextName)
            text = std::move(entry);
        else
            m_aEntries.push_back(std::move(entry));
    };
    for (const Win::SDirEntry& file : aFiles)
    {
        // Hidden files are no templates; among them are the temporary files a copy cut short
        // (the program killed while it wrote) leaves behind.
        if (file.bIsFolder || file.sName.starts_with(L'.'))
            continue;
        std::wstring sContent;
        try
        {
            sContent = ReadTemplateFile(m_sUserFolder + file.sName);
        }
        catch (const std::exception& e)
        {
            // A file that cannot be read offers no text, but the others still load.
            LogProblem(__LINE__, e.what());
            continue;
        }
        Add(file.sName, std::move(sContent));
    }
    // The shipped templates the folder lacks are listed with their text now and written there
    // by a worker: their names are the user's files from now on.
    for (const Win::SNewFile& file : aNew)
        Add(file.sName, TemplateText(file.bytes));
    std::stable_sort(m_aEntries.begin(), m_aEntries.end(),
                     [](const STemplateEntry& a, const STemplateEntry& b) { return a.info.sName < b.info.sName; });
    if (text)
        m_aEntries.insert(m_aEntries.begin(), std::move(*text));
    // A component adds its templates at its start, before the frame reads the folders; a file
    // of the folder with the same name and extension is the user's copy of it and takes its place.
    for (const STemplateEntry& entry : m_aAdded)
        if (std::none_of(m_aEntries.begin(), m_aEntries.end(),
                         [&entry](const STemplateEntry& read)
                         { return read.info.sName == entry.info.sName && read.info.sExtension == entry.info.sExtension; }))
            InsertEntry(entry);
    if (aNew.empty())
        return;
    try
    {
        m_pCopy = std::make_unique<Win::CThread>(
            [sTo = m_sUserFolder, aNew](const Win::CStopFlag&) -> unsigned
            {
                WriteMissingFiles(sTo, aNew);
                // The next thread takes this thread's heap as it is left, its freed pages still held.
                Win::ReturnFreedMemory();
                return 0;
            },
            Win::EThreadPriority::BelowNormal, "template copy");
        m_pCopy->Resume();
    }
    catch (const std::exception& e)
    {
        // No thread to be had: the copies are written here.
        LogProblem(__LINE__, e.what());
        m_pCopy.reset();
        WriteMissingFiles(m_sUserFolder, aNew);
    }
}

void CTemplateManager::FillMenu(boost::shared_ptr<QM::SDK::IMenuItem> pMenuItem)
{
    for (const auto& [sName, hIcon] : GetTemplates())
        pMenuItem->AddCommand(new CTemplateCreateCommand(sName, hIcon, this), -1, 0);
}

std::vector<std::pair<std::wstring, Win::HICON>> CTemplateManager::GetTemplates()
{
    // Templates of one name (Index.php and Index.html) are one command, which makes a document
    // of each: a menu holds a caption once.
    std::vector<std::pair<std::wstring, Win::HICON>> aResult;
    for (const STemplateEntry& entry : m_aEntries)
        if (std::none_of(aResult.begin(), aResult.end(),
                         [&entry](const auto& listed) { return listed.first == entry.info.sName; }))
            aResult.emplace_back(entry.info.sName, entry.hIcon);
    return aResult;
}

std::wstring CTemplateManager::GetTemplateExt(const std::wstring& sName)
{
    for (const STemplateEntry& entry : m_aEntries)
        if (Lower(entry.info.sName) == sName)
            return entry.info.sExtension;
    throw QM::Base::CCriticalError(std::string("CTemplateManager::GetTemplateExt - Name not found"), __LINE__,
                                   __FILE__);
}

std::wstring CTemplateManager::GetTemplateContent(const std::wstring& sName)
{
    for (const STemplateEntry& entry : m_aEntries)
        if (Lower(entry.info.sName) == sName)
            return entry.sContent;
    throw QM::Base::CCriticalError(std::string("CTemplateManager::GetTemplateContent - Name not found"), __LINE__,
                                   __FILE__);
}

void CTemplateManager::AddTemplate(const std::wstring& sName, const std::wstring& sPath,
                                   const std::wstring& sExtension, const std::wstring& sContent, Win::HICON hIcon)
{
    STemplateEntry entry{{sName, sPath, sExtension}, sContent, hIcon};
    m_aAdded.push_back(entry);
    InsertEntry(std::move(entry));
}

void CTemplateManager::InsertEntry(STemplateEntry entry)
{
    const std::wstring sName = entry.info.sName;
    if (m_aEntries.empty())
    {
        m_aEntries.push_back(std::move(entry));
        return;
    }
    // The first entry ("Text" as a rule) keeps its place.
    auto it = std::find_if(m_aEntries.begin() + 1, m_aEntries.end(),
                           [&sName](const STemplateEntry& other) { return other.info.sName > sName; });
    m_aEntries.insert(it, std::move(entry));
}

void CTemplateManager::CreateDocuments(const std::wstring& sName)
{
    std::vector<STemplateEntry> aChosen;
    std::copy_if(m_aEntries.begin(), m_aEntries.end(), std::back_inserter(aChosen),
                 [&sName](const STemplateEntry& entry) { return entry.info.sName == sName; });
    for (const STemplateEntry& entry : aChosen)
    {
        // Edits made to the file since start-up count; a file gone since then still gives
        // the text it had.
        std::wstring sText = entry.sContent;
        if (Win::IsFile(entry.info.sPath))
        {
            try
            {
                sText = ReadTemplateFile(entry.info.sPath);
            }
            catch (const std::exception& e)
            {
                LogProblem(__LINE__, e.what());
            }
        }
        m_pApp->GetDocManager()->NewDocumentWithText(entry.info.sExtension, sText);
        if (QM::Editor::IViewEdit* pEdit = m_pApp->FindActiveViewEdit())
        {
            QM::Editor::ISelection* pSelection = pEdit->GetTextProcessor()->GetSelection();
            QM::Editor::SViewRange range = pSelection->GetSel();
            range.begin = pEdit->GetViewBuffer()->Begin();
            range.end = range.begin;
            pSelection->SetSel(range, true);
        }
    }
}

void CTemplateManager::FillNewMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pNew;
    try
    {
        pNew = pMenu->GetItem({L"&File", L"&New"});
    }
    catch (const QM::Base::CException&)
    {
        LogProblem(__LINE__, "no \"&File\" > \"&New\" menu");
        return;
    }
    FillMenu(pNew);
    pNew->AddSeparator(-1);
    pNew->AddCommand(new CEditTemplatesCmd(this), -1, 0);
}

void CTemplateManager::FillToolBar(QM::SDK::IToolBar* pToolBar)
{
    if (m_aEntries.empty() || !pToolBar)
        return;
    const STemplateEntry& first = m_aEntries.front();
    QM::SDK::IMenuItem* pDropDown =
        pToolBar->AddMenuButton(new CTemplateCreateCommand(first.info.sName, first.hIcon, this), 0);
    if (!pDropDown)
        return;
    for (const auto& [sName, hIcon] : GetTemplates())
        pDropDown->AddCommand(new CTemplateCreateCommand(sName, hIcon, this), -1, 0);
    pDropDown->AddSeparator(-1);
    pDropDown->AddCommand(new CEditTemplatesCmd(this), -1, 0);
}

void CTemplateManager::OnPortableModeChanged(int nEnabled)
{
    const std::wstring sTo = Win::Path::Normalize(m_pApp->GetDataFolder() + L"Templates/");
    std::wstring sFrom;
    try
    {
        sFrom = nEnabled ? Win::GetUserDataFolder() + L"/Templates/" : m_pApp->GetProgramFolder() + L"Data/Templates/";
    }
    catch (const std::exception& e)
    {
        LogProblem(__LINE__, e.what());
        return;
    }
    sFrom = Win::Path::Normalize(sFrom);
    if (sFrom == sTo)
        return;
    // Only the templates the destination lacks: a same-named file there is someone's own copy.
    FinishCopying();
    CopyMissingFiles(sFrom, sTo);
}
