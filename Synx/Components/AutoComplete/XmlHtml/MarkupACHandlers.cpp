#include "Synx/Components/AutoComplete/XmlHtml/MarkupACHandlers.h"

#include "Interface/Base/Exception.h"
#include "Interface/PagePeek/IClassFinder.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IHtmlACItemsKeeper.h"
#include "Interface/SyntaxParser/IObjectInterpreter.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/CharClass.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/AutoComplete/ACText.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>

namespace QM::SyntaxParser
{

namespace
{

using QM::Base::CTextPoint;

std::wstring Lower(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = Chars::Fold(ch);
    return s;
}

bool IsVoid(const std::wstring& sName)
{
    return CompletionVoidElements().count(Lower(sName)) != 0;
}

int KindOf(const CScopePath& aPath)
{
    return aPath.empty() ? -1 : aPath.back().m_Data;
}

bool IsOpenOrClosedElement(int nKind)
{
    return nKind == XML_ELEMENT || nKind == XML_CLOSED_ELEMENT || nKind == XML_VOID_ELEMENT;
}

// The active view's text; none when there is no active view.
std::optional<CACText> ActiveText(QM::SDK::IApplication* pApplication)
{
    try
    {
        return CACText::Active(pApplication);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// Back over blanks from pt, at most the scan limit.
CTextPoint SkipBlanksBack(const CACText& text, CTextPoint pt)
{
    for (int n = 0; n < kMarkupScanLimit && !text.AtStart(pt) && CACText::IsBlank(text.Before(pt)); ++n)
        pt = text.Back(pt);
    return pt;
}

// A name as the tree keeps it may carry the blanks and line breaks its region began with.
void AddDistinct(std::vector<std::wstring>& aNames, const std::wstring& sText)
{
    const std::size_t nStart = sText.find_first_not_of(L" \t\r\n");
    if (nStart == std::wstring::npos)
        return;
    const std::wstring sName = sText.substr(nStart, sText.find_last_not_of(L" \t\r\n") - nStart + 1);
    if (std::find(aNames.begin(), aNames.end(), sName) == aNames.end())
        aNames.push_back(sName);
}

// The tag as the document writes it, else its name.
std::wstring TagTextOf(const SSemanticTreeNode& node)
{
    return node.m_Info->m_sValue.empty() ? node.m_sName : node.m_Info->m_sValue.Text();
}

} // namespace

const std::set<std::wstring>& CompletionVoidElements()
{
    static const std::set<std::wstring> kVoid = {L"area", L"base", L"basefont", L"bgsound", L"br",
                                                 L"col", L"frame", L"hr", L"img", L"input",
                                                 L"isindex", L"link", L"meta", L"nextid", L"param",
                                                 L"wbr"};
    return kVoid;
}

bool WordFollows(const CACText& text, int x, int y, wchar_t ch, wchar_t chBefore)
{
    CTextPoint pt(x, y);
    for (int n = 0; n < kMarkupScanLimit && !text.AtStart(pt) && IsWordChar(text.Before(pt)); ++n)
        pt = text.Back(pt);
    if (text.AtStart(pt) || text.Before(pt) != ch)
        return false;
    if (!chBefore)
        return true;
    return text.Before(text.Back(pt)) == chBefore;
}

// --- the base ------------------------------------------------------------------------------

CXmlACHandler::CXmlACHandler(IACItemFactory* pFactory, CDefRegions* pRegions, std::wstring sLanguage,
                             ISynxDocument* pDocument, QM::SDK::IApplication* pApplication)
    : m_pFactory(pFactory), m_pRegions(pRegions), m_sLanguage(std::move(sLanguage)), m_pDocument(pDocument),
      m_pApplication(pApplication)
{
}

std::wstring CXmlACHandler::CloseTagText(const SSemanticTreeNode& part)
{
    const std::wstring& sTag = TagTextOf(part);
    if (!part.m_sName.empty() && part.m_sName.front() == L'/')
        return sTag;
    return L"/" + sTag;
}

void CXmlACHandler::InsertCloseTag(CACItemList& aItems, const std::wstring& sText)
{
    // A part the parsers gave no name to (the start tag being typed) closes nothing.
    if (sText.size() < 2)
        return;
    aItems.insert(aItems.begin(), m_pFactory->CreateMarkupItem(m_pRegions->m_pXml->m_pTag->m_pName, sText, nullptr, false));
}

void CXmlACHandler::AppendTag(CACItemList& aItems, const std::wstring& sName, bool bNonClosing)
{
    if (!sName.empty())
        aItems.push_back(m_pFactory->CreateMarkupItem(m_pRegions->m_pXml->m_pElement->m_pName, sName, nullptr, bNonClosing));
}

void CXmlACHandler::AddCloseTags(const CScopePath& aPath, CACItemList& aItems)
{
    for (const SSemanticTreeNode& part : aPath)
        if (part.m_Data != XML_CLOSED_ELEMENT)
            InsertCloseTag(aItems, CloseTagText(part));
}

bool CXmlACHandler::FollowsTagOpen(int x, int y) const
{
    const std::optional<CACText> text = ActiveText(m_pApplication);
    if (!text)
        return false;
    try
    {
        CTextPoint pt = SkipBlanksBack(*text, CTextPoint(x, y));
        if (text->AtStart(pt))
            return false;
        const wchar_t ch = text->Before(pt);
        if (ch == L'<')
            return true;
        if (ch != L'/')
            return false;
        pt = SkipBlanksBack(*text, text->Back(pt));
        return !text->AtStart(pt) && text->Before(pt) == L'<';
    }
    catch (const std::exception&)
    {
        // A caret the text does not have (it changed under the request).
        return false;
    }
}

std::vector<std::wstring> CXmlACHandler::TreeTagNames() const
{
    std::vector<std::wstring> aNames;
    ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper)
        return aNames;
    const ISynRegion* pName = m_pRegions->m_pXml->m_pElement->m_pName;
    CStructuresLock lock(*pKeeper);
    const CSemanticTree* pTree = pKeeper->GetSemanticTreeUnlocked(m_sLanguage);
    if (!pTree)
        return aNames;
    for (CSemanticTree::iterator n = pTree->begin(); n; n = CSemanticTree::next(n))
        if (n->data.m_pRegion == pName)
            AddDistinct(aNames, TagTextOf(n->data));
    return aNames;
}

std::vector<std::wstring> CXmlACHandler::TreeAttributeNames(const std::wstring& sElement) const
{
    std::vector<std::wstring> aNames;
    ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper)
        return aNames;
    const ISynRegion* pAttrName = m_pRegions->m_pXml->m_pElement->m_pAttrName;
    CStructuresLock lock(*pKeeper);
    const CSemanticTree* pTree = pKeeper->GetSemanticTreeUnlocked(m_sLanguage);
    if (!pTree)
        return aNames;
    for (CSemanticTree::iterator n = pTree->begin(); n; n = CSemanticTree::next(n))
        if (n->data.m_sName == sElement)
            for (CSemanticTree::iterator c = n->first_child; c; c = c->next_sibling)
                if (c->data.m_pRegion == pAttrName)
                    AddDistinct(aNames, c->data.m_sName);
    return aNames;
}

// --- a new tag -----------------------------------------------------------------------------

bool CXmlCodePartInTagHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    if (!aPath.empty() && !IsOpenOrClosedElement(KindOf(aPath)))
        return false;
    return FollowsTagOpen(x, y);
}

void CXmlCodePartInTagHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    AddCloseTags(aPath, aItems);
    for (const std::wstring& sName : TreeTagNames())
        AppendTag(aItems, sName, false);
}

CHtmlCodePartInTagHandler::CHtmlCodePartInTagHandler(IACItemFactory* pFactory, CDefRegions* pRegions,
                                                     std::wstring sLanguage, ISynxDocument* pDocument,
                                                     QM::SDK::IApplication* pApplication, IHtmlACItemsKeeper* pTables)
    : CXmlCodePartInTagHandler(pFactory, pRegions, std::move(sLanguage), pDocument, pApplication), m_pTables(pTables)
{
}

void CHtmlCodePartInTagHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    AddCloseTags(aPath, aItems);
    if (!m_pTables)
        return;
    CHtmlItemList aTags;
    if (aPath.empty())
        aTags = m_pTables->GetAllowedTags({});
    else
    {
        // A void element holds nothing: what may follow it is what its container holds.
        CScopePath aContainer = aPath;
        while (!aContainer.empty() && IsVoid(aContainer.back().m_sName))
            aContainer.pop_back();
        if (!aContainer.empty())
            aTags = m_pTables->GetAllowedTags(aContainer);
    }
    for (IHtmlACItem* pTag : aTags)
    {
        const std::wstring sName = pTag->GetName();
        AppendTag(aItems, sName, IsVoid(sName));
    }
}

void CNonHtmlCodePartInTagHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    for (const SSemanticTreeNode& part : aPath)
        if (part.m_Data != XML_CLOSED_ELEMENT && (part.m_sName == L"script" || part.m_sName == L"style"))
            InsertCloseTag(aItems, L"/" + TagTextOf(part));
}

// --- a tag name ----------------------------------------------------------------------------

bool CXmlCodePartInTagNameHandler::IsInContext(const CScopePath& aPath, int, int)
{
    return KindOf(aPath) == XML_TAG_NAME;
}

void CXmlCodePartInTagNameHandler::AddCloseTags(const CScopePath& aPath, CACItemList& aItems)
{
    if (aPath.size() < 2)
        return;
    // The element whose name is typed; those around it are the ones to close.
    std::size_t nTyped = aPath.size();
    for (std::size_t n = aPath.size(); n-- > 0;)
        if (aPath[n].m_Data == XML_ELEMENT)
        {
            nTyped = n;
            break;
        }
    if (nTyped == aPath.size() || nTyped == 0)
        return;
    for (std::size_t n = 0; n < nTyped; ++n)
        if (aPath[n].m_Data != XML_CLOSED_ELEMENT)
            InsertCloseTag(aItems, CloseTagText(aPath[n]));
}

void CXmlCodePartInTagNameHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    AddCloseTags(aPath, aItems);
    for (const std::wstring& sName : TreeTagNames())
        AppendTag(aItems, sName, false);
}

CHtmlCodePartInTagNameHandler::CHtmlCodePartInTagNameHandler(IACItemFactory* pFactory, CDefRegions* pRegions,
                                                             std::wstring sLanguage, ISynxDocument* pDocument,
                                                             IHtmlACItemsKeeper* pTables)
    : CXmlCodePartInTagNameHandler(pFactory, pRegions, std::move(sLanguage), pDocument), m_pTables(pTables)
{
}

void CHtmlCodePartInTagNameHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    AddCloseTags(aPath, aItems);
    if (!m_pTables)
        return;
    // The last three parts are the element being typed, its start tag and its name.
    const CHtmlItemList aTags = aPath.size() > 3 ? m_pTables->GetAllowedTags(CScopePath(aPath.begin(), aPath.end() - 3))
                                                 : m_pTables->GetChildTags(L"");
    for (IHtmlACItem* pTag : aTags)
        AppendTag(aItems, pTag->GetName(), false);
}

// --- an attribute --------------------------------------------------------------------------

bool CXmlCodePartInAttrHandler::IsInContext(const CScopePath& aPath, int, int)
{
    const int nKind = KindOf(aPath);
    return nKind == XML_START_TAG || nKind == XML_COMPLETE_START_TAG || nKind == XML_ATTRIBUTE ||
           nKind == XML_ATTRIBUTE_NAME;
}

void CXmlCodePartInAttrHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    const SXmlElementSet& element = *m_pRegions->m_pXml->m_pElement;
    const ISynRegion* aNotElement[] = {element.m_pAttrName, element.m_pAttribute->m_pValue,
                                       element.m_pAttribute->m_pLinkValue};
    for (auto it = aPath.rbegin(); it != aPath.rend(); ++it)
    {
        if (!it->m_pRegion || std::find(std::begin(aNotElement), std::end(aNotElement), it->m_pRegion) !=
                                  std::end(aNotElement))
            continue;
        for (const std::wstring& sName : TreeAttributeNames(it->m_sName))
            aItems.push_back(m_pFactory->CreateMarkupItem(element.m_pAttrName, sName, nullptr, false));
        return;
    }
}

