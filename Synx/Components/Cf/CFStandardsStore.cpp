#include "Synx/Components/Cf/CFStandardsStore.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/helpers/DataFiles.h"
#include "Lib/helpers/PathHelpers.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"

#include <boost/bind/bind.hpp>

namespace QM::SyntaxParser
{

namespace
{

constexpr const wchar_t* kUserFolder = L"CFStandards/";
constexpr const wchar_t* kShippedFolder = L"Data/CFStandards/";
constexpr const wchar_t* kExtension = L".cfs";

// A standard's name becomes a file name in the user's folder and nowhere else: a name that
// would lead out of it (a built-in name from a shared list) never names a file.
bool CanNameFile(const std::wstring& sName)
{
    return sName.find_first_of(std::wstring(L"/\\\0", 3)) == std::wstring::npos && sName != L"." &&
           sName != L"..";
}

void Log(const std::string& sText)
{
    QM::Log::CMessageWriter(__FILE__, __LINE__, "Format standards: " + sText);
}

// The standard files of a folder (file name, title).
std::vector<std::pair<std::wstring, std::wstring>> StandardFiles(const std::wstring& sFolder)
{
    return ListDataFiles(sFolder, kExtension, "Format standards");
}

// Adds the (name, value) rows to values; a key already there keeps its first value.
void AddRows(CFValues& values, const std::vector<std::vector<std::wstring>>& aRows)
{
    for (const std::vector<std::wstring>& row : aRows)
        values.emplace(row[0], row[1]);
}

} // namespace

// --- Loading ----------------------------------------------------------------------------------

void CCFStandardsStore::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    m_standards.clear();
    m_builtIns.clear();
    m_bLoaded = false;
    m_portable.disconnect();
    if (QM::SDK::IQMRegistryManager* pStore = m_pApp ? m_pApp->GetRegistryManager() : nullptr)
        m_portable = pStore->sigPortableModeChanged.connect(
            boost::bind(&CCFStandardsStore::OnPortableSwitch, this, boost::placeholders::_1));
}

void CCFStandardsStore::EnsureLoaded() const
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    LoadBuiltIns();
    LoadFolder(GetUserFolder(), false);
    LoadFolder(GetShippedFolder(), true);
    for (const auto& [sName, values] : m_builtIns)
        m_standards.emplace(sName, values);
}

std::wstring CCFStandardsStore::GetUserFolder() const
{
    return m_pApp ? EnsureTrailingSlash(m_pApp->GetDataFolder()) + kUserFolder : std::wstring();
}

std::wstring CCFStandardsStore::GetShippedFolder() const
{
    return m_pApp ? EnsureTrailingSlash(m_pApp->GetProgramFolder()) + kShippedFolder : std::wstring();
}

void CCFStandardsStore::LoadBuiltIns() const
{
    if (!m_pApp)
        return;
    // Whatever was read before a failure stays: the standards read so far are offered.
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadFile(GetShippedFolder() + L"default.xml");
        std::vector<std::vector<std::wstring>> aStandards;
        parser.GetNodeFields(aStandards, L"/root/standard", {L"@name"});
        for (std::size_t i = 0; i < aStandards.size(); ++i)
        {
            const std::wstring& sName = aStandards[i][0];
            // A repeated name adds its values to the first standard of that name.
            CFValues& values = m_builtIns[sName];
            std::vector<std::vector<std::wstring>> aVars;
            parser.GetNodeFields(aVars, L"/root/standard[" + std::to_wstring(i + 1) + L"]/var",
                                 {L"@name", L"@value"});
            AddRows(values, aVars);
        }
    }
    catch (const QM::Base::CException& e)
    {
        Log(Win::ToUtf8(e.GetMessage()));
    }
}

