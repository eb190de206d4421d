#include "Synx/Components/AutoComplete/XmlHtml/MarkupSemanticACHandlers.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/AutoComplete/ACBackParser.h"
#include "Synx/Components/AutoComplete/ACText.h"
#include "Synx/Components/AutoComplete/XmlHtml/MarkupACHandlers.h"

#include <algorithm>
#include <cwctype>
#include <exception>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

// --- shared --------------------------------------------------------------------------------

CMarkupSemanticACHandler::CMarkupSemanticACHandler(QM::SDK::IApplication* pApplication)
    : CSemanticACHandler(pApplication)
{
}

CMarkupSemanticACHandler::~CMarkupSemanticACHandler() = default;

void CMarkupSemanticACHandler::InitMarkup(IACItemFactory* pFactory, CDefRegions* pRegions,
                                          std::shared_ptr<ISemanticParserBase> pSemantic, ISynxDocument* pDocument)
{
    InitContext(pDocument, pRegions, pFactory);
    m_pSemantic = std::move(pSemantic);
    m_sLanguage = m_pSemantic ? m_pSemantic->GetLanguage() : std::wstring();
    m_aOwned.clear();
}

bool CMarkupSemanticACHandler::AcceptsItem(TACItem pItem)
{
    return pItem && pItem->GetTypeText() == L"XML" && pItem->GetTypeText2() == L"Attribute";
}

IParserComponent* CMarkupSemanticACHandler::ParserComponent() const
{
    if (!m_pApplication)
        return nullptr;
    return dynamic_cast<IParserComponent*>(m_pApplication->GetComponent(L"IParserComponent").get());
}

bool CMarkupSemanticACHandler::HasHandlers()
{
    if (!m_aOwned.empty())
        return true;
    if (!m_pDocument || !m_pRegions || m_sLanguage.empty())
        return false;
    // The program makes its item factory at the first list anyone asks for.
    if (!m_pFactory)
        if (IParserComponent* pComponent = ParserComponent())
            m_pFactory = pComponent->GetACItemFactory();
    if (!m_pFactory)
        return false;
    CreateHandlers();
    return !m_aOwned.empty();
}

ISemanticACHandler* CMarkupSemanticACHandler::Add(ISemanticACHandler* pHandler)
{
    m_aOwned.emplace_back(pHandler);
    return pHandler;
}

bool CMarkupSemanticACHandler::IsInComment(int x, int y) const
{
    if (!m_pDocument)
        return false;
    auto pComments = std::dynamic_pointer_cast<ICommentManager>(m_pDocument->GetComponent(L"ICommentManager"));
    const CTextPoint pt(x, y);
    return pComments && pComments->IsInComment(&pt);
}

CScopePath CMarkupSemanticACHandler::TreePath(int x, int y) const
{
    ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper)
        return {};
    return pKeeper->GetSemanticPath(m_sLanguage, CTextPoint(x, y));
}

bool CMarkupSemanticACHandler::FillIfInContext(ISemanticACHandler* pHandler, TACItems& aOut, const CScopePath& aPath,
                                               int x, int y)
{
    if (!pHandler || !pHandler->IsInContext(aPath, x, y))
        return false;
    pHandler->CollectItems(aOut, aPath);
    return true;
}

void CMarkupSemanticACHandler::FillInOrder(const std::vector<ISemanticACHandler*>& aHandlers, TACItems& aOut,
                                           const CScopePath& aPath, int x, int y)
{
    for (ISemanticACHandler* pHandler : aHandlers)
        if (FillIfInContext(pHandler, aOut, aPath, x, y) && pHandler->IsExclusive())
            return;
}

// --- HTML ----------------------------------------------------------------------------------

CHtmlSemanticACHandler::CHtmlSemanticACHandler(QM::SDK::IApplication* pApplication)
    : CMarkupSemanticACHandler(pApplication)
{
}

void CHtmlSemanticACHandler::Init(IACItemFactory* pFactory, CDefRegions* pRegions,
                                  std::shared_ptr<ISemanticParserBase> pSemantic, IHtmlACItemsKeeper* pTables,
                                  ISynxDocument* pDocument)
{
    InitMarkup(pFactory, pRegions, std::move(pSemantic), pDocument);
    m_pTables = pTables;
    m_aHandlers.clear();
    m_pNonHtml = nullptr;
}

