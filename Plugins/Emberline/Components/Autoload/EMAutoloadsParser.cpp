#include "Plugins/Emberline/Components/Autoload/EMAutoloadsParser.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/helpers/Trim.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <boost/bind/bind.hpp>
#include <boost/regex.hpp>

#include <cwctype>
#include <exception>
#include <vector>

namespace
{

std::wstring TrimmedLower(const std::wstring& s)
{
    std::wstring sOut = QM::Base::TrimSpaces(s);
    for (wchar_t& ch : sOut)
        ch = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(ch)));
    return sOut;
}

} // namespace

CEMAutoloadsParser::~CEMAutoloadsParser() = default;

void CEMAutoloadsParser::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    m_parsed.disconnect();
    if (pDocument)
        m_parsed = pDocument->sigParsed.connect(
            boost::bind(&CEMAutoloadsParser::OnDocumentParsed, this, boost::placeholders::_1));
}

void CEMAutoloadsParser::OnDocumentParsed(QM::SyntaxParser::ISynxDocument* pDocument)
{
    if (!pDocument)
        return;
    std::wstring sText;
    auto* pHost = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument->GetDocument());
    QM::Editor::IController* pController = pHost ? pHost->GetController() : nullptr;
    if (QM::Editor::IDocBuffer* pBuffer = pController ? pController->GetDocBuffer() : nullptr)
        sText = pBuffer->GetText(L"\n");
    else if (auto pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader")))
        sText = pReader->GetText();
    StripComments(sText);
    ParseAutoloads(sText, m_pTable.get());
}

void CEMAutoloadsParser::ParseFile(const std::wstring& sPath)
{
    std::wstring sText;
    try
    {
        if (!Win::IsFile(sPath))
            return;
        Win::CFile file(sPath, Win::CFile::EMode::Read);
        std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file.GetLength(), kMaxFileBytes)), '\0');
        bytes.resize(file.Read(bytes.data(), bytes.size()));
        sText = Win::MultiByteToWide(Win::CP_UTF8, bytes);
    }
    catch (const std::exception&)
    {
        return;
    }
    StripComments(sText);
    ParseAutoloads(sText, m_pTable.get());
}

void CEMAutoloadsParser::StripComments(std::wstring& sText)
{
    std::wstring sOut;
    sOut.reserve(sText.size());
    const std::size_t n = sText.size();
    for (std::size_t i = 0; i < n;)
    {
        const wchar_t ch = sText[i];
        if (ch == L'\'' || ch == L'"')
        {
            // The string as it stands, its escaped characters (\' \" \\) included.
            std::size_t j = i + 1;
            while (j < n && sText[j] != ch)
                j += sText[j] == L'\\' && j + 1 < n ? 2 : 1;
            j = std::min(n, j + 1);
            sOut.append(sText, i, j - i);
            i = j;
        }
        else if (ch == L'/' && i + 1 < n && sText[i + 1] == L'*')
        {
            const std::size_t nEnd = sText.find(L"*/", i + 2);
            i = nEnd == std::wstring::npos ? n : nEnd + 2;
            // The comment parts what stood on either side of it.
            sOut.push_back(L' ');
        }
        else if (ch == L'#' || (ch == L'/' && i + 1 < n && sText[i + 1] == L'/'))
        {
            const std::size_t nEnd = sText.find(L'\n', i);
            i = nEnd == std::wstring::npos ? n : nEnd;
        }
        else
        {
            sOut.push_back(ch);
            ++i;
        }
    }
    sText.swap(sOut);
}

void CEMAutoloadsParser::ParseAutoloads(const std::wstring& sText, CEMObjectPropertiesTable* pTable)
{
    if (!pTable)
        return;
    static const boost::wregex entry(LR"(\$autoload\[\s*("|')(libraries|model)("|')\s*]\s*=\s*array([^;]*);)");
    static const boost::wregex quoted(LR"(("|')([^"']*)("|'))");
    TEMPropertyMap names;
    for (boost::wsregex_iterator it(sText.begin(), sText.end(), entry), end; it != end; ++it)
    {
        const auto& match = *it;
        for (boost::wsregex_iterator q(match[4].first, match[0].second, quoted); q != end; ++q)
        {
            const std::wstring sName = TrimmedLower((*q)[2].str());
            if (!sName.empty())
                names.emplace(sName, sName);
        }
    }
    if (!names.empty())
        pTable->MergeIntoThis(names);
}
