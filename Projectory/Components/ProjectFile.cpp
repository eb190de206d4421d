// The project file of CProjectory: its settings, file cache, reopen list, removed and added
// paths, and the elements other components keep in it. Every operation loads the file afresh;
// every write replaces the file whole (a failed write leaves the old file and is logged).

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Projectory/Components/ProjectTransfer.h"
#include "Projectory/Components/Projectory.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cwchar>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace QM::Projectory
{

namespace
{

const wchar_t* const kConnectionKey = L"PM_FTP_CONNECTION";

// The file as a document; null when it is missing or does not parse.
std::unique_ptr<QM::XML::CXmlParser> LoadQuietly(const std::wstring& sPath)
{
    if (sPath.empty())
        return nullptr;
    auto pFile = std::make_unique<QM::XML::CXmlParser>();
    try
    {
        pFile->LoadFile(sPath);
        return pFile;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

// A setting's element: the stored text in CDATA. A text holding the CDATA end marker is split
// over two sections at it, so the element stays well-formed and reads back unchanged.
std::wstring SettingMarkup(const std::wstring& sKey, const std::wstring& sText)
{
    return L"<" + sKey + L">" + QM::XML::WrapInCData(sText) + L"</" + sKey + L">";
}

const wchar_t* const kFileAddress = L"file://";

bool IsEscapedByte(wchar_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The path as a "file://" address whose escapes are its bytes.
std::wstring FileAddress(const std::wstring& sPath)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring sStored = kFileAddress;
    for (const unsigned char c : Win::ToUtf8(sPath))
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::string_view("/-._~").find(char(c)) != std::string_view::npos)
            sStored += wchar_t(c);
        else
        {
            sStored += L'%';
            sStored += wchar_t(kHex[c >> 4]);
            sStored += wchar_t(kHex[c & 15]);
        }
    }
    return sStored;
}

} // namespace

std::wstring StoredPath(const std::wstring& sPath)
{
    return std::none_of(sPath.begin(), sPath.end(), IsEscapedByte) ? sPath : FileAddress(sPath);
}

std::wstring StoredListPath(const std::wstring& sPath)
{
    return sPath.find(L';') == std::wstring::npos ? StoredPath(sPath) : FileAddress(sPath);
}

std::wstring PathFromStored(const std::wstring& sStored)
{
    if (sStored.rfind(kFileAddress, 0) != 0)
        return sStored;
    std::wstring sPath;
    Win::Path::DecodePercentEscapes(std::wstring_view(sStored).substr(std::wcslen(kFileAddress)), sPath);
    return sPath;
}

namespace
{

// The pieces of a ";"-ended list: every piece a ";" follows; text after the last one is not
// an entry.
void SplitTerminated(const std::wstring& sValue, std::set<std::wstring>& out)
{
    std::size_t nStart = 0;
    for (std::size_t nAt = sValue.find(L';'); nAt != std::wstring::npos; nAt = sValue.find(L';', nStart))
    {
        if (nAt > nStart)
            out.insert(PathFromStored(sValue.substr(nStart, nAt - nStart)));
        nStart = nAt + 1;
    }
}

std::int64_t Seconds(std::chrono::system_clock::time_point tWhen)
{
    return std::chrono::floor<std::chrono::seconds>(tWhen.time_since_epoch()).count();
}

std::int64_t WriteTimeSeconds(const std::wstring& sPath)
{
    return Seconds(Win::GetModificationTime(sPath));
}

// Last-write times of files looked up a folder at a time. The tree and the file cache both hold
// a folder's files one after another: the folder is opened once for all of them and each file
// is a look-up of its name alone, at a fraction of the cost of walking down its whole path (on
// a large project that walk was most of a close's time). Where the scan of the same open has
// just listed the folder, its listing answers without asking the disk again.
class CFolderWriteTimes
{
public:
    explicit CFolderWriteTimes(const CProjectory::CFolderListings* pListed = nullptr) : m_pListed(pListed) {}

    // The file's write time in whole seconds; Win::CSystemError when it cannot be read, as
    // WriteTimeSeconds.
    std::int64_t Get(const std::wstring& sPath)
    {
        const std::size_t nCut = sPath.find_last_of(L"/\\");
        if (nCut == std::wstring::npos)
            return WriteTimeSeconds(sPath);
        const std::wstring_view folder(sPath.data(), nCut == 0 ? 1 : nCut);
        const std::wstring_view name = std::wstring_view(sPath).substr(nCut + 1);
        if (!m_bSwitched || folder != m_sFolder)
            SwitchTo(folder);
        std::int64_t nSeconds = 0;
        if (m_pListing && m_pListed->FindFile(*m_pListing, name, nSeconds))
            return nSeconds;
        if (!m_bOpened)
        {
            m_bOpened = true;
            m_folder = Win::COpenFolder(m_sFolder);
        }
        std::chrono::system_clock::time_point tModified;
        if (m_folder.GetModificationTime(name, tModified))
            return Seconds(tModified);
        // A name the folder lacks (one that vanished, or a folder that cannot be read) gets the
        // exact answer.
        return WriteTimeSeconds(sPath);
    }

private:
    // The folder is opened only when its listing does not answer.
    void SwitchTo(std::wstring_view folder)
    {
        m_sFolder.assign(folder);
        m_bSwitched = true;
        m_pListing = m_pListed ? m_pListed->FindFolder(m_sFolder) : nullptr;
        m_bOpened = false;
        m_folder = Win::COpenFolder();
    }

    const CProjectory::CFolderListings* m_pListed;
    const std::pair<std::size_t, std::size_t>* m_pListing = nullptr;
    std::wstring m_sFolder;
    bool m_bSwitched = false;
    bool m_bOpened = false;
    Win::COpenFolder m_folder;
};

} // namespace

void CProjectory::CFolderListings::Add(const std::wstring& sFolder, const std::vector<Win::SDirEntry>& aListed)
{
    const std::size_t nBegin = aFiles.size();
    for (const Win::SDirEntry& entry : aListed)
        if (!entry.bIsFolder)
        {
            aFiles.push_back({sNames.size(), entry.sName.size(), Seconds(entry.tModified)});
            sNames += entry.sName;
        }
    folders[sFolder] = {nBegin, aFiles.size()};
}

const std::pair<std::size_t, std::size_t>* CProjectory::CFolderListings::FindFolder(const std::wstring& sFolder) const
{
    const auto it = folders.find(sFolder);
    return it == folders.end() ? nullptr : &it->second;
}

bool CProjectory::CFolderListings::FindFile(const std::pair<std::size_t, std::size_t>& range, std::wstring_view sName,
                                            std::int64_t& nSeconds) const
{
    const std::wstring_view names(sNames);
    const auto begin = aFiles.begin() + std::ptrdiff_t(range.first);
    const auto end = aFiles.begin() + std::ptrdiff_t(range.second);
    const auto it = std::lower_bound(begin, end, sName, [&](const SFile& file, std::wstring_view sWanted)
                                     { return names.substr(file.nName, file.nLength) < sWanted; });
    if (it == end || names.substr(it->nName, it->nLength) != sName)
        return false;
    nSeconds = it->nSeconds;
    return true;
}

namespace
{

// The text a setting is stored as: the text itself, or "INT:" and the number.
std::wstring StoredText(QM::SDK::IPreferenceVariable* pVariable)
{
    if (pVariable->GetType() == QM::SDK::QM_PV_INT)
        return L"INT:" + std::to_wstring(pVariable->GetInt());
    return pVariable->GetType() == QM::SDK::QM_PV_STRING ? pVariable->GetString() : std::wstring();
}

void Log(const std::wstring& sText)
{
    QM::Log::CMessageWriter(__FILE__, __LINE__, sText);
}

} // namespace

bool CProjectory::SaveProjectFile(const QM::XML::CXmlParser& file) const
{
    try
    {
        file.Save(m_sProjectFile);
        return true;
    }
    catch (const QM::Base::CException& e)
    {
        Log(L"The project file " + m_sProjectFile + L" was not written: " + e.GetMessage());
        return false;
    }
}

void CProjectory::WriteProjectNode(const std::wstring& sMarkup, const std::wstring& sName)
{
    WriteUtf8ProjectNode(Win::ToUtf8(sMarkup), sName);
}

void CProjectory::WriteUtf8ProjectNode(const std::string& sUtf8Markup, const std::wstring& sName)
{
    if (m_sProjectFile.empty() || !Win::FileExists(m_sProjectFile))
        return;
    try
    {
        std::unique_ptr<QM::XML::CXmlParser> pFile = LoadQuietly(m_sProjectFile);
        if (!pFile)
            return;
        pFile->RemoveNodes(L"/project/" + sName);
        // Markup that does not parse changes nothing: the element of that name stays, as the
        // file is not written. The markup is parsed once, here (a file cache can be large).
        if (!pFile->AddUtf8XmlToNodes(L"/project", sUtf8Markup))
            return;
        SaveProjectFile(*pFile);
    }
    catch (const QM::Base::CException&)
    {
        // An XML error leaves the file as it was.
    }
}

std::wstring CProjectory::ReadProjectNode(const std::wstring& sName)
{
    return Win::FromUtf8(ReadUtf8ProjectNode(sName));
}

std::string CProjectory::ReadUtf8ProjectNode(const std::wstring& sName)
{
    if (m_sProjectFile.empty())
        return {};
    // An element of a plain name is cut from the file's bytes: every component reads its own
    // element as the project opens, and a plug-in's cache makes the file tens of megabytes that
    // would be built as a document for each of them. What the bytes alone cannot answer for
    // (another encoding, a document type, a broken file) is read as a document.
    const bool bPlainName = !sName.empty() && std::all_of(sName.begin(), sName.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-' ||
               c == L'.';
    }) && !(sName[0] >= L'0' && sName[0] <= L'9') && sName[0] != L'-' && sName[0] != L'.';
    if (bPlainName)
    {
        std::string bytes;
        try
        {
            bytes = Win::ReadWholeFile(m_sProjectFile);
        }
        catch (const Win::CSystemError&)
        {
            return {};
        }
        try
        {
            if (std::optional<std::string> element = QM::XML::CutChildElement(std::move(bytes), "project", Win::ToUtf8(sName)))
                return std::move(*element);
        }
        catch (const QM::Base::CException&)
        {
        }
    }
    std::unique_ptr<QM::XML::CXmlParser> pFile = LoadQuietly(m_sProjectFile);
    if (!pFile)
        return {};
    try
    {
        return pFile->GetNodeXmlUtf8(L"/project/" + sName);
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
}

void CProjectory::WriteSetting(QM::SDK::IPreferenceVariable* pVariable)
{
    if (m_sProjectFile.empty() || !pVariable)
        return;
    std::unique_ptr<QM::XML::CXmlParser> pFile = LoadQuietly(m_sProjectFile);
    if (!pFile)
        return;
    try
    {
        const std::wstring sKey = pVariable->GetName();
        pFile->RemoveNodes(L"/project/settings/" + sKey);
        pFile->AddXmlToNodes(L"/project/settings", SettingMarkup(sKey, StoredText(pVariable)));
        SaveProjectFile(*pFile);
    }
    catch (const QM::Base::CException&)
    {
    }
}

void CProjectory::WriteSettings()
{
    for (const std::wstring& sKey : StoredSettingKeys())
        WriteSetting(GetSetting(sKey));
}

void CProjectory::ReadSettingFrom(const QM::XML::CXmlParser* pFile, QM::SDK::IPreferenceVariable* pVariable)
{
    if (!pFile || !pVariable)
        return;
    std::wstring sText;
    try
    {
        sText = pFile->GetNodeText(L"/project/settings/" + pVariable->GetName());
    }
    catch (const QM::Base::CException&)
    {
        return;
    }
    if (sText.empty())
    {
        pVariable->ResetToDefault();
        return;
    }
    if (pVariable->GetType() == QM::SDK::QM_PV_INT)
    {
        int nValue = 0;
        if (sText.rfind(L"INT:", 0) == 0)
            try
            {
                nValue = std::stoi(sText.substr(4));
            }
            catch (const std::exception&)
            {
                nValue = 0;
            }
        pVariable->SetInt(nValue);
        return;
    }
    pVariable->SetString(sText);
}

void CProjectory::ReadSetting(QM::SDK::IPreferenceVariable* pVariable)
{
    std::unique_ptr<QM::XML::CXmlParser> pFile = LoadQuietly(m_sProjectFile);
    ReadSettingFrom(pFile.get(), pVariable);
}

void CProjectory::ReadSettings()
{
    std::unique_ptr<QM::XML::CXmlParser> pFile = LoadQuietly(m_sProjectFile);
    ReadSettingsFrom(pFile.get());
}

void CProjectory::ReadSettingsFrom(const QM::XML::CXmlParser* pFile)
{
    for (const std::wstring& sKey : StoredSettingKeys())
    {
        ReadSettingFrom(pFile, GetSetting(sKey));
        if (sKey == kConnectionKey && pFile)
            if (QM::SDK::IPreferenceVariable* pConnection = GetSetting(kConnectionKey))
                if (pConnection->GetType() == QM::SDK::QM_PV_STRING && pConnection->GetString() == kCreateNewConnection)
                    pConnection->SetString(L"");
    }
}

void CProjectory::ReadRemovedAddedFrom(const QM::XML::CXmlParser* pFile)
{
    m_removed.clear();
    m_added.clear();
    if (!pFile)
        return;
    try
    {
        SplitTerminated(pFile->GetNodeText(L"/project/removed/@value"), m_removed);
        SplitTerminated(pFile->GetNodeText(L"/project/added/@value"), m_added);
    }
    catch (const QM::Base::CException&)
    {
    }
}

void CProjectory::ReadRemovedAdded()
{
    std::unique_ptr<QM::XML::CXmlParser> pFile = LoadQuietly(m_sProjectFile);
    ReadRemovedAddedFrom(pFile.get());
}

std::wstring CProjectory::RemovedAddedMarkup(const wchar_t* pszName, const std::set<std::wstring>& paths) const
{
    // A std::set of UTF-32 strings orders by code point, which is the order of UTF-16 code
    // units for every path that stays in the basic plane.
    std::wstring sValue;
    for (const std::wstring& sPath : paths)
        sValue += StoredListPath(sPath) + L";";
    return L"<" + std::wstring(pszName) + L" value=\"" + QM::XML::EscapeXml(sValue) + L"\"/>";
}

void CProjectory::WriteRemovedAdded()
{
    WriteProjectNode(RemovedAddedMarkup(L"removed", m_removed), L"removed");
    WriteProjectNode(RemovedAddedMarkup(L"added", m_added), L"added");
}

std::wstring CProjectory::LastOpenedMarkup(bool bAtExit) const
{
    std::vector<std::wstring> aDocuments;
    if (QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr)
        aDocuments = bAtExit ? pManager->GetLastClosedPaths() : pManager->GetDocumentPaths();
    std::wstring sMarkup = L"<lastopfiles>";
    for (const std::wstring& sPath : aDocuments)
        if (const_cast<CProjectory*>(this)->IsInProjectFolder(sPath))
            sMarkup += L"<file name=\"" + QM::XML::EscapeXml(StoredPath(sPath)) + L"\"/>";
    return sMarkup + L"</lastopfiles>";
}

void CProjectory::WriteLastOpenedFiles(bool bAtExit)
{
    WriteProjectNode(LastOpenedMarkup(bAtExit), L"lastopfiles");
}

void CProjectory::ReopenLastOpenedFilesFrom(const QM::XML::CXmlParser* pFile)
{
    QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!pFile || !pManager)
        return;
    std::vector<std::wstring> aPaths;
    try
    {
        pFile->GetNodeStrings(aPaths, L"/project/lastopfiles/file/@name", true);
    }
    catch (const QM::Base::CException&)
    {
        return;
    }
    for (const std::wstring& sPath : aPaths)
    {
        try
        {
            // Not offered to the pre-open handlers: a listed project file must not reopen a project.
            pManager->OpenAndShowDocument(PathFromStored(sPath), nullptr);
        }
        catch (const std::exception&)
        {
            // The next one opens all the same.
        }
    }
}