void CHtmlSemanticACHandler::CreateHandlers()
{
    IParserComponent* pComponent = ParserComponent();
    if (!m_pTables && pComponent)
        if (ICodeStructure* pCode = pComponent->GetCodeStructure())
            m_pTables = pCode->GetHtmlACItemsKeeper();
    IObjectInterpreter* pInterpreter = pComponent ? pComponent->GetInterpreter() : nullptr;
    IACItemFactory* f = m_pFactory;
    CDefRegions* r = m_pRegions;
    ISynxDocument* d = m_pDocument;
    QM::SDK::IApplication* a = m_pApplication;
    m_aHandlers = {
        Add(new CHtmlSpecSymbolsACHandler(a, f, pInterpreter)),
        Add(new CHtmlCodePartInTagHandler(f, r, m_sLanguage, d, a, m_pTables)),
        Add(new CHtmlCodePartInAttrHandler(f, r, m_sLanguage, d, m_pTables)),
        Add(new CHtmlCodePartInAttrValueHandler(f, r, m_sLanguage, d, a, m_pTables)),
        Add(new CHtmlCodePartInTagNameHandler(f, r, m_sLanguage, d, m_pTables)),
        Add(new CXmlCodePartInCloseTagHandler(f, r, m_sLanguage, d, a)),
    };
    m_pNonHtml = Add(new CNonHtmlCodePartInTagHandler(f, r, m_sLanguage, d, a));
}

bool CHtmlSemanticACHandler::IsTriggerChar(wchar_t& ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'<' || ch == L'/' || ch == L'&';
}

bool CHtmlSemanticACHandler::IsInContext(int x, int y)
{
    m_bNonHtml = false;
    if (!m_pDocument || m_sLanguage.empty() || IsInComment(x, y))
        return false;
    const std::wstring sLanguage = m_pDocument->GetStructuresKeeper()->GetLanguageAt(x, y);
    if (sLanguage == m_sLanguage)
        return true;
    if (sLanguage == L"JS" || sLanguage == L"CSS")
    {
        m_bNonHtml = true;
        return true;
    }
    return false;
}

CScopePath CHtmlSemanticACHandler::CodeParts(int x, int y) const
{
    CScopePath aPath = TreePath(x, y);
    if (!m_pDocument || !m_pRegions)
        return aPath;
    QM::SDK::IDocument* pHost = m_pDocument->GetDocument();
    const CTextPoint caret(x, y);
    const int nKind = aPath.empty() ? -1 : aPath.back().m_Data;
    if (nKind == XML_START_TAG || nKind == XML_COMPLETE_START_TAG)
    {
        ScanWordsForward(aPath, caret, aPath.back().m_ptStart, pHost, *m_pRegions);
        return aPath;
    }
    if (nKind > XML_VOID_ELEMENT)
        return aPath;
    // A start tag typed since the last parse lies on the caret's line; a line of a megabyte of
    // text is not read whole for it on every key.
    const CTextPoint limit(std::max(0, x - kMarkupScanLimit * 4), y);
    CScopePath aTyped = ScanWordsBackward(caret, limit, pHost, *m_pRegions);
    // The tree lags behind the keys: a blank typed after "<img" reaches the list before the
    // parse that makes img's start tag. The tag typed before the caret stands for it, named.
    std::wstring sTag;
    CTextPoint open;
    if (TypedTagName(caret, limit, sTag, open))
    {
        const ISynRegion* pName = m_pRegions->m_pXml->m_pElement->m_pName;
        if (aTyped.empty())
        {
            aTyped.emplace_back(sTag, pName, open.x, open.y, x, y, XML_ELEMENT);
            aTyped.emplace_back(sTag, pName, open.x, open.y, x, y, XML_COMPLETE_START_TAG);
        }
        else if (aTyped.size() > 2 && aTyped[0].m_sName.empty() && aTyped[1].m_sName.empty())
            aTyped[0].m_sName = aTyped[1].m_sName = sTag;
    }
    aPath.insert(aPath.end(), aTyped.begin(), aTyped.end());
    return aPath;
}

bool CHtmlSemanticACHandler::TypedTagName(const CTextPoint& caret, const CTextPoint& limit, std::wstring& sTag,
                                          CTextPoint& open) const
{
    try
    {
        const CACText text = CACText::Active(m_pApplication);
        CTextPoint pt = caret;
        while (!text.AtStart(pt) && limit < pt)
        {
            const wchar_t ch = text.Before(pt);
            if (ch == L'>' || ch == L'\n')
                return false;
            pt = text.Back(pt);
            if (ch != L'<')
                continue;
            // The name right after the "<", and the caret past it and a blank.
            open = pt;
            CTextPoint end = text.Forward(pt);
            std::wstring sName;
            while (end < caret && (IsWordChar(text.At(end)) || text.At(end) == L'-' || text.At(end) == L':'))
            {
                sName += text.At(end);
                end = text.Forward(end);
            }
            if (sName.empty() || !(end < caret) || (text.At(end) != L' ' && text.At(end) != L'\t'))
                return false;
            sTag.clear();
            for (wchar_t c : sName)
                sTag += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
            return true;
        }
    }
    catch (const std::exception&)
    {
        // No active view, or a caret the text no longer has.
    }
    return false;
}

