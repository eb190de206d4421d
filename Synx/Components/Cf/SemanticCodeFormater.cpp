#include "Interface/SyntaxParser/ISemanticCodeFormater.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticCFHandler.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Cf/BracketSemanticCFHandler.h"
#include "Synx/Components/Cf/CSSSemanticCFHandler.h"
#include "Synx/Components/Cf/CFOptions.h"
#include "Synx/Components/Cf/CommonCFHandler.h"
#include "Synx/Components/Cf/PhpSemanticCFHandler.h"
#include "Synx/Components/SynxDocument/LineEditWriter.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

const wchar_t* const kWrappers[] = {L"<?php\n", nullptr, nullptr, L"<style>\n", L"<script>\n"};

// Widens the lines [y1, y2] so that neither end line lies inside a multi-line string: the
// fragment's own lexer would read the string's text as code.
void WidenOverStrings(ISynxDocument& document, int nLastLine, int& y1, int& y2)
{
    std::vector<std::shared_ptr<IStringAreasKeeper>> aKeepers;
    for (const wchar_t* szName : {L"CPhpStringAreasKeeper", L"CJSStringAreasKeeper"})
        for (const auto& pComponent : document.GetComponents(szName))
            if (auto pKeeper = std::dynamic_pointer_cast<IStringAreasKeeper>(pComponent))
                aKeepers.push_back(pKeeper);
    for (const auto& pKeeper : aKeepers)
    {
        // A line that starts inside a string: the string began on an earlier line.
        if (y1 > 0 && pKeeper->IsInString(CTextPoint(0, y1)))
            y1 = std::min(y1, pKeeper->GetStringArea(CTextPoint(0, y1)).start.y);
        if (y2 < nLastLine && pKeeper->IsInString(CTextPoint(0, y2 + 1)))
            y2 = std::max(y2, std::min(nLastLine, pKeeper->GetStringArea(CTextPoint(0, y2 + 1)).end.y));
    }
}

} // namespace

ISemanticCodeFormater::ISemanticCodeFormater() = default;

ISemanticCodeFormater::~ISemanticCodeFormater() = default;

void ISemanticCodeFormater::Initialise(QM::SDK::IApplication* pApplication, ISynxDocumentManager* pManager,
                                       CCFOptions* pOptions, CDefRegions* pRegions)
{
    m_pApplication = pApplication;
    m_pManager = pManager;
    m_pOptions = pOptions;
    m_pPhpHandler = std::make_unique<CPhpSemanticCFHandler>(pOptions, pRegions);
    m_pCssHandler = std::make_unique<CCSSSemanticCFHandler>(pOptions, pRegions);
    m_pBracketHandler = std::make_unique<CBracketSemanticCFHandler>(pOptions, pRegions);
    m_pCommonHandler = std::make_unique<CCommonCFHandler>(pOptions, pRegions);
}

int ISemanticCodeFormater::LanguageOfFactory(const std::wstring& sName)
{
    if (sName == L"PHPSynxDocFactory")
        return kFormatPhp;
    for (const wchar_t* szHtml :
         {L"HTMLSynxDocFactory", L"TwigSynxDocFactory", L"Volt", L"Blade", L"HTML + SmartySynxDocFactory"})
        if (sName == szHtml)
            return kFormatHtml;
    if (sName == L"XMLSynxDocFactory")
        return kFormatXml;
    if (sName == L"CSSSynxDocFactory" || sName == L"LESSSynxDocFactory" || sName == L"SCSSSynxDocFactory")
        return kFormatCss;
    if (sName == L"JSSynxDocFactory")
        return kFormatJs;
    return kFormatNone;
}

const wchar_t* ISemanticCodeFormater::DialectOfFactory(const std::wstring& sFactoryName)
{
    if (sFactoryName == L"SCSSSynxDocFactory")
        return L"SCSS";
    if (sFactoryName == L"LESSSynxDocFactory")
        return L"LESS";
    return nullptr;
}

