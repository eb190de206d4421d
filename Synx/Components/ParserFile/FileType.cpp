#include "Synx/Components/ParserFile/FileType.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Logger/Logger.h"
#include "Synx/Components/CharBufferReader.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include "Lib/pcre2/Pcre2Api.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <unordered_map>

namespace QM::SyntaxParser
{

namespace
{

// Longest part of a first line that the content tests look at. A recognisable first line is
// short; a minified file's may be megabytes long.
constexpr std::size_t kMaxTestedLine = 4096;

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(c));
    return s;
}

// A pattern compiled once for the thread that runs it, with its match data: a file type's test
// runs for every file a parse thread reads, and compiling a pattern costs many times matching
// a first line with it. Null where the pattern does not compile.
struct SCompiledPattern
{
    pcre2_code* pCode = nullptr;
    pcre2_match_data* pData = nullptr;
};

class CCompiledPatterns
{
public:
    CCompiledPatterns() : m_pContext(pcre2_match_context_create(nullptr))
    {
        if (m_pContext)
            pcre2_set_match_limit(m_pContext, 1000000);
    }
    ~CCompiledPatterns()
    {
        for (auto* pMap : {&m_whole, &m_anywhere})
            for (auto& [sPattern, compiled] : *pMap)
            {
                pcre2_match_data_free(compiled.pData);
                pcre2_code_free(compiled.pCode);
            }
        pcre2_match_context_free(m_pContext);
    }
    CCompiledPatterns(const CCompiledPatterns&) = delete;
    CCompiledPatterns& operator=(const CCompiledPatterns&) = delete;

    const SCompiledPattern& Of(const std::wstring& sPattern, bool bWhole)
    {
        auto& map = bWhole ? m_whole : m_anywhere;
        auto it = map.find(sPattern);
        if (it != map.end())
            return it->second;
        SCompiledPattern compiled;
        int nError = 0;
        PCRE2_SIZE nErrorOffset = 0;
        compiled.pCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(sPattern.c_str()), sPattern.size(),
                                       bWhole ? PCRE2_ANCHORED | PCRE2_ENDANCHORED : 0, &nError, &nErrorOffset,
                                       nullptr);
        if (compiled.pCode)
            compiled.pData = pcre2_match_data_create_from_pattern(compiled.pCode, nullptr);
        return map.emplace(sPattern, compiled).first->second;
    }
    pcre2_match_context* Context() const { return m_pContext; }

private:
    std::unordered_map<std::wstring, SCompiledPattern> m_whole;
    std::unordered_map<std::wstring, SCompiledPattern> m_anywhere;
    pcre2_match_context* m_pContext;
};

// One run of PCRE2 over wide text (32-bit code units, as wchar_t is here). PCRE2 keeps its
// backtracking state on the heap and stops at its match limit, so no line can exhaust the stack
// or run for long. Whole: the pattern must cover the whole subject. The first group's text goes
// to pGroup when asked.
bool RunPattern(const std::wstring& sPattern, const std::wstring& sSubject, bool bWhole,
                std::wstring* pGroup = nullptr)
{
    thread_local CCompiledPatterns patterns;
    const SCompiledPattern& compiled = patterns.Of(sPattern, bWhole);
    if (!compiled.pCode || !compiled.pData || !patterns.Context())
        return false;
    const int nResult = pcre2_match(compiled.pCode, reinterpret_cast<PCRE2_SPTR>(sSubject.c_str()), sSubject.size(),
                                    0, 0, compiled.pData, patterns.Context());
    if (nResult > 1 && pGroup)
    {
        const PCRE2_SIZE* pOffsets = pcre2_get_ovector_pointer(compiled.pData);
        *pGroup = sSubject.substr(pOffsets[2], pOffsets[3] - pOffsets[2]);
    }
    if (nResult < 0 && nResult != PCRE2_ERROR_NOMATCH)
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                "First-line test given up, PCRE2 error " + std::to_string(nResult));
    return nResult > 0;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y)
                                              { return std::towlower(x) == std::towlower(y); });
}

} // namespace

CFileType::CFileType() = default;

