#include "Stepper/Components/DebugStarter/DebugStarter.h"

#include "Stepper/Components/StepperSettings/DetectedServer.h"
#include "Stepper/Components/StepperSettings/IStepperSettings.h"
#include "Stepper/Components/StepperSettings/StepperPreparative.h"
#include "Stepper/Components/VarReceivier/VarReceivier.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IStatusBar.h"
#include "Interface/SDK/IView.h"
#include "Lib/localserver/LocalPhpServer.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"
#include "Win/Shell.h"

#include <algorithm>
#include <cwctype>
#include <regex>
#include <vector>

namespace QM::Stepper
{

namespace
{

// RFC 3986: unreserved characters stay, every other byte of the UTF-8 form is escaped.
std::wstring PercentEncodeSegment(std::wstring_view sSegment)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::wstring sOut;
    for (unsigned char c : Win::ToUtf8(sSegment))
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~')
            sOut += wchar_t(c);
        else
        {
            sOut += L'%';
            sOut += wchar_t(kHex[c >> 4]);
            sOut += wchar_t(kHex[c & 0xF]);
        }
    }
    return sOut;
}

// The path below the folder (which holds it), "/" between its percent-encoded segments.
std::wstring RelativeUrlPath(const std::wstring& sPath, const std::wstring& sFolder)
{
    const std::wstring sFile = Win::Path::Normalize(sPath);
    const std::wstring sBase = Win::Path::Normalize(sFolder);
    std::wstring_view rest(sFile);
    rest.remove_prefix(std::min(rest.size(), sBase.size()));
    std::wstring sOut;
    std::size_t nAt = 0;
    while (nAt <= rest.size())
    {
        const std::size_t nEnd = std::min(rest.find(L'/', nAt), rest.size());
        if (nEnd > nAt)
        {
            if (!sOut.empty())
                sOut += L'/';
            sOut += PercentEncodeSegment(rest.substr(nAt, nEnd - nAt));
        }
        nAt = nEnd + 1;
    }
    return sOut;
}

bool EndsWithSlash(const std::wstring& s)
{
    return !s.empty() && (s.back() == L'/' || s.back() == L'\\');
}

// How much of a project the search for a file's includers reads.
constexpr std::size_t kMaxScannedFiles = 5000;
constexpr std::uint64_t kMaxScannedSize = 2 << 20;

bool IsBlank(std::string_view s)
{
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Whether every byte outside the PHP blocks is blank (a page writes its markup there).
bool HasNoOutputOutsidePhp(const std::string& sText)
{
    std::size_t nAt = 0;
    while (nAt < sText.size())
    {
        const std::size_t nOpen = sText.find("<?", nAt);
        if (!IsBlank(std::string_view(sText).substr(nAt, nOpen == std::string::npos ? std::string::npos : nOpen - nAt)))
            return false;
        if (nOpen == std::string::npos)
            return true;
        if (sText.compare(nOpen, 3, "<?=") == 0)
            return false; // a block that writes
        const std::size_t nClose = sText.find("?>", nOpen + 2);
        if (nClose == std::string::npos)
            return true;
        nAt = nClose + 2;
    }
    return true;
}

bool IsPhpName(const std::wstring& sName)
{
    std::wstring s = sName;
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(c));
    return s.ends_with(L".php") || s.ends_with(L".inc") || s.ends_with(L".phtml");
}

// The PHP files below the folder, depth first, at most kMaxScannedFiles.
void CollectPhpFiles(const std::wstring& sFolder, std::vector<std::wstring>& aFiles, int nDepth)
{
    if (nDepth > 16 || aFiles.size() >= kMaxScannedFiles)
        return;
    std::vector<Win::SDirEntry> aEntries;
    try
    {
        aEntries = Win::ListDirectory(sFolder);
    }
    catch (const Win::CFileError&)
    {
        return;
    }
    for (const Win::SDirEntry& entry : aEntries)
    {
        if (aFiles.size() >= kMaxScannedFiles)
            return;
        if (entry.sName.empty() || entry.sName.front() == L'.')
            continue;
        const std::wstring sPath = sFolder + L"/" + entry.sName;
        if (entry.bIsFolder && !Win::IsSymbolicLink(sPath))
            CollectPhpFiles(sPath, aFiles, nDepth + 1);
        else if (entry.bIsFile && entry.nSize <= kMaxScannedSize && IsPhpName(entry.sName))
            aFiles.push_back(sPath);
    }
}

} // namespace

