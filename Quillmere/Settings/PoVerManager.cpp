#include "Quillmere/Settings/PoVerManager.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/helpers/Base64.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Registry.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string_view>

namespace QM::SDK
{

namespace
{

constexpr const char* kLogSource = "PoVerManager.cpp";
constexpr std::wstring_view kBinPrefix = L"BIN:";
constexpr std::wstring_view kLocPrefix = L"LOC:";
// How earlier versions marked a deleted entry.
constexpr std::wstring_view kOldDeleted = L"n/a";

void Log(const std::wstring& sText)
{
    try
    {
        QM::Log::CMessageWriter(kLogSource, __LINE__, L"Portable settings: " + sText);
    }
    catch (...)
    {
        // A log line is never worth a failure of its own.
    }
}

std::wstring Join(const std::wstring& sFolder, const wchar_t* pszName)
{
    if (sFolder.empty() || sFolder.back() == L'/')
        return sFolder + pszName;
    return sFolder + L'/' + pszName;
}

// --- key levels ----------------------------------------------------------------------------------

// The levels of a key as the registry sees them: split at '\\', empty levels
// left out, each in the folded form names compare in.
std::vector<std::wstring> FoldedLevels(std::wstring_view sKey)
{
    std::vector<std::wstring> aLevels;
    for (std::wstring_view sLevel : Win::SplitKeyPath(sKey))
        aLevels.push_back(Win::FoldRegName(sLevel));
    return aLevels;
}

// Whether the entry path (key "@" name) belongs to the key of those levels or
// to a key below it. A level must match whole: it is followed by '\\' (a key
// below) or, for the last one, by '@' (a value of the key itself). Key names
// may hold '@' themselves, which is why the levels are matched from the start
// instead of splitting the path at an '@'.
bool IsAtOrBelow(const std::wstring& sFoldedPath, const std::vector<std::wstring>& aLevels)
{
    std::size_t nPos = 0;
    for (std::size_t i = 0; i < aLevels.size(); ++i)
    {
        while (nPos < sFoldedPath.size() && sFoldedPath[nPos] == L'\\')
            ++nPos;
        const std::wstring& sLevel = aLevels[i];
        if (sFoldedPath.compare(nPos, sLevel.size(), sLevel) != 0)
            return false;
        nPos += sLevel.size();
        if (nPos >= sFoldedPath.size())
            return false;
        const wchar_t c = sFoldedPath[nPos];
        if (c != L'\\' && (c != L'@' || i + 1 != aLevels.size()))
            return false;
    }
    return true;
}

// --- escaping ------------------------------------------------------------------------------------

// The five characters the file escapes (QM::XML::EscapeXml), in the order the
// escaping of earlier versions undoes them: "&amp;" last, so that a text
// holding "&lt;" itself comes back unchanged.
constexpr std::array<std::pair<std::wstring_view, wchar_t>, 5> kEntities = {{
    {L"&lt;", L'<'},
    {L"&gt;", L'>'},
    {L"&apos;", L'\''},
    {L"&quot;", L'"'},
    {L"&amp;", L'&'},
}};

// The reverse, for the "LOC:" form, whose payload is the escaped text.
std::wstring Unescape(std::wstring s)
{
    for (const auto& [sEntity, c] : kEntities)
    {
        std::size_t nPos = 0;
        while ((nPos = s.find(sEntity, nPos)) != std::wstring::npos)
        {
            s.replace(nPos, sEntity.size(), 1, c);
            ++nPos;
        }
    }
    return s;
}

// Printable ASCII only: everything else (characters above 127, control
// characters, line breaks the parser would normalise) goes base64-encoded.
bool IsPlain(std::wstring_view s)
{
    for (wchar_t c : s)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

bool StartsWith(std::wstring_view s, std::wstring_view sPrefix)
{
    return s.size() >= sPrefix.size() && s.compare(0, sPrefix.size(), sPrefix) == 0;
}

std::string Narrow(std::wstring_view s)
{
    // Only printable ASCII and the base64 alphabet reach here.
    std::string sNarrow(s.size(), '\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        sNarrow[i] = char(s[i]);
    return sNarrow;
}

std::string LocForm(std::wstring_view sText)
{
    return Narrow(kLocPrefix) + CPoVerManager::EncodeBase64(Win::ToUtf8(QM::XML::EscapeXml(sText)));
}

// The path attribute: plain when it reads back as itself, else the "LOC:" form.
std::string PathForm(const std::wstring& sPath)
{
    if (IsPlain(sPath) && !StartsWith(sPath, kLocPrefix))
        return Narrow(QM::XML::EscapeXml(sPath));
    return LocForm(sPath);
}

// A text value: plain when a reader takes it back as the same text.
std::string TextForm(const std::wstring& sText)
{
    if (IsPlain(sText) && sText != kOldDeleted && !StartsWith(sText, kBinPrefix) &&
        !StartsWith(sText, kLocPrefix))
        return Narrow(QM::XML::EscapeXml(sText));
    return LocForm(sText);
}

std::string BinForm(const std::vector<std::uint8_t>& aBytes)
{
    std::string s = Narrow(kBinPrefix);
    for (std::uint8_t b : aBytes)
    {
        s += std::to_string(unsigned(b)); // digits only: no locale takes part
        s += ' ';
    }
    return s;
}

// The text of a "LOC:" payload. Files written here hold UTF-8; bytes that are
// not UTF-8 come from a file written in the ANSI code page.
std::wstring DecodeLoc(std::wstring_view sPayload, bool& bOk)
{
    std::string sBytes;
    bOk = CPoVerManager::DecodeBase64(sPayload, sBytes);
    if (!bOk)
        return std::wstring();
    Win::SConversionInfo info;
    std::wstring sText = Win::FromUtf8(sBytes, &info);
    if (info.nEscapedBytes != 0 && Win::GetACP() != 65001)
        sText = Win::MultiByteToWide(Win::CP_ACP, sBytes);
    return Unescape(std::move(sText));
}

std::vector<std::uint8_t> DecodeBin(std::wstring_view sNumbers)
{
    std::vector<std::uint8_t> aBytes;
    std::size_t nPos = 0;
    while (nPos < sNumbers.size())
    {
        std::size_t nEnd = sNumbers.find(L' ', nPos);
        if (nEnd == std::wstring_view::npos)
            nEnd = sNumbers.size();
        if (nEnd > nPos)
        {
            // A decimal number whose low 8 bits give the byte; reading stops at the first non-digit.
            unsigned nValue = 0;
            for (std::size_t i = nPos; i < nEnd && sNumbers[i] >= L'0' && sNumbers[i] <= L'9'; ++i)
                nValue = nValue * 10 + unsigned(sNumbers[i] - L'0');
            aBytes.push_back(std::uint8_t(nValue & 0xFF));
        }
        nPos = nEnd + 1;
    }
    return aBytes;
}

// A name for the data file kept aside: the file name with the time it was put aside.
std::wstring AsideName(const std::wstring& sPath)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tmNow{};
    gmtime_r(&now, &tmNow);
    char szStamp[32];
    std::strftime(szStamp, sizeof szStamp, "%Y%m%d-%H%M%S", &tmNow);
    std::wstring sAside = sPath + L"." + Win::FromUtf8(szStamp) + L".unread";
    for (int n = 2; Win::FileExists(sAside); ++n)
        sAside = sPath + L"." + Win::FromUtf8(szStamp) + L"-" + std::to_wstring(n) + L".unread";
    return sAside;
}

} // namespace

// --- base64 ----------------------------------------------------------------------------------------

std::string CPoVerManager::EncodeBase64(const std::string& sBytes)
{
    return QM::Base64::Encode(sBytes);
}

bool CPoVerManager::DecodeBase64(std::wstring_view sText, std::string& sBytes)
{
    const auto value = QM::Base64::DigitValue;
    sBytes.clear();
    if (sText.size() % 4 != 0)
        return false;
    for (std::size_t i = 0; i < sText.size(); i += 4)
    {
        const bool bLast = i + 4 == sText.size();
        const int nPad = bLast ? (sText[i + 3] == L'=') + (sText[i + 2] == L'=') : 0;
        if (nPad == 1 && sText[i + 2] == L'=')
            return false;
        int a[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4 - nPad; ++k)
            if ((a[k] = value(sText[i + std::size_t(k)])) < 0)
                return false;
        const unsigned n =
            (unsigned(a[0]) << 18) | (unsigned(a[1]) << 12) | (unsigned(a[2]) << 6) | unsigned(a[3]);
        sBytes += char((n >> 16) & 0xFF);
        if (nPad < 2)
            sBytes += char((n >> 8) & 0xFF);
        if (nPad < 1)
            sBytes += char(n & 0xFF);
    }
    return true;
}

// --- the file --------------------------------------------------------------------------------------

std::string CPoVerManager::Serialize(const std::map<std::wstring, SPortableKey>& entries)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<data>\r\n";
    for (const auto& [sPath, entry] : entries)
    {
        s += "\t<reg path=\"";
        s += PathForm(sPath);
        if (entry.bDeleted)
        {
            s += "\" deleted=\"1\"></reg>\r\n";
            continue;
        }
        s += "\">";
        s += entry.sText.empty() && !entry.aBytes.empty() ? BinForm(entry.aBytes) : TextForm(entry.sText);
        s += "</reg>\r\n";
    }
    s += "</data>\r\n";
    return s;
}

std::map<std::wstring, SPortableKey> CPoVerManager::Parse(const std::wstring& sFilePath)
{
    QM::XML::CXmlParser file;
    file.LoadFile(sFilePath);
    // Read where they stand: an element may use a namespace prefix declared around it.
    std::vector<std::vector<std::wstring>> aRows;
    file.GetNodeFields(aRows, L"/data/reg", {L"@path", L"@deleted", L"."});

    std::map<std::wstring, SPortableKey> entries;
    for (auto& aRow : aRows)
    {
        std::wstring sPath = std::move(aRow[0]);
        if (StartsWith(sPath, kLocPrefix))
        {
            bool bOk = false;
            std::wstring sDecoded = DecodeLoc(std::wstring_view(sPath).substr(kLocPrefix.size()), bOk);
            if (bOk)
                sPath = std::move(sDecoded);
        }
        if (entries.count(sPath) != 0)
            continue; // the first element of a path wins
        SPortableKey entry;
        const std::wstring& sRaw = aRow[2];
        if (aRow[1] == L"1" || sRaw == kOldDeleted)
            entry.bDeleted = true;
        else if (sRaw.size() > kBinPrefix.size() && StartsWith(sRaw, kBinPrefix))
            entry.aBytes = DecodeBin(std::wstring_view(sRaw).substr(kBinPrefix.size()));
        else if (sRaw.size() > kLocPrefix.size() && StartsWith(sRaw, kLocPrefix))
        {
            bool bOk = false;
            entry.sText = DecodeLoc(std::wstring_view(sRaw).substr(kLocPrefix.size()), bOk);
            if (!bOk)
                entry.sText = sRaw;
        }
        else
            entry.sText = sRaw;
        entries.emplace(std::move(sPath), std::move(entry));
    }
    return entries;
}

// --- the store -------------------------------------------------------------------------------------

CPoVerManager::CPoVerManager(std::wstring sProgramFolder)
    : m_sProgramFolder(std::move(sProgramFolder)), m_settings(Win::IsFile(GetMarkerFilePath()))
{
    Load();
}

CPoVerManager::~CPoVerManager()
{
    m_conModulesLoaded.disconnect();
    if (m_bArmed)
        Save();
}

std::wstring CPoVerManager::GetDataFilePath() const
{
    return Join(Join(m_sProgramFolder, kFolder), kDataFile);
}

std::wstring CPoVerManager::GetMarkerFilePath() const
{
    return Join(Join(m_sProgramFolder, kFolder), kMarkerFile);
}

void CPoVerManager::Load()
{
    m_entries.clear();
    m_bUnloaded = true;
    const std::wstring sData = GetDataFilePath();
    if (!Win::IsFile(sData) || !Win::IsFile(GetMarkerFilePath()))
        return;
    try
    {
        m_entries = Parse(sData);
        m_bUnloaded = false;
    }
    catch (const std::exception& e)
    {
        // The settings come from the registry for this run; the file is kept
        // aside at exit instead of being overwritten.
        Log(L"cannot read " + sData + L": " + Win::FromUtf8(e.what()));
    }
}

void CPoVerManager::ConnectPage(IApplication* pApp)
{
    if (!pApp)
        return;
    m_conModulesLoaded = pApp->sigModulesLoaded.connect(
        [this, pApp]
        {
            IASManager* pManager = pApp->GetASManager();
            if (!pManager)
                return;
            m_settings.BuildPage(*pManager,
                                 [pApp](int nOn)
                                 {
                                     if (IQMRegistryManager* pStore = pApp->GetRegistryManager())
                                         pStore->sigPortableModeChanged(nOn);
                                 });
        });
}

bool CPoVerManager::IsPortable()
{
    return m_bActive && m_settings.IsEnabled();
}

bool CPoVerManager::IsSaveAnyway()
{
    return m_settings.IsSaveAnyway();
}

void CPoVerManager::SetActive(bool bActive)
{
    m_bActive = bActive;
}

void CPoVerManager::ArmSave()
{
    m_bArmed = true;
}

std::wstring CPoVerManager::EntryPath(const std::wstring& sKey, const std::wstring& sName)
{
    return sKey + L"@" + sName;
}

void CPoVerManager::CheckLoaded() const
{
    if (m_bUnloaded)
        throw CPortableReadError();
}

SPortableKey& CPoVerManager::Entry(const std::wstring& sKey, const std::wstring& sName)
{
    return m_entries[EntryPath(sKey, sName)];
}

bool CPoVerManager::KeyExists(const std::wstring& sKey)
{
    CheckLoaded();
    const std::vector<std::wstring> aLevels = FoldedLevels(sKey);
    for (const auto& [sPath, entry] : m_entries)
        if (!entry.bDeleted && IsAtOrBelow(Win::FoldRegName(sPath), aLevels))
            return true;
    return false;
}

std::wstring CPoVerManager::ReadString(const std::wstring& sKey, const std::wstring& sName)
{
    CheckLoaded();
    // A missing entry is added empty, as reading a registry value creates its key.
    return Entry(sKey, sName).sText;
}

bool CPoVerManager::ReadBinary(const std::wstring& sKey, const std::wstring& sName, void** ppBytes,
                               int* pnCount)
{
    CheckLoaded();
    const SPortableKey& entry = Entry(sKey, sName);
    if (entry.bDeleted || entry.aBytes.empty())
        return false;
    auto* pData = new unsigned char[entry.aBytes.size()];
    std::memcpy(pData, entry.aBytes.data(), entry.aBytes.size());
    *ppBytes = pData;
    *pnCount = int(entry.aBytes.size());
    return true;
}

std::vector<std::wstring> CPoVerManager::GetValueNames(const std::wstring& sKey)
{
    CheckLoaded();
    // An entry path is the key as its writer spelled it, "@" and the name; the key part is
    // compared level by level without case, the name is handed back as written.
    const std::vector<std::wstring> aLevels = FoldedLevels(sKey);
    std::vector<std::wstring> aNames;
    for (const auto& [sPath, entry] : m_entries)
    {
        if (entry.bDeleted || (entry.sText.empty() && entry.aBytes.empty()))
            continue;
        // Key names and value names may both hold '@': the split is where the key ends.
        for (std::size_t nAt = sPath.find(L'@'); nAt != std::wstring::npos; nAt = sPath.find(L'@', nAt + 1))
        {
            if (FoldedLevels(std::wstring_view(sPath).substr(0, nAt)) != aLevels)
                continue;
            std::wstring sName = sPath.substr(nAt + 1);
            if (std::find(aNames.begin(), aNames.end(), sName) == aNames.end())
                aNames.push_back(std::move(sName));
            break;
        }
    }
    return aNames;
}

// A value has one type, as in the registry: the last write decides it, so a
// save and a load never turn a byte array back into the text written before it.
void CPoVerManager::WriteString(const std::wstring& sKey, const std::wstring& sName,
                                const std::wstring& sValue)
{
    SPortableKey& entry = Entry(sKey, sName);
    entry.sText = sValue;
    entry.aBytes.clear();
    entry.bDeleted = false;
}

void CPoVerManager::WriteBinary(const std::wstring& sKey, const std::wstring& sName, const void* pBytes,
                                int nCount)
{
    SPortableKey& entry = Entry(sKey, sName);
    const auto* pData = static_cast<const std::uint8_t*>(pBytes);
    entry.aBytes.assign(pData, pData + (nCount > 0 && pData ? nCount : 0));
    entry.sText.clear();
    entry.bDeleted = false;
}

void CPoVerManager::DeleteKey(const std::wstring& sKey)
{
    const std::vector<std::wstring> aLevels = FoldedLevels(sKey);
    for (auto& [sPath, entry] : m_entries)
        if (IsAtOrBelow(Win::FoldRegName(sPath), aLevels))
            entry = SPortableKey{std::wstring(), {}, true};
}

void CPoVerManager::DeleteValue(const std::wstring& sKey, const std::wstring& sName)
{
    auto it = m_entries.find(EntryPath(sKey, sName));
    if (it != m_entries.end())
        it->second = SPortableKey{std::wstring(), {}, true};
}

bool CPoVerManager::Save()
{
    const std::wstring sData = GetDataFilePath();
    const std::wstring sMarker = GetMarkerFilePath();
    try
    {
        if (!m_settings.IsEnabled())
        {
            // Back to the standard installation: the data file stays for a later switch back.
            if (Win::FileExists(sMarker))
                Win::RemoveFile(sMarker);
            return true;
        }
        Win::CreateFolder(Join(m_sProgramFolder, kFolder), true);
        if (m_bUnloaded && Win::FileExists(sData))
        {
            // Settings this run never read (the marker was missing, or the file
            // could not be read) are kept, not replaced by this run's entries.
            const std::wstring sAside = AsideName(sData);
            Win::RenameFile(sData, sAside);
            Log(L"the data file this run did not read is kept as " + sAside);
        }
        Win::WriteFileAtomic(sData, Serialize(m_entries));
        Win::WriteFileAtomic(sMarker, std::string_view());
        return true;
    }
    catch (const std::exception& e)
    {
        // A read-only program folder must not disturb the exit; without the
        // data file the marker is not written, so the next start reads the registry.
        Log(L"cannot save " + sData + L": " + Win::FromUtf8(e.what()));
        return false;
    }
}

} // namespace QM::SDK
