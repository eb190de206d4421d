#include "Synx/Components/ObjectInterpreter.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/xml/XmlParser.h"
#include "Win/File.h"

#include <algorithm>
#include <cwctype>

namespace QM::SyntaxParser
{

namespace
{

bool IsDelimiter(wchar_t ch)
{
    static const std::wstring s_sDelimiters = L"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.? \t\n\r";
    return ch == 1 || s_sDelimiters.find(ch) != std::wstring::npos;
}

// Runs of one class make a word: letters and digits, blanks, each other character alone.
int ClassOf(wchar_t ch)
{
    if (std::iswalnum(std::wint_t(ch)) || ch == L'_')
        return 0;
    if (ch == L' ' || ch == L'\t')
        return 1;
    return 2 + int(ch);
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = wchar_t(std::towlower(std::wint_t(ch)));
    return s;
}

int HexDigit(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    ch = wchar_t(std::towlower(std::wint_t(ch)));
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    return -1;
}

// RRGGBB as a colour value with red in the low byte; false for anything else.
bool ParseRgb(const std::wstring& sHex, Win::COLORREF& cr)
{
    if (sHex.size() != 6)
        return false;
    int aByte[3];
    for (int i = 0; i < 3; ++i)
    {
        const int nHigh = HexDigit(sHex[size_t(2 * i)]);
        const int nLow = HexDigit(sHex[size_t(2 * i + 1)]);
        if (nHigh < 0 || nLow < 0)
            return false;
        aByte[i] = nHigh * 16 + nLow;
    }
    cr = Win::COLORREF(aByte[0] | (aByte[1] << 8) | (aByte[2] << 16));
    return true;
}

std::wstring LineAt(const QM::Editor::CTextIterator& pos)
{
    QM::Editor::CTextIterator it = pos;
    const int y = pos.GetPos().y;
    const int nLength = it.GetLineLength(y);
    std::wstring sLine;
    sLine.reserve(size_t(nLength));
    for (int x = 0; x < nLength; ++x)
    {
        it.SetPos(x, y);
        sLine += (*it).ch;
    }
    return sLine;
}

} // namespace

namespace
{
constexpr const wchar_t* kTableFiles[2] = {L"htmlcolors.xml", L"htmlspecs.xml"};
}

CObjectInterpreter::CObjectInterpreter(const std::wstring& sDataFolder,
                                       const std::function<void(const std::wstring&)>& fnMissing)
    : m_sDataFolder(sDataFolder), m_fnMissing(fnMissing)
{
    for (int i = 0; i < 2; ++i)
    {
        m_aFileThere[i] = Win::IsFile(m_sDataFolder + kTableFiles[i]);
        if (!m_aFileThere[i] && m_fnMissing)
            m_fnMissing(std::wstring(kTableFiles[i]) + L" is missed!");
    }
}

void CObjectInterpreter::LoadTables()
{
    std::call_once(m_loaded,
                   [this]
                   {
                       // The rows of one file's nodes at sPath with the fields given, each handed to fnRow.
                       const auto load =
                           [this](int nFile, const wchar_t* pszPath, const std::vector<std::wstring>& aFields,
                                  const std::function<void(const std::vector<std::wstring>&)>& fnRow)
                       {
                           if (!m_aFileThere[nFile])
                               return;
                           try
                           {
                               QM::XML::CXmlParser parser;
                               parser.LoadFile(m_sDataFolder + kTableFiles[nFile]);
                               std::vector<std::vector<std::wstring>> aRows;
                               parser.GetNodeFields(aRows, pszPath, aFields);
                               for (const auto& row : aRows)
                                   fnRow(row);
                           }
                           catch (const QM::Base::CException&)
                           {
                               if (m_fnMissing)
                                   m_fnMissing(std::wstring(kTableFiles[nFile]) + L" is missed!");
                           }
                       };
                       load(0, L"/root/color", {L"text", L"hex"},
                            [this](const std::vector<std::wstring>& row)
                            {
                                SColorInfo color;
                                color.nSpare = 0;
                                // An entry whose value is not six hexadecimal digits is left out.
                                if (!row[0].empty() && ParseRgb(row[1], color.crColor))
                                    m_mapColors.emplace(Lower(row[0]), color);
                            });
                       load(1, L"/root/spec", {L"text", L"num", L"group"},
                            [this](const std::vector<std::wstring>& row)
                            {
                                if (row[0].empty())
                                    return;
                                const int nCode = std::wcstol(row[1].c_str(), nullptr, 10);
                                m_mapEntities.emplace(
                                    row[0], SEntity{nCode, int(std::wcstol(row[2].c_str(), nullptr, 10))});
                                m_aEntities.emplace_back(row[0], nCode);
                            });
                   });
}

CObjectInterpreter::~CObjectInterpreter()
{
    m_nValid = 100;
}

bool CObjectInterpreter::Interpret(const QM::Editor::SDocRange& range, int nKind)
{
    m_found.reset();
    try
    {
        const std::wstring sLine = LineAt(range.begin);
        const int x = range.begin.GetPos().x;
        const int y = range.begin.GetPos().y;
        int nStart = 0;
        int nEnd = 0;
        bool bFound = false;
        if (nKind == 1)
            bFound = InterpretColor(sLine, x, nStart, nEnd);
        else if (nKind == 2)
            bFound = InterpretEntity(sLine, x, nStart, nEnd);
        if (bFound)
            m_found = SObjectRange{nStart, y, nEnd, y};
        return bFound;
    }
    catch (...)
    {
        return false;
    }
}

bool CObjectInterpreter::InterpretColor(const std::wstring& sLine, int x, int& nStart, int& nEnd)
{
    LoadTables();
    const int nLength = int(sLine.size());
    x = std::clamp(x, 0, nLength);
    // Inside a style attribute the colour belongs to its pickers, not to a tool tip.
    if (sLine.find(L"tyle") != std::wstring::npos)
        return false;
    auto at = [&](int i) { return i >= 0 && i < nLength ? sLine[size_t(i)] : L'\n'; };
    int nHash = x;
    for (int i = 0; i < 7 && at(nHash) != L'#' && nHash > 0; ++i)
        --nHash;
    int nStop = x;
    for (int i = 0; i < 7 && nStop < nLength && !IsDelimiter(at(nStop)); ++i)
        ++nStop;
    if (at(nHash) == L'#')
    {
        std::wstring s = sLine.substr(size_t(nHash), size_t(std::max(0, nStop - nHash)));
        // The place may be on the "#" itself: the digits follow it.
        if (nStop == nHash)
        {
            nStop = nHash + 1;
            while (nStop < nLength && nStop - nHash < 7 && !IsDelimiter(at(nStop)))
                ++nStop;
            s = sLine.substr(size_t(nHash), size_t(nStop - nHash));
        }
        if (s.size() == 4)
            s = std::wstring(L"#") + s[1] + s[1] + s[2] + s[2] + s[3] + s[3];
        Win::COLORREF cr = 0;
        if (s.size() == 7 && ParseRgb(s.substr(1), cr))
        {
            m_color = SColorInfo{2, -1, cr};
            nStart = nHash;
            nEnd = nStop;
            return true;
        }
    }
    // A colour name: the word at the place.
    if (x < nLength && ClassOf(at(x)) != 0 && x > 0 && ClassOf(at(x - 1)) == 0)
        --x;
    if (x >= nLength || ClassOf(at(x)) != 0)
        return false;
    int nWordStart = x;
    while (nWordStart > 0 && ClassOf(at(nWordStart - 1)) == 0)
        --nWordStart;
    int nWordEnd = x;
    while (nWordEnd < nLength && ClassOf(at(nWordEnd)) == 0)
        ++nWordEnd;
    auto it = m_mapColors.find(Lower(sLine.substr(size_t(nWordStart), size_t(nWordEnd - nWordStart))));
    if (it == m_mapColors.end())
        return false;
    m_color = it->second;
    nStart = nWordStart;
    nEnd = nWordEnd;
    return true;
}

bool CObjectInterpreter::InterpretEntity(const std::wstring& sLine, int x, int& nStart, int& nEnd)
{
    LoadTables();
    // The reference around the place: "&", a name or "#" and digits, ";".
    const int nLength = int(sLine.size());
    x = std::clamp(x, 0, nLength);
    for (int nAmp = int(sLine.rfind(L'&', size_t(std::min(x, nLength - 1)))); nAmp >= 0;
         nAmp = nAmp > 0 ? int(sLine.rfind(L'&', size_t(nAmp - 1))) : -1)
    {
        if (x - nAmp > 40)
            return false;
        int i = nAmp + 1;
        const bool bNumeric = i < nLength && sLine[size_t(i)] == L'#';
        if (bNumeric)
            ++i;
        const int nNameStart = i;
        while (i < nLength && (bNumeric ? std::iswdigit(std::wint_t(sLine[size_t(i)]))
                                        : std::iswalnum(std::wint_t(sLine[size_t(i)]))))
            ++i;
        if (i == nNameStart || i >= nLength || sLine[size_t(i)] != L';')
            continue;
        if (x > i) // the place lies after this reference
            return false;
        const std::wstring sName = sLine.substr(size_t(nNameStart), size_t(i - nNameStart));
        if (bNumeric)
        {
            m_nCode = int(std::wcstol(sName.c_str(), nullptr, 10));
            // The named form: of the entries with that code, the last in name order.
            m_sEntity = L"&#" + sName + L";";
            for (const auto& [sEntityName, entity] : m_mapEntities)
                if (entity.nCode == m_nCode)
                    m_sEntity = L"&" + sEntityName + L";";
        }
        else
        {
            auto it = m_mapEntities.find(sName);
            if (it == m_mapEntities.end())
                return false;
            m_nCode = it->second.nCode;
            m_sEntity = L"&" + sName + L";";
        }
        nStart = nAmp;
        nEnd = i + 1;
        return true;
    }
    return false;
}

std::wstring CObjectInterpreter::GetColorName()
{
    LoadTables();
    for (const auto& [sName, color] : m_mapColors)
        if (color.crColor == m_color.crColor)
            return sName;
    return L"Custom";
}

std::vector<int> CObjectInterpreter::GetGroupCodes(int nGroup)
{
    LoadTables();
    std::vector<int> aCodes;
    for (const auto& [sName, entity] : m_mapEntities)
        if (entity.nGroup == nGroup)
            aCodes.push_back(entity.nCode);
    return aCodes;
}

std::wstring CObjectInterpreter::GetEntityText(int nCode)
{
    LoadTables();
    for (const auto& [sName, entity] : m_mapEntities)
        if (entity.nCode == nCode)
            return L"&" + sName + L";";
    return {};
}

std::vector<std::pair<std::wstring, int>> CObjectInterpreter::GetCharList()
{
    LoadTables();
    return m_aEntities;
}

std::wstring CObjectInterpreter::EncodeText(const std::wstring& sText)
{
    LoadTables();
    std::wstring s = sText;
    // "&" first, so the ampersands of the entities put in are left alone.
    for (const auto& [sName, entity] : m_mapEntities)
        if (entity.nCode == L'&')
            QM::Base::ReplaceAll(s, L"&", L"&" + sName + L";");
    for (const auto& [sName, entity] : m_mapEntities)
        if (entity.nCode != L'&')
            QM::Base::ReplaceAll(s, std::wstring(1, wchar_t(entity.nCode)), L"&" + sName + L";");
    return s;
}

std::wstring CObjectInterpreter::ReplaceEntities(const std::wstring& sText)
{
    std::size_t nAmp = sText.find(L'&');
    if (nAmp == std::wstring::npos)
        return sText;
    LoadTables();
    // The longest name of the table is far below this; a ";" further on ends no reference.
    constexpr std::size_t kLongestReference = 40;
    std::wstring s;
    s.reserve(sText.size());
    std::size_t nFrom = 0;
    for (; nAmp != std::wstring::npos; nAmp = sText.find(L'&', nFrom))
    {
        s.append(sText, nFrom, nAmp - nFrom);
        nFrom = nAmp + 1;
        const std::size_t nSemi = sText.find(L';', nFrom);
        if (nSemi == std::wstring::npos || nSemi - nFrom > kLongestReference || nSemi == nFrom)
        {
            s += L'&';
            continue;
        }
        const std::wstring sName = sText.substr(nFrom, nSemi - nFrom);
        long nCode = -1;
        if (sName[0] == L'#')
        {
            const bool bHex = sName.size() > 1 && (sName[1] == L'x' || sName[1] == L'X');
            const std::wstring sDigits = sName.substr(bHex ? 2 : 1);
            const wchar_t* pszDigits = bHex ? L"0123456789abcdefABCDEF" : L"0123456789";
            if (!sDigits.empty() && sDigits.size() <= 8 && sDigits.find_first_not_of(pszDigits) == std::wstring::npos)
                nCode = std::wcstol(sDigits.c_str(), nullptr, bHex ? 16 : 10);
            // No character: NUL, a surrogate half, past Unicode's last plane.
            if (nCode == 0 || (nCode >= 0xD800 && nCode <= 0xDFFF) || nCode > 0x10FFFF)
                nCode = -1;
        }
        else if (const auto it = m_mapEntities.find(sName); it != m_mapEntities.end())
            nCode = it->second.nCode;
        if (nCode < 0)
        {
            s += L'&';
            continue;
        }
        s += static_cast<wchar_t>(nCode);
        nFrom = nSemi + 1;
    }
    s.append(sText, nFrom, std::wstring::npos);
    return s;
}

} // namespace QM::SyntaxParser