CHtmlCodePartInAttrHandler::CHtmlCodePartInAttrHandler(IACItemFactory* pFactory, CDefRegions* pRegions,
                                                       std::wstring sLanguage, ISynxDocument* pDocument,
                                                       IHtmlACItemsKeeper* pTables)
    : CXmlCodePartInAttrHandler(pFactory, pRegions, std::move(sLanguage), pDocument), m_pTables(pTables)
{
}

void CHtmlCodePartInAttrHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    if (aPath.empty() || !m_pTables)
        return;
    auto it = std::find_if(aPath.rbegin(), aPath.rend(), [](const SSemanticTreeNode& part) {
        return part.m_Data == XML_COMPLETE_START_TAG || part.m_Data == XML_START_TAG;
    });
    if (it == aPath.rend())
        return;
    ISynRegion* pAttrName = m_pRegions->m_pXml->m_pElement->m_pAttrName;
    // An event attribute brings its own icon; the factory gives the others the region's.
    for (IHtmlACItem* pAttr : m_pTables->GetAttributes(it->m_sName))
        aItems.push_back(m_pFactory->CreateMarkupItem(pAttrName, pAttr->GetName(), pAttr->GetIcon(), false));
}

// --- an attribute's value ------------------------------------------------------------------

CHtmlCodePartInAttrValueHandler::CHtmlCodePartInAttrValueHandler(IACItemFactory* pFactory, CDefRegions* pRegions,
                                                                 std::wstring sLanguage, ISynxDocument* pDocument,
                                                                 QM::SDK::IApplication* pApplication,
                                                                 IHtmlACItemsKeeper* pTables)
    : CXmlACHandler(pFactory, pRegions, std::move(sLanguage), pDocument, pApplication), m_pTables(pTables)
{
}

bool CHtmlCodePartInAttrValueHandler::IsInContext(const CScopePath& aPath, int, int)
{
    return KindOf(aPath) == XML_ATTRIBUTE_VALUE_OPEN;
}

void CHtmlCodePartInAttrValueHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    if (aPath.size() < 2)
        return;
    const ISynRegion* pAttrName = m_pRegions->m_pXml->m_pElement->m_pAttrName;
    std::wstring sTag, sAttribute;
    for (std::size_t n = aPath.size(); n-- > 0;)
        if (aPath[n].m_pRegion == pAttrName)
        {
            sAttribute = aPath[n].m_sName;
            if (n > 0)
                sTag = aPath[n - 1].m_sName;
            break;
        }
    const std::wstring sLower = Lower(sAttribute);
    if (sLower == L"class")
    {
        AddPreviewClasses(aItems);
        return;
    }
    if (m_pTables)
        for (IHtmlACItem* pValue : m_pTables->GetAttributeValues(sTag, sAttribute))
        {
            const std::wstring sValue = pValue->GetName();
            if (sValue != L"Select Color...")
                aItems.push_back(
                    m_pFactory->CreateMarkupItem(m_pRegions->m_pXml->m_pElement->m_pAttribute->m_pValue, sValue, nullptr, false));
        }
    const std::size_t nColor = sLower.find(L"color");
    if (nColor != std::wstring::npos && nColor + 5 == sLower.size())
        aItems.push_back(m_pFactory->CreateColorPickItem(L"Pick color...", {}));
    if (sLower == L"href" || sLower == L"src" || sLower == L"background")
        aItems.push_back(m_pFactory->CreateFileBrowseItem(L"Browse...", {}));
}

void CHtmlCodePartInAttrValueHandler::AddPreviewClasses(CACItemList& aItems)
{
    // The class names of the page's style blocks and of the style sheets it links, as the
    // preview's class finder knows them; each name once, however many rules use it.
    try
    {
        QM::SDK::IDocument* pHost = m_pDocument ? m_pDocument->GetDocument() : nullptr;
        if (!m_pApplication || !pHost)
            return;
        auto* pPreview =
            dynamic_cast<QM::PagePeek::IWebBrowserComponent*>(m_pApplication->GetComponent(L"IWebBrowserComponent").get());
        QM::PagePeek::IClassFinder* pFinder = pPreview ? pPreview->GetClassFinder() : nullptr;
        if (!pFinder)
            return;
        pFinder->CollectClasses(pHost);
        std::set<std::wstring> aSeen;
        const int nCount = pFinder->GetClassNameCount();
        for (int i = 0; i < nCount; ++i)
        {
            std::wstring sName = pFinder->GetClassName(i);
            if (sName.empty() || !aSeen.insert(sName).second)
                continue;
            aItems.push_back(
                m_pFactory->CreateMarkupItem(m_pRegions->m_pXml->m_pElement->m_pAttribute->m_pValue, sName, nullptr, false));
        }
    }
    catch (const std::exception&)
    {
        // No preview library: nothing to offer.
    }
}