void CProjectory::ReopenLastOpenedFiles()
{
    std::unique_ptr<QM::XML::CXmlParser> pFile = LoadQuietly(m_sProjectFile);
    ReopenLastOpenedFilesFrom(pFile.get());
}

void CProjectory::WriteFilesCache()
{
    // Built in UTF-8 straight away, in room measured first: the cache of a large project is
    // megabytes of markup, and growing it step by step copied it over and over.
    std::size_t nRoom = 32;
    m_tree.pre_order(
        [&](sibling_iterator it)
        {
            if (it->kind == kProjectFileNode)
                nRoom += it->path.size() + 40;
        });
    std::string sMarkup;
    sMarkup.reserve(nRoom);
    sMarkup = "<filescache>";
    CFolderWriteTimes times;
    m_tree.pre_order(
        [&](sibling_iterator it)
        {
            if (it->kind != kProjectFileNode)
                return;
            try
            {
                const std::int64_t nSeconds = times.Get(it->path);
                char szSeconds[24];
                const char* pEnd = std::to_chars(szSeconds, szSeconds + sizeof szSeconds, nSeconds).ptr;
                sMarkup += "<file name=\"";
                QM::XML::AppendEscapedXml(sMarkup, StoredPath(it->path));
                sMarkup += "\" crc=\"";
                sMarkup.append(szSeconds, std::size_t(pEnd - szSeconds));
                sMarkup += "\"/>";
            }
            catch (const Win::CSystemError&)
            {
                // A file that vanished or cannot be read is left out.
            }
        });
    sMarkup += "</filescache>";
    WriteUtf8ProjectNode(sMarkup, L"filescache");
    m_changes = SExternalChanges();
}