void CCFStandardsStore::LoadFolder(const std::wstring& sFolder, bool bSkipKnown) const
{
    for (const auto& [sFile, sTitle] : StandardFiles(sFolder))
    {
        if (bSkipKnown && m_standards.count(sTitle))
            continue;
        // The standard is listed even when its file turns out damaged.
        CFValues& values = m_standards[sTitle];
        try
        {
            const std::string bytes = Win::ReadWholeFile(sFolder + sFile);
            QM::XML::CXmlParser parser;
            // Written in the ANSI code page without a declaration; a file that declares its
            // encoding is read by it.
            if (bytes.rfind("<?xml", 0) == 0)
                parser.Load(sFolder + sFile, true);
            else
                parser.Load(Win::MultiByteToWide(Win::CP_ACP, bytes), false);
            std::vector<std::vector<std::wstring>> aVars;
            parser.GetNodeFields(aVars, L"/root/var", {L"@name", L"@value"});
            AddRows(values, aVars);
        }
        catch (const QM::Base::CException& e)
        {
            Log(Win::ToUtf8(sFile) + ": " + Win::ToUtf8(e.GetMessage()));
        }
        catch (const std::exception& e)
        {
            Log(Win::ToUtf8(sFile) + ": " + e.what());
        }
    }
}

// --- Queries ----------------------------------------------------------------------------------

std::vector<std::wstring> CCFStandardsStore::GetStandardNames() const
{
    EnsureLoaded();
    std::vector<std::wstring> aNames;
    for (const auto& [sName, values] : m_standards)
        aNames.push_back(sName);
    for (const auto& [sName, values] : m_builtIns)
        if (!m_standards.count(sName))
            aNames.push_back(sName);
    return aNames;
}

CFValues CCFStandardsStore::FindStandard(const std::wstring& sName) const
{
    EnsureLoaded();
    const auto it = m_standards.find(sName);
    return it == m_standards.end() ? CFValues() : it->second;
}

CFValues CCFStandardsStore::FindBuiltInStandard(const std::wstring& sName) const
{
    EnsureLoaded();
    const auto it = m_builtIns.find(sName);
    return it == m_builtIns.end() ? CFValues() : it->second;
}

// --- Changes ----------------------------------------------------------------------------------

std::string CCFStandardsStore::ComposeFile(const CFValues& values)
{
    std::wstring sText = L"<root>\n";
    for (const auto& [sKey, sValue] : values)
        sText += L"\t<var name=\"" + sKey + L"\" value=\"" + sValue + L"\"/>\n";
    sText += L"</root>";
    return Win::WideToMultiByte(Win::CP_ACP, sText);
}

void CCFStandardsStore::SaveStandard(const std::wstring& sName, const CFValues& values)
{
    // Read first, or the later read would put the files' values over the ones saved here.
    EnsureLoaded();
    m_standards[sName] = values;
    std::wstring sWhy;
    if (!CanNameFile(sName))
        sWhy = L"The name cannot name a file: " + sName;
    else
        try
        {
            Win::CreateFolder(GetUserFolder(), true);
            Win::WriteFileAtomic(GetUserFolder() + sName + kExtension, ComposeFile(values));
            return;
        }
        catch (const std::exception& e)
        {
            sWhy = Win::FromUtf8(e.what());
        }
    if (sWhy.size() > 1024)
        sWhy.resize(1024);
    Win::MessageBox(nullptr, QM::Polyglot::CPolyglot::LoadStr(L"Cannot save settings!!!") + L"\r\n" + sWhy, L"",
                    Win::MB_OK);
}

void CCFStandardsStore::DeleteStandard(const std::wstring& sName)
{
    EnsureLoaded();
    m_standards.erase(sName);
    if (!CanNameFile(sName))
        return;
    const std::wstring sFile = GetUserFolder() + sName + kExtension;
    if (!Win::IsFile(sFile))
        return;
    try
    {
        Win::RemoveFile(sFile);
    }
    catch (const std::exception& e)
    {
        Log(std::string("file kept: ") + e.what());
    }
}

void CCFStandardsStore::OnPortableSwitch(int nPortable)
{
    if (m_pApp)
        CopyDataFilesOnPortableSwitch(nPortable, GetUserFolder(), m_pApp->GetProgramFolder(), kUserFolder, kExtension,
                                      "Format standards");
}

} // namespace QM::SyntaxParser
