#include "Quillmere/ColorSchemes/ColorScheme.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/helpers/DataFiles.h"
#include "Lib/helpers/PathHelpers.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"
#include "Win/Registry.h"

#include <boost/bind/bind.hpp>
#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <set>

namespace QM::SDK
{

namespace
{

// The four editor-wide font flags a scheme keeps, in the order they are written.
const wchar_t* const kFontFlags[] = {L"editor_fontbold", L"editor_fontitalic", L"editor_fontunderline",
                                     L"editor_fontstriked"};
constexpr const wchar_t* kFontPrefix = L"font:";
constexpr const wchar_t* kStyleSuffix = L"_fnt";
constexpr const wchar_t* kSchemeExtension = L".qmcs";
constexpr const wchar_t* kSchemeFolder = L"ColorSchemes/";
constexpr const wchar_t* kShippedFolder = L"Data/ColorSchemes/";
// A scheme of every region of every language is a few kilobytes; anything far larger is no
// scheme file and is not read into memory.
constexpr std::uint64_t kMaxSchemeFileSize = 4u << 20;

std::wstring DisplayName(std::wstring sName)
{
    std::replace(sName.begin(), sName.end(), L'_', L' ');
    return sName;
}

bool StartsWith(const std::wstring& s, const wchar_t* szPrefix)
{
    return s.rfind(szPrefix, 0) == 0;
}

// A stored text may only reach a variable of its own kind: a colour text a colour variable, a
// number a number variable. Anything else would silently change the variable's type.
bool FitsVariable(const IPreferenceVariable* pVariable, const std::wstring& sValue)
{
    const bool bColor = StartsWith(sValue, L"COLOR:");
    const bool bInt = StartsWith(sValue, L"INT:");
    switch (pVariable->GetType())
    {
    case QM_PV_COLOR:
        return bColor;
    case QM_PV_INT:
        return bInt;
    case QM_PV_NONE:
        return bColor || bInt;
    default:
        return false;
    }
}

void CreateFolderQuietly(const std::wstring& sFolder)
{
    try
    {
        Win::CreateFolder(sFolder, true);
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Colour schemes: ") + e.what());
    }
}

// The scheme files of a folder (name and title), in the order the folder lists them.
std::vector<std::pair<std::wstring, std::wstring>> SchemeFiles(const std::wstring& sFolder)
{
    return ListDataFiles(sFolder, kSchemeExtension, "Colour schemes");
}

} // namespace

bool SplitSchemeLine(const std::wstring& sLine, std::wstring& sKey, std::wstring& sValue)
{
    const std::size_t nFirst = sLine.find(L':');
    if (nFirst == std::wstring::npos)
        return false;
    const std::size_t nSecond = sLine.find(L':', nFirst + 1);
    if (nSecond == std::wstring::npos)
        return false;
    sKey = sLine.substr(0, nSecond);
    sValue = sLine.substr(nSecond + 1);
    return true;
}

SchemeValues ParseBuiltInSchemeText(const std::wstring& sText)
{
    SchemeValues values;
    std::size_t nStart = 0;
    // Text after the last line feed is no line.
    for (std::size_t nEnd = sText.find(L'\n'); nEnd != std::wstring::npos;
         nStart = nEnd + 1, nEnd = sText.find(L'\n', nStart))
    {
        std::wstring sLine = sText.substr(nStart, nEnd - nStart);
        if (!sLine.empty() && sLine.back() == L'\r')
            sLine.pop_back();
        std::wstring sKey, sValue;
        if (SplitSchemeLine(sLine, sKey, sValue))
            values.emplace(sKey, sValue);
    }
    return values;
}

bool IsLegalSchemeName(const std::wstring& sName)
{
    return sName.find_first_of(L"<\"\\/:*?>|") == std::wstring::npos;
}

// --- CColorScheme -----------------------------------------------------------------------------

CColorScheme::CColorScheme(const std::wstring& sName, std::wstring sPath)
    : m_sName(DisplayName(sName)), m_sPath(std::move(sPath))
{
}

void CColorScheme::Load()
{
    m_values.clear();
    std::string bytes;
    try
    {
        if (Win::GetFileSize(m_sPath) > kMaxSchemeFileSize)
            throw QM::Base::CWorkError(L"The colour scheme file " + m_sPath + L" is too large to be one",
                                       __LINE__, __FILE__);
        bytes = Win::ReadWholeFile(m_sPath);
    }
    catch (const Win::CFileError& e)
    {
        // An unreadable scheme is still offered, with no values.
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Colour scheme not read: ") + e.what());
        return;
    }

    const std::wstring sText = Win::FromUtf8(bytes);
    SchemeValues values;
    std::size_t nStart = 0;
    int nLine = 0;
    while (nStart < sText.size())
    {
        std::size_t nEnd = sText.find(L'\n', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = sText.size();
        std::wstring sLine = sText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        ++nLine;
        if (!sLine.empty() && sLine.back() == L'\r')
            sLine.pop_back();
        // A blank line (an editor's last line) holds nothing to read.
        if (sLine.find_first_not_of(L" \t") == std::wstring::npos)
            continue;
        std::wstring sKey, sValue;
        if (!SplitSchemeLine(sLine, sKey, sValue))
            throw QM::Base::CWorkError(L"The colour scheme file " + m_sPath + L" is damaged: line " +
                                           std::to_wstring(nLine) + L" holds no key and value",
                                       __LINE__, __FILE__);
        values.emplace(sKey, sValue);
    }
    m_values = std::move(values);
}

std::string CColorScheme::Compose(const std::vector<IPreferenceVariable*>& aVariables, IASManager* pManager)
{
    std::wstring sText;
    const auto write = [&sText](const std::wstring& sKey, IPreferenceVariable* pVariable)
    {
        if (pVariable && pVariable->GetType() != QM_PV_NONE)
            sText += sKey + L":" + pVariable->ToRegString() + L"\r\n";
    };
    for (IPreferenceVariable* pVariable : aVariables)
    {
        const std::wstring sName = pVariable->GetName();
        write(sName, pVariable);
        const std::wstring sStyle = sName + kStyleSuffix;
        write(sStyle, pManager->GetVariable(sStyle));
    }
    for (const wchar_t* szFlag : kFontFlags)
        write(kFontPrefix + std::wstring(szFlag), pManager->GetVariable(szFlag));
    return Win::ToUtf8(sText);
}

bool CColorScheme::Save(const std::vector<IPreferenceVariable*>& aVariables, IASManager* pManager)
{
    try
    {
        Win::WriteFileAtomic(m_sPath, Compose(aVariables, pManager));
    }
    catch (const std::exception& e)
    {
        std::wstring sWhy = Win::FromUtf8(e.what());
        if (sWhy.size() > 1024)
            sWhy.resize(1024);
        Win::MessageBox(nullptr,
                        QM::Polyglot::CPolyglot::LoadStr(L"Cannot save settings!!!") + L"\r\n" + sWhy, L"",
                        Win::MB_OK);
        return false;
    }
    Load();
    return true;
}

void CColorScheme::Apply(const std::vector<IPreferenceVariable*>& aVariables, IASManager* pManager) const
{
    std::set<std::wstring> used;
    std::wstring sMismatched;
    const auto give = [&](IPreferenceVariable* pVariable, const std::wstring& sKey)
    {
        const auto it = m_values.find(sKey);
        if (!pVariable || it == m_values.end())
            return;
        used.insert(sKey);
        if (!FitsVariable(pVariable, it->second))
        {
            sMismatched += L" " + sKey;
            return;
        }
        pVariable->FromRegString(it->second, false);
    };
    for (IPreferenceVariable* pVariable : aVariables)
    {
        const std::wstring sName = pVariable->GetName();
        give(pVariable, sName);
        const std::wstring sStyle = sName + kStyleSuffix;
        if (m_values.count(sStyle))
            give(pManager->GetVariable(sStyle), sStyle);
    }
    for (const wchar_t* szFlag : kFontFlags)
        give(pManager->GetVariable(szFlag), kFontPrefix + std::wstring(szFlag));

    if (!sMismatched.empty())
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Colour scheme " + m_sName + L": values of the wrong kind skipped for" +
                                    sMismatched);
    if (used.size() < m_values.size())
    {
        std::wstring sUnknown;
        for (const auto& [sKey, sValue] : m_values)
            if (!used.count(sKey))
                sUnknown += L" " + sKey;
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Colour scheme " + m_sName + L": entries naming no colour skipped:" +
                                    sUnknown);
    }
}