void CProjectory::CheckFileCacheFrom(const QM::XML::CXmlParser* pFile, const CFolderListings* pListed)
{
    m_changes = SExternalChanges();
    if (!pFile)
        return;
    try
    {
        std::vector<std::vector<std::wstring>> aEntries;
        pFile->GetNodeFields(aEntries, L"/project/filescache/file", {L"@name", L"@crc"});
        if (aEntries.empty())
            return;
        m_changes.bHadCache = true;
        // Views of the names in aEntries, which outlives the set.
        std::unordered_set<std::wstring_view> cached;
        cached.reserve(aEntries.size());
        CFolderWriteTimes times(pListed);
        for (std::vector<std::wstring>& entry : aEntries)
        {
            entry[0] = PathFromStored(entry[0]);
            const std::wstring& sName = entry[0];
            std::int64_t nStored = 0;
            bool bNumber = true;
            try
            {
                nStored = std::stoll(entry[1]);
            }
            catch (const std::exception&)
            {
                bNumber = false;
            }
            try
            {
                // One status read: it tells both whether the file exists and when it was written.
                const std::int64_t nNow = times.Get(sName);
                cached.insert(sName);
                if (!bNumber || nNow != nStored)
                    m_changes.aChanged.push_back(sName);
            }
            catch (const Win::CSystemError&)
            {
                if (Win::FileExists(sName))
                {
                    cached.insert(sName);
                    m_changes.aChanged.push_back(sName);
                }
                else
                    m_changes.aMissing.push_back(sName);
            }
        }
        m_tree.pre_order(
            [&](sibling_iterator it)
            {
                if (it->kind == kProjectFileNode && !cached.count(it->path) && Win::FileExists(it->path))
                    m_changes.aNew.push_back(it->path);
            });
    }
    catch (const QM::Base::CException&)
    {
        m_changes.bHadCache = false;
    }
}