// --- a closing tag -------------------------------------------------------------------------

bool CXmlCodePartInCloseTagHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    m_x = x;
    m_y = y;
    if (aPath.empty())
        return true;
    if (!IsOpenOrClosedElement(KindOf(aPath)) && aPath.back().m_pRegion == m_pRegions->m_pXml->m_pTag->m_pName)
        return true;
    const std::optional<CACText> text = ActiveText(m_pApplication);
    if (!text)
        return false;
    try
    {
        return WordFollows(*text, x, y, L'/', L'<');
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void CXmlCodePartInCloseTagHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    AddCloseTags(aPath, aItems);
}

void CXmlCodePartInCloseTagHandler::AddCloseTags(const CScopePath& aPath, CACItemList& aItems)
{
    const CTextPoint caret(m_x, m_y);
    bool bClosedSeen = false;
    for (auto it = aPath.rbegin(); it != aPath.rend(); ++it)
    {
        const SSemanticTreeNode& part = *it;
        if (part.m_Data == XML_ELEMENT || part.m_Data == XML_VOID_ELEMENT)
        {
            InsertCloseTag(aItems, CloseTagText(part));
            continue;
        }
        if (part.m_Data != XML_CLOSED_ELEMENT || bClosedSeen)
            continue;
        bClosedSeen = true;
        if (!(caret < part.m_ptEnd))
            continue;
        // A closed element the caret stands in: the elements inside it still open before the
        // caret are what its end can close first.
        ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
        if (!pKeeper)
            continue;
        CStructuresLock lock(*pKeeper);
        const CSemanticTree* pTree = pKeeper->GetSemanticTreeUnlocked(m_sLanguage);
        if (!pTree)
            continue;
        for (CSemanticTree::iterator n = pTree->begin(); n; n = CSemanticTree::next(n))
        {
            const SSemanticTreeNode& node = n->data;
            if (node.m_sName != part.m_sName || node.m_pRegion != part.m_pRegion || node.m_ptStart != part.m_ptStart ||
                node.m_ptEnd != part.m_ptEnd || node.m_Data != part.m_Data)
                continue;
            const CSemanticTree::iterator end = CSemanticTree::next_skip_children(n);
            for (CSemanticTree::iterator d = n->first_child; d && d != end; d = CSemanticTree::next(d))
                if ((d->data.m_Data == XML_ELEMENT || d->data.m_Data == XML_VOID_ELEMENT) && d->data.m_ptEnd < caret)
                    InsertCloseTag(aItems, L"/" + TagTextOf(d->data));
            break;
        }
    }
}

// --- entities ------------------------------------------------------------------------------

CHtmlSpecSymbolsACHandler::CHtmlSpecSymbolsACHandler(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                                     IObjectInterpreter* pInterpreter)
    : m_pApplication(pApplication), m_pFactory(pFactory), m_pInterpreter(pInterpreter)
{
}

bool CHtmlSpecSymbolsACHandler::IsInContext(const CScopePath&, int x, int y)
{
    const std::optional<CACText> text = ActiveText(m_pApplication);
    if (!text)
        return false;
    try
    {
        return WordFollows(*text, x, y, L'&');
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void CHtmlSpecSymbolsACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    if (!m_pInterpreter)
        return;
    for (const auto& [sName, nCode] : m_pInterpreter->GetCharList())
        aItems.push_back(m_pFactory->CreateEntityItem(sName, nCode));
}

void CXmlSpecSymbolsACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    for (const wchar_t* pName : {L"amp", L"lt", L"gt", L"apos", L"quot"})
        aItems.push_back(m_pFactory->CreateEntityItem(pName, -1));
}

} // namespace QM::SyntaxParser