std::wstring ISemanticCodeFormater::FormatText(const std::wstring& sText, int nLanguage, int nBaseIndent,
                                               const wchar_t* szDialect)
{
    static const wchar_t* const kNames[] = {L"PHP", L"HTML", L"XML", L"CSS", L"JS"};
    if (nLanguage < 0 || nLanguage > 4 || !m_pManager || !m_pBracketHandler)
        return sText;
    auto pReader = std::make_shared<CSimpleReader>();
    pReader->SetText(sText);
    // The private parser document the passes read; closed when it is done with.
    struct SDocument
    {
        std::shared_ptr<ISynxDocument> pDocument;
        SDocument() = default;
        SDocument(const SDocument&) = delete;
        SDocument& operator=(const SDocument&) = delete;
        ~SDocument() { Close(); }
        void Close()
        {
            if (!pDocument)
                return;
            try
            {
                pDocument->Close();
            }
            catch (...)
            {
            }
            pDocument.reset();
        }
    } document;
    auto Make = [&](const wchar_t* szLanguage)
    {
        try
        {
            document.pDocument = m_pManager->CreateFormatDocument(pReader, szLanguage);
        }
        catch (const std::exception&)
        {
        }
        return document.pDocument != nullptr;
    };
    if (!Make(kNames[nLanguage]))
        return sText;

    // A PHP page's format changes PHP code only: its inline HTML (the style sheets in it too) and
    // the white space between "?>" and "<?php" are what the page outputs.
    std::vector<ISemanticCFHandler*> aPasses;
    if (nLanguage == kFormatPhp)
        aPasses = {m_pPhpHandler.get()};
    else if (nLanguage == kFormatHtml || nLanguage == kFormatCss)
        aPasses = {m_pCssHandler.get()};
    for (ISemanticCFHandler* pPass : aPasses)
    {
        if (!pPass)
            continue;
        CTextPoint end = pReader->GetEndPos();
        pPass->Format(document.pDocument, CTextPoint(), end);
    }
    if (nLanguage == kFormatCss && szDialect)
    {
        // The declarations are those the CSS parser's tree names (a dialect's tree holds its
        // rules only); the indentation follows the dialect's own pairs, where rules nest.
        document.Close();
        auto pDialectReader = std::make_shared<CSimpleReader>();
        pDialectReader->SetText(pReader->TakeWholeText());
        pReader = pDialectReader;
        if (!Make(szDialect))
            return pReader->TakeWholeText();
    }
    const std::shared_ptr<ISynxDocument>& pDocument = document.pDocument;
    CTextPoint end = pReader->GetEndPos();
    m_pBracketHandler->KeepOutsidePhp(nLanguage == kFormatPhp);
    m_pBracketHandler->FormatWholeText(pDocument, CTextPoint(), end, nBaseIndent);
    end = pReader->GetEndPos();
    m_pCommonHandler->SetKnownAreas(m_pBracketHandler->GetOutputAreas());
    m_pCommonHandler->Format(pDocument, CTextPoint(), end);
    return pReader->TakeWholeText();
}

int ISemanticCodeFormater::BaseIndentation(QM::SDK::IStandartDocument* pHost, const CTextPoint& start)
{
    try
    {
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->GetDocument(pHost);
        ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper();
        bool bFound = false;
        CTextPoint candidate;
        auto Consider = [&](const CTextPoint& pt)
        {
            if (!bFound || candidate < pt)
                candidate = pt;
            bFound = true;
        };
        for (const auto& pParser : pDocument->GetSemanticParsers())
        {
            const std::wstring sLanguage = pParser->GetLanguage();
            const std::vector<SSemanticTreeNode> aPath = pKeeper->GetSemanticPath(sLanguage, start);
            if (!aPath.empty())
                Consider(aPath.back().m_ptStart);
        }
        QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
        for (const auto& pParser : pDocument->GetSemanticParsers())
        {
            if (pParser->GetLanguage() != L"PHP")
                continue;
            std::unique_ptr<ICodeArea> pArea = pKeeper->GetCodeArea(L"PHP");
            for (const SAreaRange& range : pArea->GetRanges())
            {
                if (!(range.start <= start && start < range.end) || (bFound && !(candidate < range.start)))
                    continue;
                // Back to the "<" of "<?php" (or the start of its line).
                CTextPoint pt = range.start;
                const std::wstring sLine = BufferText(pBuffer, CTextPoint(0, pt.y), pt);
                const int nSize = static_cast<int>(sLine.size());
                int x = std::min(pt.x, nSize);
                while (x > 0 && !(x < nSize && sLine[x] == L'<'))
                    --x;
                candidate = CTextPoint(x, pt.y);
                bFound = true;
            }
            break;
        }
        if (!bFound)
            return 0;
        const std::wstring sBefore = BufferText(pBuffer, CTextPoint(0, candidate.y), candidate);
        const int nTab = m_pOptions->GetTabSize();
        int nColumns = 0;
        for (wchar_t c : sBefore)
            nColumns += c == L'\t' ? nTab : 1;
        return nColumns + nTab;
    }
    catch (...)
    {
        return 0;
    }
}