CDebugStarter::CDebugStarter() = default;

CDebugStarter::~CDebugStarter()
{
    m_nValid = kReleased;
    if (m_pNote)
        m_pNote->Release();
}

void CDebugStarter::Initialize(CVarReceivier* pSession, QM::SDK::IApplication* pApp, IStepperSettings* pSettings,
                               IStepperPreparative* pPreparative)
{
    m_pSession = pSession;
    m_pApp = pApp;
    m_pSettings = pSettings;
    m_pPreparative = pPreparative;
}

std::wstring CDebugStarter::PreferenceText(const std::wstring& sName, bool* pExists)
{
    QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    QM::SDK::IPreferenceVariable* pVariable = pPrefs ? pPrefs->GetVariable(sName) : nullptr;
    if (pExists)
        *pExists = pVariable != nullptr;
    return pVariable ? pVariable->GetString() : std::wstring();
}

std::wstring CDebugStarter::GetUrlForFile(const std::wstring& sPath)
{
    const std::wstring sVirtualFolder = m_pSettings ? m_pSettings->GetVirtualFolder() : std::wstring();
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
    const std::wstring sProjectFile = pProject ? pProject->GetProjectFilePath() : std::wstring();
    const std::wstring sProjectFolder = sProjectFile.empty() ? std::wstring() : Win::Path::Folder(sProjectFile);
    const std::wstring sHostUrl = m_pSettings ? m_pSettings->GetVirtualHostUrl() : std::wstring();
    if (!sProjectFolder.empty() && Win::PathIsInFolder(sPath, sProjectFolder))
    {
        std::wstring sUrl = PreferenceText(L"PM_URL");
        if (sUrl.empty())
            sUrl = sHostUrl;
        else if (!EndsWithSlash(sUrl))
            sUrl += L'/';
        return sUrl + RelativeUrlPath(sPath, sProjectFolder);
    }
    if (Win::PathIsInFolder(sPath, sVirtualFolder))
        return sHostUrl + RelativeUrlPath(sPath, sVirtualFolder);
    throw CStepperPreparativeExeption(sProjectFolder.empty() ? L"File path must starts with " + sVirtualFolder
                                                             : L"File path must starts with " + sProjectFolder +
                                                                   L" or with " + sVirtualFolder,
                                      __LINE__, __FILE__);
}

std::wstring CDebugStarter::ProjectFolderOf(const std::wstring& sPath)
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
    const std::wstring sProjectFile = pProject ? pProject->GetProjectFilePath() : std::wstring();
    if (sProjectFile.empty())
        return {};
    std::wstring sFolder = Win::Path::Folder(sProjectFile);
    return Win::PathIsInFolder(sPath, sFolder) ? sFolder : std::wstring();
}

std::wstring CDebugStarter::WebServerUrlForFile(const std::wstring& sPath)
{
    if (const std::wstring sProjectFolder = ProjectFolderOf(sPath);
        !sProjectFolder.empty() && IsBuiltInWebServer() && !HasAddressOfItsOwn(sProjectFolder))
        return {};
    try
    {
        return GetUrlForFile(sPath);
    }
    catch (const CStepperPreparativeExeption&)
    {
        return {};
    }
}

bool CDebugStarter::IsWebAddress(const std::wstring& sUrl)
{
    std::wstring sScheme = Win::Path::UrlScheme(sUrl);
    for (wchar_t& c : sScheme)
        c = wchar_t(std::towlower(c));
    return sScheme == L"http" || sScheme == L"https";
}

