#include "Synx/Components/SynxDocument/HighlightHandlers.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"

#include <algorithm>
#include <string_view>

namespace QM::SyntaxParser
{

namespace
{

// A complete pair whose opening does not lie before the text.
bool IsShownPair(const SBracketKeeper& pair)
{
    return pair.m_bClosed != 0 && (pair.m_ptOpenStart.y > 0 || pair.m_ptOpenStart.x >= 0);
}

SHighlightRange RangeOf(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to)
{
    return SHighlightRange{from.x, from.y, to.x, to.y};
}

// The characters that end a tag name.
constexpr std::wstring_view kTagNameEnd = L"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.? \t\n\r";

// The kinds of the XML semantic parser's nodes this handler reads.
constexpr int kCloseTag = 0;
constexpr int kEmptyElement = 2;
constexpr int kClosedElement = 3;
constexpr int kCompleteStartTag = 6;
constexpr int kVoidElement = 8;

QM::SDK::IPreferenceVariable* EditorVariable(QM::SDK::IApplication* pApp, const std::wstring& sName)
{
    QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr;
    QM::SDK::IPreferenceVariable* pVar = pPrefs ? pPrefs->GetVariable(sName) : nullptr;
    if (!pVar)
        throw QM::Base::CCriticalError(L"No preference " + sName, __LINE__, __FILE__);
    return pVar;
}

} // namespace

CScriptHighlightHandler::CScriptHighlightHandler(std::shared_ptr<ISemanticParserBase> pParser,
                                                 ISynxDocument* pDocument, QM::SDK::IApplication* pApp)
    : m_pParser(std::move(pParser)), m_pDocument(pDocument), m_pApp(pApp)
{
}

std::wstring CScriptHighlightHandler::GetLanguage() const
{
    return m_pParser->GetLanguage();
}

std::vector<SHighlightRange> CScriptHighlightHandler::GetPairs(const QM::Base::CTextPoint& ptCaret)
{
    const SBracketKeeper pair =
        m_pDocument->GetStructuresKeeper()->GetBracketAt(m_pParser->GetLanguage(), ptCaret);
    if (!IsShownPair(pair))
        return {};
    return {RangeOf(pair.m_ptOpenStart, pair.m_ptOpenEnd), RangeOf(pair.m_ptCloseStart, pair.m_ptCloseEnd)};
}

QM::SDK::SPrefColor CScriptHighlightHandler::GetHighlightColors()
{
    // Read afresh: a change in the preferences shows at the next refresh.
    return EditorVariable(m_pApp, L"Editor:Pair highlight")->GetColor();
}

int CScriptHighlightHandler::GetHighlightFont()
{
    return EditorVariable(m_pApp, L"Editor:Pair highlight_fnt")->GetInt();
}

CXmlHighlightHandler::CXmlHighlightHandler(ISynxDocument* pDocument, CDefRegions* pRegions,
                                           std::shared_ptr<ISemanticParserBase> pParser)
    : m_pRegions(pRegions), m_pDocument(pDocument), m_pParser(std::move(pParser))
{
}

std::vector<SHighlightRange> CXmlHighlightHandler::GetPairs(const QM::Base::CTextPoint& ptCaret)
{
    ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    const std::wstring sLanguage = m_pParser->GetLanguage();
    std::vector<SSemanticTreeNode> aPath = pKeeper->GetSemanticPath(sLanguage, ptCaret);
    while (!aPath.empty() && aPath.back().m_Data != kCompleteStartTag)
        aPath.pop_back();
    if (aPath.empty())
    {
        // In no tag: the bracket pair, its opening up to where its content starts.
        const SBracketKeeper pair = pKeeper->GetBracketAt(sLanguage, ptCaret);
        if (!IsShownPair(pair))
            return {};
        return {RangeOf(pair.m_ptOpenStart, pair.m_ptContentStart),
                RangeOf(pair.m_ptCloseStart, pair.m_ptCloseEnd)};
    }

    const SSemanticTreeNode tag = aPath.back();
    aPath.pop_back();
    if (aPath.empty())
        return {};
    const SSemanticTreeNode& element = aPath.back();
    if (element.m_Data != kEmptyElement && element.m_Data != kClosedElement && element.m_Data != kVoidElement)
        return {};

    std::vector<SHighlightRange> aRanges;
    if (QM::SDK::IDocument* pHost = m_pDocument->GetDocument())
    {
        auto* pStandart = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
        QM::Editor::IDocBuffer* pBuffer = pStandart ? pStandart->GetController()->GetDocBuffer() : nullptr;
        if (pBuffer)
        {
            // The opening character, then the name up to the first delimiter.
            QM::Editor::CTextIterator it = pBuffer->Begin();
            it.SetPos(tag.m_ptStart);
            const QM::Editor::CTextIterator end = pBuffer->End();
            auto Char = [&] { return (*it).ch; };
            if (it != end)
                ++it;
            while (it != end && (Char() == L' ' || Char() == L'\t'))
                ++it;
            while (it != end && Char() != 1 && kTagNameEnd.find(Char()) == std::wstring_view::npos)
                ++it;
            aRanges.push_back(RangeOf(tag.m_ptStart, it.GetPos()));
            aRanges.push_back(
                SHighlightRange{std::max(tag.m_ptEnd.x - 1, 0), tag.m_ptEnd.y, tag.m_ptEnd.x, tag.m_ptEnd.y});
        }
    }
    for (const SSemanticTreeNode& child : pKeeper->GetChildNodes(sLanguage, element, ptCaret))
        if (child.m_Data == kCloseTag)
        {
            aRanges.push_back(RangeOf(child.m_ptStart, child.m_ptEnd));
            break;
        }
    return aRanges;
}

ISynRegion* CXmlHighlightHandler::PairRegion()
{
    if (m_pRegions)
        for (ISynRegion* pRegion : m_pRegions->GetRegions())
            if (pRegion->GetLanguage() == L"XML" && pRegion->GetName() == L"Pair Highlight")
                return pRegion;
    throw QM::Base::CCriticalError(L"No region XML:Pair Highlight", __LINE__, __FILE__);
}

QM::SDK::SPrefColor CXmlHighlightHandler::GetHighlightColors()
{
    return PairRegion()->GetColor();
}

int CXmlHighlightHandler::GetHighlightFont()
{
    return PairRegion()->GetFontStyle();
}

} // namespace QM::SyntaxParser