void ISemanticCodeFormater::Format(QM::SDK::IStandartDocument* pHost, int x1, int y1, int x2, int y2)
{
    if (!pHost || !m_pManager || !m_pBracketHandler)
        return;
    std::shared_ptr<ISynxDocument> pDocument;
    try
    {
        pDocument = m_pManager->GetDocument(pHost);
    }
    catch (const std::exception&)
    {
        return;
    }
    if (!pDocument)
        return;
    const int nLanguage = LanguageOfFactory(pDocument->GetFactoryName());
    if (nLanguage == kFormatNone)
        return;
    QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
    const CTextPoint bufferEnd = pBuffer->End().GetPos();
    CTextPoint start(x1, y1);
    CTextPoint end(x2, y2);
    if (end < start)
        std::swap(start, end);
    const bool bWhole = start == end;
    int nBase = 0;
    m_nWrapperMode = -1;
    std::wstring sWrapper;
    if (bWhole)
    {
        start = CTextPoint();
        end = bufferEnd;
    }
    else
    {
        // Whole lines: a selection that ends at the start of a line leaves that line out.
        int nFirst = start.y;
        int nLast = end.x == 0 && end.y > start.y ? end.y - 1 : end.y;
        WidenOverStrings(*pDocument, bufferEnd.y, nFirst, nLast);
        // From the line break that ends the line above, so that the first line is re-indented
        // as every other.
        start = nFirst == 0 ? CTextPoint() : CTextPoint(BufferLineLength(pBuffer, nFirst - 1), nFirst - 1);
        end = CTextPoint(BufferLineLength(pBuffer, nLast), nLast);
        nBase = BaseIndentation(pHost, start);
        if (nLanguage == kFormatPhp || nLanguage == kFormatHtml)
        {
            // The fragment is lexed in the language it stands in inside the page: that of its
            // first non-blank character.
            CTextPoint first(0, nFirst);
            const std::wstring sLine = BufferText(pBuffer, first, CTextPoint(BufferLineLength(pBuffer, nFirst), nFirst));
            while (first.x < static_cast<int>(sLine.size()) && (sLine[first.x] == L' ' || sLine[first.x] == L'\t'))
                ++first.x;
            std::wstring sLanguage;
            try
            {
                if (auto pParser = pDocument->GetSemanticParserAt(first))
                    sLanguage = pParser->GetLanguage();
            }
            catch (const std::exception&)
            {
            }
            if (sLanguage == L"PHP")
                m_nWrapperMode = 0;
            else if (sLanguage == L"CSS")
                m_nWrapperMode = 3;
            else if (sLanguage == L"JS")
                m_nWrapperMode = 4;
            if (m_nWrapperMode >= 0)
                sWrapper = kWrappers[m_nWrapperMode];
        }
    }
    const std::wstring sOld = BufferText(pBuffer, start, end);
    std::wstring sNew = FormatText(sWrapper + sOld, nLanguage, nBase, DialectOfFactory(pDocument->GetFactoryName()));
    if (!sWrapper.empty())
    {
        // A result that no longer begins with the wrapper cannot be told apart from it: the
        // request changes nothing rather than write the wrapper into the document.
        if (sNew.compare(0, sWrapper.size(), sWrapper) != 0)
            return;
        sNew.erase(0, sWrapper.size());
    }
    QM::SDK::IStandartView* pView = pHost->GetActiveView();
    QM::Editor::IViewEdit* pViewEdit = pView ? pView->GetViewEdit() : nullptr;
    if (!pViewEdit || sNew == sOld)
        return;
    sigBeforeFormat(pHost);
    if (bWhole)
        WriteLineEdits(pViewEdit, start, sOld, sNew, CTextPoint(x1, y1), CTextPoint(x1, y1));
    else
        WriteLineEdits(pViewEdit, start, sOld, sNew, start, CCommonSemanticCFHandler::EndOfInserted(start, sNew));
    sigAfterFormat(pHost);
}

} // namespace QM::SyntaxParser