// --- CCSManager -------------------------------------------------------------------------------

struct CCSManager::SConnection
{
    boost::signals2::scoped_connection connection;
};

CCSManager::CCSManager(IASManager* pManager) : m_pManager(pManager) {}

CCSManager::~CCSManager()
{
    m_pPortable.reset();
    m_aSchemes.clear();
    m_aBuiltIns.clear();
}

void CCSManager::Init(IApplication* pApp, const std::vector<IPreferenceVariable*>& aVariables)
{
    m_pApp = pApp;
    Start(aVariables);
}

void CCSManager::Init(IQMRegistryManager* pStore, const std::wstring& sDataFolder,
                      const std::wstring& sProgramFolder, const std::vector<IPreferenceVariable*>& aVariables)
{
    m_pStore = pStore;
    m_sDataFolder = EnsureTrailingSlash(sDataFolder);
    m_sProgramFolder = EnsureTrailingSlash(sProgramFolder);
    Start(aVariables);
}

std::wstring CCSManager::DataFolder()
{
    return m_pApp ? EnsureTrailingSlash(m_pApp->GetDataFolder()) : m_sDataFolder;
}

std::wstring CCSManager::ProgramFolder()
{
    return m_pApp ? EnsureTrailingSlash(m_pApp->GetProgramFolder()) : m_sProgramFolder;
}