void CProjectory::CheckFileCache()
{
    std::unique_ptr<QM::XML::CXmlParser> pFile = LoadQuietly(m_sProjectFile);
    CheckFileCacheFrom(pFile.get());
}

void CProjectory::WriteNewProjectFile(const std::wstring& sPath, const std::wstring& sUrl)
{
    const std::wstring sText = L"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"" +
                               QM::XML::EscapeXml(StoredPath(sPath)) + L"\">\r\n<settings></settings></project>";
    Win::WriteFileAtomic(sPath, Win::ToUtf8(sText));
    for (const wchar_t* pszKey : {L"PM_URL", L"PM_HOME_URL"})
        if (QM::SDK::IPreferenceVariable* pVariable = GetSetting(pszKey))
            pVariable->SetString(sUrl);
    const std::wstring sOpen = m_sProjectFile;
    m_sProjectFile = sPath;
    for (const wchar_t* pszKey : {L"PM_URL", L"PM_HOME_URL", L"PM_LIBS"})
        WriteSetting(GetSetting(pszKey));
    m_sProjectFile = sOpen.empty() ? std::wstring() : sOpen;
}

std::unique_ptr<QM::XML::CXmlParser> CProjectory::LoadProjectFile() const
{
    return LoadQuietly(m_sProjectFile);
}