CFileType::CFileType(QM::SDK::IDocument* pDocument) : m_pDocument(pDocument) {}

CFileType::~CFileType()
{
    m_nValidType = 100;
}

std::wstring CFileType::GetFilter()
{
    if (m_aExtensions.empty())
        return {};
    std::wstring sPatterns;
    for (const std::wstring& sExtension : m_aExtensions)
        sPatterns += (sPatterns.empty() ? L"*." : L";*.") + sExtension;
    return m_sName + L" File (" + sPatterns + L")|" + sPatterns + L"|";
}

std::wstring CFileType::ExtensionOf(const std::wstring& sPath)
{
    // The name's last dot, looked for back from the end up to the last separator: every file a
    // parse reads asks this of each file type (find_last_of searched its set of two for every
    // character of the name).
    std::size_t nDot = sPath.size();
    while (nDot > 0 && sPath[nDot - 1] != L'.' && sPath[nDot - 1] != L'/' && sPath[nDot - 1] != L'\\')
        --nDot;
    if (nDot == 0 || sPath[nDot - 1] != L'.')
        return {};
    // The characters after the dot, or the dot alone when none follow: taken without the dot
    // first (a short extension then needs no block of its own).
    return nDot == sPath.size() ? std::wstring(L".") : sPath.substr(nDot);
}

bool CFileType::IsMyFile(const std::wstring& sPath)
{
    const std::wstring sExtension = ExtensionOf(sPath);
    if (sExtension.empty() || sExtension == L".")
        return false;
    for (const std::wstring& sMine : m_aExtensions)
        if (EqualNoCase(sMine, sExtension))
            return true;
    return false;
}

bool CFileType::IsMyDocument(QM::SDK::IDocument* pDocument)
{
    QM_CHECK_ALIVE(pDocument);
    std::wstring sPath = pDocument->GetPathName();
    if (sPath.empty())
        sPath = pDocument->GetTitle();
    return IsMyFile(sPath);
}

void CFileType::CutUntested(std::wstring& sText)
{
    // The last line, which the text ends with (its line break, when it has one, left aside).
    const std::size_t nLast = sText.size() - (sText.ends_with(L'\n') ? 1 : 0);
    const std::size_t nBreak = std::wstring_view(sText).substr(0, nLast).rfind(L'\n');
    std::size_t nBegin = nBreak == std::wstring::npos ? 0 : nBreak + 1;
    while (nBegin < nLast && std::iswspace(sText[nBegin]))
        ++nBegin;
    // One character beyond what is tested: the line stays longer than that, and so uncut by
    // TestedLine's trimming of a whole line's end.
    if (nLast - nBegin > kMaxTestedLine + 1)
        sText.resize(nBegin + kMaxTestedLine + 1);
}

std::wstring CFileType::TestedLine(const std::wstring& sLine)
{
    const auto isSpace = [](wchar_t c) { return std::iswspace(c) != 0; };
    std::size_t nBegin = 0;
    while (nBegin < sLine.size() && isSpace(sLine[nBegin]))
        ++nBegin;
    std::size_t nEnd = std::min(sLine.size(), nBegin + kMaxTestedLine);
    // A cut line keeps its cut end; only a whole line is trimmed at its end.
    if (nEnd == sLine.size())
        while (nEnd > nBegin && isSpace(sLine[nEnd - 1]))
            --nEnd;
    return sLine.substr(nBegin, nEnd - nBegin);
}

bool CFileType::MatchesPatterns(const std::wstring& sLine) const
{
    for (const std::wstring& sPattern : m_aPatterns)
        if (RunPattern(sPattern, sLine, true))
            return true;
    return false;
}

bool CFileType::IsMyContent(std::shared_ptr<IReader> pReader)
{
    if (m_aPatterns.empty() || !pReader)
        return false;
    return MatchesPatterns(TestedLine(pReader->GetFirstLine()));
}

bool CFileType::IsMyDocumentContent(QM::SDK::IDocument* pDocument)
{
    QM_CHECK_ALIVE(pDocument);
    auto* pStandart = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
    if (!pStandart)
        return false;
    return IsMyContent(std::make_shared<CCharBufferReader>(pStandart));
}