bool CDebugStarter::IsIncludedFile(const std::wstring& sPath, const std::wstring& sFolder)
{
    std::string sText;
    try
    {
        sText = Win::ReadWholeFile(sPath);
    }
    catch (const Win::CFileError&)
    {
        return false;
    }
    if (!HasNoOutputOutsidePhp(sText))
        return false;
    const std::wstring sParent = Win::Path::Folder(sPath);
    const std::wstring sParentName = sParent.substr(sParent.find_last_of(L'/') + 1);
    if (sParentName == L"includes" || sParentName == L"inc")
        return true;
    // An include or require whose quoted path ends with the file's name.
    const std::string sName = Win::ToUtf8(sPath.substr(sPath.find_last_of(L'/') + 1));
    std::string sQuoted;
    for (char c : sName)
    {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            sQuoted += '\\';
        sQuoted += c;
    }
    const std::regex includer("\\b(?:include|require)(?:_once)?\\b[^;]*['\"/]" + sQuoted + "['\"]",
                              std::regex::icase);
    std::vector<std::wstring> aFiles;
    CollectPhpFiles(sFolder.empty() ? sParent : sFolder, aFiles, 0);
    for (const std::wstring& sFile : aFiles)
    {
        if (Win::PathsEqual(sFile, sPath))
            continue;
        try
        {
            // Only the lines that name it are read with the expression.
            const std::string sOther = Win::ReadWholeFile(sFile);
            for (std::size_t nAt = sOther.find(sName); nAt != std::string::npos; nAt = sOther.find(sName, nAt + 1))
            {
                const std::size_t nBegin = sOther.rfind('\n', nAt);
                const std::size_t nFrom = nBegin == std::string::npos ? 0 : nBegin + 1;
                const std::string sLine = sOther.substr(nFrom, std::min<std::size_t>(sOther.find('\n', nAt), sOther.size()) - nFrom);
                if (sLine.size() < 4096 && std::regex_search(sLine, includer))
                    return true;
            }
        }
        catch (const Win::CFileError&)
        {
        }
    }
    return false;
}

std::wstring CDebugStarter::ServedFolder(const std::wstring& sPath)
{
    if (std::wstring sProjectFolder = ProjectFolderOf(sPath); !sProjectFolder.empty())
        return sProjectFolder;
    if (const std::wstring sVirtual = m_pSettings ? m_pSettings->GetVirtualFolder() : std::wstring();
        !sVirtual.empty() && Win::PathIsInFolder(sPath, sVirtual))
        return sVirtual;
    return Win::Path::Folder(sPath);
}

bool CDebugStarter::IsBuiltInWebServer()
{
    return m_pSettings && IsBuiltInServer(m_pSettings->GetWebServer());
}

bool CDebugStarter::HasAddressOfItsOwn(const std::wstring& sProjectFolder)
{
    const std::wstring sUrl = PreferenceText(L"PM_URL");
    if (sUrl.empty())
        return false;
    // The new-project dialog leaves a folder outside the virtual folder the virtual host's own
    // address, which serves the virtual folder and not this one.
    const std::wstring sHostUrl = m_pSettings ? m_pSettings->GetVirtualHostUrl() : std::wstring();
    const auto bare = [](std::wstring s)
    {
        while (EndsWithSlash(s))
            s.pop_back();
        return s;
    };
    const std::wstring sVirtual = m_pSettings ? m_pSettings->GetVirtualFolder() : std::wstring();
    return sHostUrl.empty() || bare(sUrl) != bare(sHostUrl) ||
           (!sVirtual.empty() && Win::PathIsInFolder(sProjectFolder, sVirtual));
}

bool CDebugStarter::ServesLocally(const std::wstring& sPath)
{
    if (!IsBuiltInWebServer())
        return false;
    // A project with an address of its own is served there.
    const std::wstring sProjectFolder = ProjectFolderOf(sPath);
    return sProjectFolder.empty() || !HasAddressOfItsOwn(sProjectFolder);
}

std::wstring CDebugStarter::ServedUrl(const std::wstring& sPath)
{
    if (!ServesLocally(sPath))
        return GetUrlForFile(sPath);
    const std::wstring sFolder = ServedFolder(sPath);
    if (!m_pServers)
        m_pServers = std::make_unique<QM::Base::CLocalPhpServers>();
    const std::wstring sRoot = m_pServers->GetRootUrl(sFolder, m_pApp);
    if (sRoot.empty())
        throw CStepperPreparativeExeption(L"PHP's built-in server (php -S) did not start for " + sFolder, __LINE__,
                                          __FILE__);
    return sRoot + RelativeUrlPath(sPath, sFolder);
}

std::wstring CDebugStarter::AddressToDebug(const std::wstring& sPath)
{
    const std::wstring sFolder = ServedFolder(sPath);
    if (!IsIncludedFile(sPath, sFolder))
        return ServedUrl(sPath);
    std::wstring sStart;
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
    if (pProject && !pProject->GetProjectFilePath().empty())
        sStart = PreferenceText(L"PM_HOME_URL");
    if (sStart.empty())
        for (const wchar_t* szIndex : {L"/index.php", L"/index.html", L"/index.htm"})
            if (Win::IsFile(sFolder + szIndex))
            {
                sStart = ServedUrl(sFolder + szIndex);
                break;
            }
    if (sStart.empty())
        return ServedUrl(sPath);
    SetStatusNote(L"Debugging the start page " + sStart + L": " + sPath.substr(sPath.find_last_of(L'/') + 1) +
                  L" is no page of its own");
    return sStart;
}