void CProjectory::ApplyCloseElements(QM::XML::CXmlParser& file, bool bAtExit) const
{
    // The six settings replace theirs inside "settings" (a file without one gets none); the
    // three lists replace theirs under the root.
    for (const std::wstring& sKey : StoredSettingKeys())
        if (QM::SDK::IPreferenceVariable* pVariable = GetSetting(sKey))
        {
            file.RemoveNodes(L"/project/settings/" + sKey);
            file.AddXmlToNodes(L"/project/settings", SettingMarkup(sKey, StoredText(pVariable)));
        }
    const std::pair<const wchar_t*, std::wstring> aLists[] = {
        {L"removed", RemovedAddedMarkup(L"removed", m_removed)},
        {L"added", RemovedAddedMarkup(L"added", m_added)},
        {L"lastopfiles", LastOpenedMarkup(bAtExit)},
    };
    for (const auto& [pszName, sMarkup] : aLists)
    {
        file.RemoveNodes(L"/project/" + std::wstring(pszName));
        file.AddXmlToNodes(L"/project", sMarkup);
    }
}

std::unique_ptr<QM::XML::CXmlParser> CProjectory::BuildClosingDocument(const QM::XML::CXmlParser* pCurrent,
                                                                       bool bAtExit) const
{
    auto pFile = std::make_unique<QM::XML::CXmlParser>();
    pFile->Load(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<project name=\"" + QM::XML::EscapeXml(StoredPath(m_sProjectFile)) +
                    L"\">\r\n</project>",
                false);
    if (pCurrent)
    {
        const std::wstring sSettings = pCurrent->GetNodeXml(L"/project/settings");
        if (!sSettings.empty())
            pFile->AddXmlToNodes(L"/project", sSettings);
    }
    ApplyCloseElements(*pFile, bAtExit);
    return pFile;
}

void CProjectory::KeepUnreadableFile() const
{
    const std::wstring sBackup = m_sProjectFile + L".bak";
    try
    {
        Win::WriteFileAtomic(sBackup, Win::ReadWholeFile(m_sProjectFile));
        Log(L"The project file " + m_sProjectFile + L" could not be read as XML; its content is kept in " + sBackup);
    }
    catch (const Win::CSystemError& e)
    {
        Log(L"The project file " + m_sProjectFile + L" could not be read as XML, nor kept in " + sBackup + L": " +
            Win::FromUtf8(e.what()));
    }
}

} // namespace QM::Projectory
