#include "Inspecta/Components/CASyntaxCheckers.h"

#include "Inspecta/Components/CADocParser.h"
#include "Inspecta/Components/CAErrorsManager.h"
#include "Inspecta/Components/HtmlCustomItemsKeeper.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Logger/Logger.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <array>
#include <exception>
#include <tuple>

namespace QM::Inspecta
{

using QM::SyntaxParser::CSemanticTree;
using TTree = QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>;
using TNode = TTree::iterator;

namespace
{

constexpr int kHtmlUnknownElement = 2001;
constexpr int kHtmlUnknownAttribute = 2002;
constexpr int kCssUnknownElement = 2501;
constexpr int kCssUnknownProperty = 2502;
constexpr int kError = 1;

constexpr const wchar_t* kBlanks = L" \t\r\n";

// The node's name without the blanks the region around it held, as written.
std::wstring_view WrittenName(const QM::SyntaxParser::SSemanticTreeNode& node)
{
    const std::wstring& s = node.m_sName;
    const std::size_t nFirst = s.find_first_not_of(kBlanks);
    if (nFirst == std::wstring::npos)
        return {};
    return std::wstring_view(s).substr(nFirst, s.find_last_not_of(kBlanks) + 1 - nFirst);
}

// The same lower-cased: how the tables hold names.
std::wstring NameOf(const QM::SyntaxParser::SSemanticTreeNode& node)
{
    return Win::ToLowerCase(WrittenName(node));
}

bool IsElement(int nKind)
{
    using namespace QM::SyntaxParser;
    return nKind == XML_ELEMENT || nKind == XML_EMPTY_ELEMENT || nKind == XML_CLOSED_ELEMENT ||
           nKind == XML_VOID_ELEMENT;
}

bool IsStartTag(int nKind)
{
    return nKind == QM::SyntaxParser::XML_START_TAG || nKind == QM::SyntaxParser::XML_COMPLETE_START_TAG;
}

// The child of that kind; null when there is none.
TNode ChildOfKind(TNode node, int nKind)
{
    for (TNode child = node ? node->first_child : nullptr; child; child = child->next_sibling)
        if (child->data.m_Data == nKind)
            return child;
    return nullptr;
}

// The node of the element's name: in its start tag (the parser's HTML mode with attributes).
TNode TagNameOf(TNode element)
{
    for (TNode child = element->first_child; child; child = child->next_sibling)
        if (IsStartTag(child->data.m_Data))
            return ChildOfKind(child, QM::SyntaxParser::XML_TAG_NAME);
    return nullptr;
}

// Elements whose contents are another language's markup (SVG, MathML): their names and
// attributes are that language's, not HTML's.
bool IsForeignRoot(const std::wstring& sLowerName)
{
    return sLowerName == L"svg" || sLowerName == L"math";
}

// The attributes the CMS plug-ins' template tag takes, compared as written.
bool IsTemplateAttribute(std::wstring_view sName)
{
    return sName == L"type" || sName == L"name" || sName == L"title" || sName == L"style";
}

} // namespace

CCATreeChecker::CCATreeChecker(CCADocParser* pDriver, QM::SyntaxParser::ISynxDocument* pDocument,
                               CCAErrorsManager* pErrors, std::wstring sLanguage)
    : m_pDriver(pDriver), m_pErrors(pErrors), m_sLanguage(std::move(sLanguage))
{
    if (pDocument)
        m_parsed = pDocument->sigParsed.connect([this](QM::SyntaxParser::ISynxDocument* p) { OnDocumentParsed(p); });
}

CCATreeChecker::~CCATreeChecker() = default;

void CCATreeChecker::LookAtStop() const
{
    if (m_pDriver)
        m_pDriver->LookAtStop();
}

void CCATreeChecker::AddOnName(const QM::SyntaxParser::SSemanticTreeNode& node, int nCode)
{
    // A node's range may run on past its name (a property's over its value, an attribute's over
    // its value) and begin with the blanks before it (an attribute's): the finding covers the
    // name itself.
    QM::Base::CTextPoint from = node.m_ptStart;
    QM::Base::CTextPoint to = node.m_ptEnd;
    if (node.m_sName.find(L'\n') == std::wstring::npos)
    {
        const std::size_t nLead = std::min(node.m_sName.find_first_not_of(kBlanks), node.m_sName.size());
        from.x += static_cast<int>(nLead);
        to = QM::Base::CTextPoint(from.x + static_cast<int>(WrittenName(node).size()), from.y);
    }
    m_aFindings.push_back(SCAError{from.x, from.y, to.x, to.y, nCode, kError});
}

void CCATreeChecker::OnDocumentParsed(QM::SyntaxParser::ISynxDocument* pDocument)
{
    m_aFindings.clear();
    try
    {
        LookAtStop();
        QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pDocument ? pDocument->GetStructuresKeeper() : nullptr;
        // Before the code model has read its tables there is nothing to look names up in: every
        // name would be reported, and gone again at the next check.
        if (!pKeeper || !m_pNames || !m_pNames->bComplete)
            return;
        if (m_bTreesInParsers)
        {
            // Made on this thread by the parse that just ended, and read by nothing else. A
            // document without a parser of the language (a style sheet's has no markup) has
            // nothing to find.
            for (const std::shared_ptr<QM::SyntaxParser::ISemanticParserBase>& pParser : pDocument->GetSemanticParsers())
                if (pParser->GetLanguage() == m_sLanguage)
                {
                    if (const TTree* pTree = pParser->GetSemanticTree(); pTree && pTree->begin())
                        Walk(*pTree);
                    break;
                }
        }
        else
        {
            // A copy made under the keeper's own lock: nothing is held while the tree is walked.
            CSemanticTree tree;
            pKeeper->GetSemanticTree(m_sLanguage, tree);
            if (tree.begin())
                Walk(tree);
        }
        // The tree keeps siblings in an order of its own: the batch is in text order.
        std::stable_sort(m_aFindings.begin(), m_aFindings.end(), [](const SCAError& a, const SCAError& b)
                         { return std::tie(a.nStartLine, a.nStartColumn) < std::tie(b.nStartLine, b.nStartColumn); });
        if (!m_aFindings.empty() && m_pErrors && m_pDriver)
            m_pErrors->PostFileErrors(m_pDriver->GetFilePath(), m_aFindings);
    }
    catch (const QM::SyntaxParser::CParseStopped&)
    {
        // The program ends: what was found so far is for nobody.
        m_aFindings.clear();
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, "The " + Win::ToUtf8(m_sLanguage) + " check ended: " + e.what());
    }
}