IQMRegistryManager* CCSManager::Store()
{
    return m_pApp ? m_pApp->GetRegistryManager() : m_pStore;
}

std::wstring CCSManager::GetUserSchemeFolder()
{
    return DataFolder() + kSchemeFolder;
}

std::wstring CCSManager::GetCurrentSchemeName()
{
    IQMRegistryManager* pStore = m_bStarted ? Store() : nullptr;
    return pStore ? pStore->ReadString(kSchemeKey, L"") : std::wstring();
}

void CCSManager::Start(const std::vector<IPreferenceVariable*>& aVariables)
{
    if (m_bStarted)
        return;
    m_aVariables = aVariables;
    m_bStarted = true;
    CreateFolderQuietly(GetUserSchemeFolder());
    if (IQMRegistryManager* pStore = Store())
    {
        m_pPortable = std::make_unique<SConnection>();
        m_pPortable->connection = pStore->sigPortableModeChanged.connect(
            boost::bind(&CCSManager::OnPortableSwitch, this, boost::placeholders::_1));
    }
    // The current scheme comes back once every scheme is known, the built-in ones included: a
    // built-in scheme chosen last time is as much in force as one from a file. Without one the
    // schemes are read when first asked for (the colours page, a scheme applied or saved).
    const std::wstring sCurrent = GetCurrentSchemeName();
    if (!sCurrent.empty())
        ApplyScheme(sCurrent);
}

void CCSManager::LoadSchemes()
{
    if (!m_bStarted || m_bLoaded)
        return;
    m_bLoaded = true;
    LoadSchemeFolders();
    LoadBuiltIns();
    std::stable_sort(m_aSchemes.begin(), m_aSchemes.end(),
                     [](const auto& a, const auto& b)
                     { return Win::FoldRegName(a->GetName()) < Win::FoldRegName(b->GetName()); });
    if (!m_inForce)
        m_inForce = CColorScheme::Compose(m_aVariables, m_pManager);
}

bool CCSManager::HasChangedSinceApplied()
{
    LoadSchemes();
    return !m_inForce || *m_inForce != CColorScheme::Compose(m_aVariables, m_pManager);
}

void CCSManager::LoadSchemeFolders()
{
    const std::wstring sUserFolder = GetUserSchemeFolder();
    std::set<std::wstring> userNames;
    const auto load = [this](const std::wstring& sTitle, const std::wstring& sPath) -> CColorScheme*
    {
        auto pScheme = std::make_unique<CColorScheme>(sTitle, sPath);
        try
        {
            pScheme->Load();
        }
        catch (const QM::Base::CException& e)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__, L"Colour scheme skipped: " + e.GetMessage());
            return nullptr;
        }
        m_aSchemes.push_back(std::move(pScheme));
        return m_aSchemes.back().get();
    };
    for (const auto& [sName, sTitle] : SchemeFiles(sUserFolder))
    {
        userNames.insert(sName);
        load(sTitle, sUserFolder + sName);
    }
    // A shipped scheme is saved into the user's folder, whose copy hides it from then on.
    for (const auto& [sName, sTitle] : SchemeFiles(ProgramFolder() + kShippedFolder))
        if (!userNames.count(sName))
            if (CColorScheme* pScheme = load(sTitle, ProgramFolder() + kShippedFolder + sName))
                pScheme->SetPath(sUserFolder + sName);
}