QM::SDK::IFileType* CFileType::Clone(QM::SDK::IDocument* pDocument)
{
    CFileType* pCopy = CreateCopy(pDocument);
    pCopy->m_sName = m_sName;
    pCopy->m_aExtensions = m_aExtensions;
    return pCopy;
}

// ---- The nine types ------------------------------------------------------------------------

CXmlFileType::CXmlFileType()
{
    m_sName = L"xml";
    m_aExtensions = {L"xml", L"xsl"};
    m_aPatterns = {LR"(<\?xml.*\?>.*)"};
}

std::wstring CXmlFileType::GetNewFileText()
{
    return L"<?xml version=\"1.0\" ?>\n<document>\n\n</document>";
}

CXslFileType::CXslFileType()
{
    m_sName = L"xsl";
    m_aExtensions = {L"xsl"};
}

std::wstring CXslFileType::GetNewFileText()
{
    return L"<?xml version=\"1.0\" ?>\n"
           L"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n\n"
           L"</xsl:stylesheet>";
}

CHtmlFileType::CHtmlFileType(CParserComponent* pComponent) : m_pComponent(pComponent)
{
    m_sName = L"HTML";
    m_aExtensions = {L"html", L"shtml", L"xhtml", L"htm", L"tpl", L"volt", L"twig"};
    m_aPatterns = {L".*<html.*", L"<!doctype html.*"};
    m_tags = {L"html",     L"body",   L"script",  L"style",  L"head",  L"title", L"link",  L"meta",
              L"frameset", L"frame",  L"div",     L"img",    L"table", L"input", L"form",  L"textarea",
              L"select",   L"option", L"caption", L"center", L"cite",  L"code",  L"button"};
}

bool CHtmlFileType::IsMyContent(std::shared_ptr<IReader> pReader)
{
    if (CFileType::IsMyContent(pReader))
        return true;
    if (!pReader || m_tags.empty())
        return false;
    // The first tag of the line names the language; the test runs on the wide text itself.
    const std::wstring sLine = TestedLine(pReader->GetFirstLine());
    std::wstring sTag;
    if (!RunPattern(LR"(<\s*([^\s>]*))", sLine, false, &sTag))
        return false;
    return m_tags.count(Lower(sTag)) != 0;
}

std::wstring CHtmlFileType::GetNewFileText()
{
    return L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"
           L"<html>\n<head>\n<title></title>\n<meta name=\"\" content=\"\">\n"
           L"<meta name=\"vs_targetSchema\" content=\"http://schemas.microsoft.com/intellisense/ie5\">\n"
           L"</head>\n<body>\n\n</body>\n</html>";
}

CPhpFileType::CPhpFileType(CParserComponent* pComponent) : m_pComponent(pComponent)
{
    m_sName = L"PHP";
    m_aExtensions = {L"php", L"php5", L"phtml", L"inc", L"module", L"install", L"ctp"};
    m_aPatterns = {LR"(<\?php.*)"};
}

std::wstring CPhpFileType::GetNewFileText()
{
    return L"<?php\n\n?>";
}

CJSFileType::CJSFileType(CParserComponent* pComponent) : m_pComponent(pComponent)
{
    m_sName = L"JS";
    m_aExtensions = {L"js"};
}

CCSSFileType::CCSSFileType(CParserComponent* pComponent) : m_pComponent(pComponent)
{
    m_sName = L"CSS";
    m_aExtensions = {L"css"};
}

CSCSSFileType::CSCSSFileType(CParserComponent* pComponent) : CCSSFileType(pComponent)
{
    m_sName = L"SCSS";
    m_aExtensions = {L"scss"};
}

CLESSFileType::CLESSFileType(CParserComponent* pComponent) : CCSSFileType(pComponent)
{
    m_sName = L"LESS";
    m_aExtensions = {L"less"};
}

CTextFileType::CTextFileType()
{
    m_sName = L"Text";
    m_aExtensions = {L"txt", L"ini", L"info"};
}

} // namespace QM::SyntaxParser