CHtmlSyntaxChecker::CHtmlSyntaxChecker(CCADocParser* pDriver, QM::SyntaxParser::ISynxDocument* pDocument,
                                       CCAErrorsManager* pErrors, const CHtmlCustomItemsKeeper* pKeeper)
    : CCATreeChecker(pDriver, pDocument, pErrors, L"HTML"), m_pKeeper(pKeeper)
{
}

bool CHtmlSyntaxChecker::IsCustomElementName(const std::wstring& sName)
{
    // The names SVG and MathML gave elements before custom elements existed.
    static const std::array<const wchar_t*, 8> aReserved = {
        L"annotation-xml", L"color-profile",    L"font-face",      L"font-face-src",
        L"font-face-uri",  L"font-face-format", L"font-face-name", L"missing-glyph"};
    if (sName.empty() || sName[0] < L'a' || sName[0] > L'z' || sName.find(L'-') == std::wstring::npos)
        return false;
    for (const wchar_t c : sName)
        if (c >= L'A' && c <= L'Z')
            return false;
    for (const wchar_t* szReserved : aReserved)
        if (sName == szReserved)
            return false;
    return true;
}

void CHtmlSyntaxChecker::Walk(const TTree& tree)
{
    using namespace QM::SyntaxParser;
    const SCACheckNames& names = *m_pNames;
    const TNode root = tree.begin();
    // Pre-order over the root's descendants: an element is judged before what it holds.
    for (TNode node = root->first_child; node && node != root->next_sibling;)
    {
        LookAtStop();
        const SSemanticTreeNode& data = node->data;
        bool bSkipChildren = false;
        if (IsElement(data.m_Data))
        {
            if (const TNode pName = TagNameOf(node))
            {
                const std::wstring sName = NameOf(pName->data);
                if (IsForeignRoot(sName))
                    bSkipChildren = true;
                else if (!names.htmlElements.count(sName) && !IsCustomElementName(sName) &&
                         !(m_pKeeper && m_pKeeper->IsCustomTag(sName)))
                {
                    // What an unknown element holds is not judged: one finding for the outer one.
                    AddOnName(pName->data, kHtmlUnknownElement);
                    bSkipChildren = true;
                }
            }
        }
        else if (data.m_Data == XML_ATTRIBUTE && node->parent && IsStartTag(node->parent->data.m_Data))
        {
            // The element is looked up under its name in lower case, as its attributes are: the
            // tables know "div", whatever letters the document wrote it in.
            const std::wstring sElement = NameOf(node->parent->data);
            const std::wstring sName = NameOf(data);
            const auto it = names.attributesOf.find(sElement);
            bool bAllowed = it != names.attributesOf.end() && it->second.count(sName);
            if (!bAllowed && sElement == L"jdoc:include")
                bAllowed = IsTemplateAttribute(WrittenName(data));
            // A custom element's attributes are its own class's.
            if (!bAllowed)
                bAllowed = IsCustomElementName(sElement) || sName.starts_with(L"data-") ||
                           (m_pKeeper && m_pKeeper->IsCustomAttribute(sName));
            if (!bAllowed)
                AddOnName(data, kHtmlUnknownAttribute);
        }
        node = bSkipChildren ? TTree::next_skip_children(node) : TTree::next(node);
    }
}

CCssSyntaxChecker::CCssSyntaxChecker(CCADocParser* pDriver, QM::SyntaxParser::ISynxDocument* pDocument,
                                     CCAErrorsManager* pErrors, QM::SyntaxParser::CDefRegions* pRegions)
    : CCATreeChecker(pDriver, pDocument, pErrors, L"CSS")
{
    if (pRegions && pRegions->m_pCss)
    {
        m_pPropertyName = pRegions->m_pCss->m_pBody->m_pParamName;
        // The first of the selector table's two element-name kinds.
        m_pElementName = pRegions->m_pCss->m_pSelector->m_a[2];
    }
}

void CCssSyntaxChecker::Walk(const TTree& tree)
{
    const SCACheckNames& names = *m_pNames;
    // Post-order: a node's children before the node, siblings in order.
    const auto Visit = [&](const auto& self, TNode parent) -> void
    {
        for (TNode node = parent->first_child; node; node = node->next_sibling)
        {
            LookAtStop();
            self(self, node);
            const QM::SyntaxParser::SSemanticTreeNode& n = node->data;
            if (!n.m_pRegion)
                continue;
            const std::wstring sName = NameOf(n);
            // A custom property ("--gap") is the author's own.
            if (n.m_pRegion == m_pPropertyName && !names.cssProperties.count(sName) && !sName.starts_with(L"--"))
                AddOnName(n, kCssUnknownProperty);
            else if (n.m_pRegion == m_pElementName && !names.cssElements.count(sName))
                AddOnName(n, kCssUnknownElement);
        }
    };
    Visit(Visit, tree.begin());
}

} // namespace QM::Inspecta
