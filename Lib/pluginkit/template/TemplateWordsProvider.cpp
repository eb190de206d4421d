#include "Lib/pluginkit/template/TemplateWordsProvider.h"

#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"

namespace QM::PluginKit
{

namespace
{

// The editor's word delimiters (the asterisk appears twice in the editor's own list, which
// changes nothing here) and the placeholder character 1.
constexpr std::wstring_view kDelimiters = L"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<>,.? \t\n\r\x01";

} // namespace

CTemplateWordsProvider::CTemplateWordsProvider(std::wstring sPath) : m_sPath(std::move(sPath))
{
}

const STemplateWords& CTemplateWordsProvider::GetWords() const
{
    std::call_once(m_once, [this] { Read(); });
    return m_words;
}

void CTemplateWordsProvider::Read() const
{
    ++m_nReads;
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadFile(m_sPath);
        parser.GetNodeStrings(m_words.aKeywords, L"/root/keyword/@name", true);
        parser.GetNodeStrings(m_words.aFilters, L"/root/filter/@name", true);
        parser.GetNodeStrings(m_words.aFunctions, L"/root/function/@name", true);
    }
    catch (const QM::XML::CXmlError& e)
    {
        // Completion goes on with what was read; the log says why a list is short or empty.
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"The completion words of " + m_sPath + L" could not be read: " + e.GetMessage());
    }
}

bool CTemplateWordsProvider::IsFilterContext(std::wstring_view sLine)
{
    for (std::size_t n = sLine.size(); n > 1; --n)
    {
        const wchar_t ch = sLine[n - 1];
        if (kDelimiters.find(ch) != std::wstring_view::npos)
            return ch == L'|';
    }
    return false;
}

void CTemplateWordsProvider::CollectItems(std::vector<std::shared_ptr<QM::Editor::IACItem>>& aOut,
                                          QM::SyntaxParser::IACItemFactory& factory, Win::HICON hIcon,
                                          bool bFilterContext) const
{
    const STemplateWords& words = GetWords();
    const auto add = [&](const std::vector<std::wstring>& aNames)
    {
        for (const std::wstring& sName : aNames)
            aOut.push_back(factory.CreateItem(sName, hIcon));
    };
    if (bFilterContext)
        add(words.aFilters);
    else
    {
        add(words.aKeywords);
        add(words.aFunctions);
    }
}

} // namespace QM::PluginKit
