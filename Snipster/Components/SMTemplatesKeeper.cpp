#include "Snipster/Components/SMTemplatesKeeper.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

namespace QM::Snipster
{

namespace
{

std::wstring InFolder(std::wstring sFolder, const std::wstring& sRelative)
{
    if (!sFolder.empty() && sFolder.back() != L'/')
        sFolder += L'/';
    return sFolder + sRelative;
}

// An attribute value between double quotes: the three characters that could end or open markup
// there as the standard's entities.
std::wstring Attribute(const std::wstring& s)
{
    std::wstring out;
    out.reserve(s.size());
    for (wchar_t ch : s)
    {
        if (ch == L'&')
            out += L"&amp;";
        else if (ch == L'<')
            out += L"&lt;";
        else if (ch == L'"')
            out += L"&quot;";
        else
            out += ch;
    }
    return out;
}

} // namespace

void CSMTemplatesKeeper::Load(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    m_snippets.clear();
    m_bRead = false;
    // The files as they are named now: the portable mode may move the data folder before the
    // list is first used, and the user's snippets are those of the folder the start had.
    const std::wstring sUser = GetUserFile();
    m_sReadFrom = Win::IsFile(sUser) ? sUser : GetShippedUserFile();
    m_sDefaultsFrom = GetDefaultFile();
    if (QM::SDK::IQMRegistryManager* pSettings = pApp ? pApp->GetRegistryManager() : nullptr)
        m_portable = pSettings->sigPortableModeChanged.connect([this](int n) { OnPortableModeChanged(n); });
}

const TSnippets& CSMTemplatesKeeper::Snippets() const
{
    if (!m_bRead)
    {
        // Set first: a file that fails to read is not read again at every question.
        m_bRead = true;
        ReadFile(m_sReadFrom, 0);
        ReadFile(m_sDefaultsFrom, 1);
    }
    return m_snippets;
}

void CSMTemplatesKeeper::ReadFile(const std::wstring& sPath, int nFlag) const
{
    std::vector<SSnippet> read;
    try
    {
        QM::XML::CXmlParser xml;
        xml.LoadFile(sPath);
        std::vector<std::wstring> aMarkup;
        xml.GetNodeStrings(aMarkup, L"/root/snippet", false);
        read.reserve(aMarkup.size());
        for (const std::wstring& sMarkup : aMarkup)
        {
            QM::XML::CXmlParser one;
            one.Load(sMarkup, false);
            SSnippet snippet{one.GetNodeText(L"/snippet/@name"), {}, one.GetNodeText(L"/snippet/@type"), nFlag};
            // The text is the element's sections; the line breaks that lay the file out between
            // them are no part of it.
            std::vector<std::wstring> aParts;
            std::vector<std::wstring> aPartMarkup;
            one.GetNodeStrings(aParts, L"/snippet/text()", true);
            one.GetNodeStrings(aPartMarkup, L"/snippet/text()", false);
            for (std::size_t i = 0; i < aParts.size(); ++i)
            {
                const bool bSection = i < aPartMarkup.size() && aPartMarkup[i].starts_with(L"<![CDATA[");
                if (bSection || aParts[i].find_first_not_of(L" \t\r\n") != std::wstring::npos)
                    snippet.text += aParts[i];
            }
            read.push_back(std::move(snippet));
        }
    }
    catch (const std::exception&)
    {
        // Missing or not well-formed: the file adds nothing, the other one still loads.
        return;
    }
    // A default snippet is hidden by a user snippet of the same name and type.
    std::set<std::pair<std::wstring, std::wstring>> hidden;
    if (nFlag == 1)
        for (const SSnippet& s : m_snippets)
            if (s.flag == 0)
                hidden.emplace(s.name, s.type);
    for (SSnippet& snippet : read)
        if (!hidden.contains({snippet.name, snippet.type}))
            m_snippets.push_back(std::move(snippet));
}

std::vector<std::wstring> CSMTemplatesKeeper::GetTypesForLanguage(const std::wstring& sLanguage)
{
    if (sLanguage == L"PHP")
        return {L"PHP", L"SQL", L"All"};
    if (sLanguage == L"JS")
        return {L"Javascript", L"All"};
    if (sLanguage == L"CSS")
        return {L"CSS", L"All"};
    if (sLanguage == L"XML" || sLanguage == L"HTML")
        return {L"XML/HTML", L"All"};
    if (sLanguage == L"SQL")
        return {L"SQL", L"All"};
    return {L"All"};
}

TSnippets CSMTemplatesKeeper::GetSnippetsOfTypes(const std::vector<std::wstring>& aTypes) const
{
    TSnippets out;
    for (const std::wstring& sType : aTypes)
        for (const SSnippet& s : Snippets())
            if (s.type == sType)
                out.push_back(s);
    return out;
}

SSnippet CSMTemplatesKeeper::FindSnippet(const std::wstring& sName, const std::vector<std::wstring>& aTypes) const
{
    for (const SSnippet& s : Snippets())
        if (s.name == sName && std::find(aTypes.begin(), aTypes.end(), s.type) != aTypes.end())
            return s;
    return {};
}

void CSMTemplatesKeeper::ReplaceAll(const TSnippets& snippets)
{
    if (&snippets != &m_snippets)
        m_snippets = snippets;
    // The given list is the whole list: the files are not read into it later.
    m_bRead = true;
    Save();
}

std::string CSMTemplatesKeeper::Compose(const TSnippets& snippets)
{
    std::wstring s = L"<root>\n";
    for (const SSnippet& snippet : snippets)
    {
        if (snippet.flag != 0 || snippet.name.empty())
            continue;
        s += L"<snippet name=\"" + Attribute(snippet.name) + L"\" type=\"" + Attribute(snippet.type) + L"\">\n";
        s += QM::XML::WrapInCData(snippet.text) + L"\n</snippet>\n";
    }
    s += L"</root>";
    return Win::ToUtf8(s);
}

void CSMTemplatesKeeper::Save()
{
    std::wstring sWhy;
    try
    {
        const std::wstring sFile = GetUserFile();
        Win::CreateFolder(sFile.substr(0, sFile.rfind(L'/')), true);
        // Whole or not at all: a failure at any step leaves the old file as it was. A save before
        // the list was first used (the portable mode moving the data folder) writes the user's
        // snippets as read from where they were, never an empty list over them.
        Win::WriteFileAtomic(sFile, Compose(Snippets()));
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

std::wstring CSMTemplatesKeeper::GetUserFile() const
{
    return InFolder(m_pApp ? m_pApp->GetDataFolder() : std::wstring(), L"Snippets/usersnippets.xml");
}

std::wstring CSMTemplatesKeeper::GetShippedUserFile() const
{
    return InFolder(m_pApp ? m_pApp->GetProgramFolder() : std::wstring(), L"Data/Snippets/usersnippets.xml");
}

std::wstring CSMTemplatesKeeper::GetDefaultFile() const
{
    return InFolder(m_pApp ? m_pApp->GetProgramFolder() : std::wstring(), L"Data/Snippets/defsnippets.xml");
}

} // namespace QM::Snipster
