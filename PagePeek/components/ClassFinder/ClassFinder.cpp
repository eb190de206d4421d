#include "PagePeek/components/ClassFinder/ClassFinder.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSDocOpener.h"
#include "PagePeek/components/Inspector/Utils/CSSSelectorMatcher.h"
#include "PagePeek/components/Inspector/Utils/StyleSheetPath.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cwctype>

namespace QM::PagePeek
{

using QM::SyntaxParser::ISynxDocument;
using QM::SyntaxParser::SSemanticTreeNode;

namespace
{

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

// The kinds of the nodes that stand for one compound of a selector: the first one of a selector
// (a type or a compound without one) and those after a combinator, each held by the one before.
bool IsCompound(int nKind)
{
    using namespace QM::SyntaxParser;
    return nKind == CSS_ELEMENT || nKind == CSS_COMPOUND || nKind == CSS_DESCENDANT || nKind == CSS_CHILD ||
           nKind == CSS_ADJACENT || nKind == CSS_SIBLING;
}

// The compound as written, from its type and its parts in their order, into s (whose room a
// rescan reuses).
template <class TNode> void CompoundText(const TNode* pCompound, std::wstring& s)
{
    using namespace QM::SyntaxParser;
    s.assign(pCompound->data.m_sName);
    for (const TNode* p = pCompound->first_child; p; p = p->next_sibling)
        switch (p->data.m_Data)
        {
        case CSS_CLASS:
            s.append(1, L'.').append(p->data.m_sName);
            break;
        case CSS_ID:
            s.append(1, L'#').append(p->data.m_sName);
            break;
        case CSS_ATTRIBUTE:
            s.append(1, L'[').append(p->data.m_sName).append(1, L']');
            break;
        case CSS_PSEUDO_CLASS:
        case CSS_PSEUDO_ELEMENT:
            s.append(p->data.m_sName);
            break;
        default:
            break;
        }
}

} // namespace

CClassFinder::CClassFinder(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocumentManager* pManager)
    : m_pApp(pApp), m_pManager(pManager)
{
    if (m_pManager)
        m_initialized = m_pManager->sigDocumentInitialized.connect(
            boost::bind(&CClassFinder::OnDocumentInitialized, this, boost::placeholders::_1));
}

CClassFinder::~CClassFinder() = default;

bool CClassFinder::IsOpen() const
{
    return dynamic_cast<CUIManager*>(m_pUIManager) != nullptr;
}

bool CClassFinder::HasLanguage(ISynxDocument* pDocument, const std::wstring& sLanguage)
{
    try
    {
        return pDocument && pDocument->GetSemanticParser(sLanguage) != nullptr;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void CClassFinder::OnDocumentInitialized(const std::shared_ptr<ISynxDocument>& pDocument)
{
    if (!pDocument || !(HasLanguage(pDocument.get(), L"HTML") || HasLanguage(pDocument.get(), L"CSS")))
        return;
    // Bound to this trackable finder: the connection goes with it, and with the document.
    pDocument->sigParsed.connect(boost::bind(&CClassFinder::OnDocumentParsed, this, boost::placeholders::_1));
}

void CClassFinder::OnDocumentParsed(ISynxDocument* pDocument)
{
    try
    {
        ScanDocument(pDocument);
    }
    catch (const std::exception&)
    {
        // A document that cannot be read now keeps what the last scan found.
    }
}

std::shared_ptr<ISynxDocument> CClassFinder::Shared(ISynxDocument* pDocument) const
{
    if (!pDocument || !m_pManager)
        return nullptr;
    try
    {
        if (QM::SDK::IDocument* pHost = pDocument->GetDocument())
        {
            std::shared_ptr<ISynxDocument> p = m_pManager->GetDocument(pHost);
            return p.get() == pDocument ? p : nullptr;
        }
    }
    catch (const QM::Base::CException&)
    {
    }
    return nullptr;
}

std::vector<std::wstring> CClassFinder::LinkingPages(ISynxDocument* pSheet)
{
    std::vector<std::wstring> aPages;
    for (auto it = m_aLinks.begin(); it != m_aLinks.end();)
    {
        std::shared_ptr<ISynxDocument> pPage = it->pPage.lock();
        std::shared_ptr<ISynxDocument> pLinked = it->pSheet.lock();
        if (!pPage || !pLinked)
        {
            // The page (or the sheet) closed: its link is no more.
            it = m_aLinks.erase(it);
            continue;
        }
        if (pLinked.get() == pSheet || (pSheet->GetDocument() && Win::PathsEqual(it->m_sSheetPath, pSheet->GetFileName())))
        {
            const std::wstring sPath = pPage->GetFileName();
            if (!sPath.empty() &&
                std::none_of(aPages.begin(), aPages.end(), [&](const std::wstring& s) { return Win::PathsEqual(s, sPath); }))
                aPages.push_back(sPath);
        }
        ++it;
    }
    return aPages;
}

void CClassFinder::ScanDocument(ISynxDocument* pDocument)
{
    if (!IsOpen() || !pDocument)
        return;
    const std::vector<std::wstring> aPages = LinkingPages(pDocument);
    if (HasLanguage(pDocument, L"HTML"))
        ScanLinks(pDocument);
    if (aPages.empty())
        ScanClasses(std::wstring(), pDocument);
    else
        for (const std::wstring& sPage : aPages)
            ScanClasses(sPage, pDocument);
}

void CClassFinder::ScanLinks(ISynxDocument* pPage)
{
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pPage->GetStructuresKeeper();
    const std::shared_ptr<ISynxDocument> pShared = Shared(pPage);
    const std::wstring sPagePath = pPage->GetFileName();
    if (!pKeeper || !pShared || sPagePath.empty())
        return;
    // After every parse: only the attribute values' names are read, in place, without moving a
    // large page's stored lines or copying its nodes. The sheets are opened once the keeper's
    // lock is let go.
    std::vector<std::wstring> aReferences;
    {
        const QM::SyntaxParser::CStructuresLock lock(*pKeeper);
        if (const QM::SyntaxParser::CSemanticTree* pTree = pKeeper->GetSemanticTreeShapeUnlocked(L"HTML"))
            for (auto n = pTree->begin(); n; n = QM::SyntaxParser::CSemanticTree::next(n))
                if (n->data.m_Data == QM::SyntaxParser::XML_ATTRIBUTE_VALUE &&
                    CCSSDocOpener::IsCSSReference(n->data.m_sName))
                    aReferences.push_back(n->data.m_sName);
    }
    std::vector<std::wstring> aLinked;
    for (const std::wstring& sReference : aReferences)
        OpenLinkedFile(pShared, sPagePath, sReference, aLinked);

    // A sheet the page no longer links gives the page nothing any more.
    for (auto it = m_aLinks.begin(); it != m_aLinks.end();)
    {
        const bool bThisPage = it->pPage.lock() == pShared;
        const std::wstring sSheet = it->m_sSheetPath;
        if (bThisPage && std::none_of(aLinked.begin(), aLinked.end(), [&](const std::wstring& s) { return Win::PathsEqual(s, sSheet); }))
        {
            it = m_aLinks.erase(it);
            std::erase_if(m_aEntries, [&](const std::unique_ptr<SDocumentEntry>& p)
                          { return Win::PathsEqual(p->m_sKey, sPagePath) && Win::PathsEqual(p->m_sDocument, sSheet); });
        }
        else
            ++it;
    }
}

void CClassFinder::OpenLinkedFile(const std::shared_ptr<ISynxDocument>& pPage, const std::wstring& sPagePath,
                                  const std::wstring& sLink, std::vector<std::wstring>& aLinked)
{
    const std::wstring sPath = StyleSheetFilePath(Win::Path::Folder(sPagePath), sLink);
    if (sPath.empty() || Win::PathsEqual(sPath, sPagePath))
        return;
    QM::SDK::IDocManager* pDocuments = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!pDocuments)
        return;
    QM::SDK::IDocument* pHost = nullptr;
    for (QM::SDK::IDocument* p : pDocuments->GetDocuments())
        if (p && SameStyleSheetFile(p->GetPathName(), sPath))
        {
            pHost = p;
            break;
        }
    // Read once for the finder while the page links it and it is not open.
    for (SLink& link : m_aLinks)
        if (!pHost && link.pPage.lock() == pPage && link.pOwnedSheet && Win::PathsEqual(link.m_sSheetPath, sPath))
        {
            aLinked.push_back(sPath);
            // A large sheet's tree (a theme's block styles) is thousands of rules, walked at
            // every parse of the page otherwise.
            if (link.m_sOwnedScannedFor.empty() || !Win::PathsEqual(link.m_sOwnedScannedFor, sPagePath))
                ScanClasses(sPagePath, link.pOwnedSheet.get());
            link.m_sOwnedScannedFor = sPagePath;
            return;
        }
    std::shared_ptr<ISynxDocument> pSheet;
    std::shared_ptr<ISynxDocument> pOwned;
    if (pHost)
    {
        try
        {
            pSheet = m_pManager ? m_pManager->GetDocument(pHost) : nullptr;
        }
        catch (const QM::Base::CException&)
        {
            return; // no parser for it
        }
    }
    else
    {
        // Not open: read and parsed for the finder alone, with no window of the program's (the
        // user did not ask to see it), and kept while a page links it.
        if (!Win::IsFile(sPath) || !m_pManager)
            return;
        try
        {
            pOwned = m_pManager->GetFileDocument(sPath, nullptr);
        }
        catch (const std::exception&)
        {
            return;
        }
        pSheet = pOwned;
    }
    if (!pSheet)
        return;
    aLinked.push_back(sPath);
    auto it = std::find_if(m_aLinks.begin(), m_aLinks.end(), [&](const SLink& link)
                           { return link.pPage.lock() == pPage && Win::PathsEqual(link.m_sSheetPath, sPath); });
    if (it == m_aLinks.end())
        it = m_aLinks.insert(m_aLinks.end(), SLink{pPage, pSheet, sPath, pOwned, {}});
    // The program's own document of the sheet, once it is open, stands in for the finder's.
    if (pHost || !it->pSheet.lock())
    {
        it->pSheet = pSheet;
        it->pOwnedSheet = pOwned;
    }
    if (pOwned && it->pOwnedSheet != pOwned)
        return; // the finder's copy of the sheet was read already
    // A sheet open before (or linked by another page first) has its parse behind it: what it
    // holds counts for this page from now on.
    ScanClasses(sPagePath, pSheet.get());
    it->m_sOwnedScannedFor = it->pOwnedSheet ? sPagePath : std::wstring();
}

void CClassFinder::ScanClasses(const std::wstring& sKeyIn, ISynxDocument* pDocument)
{
    const std::wstring sName = pDocument->GetFileName();
    if (sName.empty())
        return;
    const std::wstring sKey = sKeyIn.empty() ? sName : sKeyIn;
    SDocumentEntry* pEntry = nullptr;
    for (const std::unique_ptr<SDocumentEntry>& p : m_aEntries)
        if (Win::PathsEqual(p->m_sKey, sKey) && Win::PathsEqual(p->m_sDocument, sName))
        {
            pEntry = p.get();
            break;
        }
    if (!pEntry)
    {
        m_aEntries.push_back(std::make_unique<SDocumentEntry>());
        pEntry = m_aEntries.back().get();
        pEntry->m_sKey = sKey;
        pEntry->m_sDocument = sName;
    }
    // The items are written over in place: a rescan of a sheet that changed little allocates
    // next to nothing.
    std::vector<SClassItem>& aItems = pEntry->m_aItems;
    std::size_t nUsed = 0;
    struct STrim
    {
        std::vector<SClassItem>& a;
        std::size_t& n;
        ~STrim() { a.resize(n); }
    } trim{aItems, nUsed};
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper();
    if (!pKeeper || !HasLanguage(pDocument, L"CSS"))
        return;
    QM::SyntaxParser::CStructuresLock lock(*pKeeper);
    const QM::SyntaxParser::CSemanticTree* pTree = pKeeper->GetSemanticTreeUnlocked(L"CSS");
    if (!pTree)
        return;
    int nNumber = 0;
    // Class selectors stand only in the selectors of the rules: the declaration blocks, most
    // of a sheet's nodes, are passed over.
    const auto* pRoot = pTree->begin();
    const auto* n = pRoot ? pRoot->first_child : nullptr;
    while (n)
    {
        const SSemanticTreeNode& node = n->data;
        const bool bBody = node.m_Data == QM::SyntaxParser::GENERIC_NODE && node.m_sName == L"CCS BODY";
        if (node.m_Data == QM::SyntaxParser::CSS_CLASS)
        {
            const int nThis = nNumber++;
            // A class inside ":not(...)" is one the rule excludes, not one it styles.
            const auto* pCompound = n->parent;
            if (pCompound && IsCompound(pCompound->data.m_Data) && !node.m_sName.empty())
            {
                SClassItem& item = nUsed < aItems.size() ? aItems[nUsed] : aItems.emplace_back();
                ++nUsed;
                CompoundText(pCompound, item.m_sSelector);
                item.m_sClass.assign(node.m_sName);
                item.m_sTag.clear();
                if (const std::wstring& sType = pCompound->data.m_sName; !sType.empty() && sType != L"*")
                    item.m_sTag = Upper(sType);
                item.m_bLast = true;
                for (auto p = pCompound->first_child; p && item.m_bLast; p = p->next_sibling)
                    item.m_bLast = !IsCompound(p->data.m_Data);
                item.m_nNumber = nThis;
                item.m_nStartColumn = node.m_ptStart.x;
                item.m_nStartLine = node.m_ptStart.y;
                item.m_nEndColumn = node.m_ptEnd.x;
                item.m_nEndLine = node.m_ptEnd.y;
            }
        }
        // Pre-order, without the children of a declaration block.
        if (n->first_child && !bBody)
        {
            n = n->first_child;
            continue;
        }
        while (n && !n->next_sibling)
            n = n->parent == pRoot ? nullptr : n->parent;
        if (n)
            n = n->next_sibling;
    }
}

void CClassFinder::OnDocumentChanged(QM::SDK::IDocument* pDocument)
{
    if (!IsOpen() || !pDocument)
        return;
    const std::wstring sPath = pDocument->GetPathName();
    const bool bLinked = std::any_of(m_aLinks.begin(), m_aLinks.end(), [&](const SLink& link)
                                     { return !link.pPage.expired() && Win::PathsEqual(link.m_sSheetPath, sPath); });
    std::shared_ptr<ISynxDocument> pSheet;
    try
    {
        pSheet = bLinked && m_pManager ? m_pManager->GetDocument(pDocument) : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return;
    }
    if (!pSheet || !(HasLanguage(pSheet.get(), L"HTML") || HasLanguage(pSheet.get(), L"CSS")))
        return;
    // A whole parse; its end rescans the sheet through the parsed signal.
    pSheet->Parse(true);
}

void CClassFinder::ClearResults()
{
    m_aResultNames.clear();
    m_aResultPositions.clear();
    m_aResultNumbers.clear();
}

void CClassFinder::AddResult(const SClassItem& item, const std::wstring& sDocument)
{
    m_aResultNames.push_back(sDocument);
    m_aResultPositions.push_back({item.m_nStartColumn, item.m_nStartLine, item.m_nEndColumn, item.m_nEndLine});
    m_aResultNumbers.push_back(item.m_nNumber);
}

void CClassFinder::FindClassesForTag(QM::SDK::IDocument* pDocument, const std::wstring& sTag)
{
    ClearResults();
    if (!IsOpen() || !pDocument)
        return;
    const std::wstring sPath = pDocument->GetPathName();
    const std::wstring sUpper = Upper(sTag);
    for (const std::unique_ptr<SDocumentEntry>& pEntry : m_aEntries)
        if (!sPath.empty() && Win::PathsEqual(pEntry->m_sKey, sPath))
            for (const SClassItem& item : pEntry->m_aItems)
                if (item.m_bLast && (item.m_sTag.empty() || item.m_sTag == sUpper))
                    AddResult(item, pEntry->m_sDocument);
}

void CClassFinder::CollectClasses(QM::SDK::IDocument* pDocument)
{
    ClearResults();
    m_aClassNames.clear();
    if (!IsOpen() || !pDocument)
        return;
    const std::wstring sPath = pDocument->GetPathName();
    if (sPath.empty())
        return;
    for (const std::unique_ptr<SDocumentEntry>& pEntry : m_aEntries)
    {
        if (!Win::PathsEqual(pEntry->m_sKey, sPath))
            continue;
        for (const SClassItem& item : pEntry->m_aItems)
        {
            m_aClassNames.push_back(item.m_sClass);
            if (std::find(m_aResultNames.begin(), m_aResultNames.end(), pEntry->m_sDocument) == m_aResultNames.end())
                AddResult(item, pEntry->m_sDocument);
        }
    }
}

std::wstring CClassFinder::GetResult(int nIndex, SClassResultPosition* pPosition)
{
    if (nIndex < 0 || nIndex >= GetResultCount())
        return {};
    if (pPosition)
    {
        const std::size_t i = std::size_t(nIndex);
        *pPosition = SClassResultPosition{0, m_aResultNumbers[i], m_aResultPositions[i][2], m_aResultPositions[i][3]};
    }
    return m_aResultNames[std::size_t(nIndex)];
}

std::wstring CClassFinder::GetClassName(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetClassNameCount())
        return {};
    return m_aClassNames[std::size_t(nIndex)];
}

void CClassFinder::Find(QM::SDK::IDocument* pDocument, const std::wstring& sClass)
{
    ClearResults();
    if (!IsOpen() || !pDocument || sClass.empty())
        return;
    const std::wstring sPath = pDocument->GetPathName();
    if (sPath.empty())
        return;
    const CCSSSelectorMatcher matcher;
    const std::wstring sUpper = Upper(sClass);
    for (const std::unique_ptr<SDocumentEntry>& pEntry : m_aEntries)
        if (Win::PathsEqual(pEntry->m_sKey, sPath))
            for (const SClassItem& item : pEntry->m_aItems)
                // One result per selector: the item of the compound's last class answers for it.
                if (item.m_bLast && Upper(item.m_sClass) == sUpper && matcher.SelectorNamesClass(sClass, item.m_sSelector))
                    AddResult(item, pEntry->m_sDocument);
}

} // namespace QM::PagePeek