void CDebugStarter::SetStatusNote(const std::wstring& sText)
{
    if (m_pNote)
    {
        m_pNote->Release();
        m_pNote = nullptr;
    }
    try
    {
        if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
            if (QM::SDK::IStatusBarHandler* pBar = pFrame->GetStatusBarHandler())
                m_pNote = pBar->AddLayer(0, sText);
    }
    catch (const QM::Base::CException&)
    {
        // No main frame: nowhere to say it.
    }
}

void CDebugStarter::Prepare(const std::wstring& sCommand)
{
    if (QM::SDK::IDocManager* pDocs = m_pApp ? m_pApp->GetDocManager() : nullptr)
        pDocs->SaveAllModified();
    if (m_pNote)
    {
        m_pNote->Release();
        m_pNote = nullptr;
    }
    if (m_pPreparative)
    {
        m_pPreparative->Prepare(m_pApp);
        // A server of ours that runs has read the configuration before the change.
        if (m_pPreparative->TakeServerRestart())
            m_pServers.reset();
    }
    if (m_pSession)
        m_pSession->Start(sCommand);
}

void CDebugStarter::Open(const std::wstring& sUrl)
{
    // The desktop hands an address to the program of its scheme: only web pages go out.
    if (!IsWebAddress(sUrl))
        throw CStepperPreparativeExeption(NotWebAddressText(sUrl), __LINE__, __FILE__);
    // Without the desktop's opener the page would never be requested and the session would wait
    // without a word.
    if (!Win::ShellExecute(L"open", sUrl))
        ShowMessage(NoBrowserText(sUrl));
}

void CDebugStarter::ShowMessage(const std::wstring& sMessage)
{
    try
    {
        if (m_pApp)
            m_pApp->GetMainFrame()->MessageBoxWithLink(sMessage, 0, std::wstring());
    }
    catch (const QM::Base::CException&)
    {
        // No main frame (a tool without windows): nobody to tell.
    }
}

void CDebugStarter::Fail(const std::wstring& sMessage)
{
    ShowMessage(sMessage);
    if (m_pSession)
        m_pSession->Stop();
}

void CDebugStarter::StartFile(const std::wstring& sCommand)
{
    try
    {
        Prepare(sCommand);
        QM::SDK::IDocManager* pDocs = m_pApp ? m_pApp->GetDocManager() : nullptr;
        QM::SDK::IDocument* pDocument = pDocs ? pDocs->GetActiveDocument() : nullptr;
        if (!pDocument)
            return;
        Open(AddressToDebug(pDocument->GetPathName()));
    }
    catch (const CStepperPreparativeExeption& e)
    {
        Fail(e.GetMessage());
    }
    catch (const std::exception&)
    {
        // Any other failure leaves the session as it is.
    }
}

void CDebugStarter::StartHomeUrl()
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
    if (!pProject || pProject->GetProjectFilePath().empty())
        return;
    bool bExists = false;
    const std::wstring sUrl = PreferenceText(L"PM_HOME_URL", &bExists);
    if (!bExists)
        return;
    StartUrl(L"Continue", sUrl);
}

std::wstring CDebugStarter::NotWebAddressText(const std::wstring& sUrl)
{
    return L"Only http and https addresses can be debugged: " + sUrl;
}

std::wstring CDebugStarter::NoBrowserText(const std::wstring& sUrl)
{
    return L"No browser could be started for the page to debug: the desktop's opener (xdg-open, of the package "
           L"xdg-utils) is missing or refused it. Debugging waits for the page: open this address in a browser.\n\n" +
           sUrl;
}

void CDebugStarter::StartUrl(const std::wstring& sCommand, const std::wstring& sUrl)
{
    if (!IsWebAddress(sUrl))
    {
        ShowMessage(NotWebAddressText(sUrl));
        return;
    }
    try
    {
        Prepare(sCommand);
        Open(sUrl);
    }
    catch (const CStepperPreparativeExeption& e)
    {
        Fail(e.GetMessage());
    }
    catch (const std::exception&)
    {
    }
}

} // namespace QM::Stepper