void CHtmlSemanticACHandler::CollectItems(TACItems& aOut, int x, int y)
{
    if (!HasHandlers())
        return;
    if (m_bNonHtml)
    {
        FillIfInContext(m_pNonHtml, aOut, TreePath(x, y), x, y);
        return;
    }
    FillInOrder(m_aHandlers, aOut, CodeParts(x, y), x, y);
}

void CHtmlSemanticACHandler::CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch)
{
    if (!HasHandlers())
        return;
    if (m_bNonHtml)
    {
        CollectItems(aOut, x, y);
        return;
    }
    const CScopePath aPath = CodeParts(x, y);
    ISemanticACHandler* pEntities = m_aHandlers[0];
    ISemanticACHandler* pInTag = m_aHandlers[1];
    ISemanticACHandler* pAttributes = m_aHandlers[2];
    switch (ch)
    {
    case L' ':
    case L'\t':
    {
        // A blank typed before the end of a start tag (or of the text) opens the attributes; one
        // typed inside a word or a value does not.
        wchar_t chAt = L'\n';
        try
        {
            chAt = CACText::Active(m_pApplication).At(CTextPoint(x, y));
        }
        catch (const std::exception&)
        {
            // Unread: taken as a place attributes may go.
        }
        if (chAt == L' ' || chAt == L'\t' || chAt == L'\n' || chAt == 0 || chAt == L'>' || chAt == L'/')
            FillIfInContext(pAttributes, aOut, aPath, x, y);
        return;
    }
    case L'&':
        pEntities->CollectItems(aOut, aPath);
        return;
    case L'<':
        pInTag->CollectItems(aOut, aPath);
        return;
    default:
        break;
    }
    try
    {
        const CACText text = CACText::Active(m_pApplication);
        // Back to the "<" of a tag the caret may be in; a ">" or the scan's end says it is not.
        // Only a "<" right before the caret (blanks and a "/" between) puts it in a new tag, so
        // the walk never needs to go far.
        CTextPoint pt(x, y);
        for (int n = 0; n < kMarkupScanLimit && !text.AtStart(pt); ++n)
        {
            const wchar_t chBefore = text.Before(pt);
            if (chBefore == L'>')
                break;
            if (chBefore == L'<')
            {
                FillIfInContext(pInTag, aOut, aPath, x, y);
                break;
            }
            pt = text.Back(pt);
        }
    }
    catch (const std::exception&)
    {
        // No active view: nothing for a typed character.
        return;
    }
    FillInOrder(std::vector<ISemanticACHandler*>(m_aHandlers.begin() + 1, m_aHandlers.end()), aOut, aPath, x, y);
}

// --- XML -----------------------------------------------------------------------------------

CXmlSemanticACHandler::CXmlSemanticACHandler(QM::SDK::IApplication* pApplication)
    : CMarkupSemanticACHandler(pApplication)
{
}

void CXmlSemanticACHandler::Init(IACItemFactory* pFactory, CDefRegions* pRegions,
                                 std::shared_ptr<ISemanticParserBase> pSemantic, ISynxDocument* pDocument)
{
    InitMarkup(pFactory, pRegions, std::move(pSemantic), pDocument);
    m_aHandlers.clear();
}

void CXmlSemanticACHandler::CreateHandlers()
{
    IACItemFactory* f = m_pFactory;
    CDefRegions* r = m_pRegions;
    ISynxDocument* d = m_pDocument;
    QM::SDK::IApplication* a = m_pApplication;
    m_aHandlers = {
        Add(new CXmlSpecSymbolsACHandler(a, f)),
        Add(new CXmlCodePartInTagHandler(f, r, m_sLanguage, d, a)),
        Add(new CXmlCodePartInAttrHandler(f, r, m_sLanguage, d)),
        Add(new CXmlCodePartInTagNameHandler(f, r, m_sLanguage, d)),
        Add(new CXmlCodePartInCloseTagHandler(f, r, m_sLanguage, d, a)),
    };
}

bool CXmlSemanticACHandler::IsTriggerChar(wchar_t& ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'&';
}

bool CXmlSemanticACHandler::IsInContext(int x, int y)
{
    if (!m_pDocument || m_sLanguage.empty() || IsInComment(x, y))
        return false;
    return m_pDocument->GetStructuresKeeper()->GetLanguageAt(x, y) == m_sLanguage;
}

void CXmlSemanticACHandler::CollectItems(TACItems& aOut, int x, int y)
{
    if (HasHandlers())
        FillInOrder(m_aHandlers, aOut, TreePath(x, y), x, y);
}

void CXmlSemanticACHandler::CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch)
{
    if (!HasHandlers())
        return;
    if (ch == L' ' || ch == L'\t')
        FillIfInContext(m_aHandlers[2], aOut, TreePath(x, y), x, y);
    else if (ch == L'&')
        FillIfInContext(m_aHandlers[0], aOut, TreePath(x, y), x, y);
    else
        CollectItems(aOut, x, y);
}

} // namespace QM::SyntaxParser