void CCSManager::LoadBuiltIns()
{
    const std::wstring sFile = ProgramFolder() + kShippedFolder + L"default.xml";
    std::vector<std::vector<std::wstring>> aRows;
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadFile(sFile);
        parser.GetNodeFields(aRows, L"/root/scheme", {L"@name", L"."});
    }
    catch (const QM::Base::CException& e)
    {
        // The program goes on without built-in schemes.
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"No built-in colour schemes: " + e.GetMessage());
        return;
    }
    for (const std::vector<std::wstring>& row : aRows)
    {
        const std::wstring& sRawName = row[0];
        if (!IsLegalSchemeName(sRawName))
            continue;
        m_aBuiltIns.push_back(SSchemeContent{ParseBuiltInSchemeText(row[1]), DisplayName(sRawName)});
        const SSchemeContent& content = m_aBuiltIns.back();
        const bool bListed = std::any_of(m_aSchemes.begin(), m_aSchemes.end(),
                                         [&](const auto& p) { return p->GetName() == content.m_sName; });
        if (bListed)
            continue;
        auto pScheme =
            std::make_unique<CColorScheme>(sRawName, GetUserSchemeFolder() + sRawName + kSchemeExtension);
        pScheme->SetValues(content.m_values);
        m_aSchemes.push_back(std::move(pScheme));
    }
}

std::vector<CColorScheme*> CCSManager::GetSchemes()
{
    LoadSchemes();
    std::vector<CColorScheme*> aSchemes;
    for (const auto& pScheme : m_aSchemes)
        aSchemes.push_back(pScheme.get());
    return aSchemes;
}

void CCSManager::ApplyScheme(const std::wstring& sName)
{
    LoadSchemes();
    for (const auto& pScheme : m_aSchemes)
        if (pScheme->GetName() == sName)
            pScheme->Apply(m_aVariables, m_pManager);
    if (m_bLoaded)
        m_inForce = CColorScheme::Compose(m_aVariables, m_pManager);
    m_pManager->m_sigApplied();
    if (IQMRegistryManager* pStore = Store())
        pStore->WriteString(kSchemeKey, L"", sName);
}

bool CCSManager::SaveScheme(const std::wstring& sName)
{
    // The name becomes a file name in the user's folder and nowhere else.
    if (!IsLegalSchemeName(sName))
        throw QM::Base::CWorkError(L"Illegal scheme name: " + sName, __LINE__, __FILE__);
    LoadSchemes();
    const std::wstring sFolded = Win::FoldRegName(sName);
    for (const auto& pScheme : m_aSchemes)
        if (Win::FoldRegName(pScheme->GetName()) == sFolded)
        {
            CreateFolderQuietly(Win::Path::Folder(pScheme->GetPath()));
            if (pScheme->Save(m_aVariables, m_pManager))
                m_inForce = CColorScheme::Compose(m_aVariables, m_pManager);
            return false;
        }
    CreateFolderQuietly(GetUserSchemeFolder());
    m_aSchemes.push_back(
        std::make_unique<CColorScheme>(sName, GetUserSchemeFolder() + sName + kSchemeExtension));
    if (m_aSchemes.back()->Save(m_aVariables, m_pManager))
        m_inForce = CColorScheme::Compose(m_aVariables, m_pManager);
    return true;
}

void CCSManager::DeleteScheme(const std::wstring& sName)
{
    ApplyScheme(kDefaultSchemeName);
    if (!IsDeletable(sName))
        return;
    for (auto it = m_aSchemes.begin(); it != m_aSchemes.end();)
    {
        if ((*it)->GetName() != sName)
        {
            ++it;
            continue;
        }
        // The scheme's own file name: a display name has spaces where the file has underscores.
        const std::wstring sFile = GetUserSchemeFolder() + Win::Path::FileName((*it)->GetPath());
        if (Win::IsFile(sFile))
        {
            try
            {
                Win::RemoveFile(sFile);
            }
            catch (const std::exception& e)
            {
                QM::Log::CMessageWriter(__FILE__, __LINE__,
                                        std::string("Colour scheme file kept: ") + e.what());
            }
        }
        it = m_aSchemes.erase(it);
    }
}

const SSchemeContent* CCSManager::FindBuiltIn(const std::wstring& sName)
{
    LoadSchemes();
    for (const SSchemeContent& content : m_aBuiltIns)
        if (content.m_sName == sName)
            return &content;
    return nullptr;
}

void CCSManager::OnPortableSwitch(int nPortable)
{
    CopyDataFilesOnPortableSwitch(nPortable, GetUserSchemeFolder(), ProgramFolder(), kSchemeFolder, kSchemeExtension,
                                  "Colour schemes");
}

} // namespace QM::SDK
