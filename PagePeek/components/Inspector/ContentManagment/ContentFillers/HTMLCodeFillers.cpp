#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/HTMLCodeFillers.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/PagePeek/IHTMLManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IObjectInterpreter.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"
#include "PagePeek/components/Inspector/Utils/NodeManipulator.h"

#include "Win/File.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <utility>

namespace QM::PagePeek
{

namespace
{

using QM::SyntaxParser::XML_CLOSE_TAG;
using QM::SyntaxParser::XML_CLOSED_ELEMENT;
using QM::SyntaxParser::XML_COMPLETE_START_TAG;
using QM::SyntaxParser::XML_DOCTYPE;
using QM::SyntaxParser::XML_ELEMENT;
using QM::SyntaxParser::XML_VOID_ELEMENT;

bool Before(const QM::Base::CTextPoint& a, const QM::Base::CTextPoint& b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// The children of a code node in the order of the text: the parser puts the closing tag and
// the void elements first.
std::vector<CodePosition> InTextOrder(CodePosition node)
{
    std::vector<CodePosition> a;
    for (CodePosition c = node ? node->first_child : nullptr; c; c = c->next_sibling)
        a.push_back(c);
    std::stable_sort(a.begin(), a.end(),
                     [](CodePosition x, CodePosition y) { return Before(x->data.m_ptStart, y->data.m_ptStart); });
    return a;
}

CodePosition FirstChildOfKind(CodePosition node, int nKind)
{
    for (CodePosition c = node ? node->first_child : nullptr; c; c = c->next_sibling)
        if (c->data.m_Data == nKind)
            return c;
    return nullptr;
}

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z')
            c = wchar_t(c - L'a' + L'A');
    return s;
}

std::wstring Trimmed(const std::wstring& s)
{
    const std::size_t nFirst = s.find_first_not_of(L" \t\r\n");
    if (nFirst == std::wstring::npos)
        return {};
    return s.substr(nFirst, s.find_last_not_of(L" \t\r\n") - nFirst + 1);
}

// The declaration's text after its keyword: "html" of "<!DOCTYPE html>" (the parser's node may
// lack the ">").
std::wstring DocTypeText(const std::wstring& sDeclaration)
{
    std::wstring s = Trimmed(sDeclaration);
    if (s.compare(0, 2, L"<!") == 0)
        s.erase(0, 2);
    if (s.size() >= 7 && CompareNoCase(s.substr(0, 7), L"DOCTYPE") == 0)
        s.erase(0, 7);
    if (!s.empty() && s.back() == L'>')
        s.pop_back();
    return Trimmed(s);
}

// An attribute value as written, without the quotes round it.
std::wstring Unquoted(const std::wstring& s)
{
    if (s.size() >= 2 && (s.front() == L'"' || s.front() == L'\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    if (!s.empty() && (s.front() == L'"' || s.front() == L'\''))
        return s.substr(1);
    return s;
}

void AppendJson(std::wstring& s, const std::wstring& sText)
{
    s += L'"';
    for (wchar_t c : sText)
    {
        if (c == L'"' || c == L'\\')
        {
            s += L'\\';
            s += c;
        }
        else if (c < 0x20)
        {
            static const wchar_t* const kHex = L"0123456789abcdef";
            s += L"\\u00";
            s += kHex[(c >> 4) & 0xF];
            s += kHex[c & 0xF];
        }
        else
            s += c;
    }
    s += L'"';
}

bool IsOneOf(const std::wstring& sTag, std::initializer_list<const wchar_t*> aTags)
{
    for (const wchar_t* p : aTags)
        if (sTag == p)
            return true;
    return false;
}

} // namespace

// ---- The HTML code content ----------------------------------------------------------------

CHTMLCodeContentFiller::CHTMLCodeContentFiller(CNodeBindStorage* pBindStorage, CHTMLCodeContent* pContent)
    : CContentCreatorImpl(pBindStorage, pContent, pContent, L"HTMLCodeContentFiller"), m_pContent(pContent)
{
}

std::shared_ptr<IContentNode> CHTMLCodeContentFiller::Fill(DestPosition root)
{
    SemanticTree* pTree = m_pContent->GetCodeTree();
    const CodePosition top = pTree ? pTree->begin() : nullptr;
    if (top)
    {
        const std::vector<CodePosition> aChildren = InTextOrder(top);
        const CodePosition first = aChildren.empty() ? top->next_sibling : aChildren.front();
        if (first && first->data.m_Data == XML_DOCTYPE)
            m_pContent->SetDocTypeText(DocTypeText(first->data.m_sName));
    }
    m_pDestStorage->ClearChildren(root);
    if (top)
        BuildChildren(top, root);
    return root->data;
}

void CHTMLCodeContentFiller::BuildChildren(CodePosition code, DestPosition at)
{
    for (CodePosition child : InTextOrder(code))
    {
        if (!IsElementNode(child))
            continue;
        auto pNode = std::static_pointer_cast<CHTMLCodeContentNode>(m_pContent->CreateNode(child));
        const DestPosition position = AppendNode(at, pNode);
        AddNodeBind(nullptr, pNode);
        BuildChildren(child, position);
    }
}

// ---- The change records -------------------------------------------------------------------

void CCSSChangeList::Record(const std::wstring& sStyleText, CCSSStyleRuleWrap& rule)
{
    // The page puts each record back in turn onto the first rule of its sheet and selector: of
    // one rule's edits (a record a key typed) the last alone has any effect.
    std::wstring sHref = rule.GetHRef();
    std::wstring sSelector = rule.GetSelectorText();
    for (SCSSChangeRecord& record : m_aRecords)
        if (record.sHref == sHref && record.sSelectorText == sSelector)
        {
            record.sStyleText = sStyleText;
            return;
        }
    m_aRecords.push_back({sStyleText, std::move(sHref), std::move(sSelector)});
}

void CCSSChangeList::Restate(const std::function<bool(const std::wstring& sHref)>& fnOfSheet,
                             const std::function<bool(const std::wstring& sSelector, std::wstring& sText)>& fnText)
{
    std::erase_if(m_aRecords,
                  [&](SCSSChangeRecord& record)
                  {
                      if (!fnOfSheet(record.sHref))
                          return false;
                      std::wstring sText;
                      if (!fnText(record.sSelectorText, sText))
                          return true;
                      record.sStyleText = sText;
                      return false;
                  });
}

// ---- The page builder ---------------------------------------------------------------------

// What a build does to the page, in the order it does it: the walk over the code records it
// first, and the page gets it either whole (a new document) or, when only texts, attribute
// values and inline styles differ from the last build's, as those differences on the page the
// last build made.
struct CHTMLCodeToHTMLDOMContentFiller::SPageOp
{
    enum class EKind
    {
        Create,      // element a with tag s
        Attribute,   // element a gets attribute s = t
        Style,       // element a's inline style is s
        SheetText,   // the STYLE element a's text is s
        Adopt,       // element b into element a
        TextNode,    // text node b with text s
        AdoptText    // text node b into element a
    };
    EKind eKind;
    int a = -1;
    int b = -1;
    std::wstring s;
    std::wstring t;
};

// The page the last build made, as far as a later build can change it in place.
struct CHTMLCodeToHTMLDOMContentFiller::SLastPage
{
    const Web::CPageBridge* pBridge = nullptr;
    unsigned nGeneration = 0;
    const CHtmlDomDocumentWrap* pDocument = nullptr;
    std::wstring sDocType;
    std::vector<SPageOp> aOps;
    std::vector<CPageLink::Handle> aElements;
    std::vector<CPageLink::Handle> aTexts;
    // The linked sheets' files and their sizes and times then: an edited sheet file is read
    // again only by a new document.
    struct SSheetFile
    {
        std::wstring sPath;
        bool bFound = false;
        std::uint64_t nSize = 0;
        std::chrono::system_clock::time_point tModified;
    };
    std::vector<SSheetFile> aSheetFiles;
    // The rule edits the page's sheets had been given, as the build's answer put them back: a
    // list changed since (an undo in the sheet's editor drops or restates an edit) is put onto
    // sheets loaded anew, as the page was built with it.
    std::wstring sRecords;
    // An element refused its parent since: the page's tree is not the one its ops make.
    bool bRefused = false;
};

// The page's tree as a build's ops make it: the written document's root holds its head and body
// (elements 0, 1, 2), every other element and text is where its adopt put it, in that order.
// A child is an element n as n and a text k as -1 - k.
struct CHTMLCodeToHTMLDOMContentFiller::SPageTree
{
    std::vector<std::wstring> aTags;
    std::vector<std::vector<int>> aChildren;
    // Each element's own ops (attributes, inline style, a style block's text), by index.
    std::vector<std::vector<std::size_t>> aOwn;
    // Each child's parent and place among its children; each text's op.
    std::vector<std::pair<int, std::size_t>> aElementAt, aTextAt;
    std::vector<std::size_t> aTextOp;

    SPageTree(const std::vector<SPageOp>& aOps, std::size_t nElements, std::size_t nTexts)
        : aTags(nElements), aChildren(nElements), aOwn(nElements), aElementAt(nElements, {-1, 0}),
          aTextAt(nTexts, {-1, 0}), aTextOp(nTexts, 0)
    {
        const wchar_t* const aRoots[] = {L"HTML", L"HEAD", L"BODY"};
        for (std::size_t i = 0; i < 3 && i < nElements; ++i)
            aTags[i] = aRoots[i];
        for (std::size_t i = 1; i < 3 && i < nElements; ++i)
            Put(0, int(i));
        for (std::size_t i = 0; i < aOps.size(); ++i)
        {
            const SPageOp& op = aOps[i];
            switch (op.eKind)
            {
            case SPageOp::EKind::Create:
                aTags[std::size_t(op.a)] = Upper(op.s);
                break;
            case SPageOp::EKind::Attribute:
            case SPageOp::EKind::Style:
            case SPageOp::EKind::SheetText:
                aOwn[std::size_t(op.a)].push_back(i);
                break;
            case SPageOp::EKind::Adopt:
                Put(op.a, op.b);
                break;
            case SPageOp::EKind::TextNode:
                aTextOp[std::size_t(op.b)] = i;
                break;
            case SPageOp::EKind::AdoptText:
                Put(op.a, -1 - op.b);
                break;
            }
        }
    }
    void Put(int nParent, int nChild)
    {
        std::vector<int>& aList = aChildren[std::size_t(nParent)];
        (nChild >= 0 ? aElementAt[std::size_t(nChild)] : aTextAt[std::size_t(-1 - nChild)]) = {nParent, aList.size()};
        aList.push_back(nChild);
    }
    // Whether the element or one below it loads or makes a sheet, or sets the page's base.
    bool HoldsSheet(int n) const
    {
        if (IsOneOf(aTags[std::size_t(n)], {L"LINK", L"STYLE", L"BASE"}))
            return true;
        for (int nChild : aChildren[std::size_t(n)])
            if (nChild >= 0 && HoldsSheet(nChild))
                return true;
        return false;
    }
};

// How this build's page comes from the last one's: each element and text the last build made
// that stays (-1: made anew), the elements whose attributes and style are sent again, and the
// last build's elements and texts taken out.
struct CHTMLCodeToHTMLDOMContentFiller::SPagePlan
{
    std::vector<int> aElementFrom, aTextFrom;
    std::vector<bool> aChanged, aRetexted;
    std::vector<int> aRemoved;
    // This build's tree.
    std::optional<SPageTree> now;
};

// An element the build made or reused.
struct CHTMLCodeToHTMLDOMContentFiller::SBuilt
{
    std::shared_ptr<CHtmlElementIE> pElement;
    std::wstring sTag;
    // The element it was put into (-1: none, or the document).
    int nParent = -1;
    // Its code node when it gets a DOM node; null otherwise (the BASE, a table's TBODY).
    SrcNodePtr pCode;
    // The element whose DOM node its own goes under: -2 for the content's top node.
    int nDomParent = -2;
    // What its source says of it, handed to its wrapper once the page has it.
    CHTMLElementStyleCode source;
};

struct CHTMLCodeToHTMLDOMContentFiller::SBuild
{
    std::vector<SBuilt> aBuilt;
    std::vector<SPageOp> aOps;
    int nTexts = 0;
    int nHead = -1;
    int nBody = -1;
    bool bBaseInserted = false;

    int Add(std::wstring sTag, int nParent = -1)
    {
        SBuilt built;
        built.sTag = std::move(sTag);
        built.nParent = nParent;
        aBuilt.push_back(std::move(built));
        return int(aBuilt.size()) - 1;
    }
    void Op(SPageOp::EKind eKind, int a, int b, std::wstring s = {}, std::wstring t = {})
    {
        aOps.push_back(SPageOp{eKind, a, b, std::move(s), std::move(t)});
    }
    int Create(const std::wstring& sTag)
    {
        const int n = Add(Upper(sTag));
        Op(SPageOp::EKind::Create, n, -1, sTag);
        return n;
    }
    int CreateText(std::wstring sText)
    {
        Op(SPageOp::EKind::TextNode, -1, nTexts, std::move(sText));
        return nTexts++;
    }
    const std::wstring& TagOf(int n) const { return aBuilt[std::size_t(n)].sTag; }
    int ParentOf(int n) const { return n < 0 ? -1 : aBuilt[std::size_t(n)].nParent; }
    void Append(int nParent, int nChild)
    {
        Op(SPageOp::EKind::Adopt, nParent, nChild);
        aBuilt[std::size_t(nChild)].nParent = nParent;
    }
    // The nearest of the element and its ancestors that has a DOM node; -2 for none.
    int DomHolder(int n) const
    {
        for (; n >= 0; n = ParentOf(n))
            if (aBuilt[std::size_t(n)].pCode)
                return n;
        return -2;
    }
};

CHTMLCodeToHTMLDOMContentFiller::CHTMLCodeToHTMLDOMContentFiller(CNodeBindStorage* pBindStorage,
                                                                 CHTMLCodeContent* pCodeContent,
                                                                 QM::Editor::IViewEdit* pViewEdit,
                                                                 CHTMLDOMContent* pDomContent,
                                                                 std::wstring sBaseReference,
                                                                 QM::SDK::IApplication* pApp)
    : CContentToContentBinderImpl(pBindStorage, pCodeContent, pCodeContent, pDomContent, pDomContent,
                                  L"HTMLCodeToHTMLDOMContentFiller"),
      m_pCode(pCodeContent), m_pDom(pDomContent), m_pViewEdit(pViewEdit), m_sBaseReference(std::move(sBaseReference)),
      m_pApp(pApp), m_aSkippedTags{L"script", L"noscript", L"iframe", L"embed", L"object"}
{
}

CHTMLCodeToHTMLDOMContentFiller::~CHTMLCodeToHTMLDOMContentFiller() = default;

void CHTMLCodeToHTMLDOMContentFiller::LoadSheetsAnew()
{
    m_pLast.reset();
}

void CHTMLCodeToHTMLDOMContentFiller::AddNodeBind(const SrcNodePtr& pSource, const DestNodePtr& pDestination)
{
    m_pBindStorage->Bind(pSource, m_pSrcContent, pDestination, m_pDestContent);
}

CHTMLCodeToHTMLDOMContentFiller::DestPosition CHTMLCodeToHTMLDOMContentFiller::CreateDestRoot(DestPosition position)
{
    const std::shared_ptr<CHtmlDomDocumentWrap> pDocument = m_pDom->GetDocument();
    if (!pDocument)
        throw CContentFillerException(L"the page has no document", __LINE__, "HTMLCodeFillers");
    return AppendNode(position, std::make_shared<CHTMLDOMContentNode>(pDocument->GetDocumentElement(), 0));
}

QM::SyntaxParser::IObjectInterpreter* CHTMLCodeToHTMLDOMContentFiller::Interpreter()
{
    if (!m_pApp)
        return nullptr;
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(m_pApp->GetComponent(L"IParserComponent"));
    return pParser ? pParser->GetInterpreter() : nullptr;
}

std::wstring CHTMLCodeToHTMLDOMContentFiller::ConvertText(const std::wstring& sRaw, bool bInStyle,
                                                          QM::SyntaxParser::IObjectInterpreter* pInterpreter)
{
    std::wstring s;
    s.reserve(sRaw.size());
    wchar_t cRun = 0; // the blank or tab whose run is being folded
    bool bAmpersand = false;
    const std::size_t n = sRaw.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const wchar_t c = sRaw[i];
        if (!bInStyle && c == L'<' && sRaw.compare(i, 4, L"<!--") == 0)
        {
            const std::size_t nEnd = sRaw.find(L"-->", i + 4);
            i = nEnd == std::wstring::npos ? n : nEnd + 2;
            continue;
        }
        if (c == L'<' && i + 1 < n && sRaw[i + 1] == L'/')
        {
            const std::size_t nEnd = sRaw.find(L'>', i + 2);
            i = nEnd == std::wstring::npos ? n : nEnd;
            continue;
        }
        // A line break shows as a blank (CR LF as one), folded with the blanks round it
        // outside a style.
        const bool bBreak = c == L'\n' || c == L'\r';
        if (c == L'\r' && i + 1 < n && sRaw[i + 1] == L'\n')
            continue;
        if (bBreak || c == L' ')
        {
            if (bInStyle)
            {
                s += L' ';
                cRun = 0;
            }
            else if (cRun != L' ')
            {
                s += L' ';
                cRun = L' ';
            }
            continue;
        }
        if (c == L'\t')
        {
            if (cRun != L'\t')
                s += c;
            cRun = L'\t';
            continue;
        }
        cRun = 0;
        bAmpersand = bAmpersand || c == L'&';
        s += c;
    }
    if (bAmpersand && pInterpreter)
        s = pInterpreter->ReplaceEntities(s);
    return s;
}

std::shared_ptr<IContentNode> CHTMLCodeToHTMLDOMContentFiller::Bind(SrcPosition srcRoot, DestPosition destRoot)
{
    // Work queued by RunOnceShown rides along with this build's batch and runs once the browser
    // has shown the page; if the build gives up before sending a batch (no page, an error), the
    // work is posted to the event loop instead so it is never lost.
    struct SShownWork
    {
        std::function<void()> fn;
        ~SShownWork()
        {
            if (fn)
                Win::PostToUIThread(std::move(fn));
        }
    } shownWork{std::exchange(m_fnOnceShown, nullptr)};
    auto pDocument = std::dynamic_pointer_cast<CHtmlDomDocumentWrapIE>(m_pDom->GetDocument());
    if (!pDocument || !pDocument->GetLink().Live() || !destRoot)
        throw CContentFillerException(L"the page has no document", __LINE__, "HTMLCodeFillers");
    Web::CPageBridge* pBridge = pDocument->GetLink().Live();
    const std::uint64_t nTripsBefore = pBridge->GetRoundTrips();
    m_aReapplied.clear();
    // The last build's places stay while the panes filled from it may still hold its elements.
    m_styleSourcesBefore.swap_nodes(m_styleSources);
    m_styleSources.clear();
    m_pStyleSourcesBeforeLife = std::move(m_pStyleSourcesLife);
    m_pStyleSourcesLife = std::make_shared<const int>(0);
    m_pCode->InvalidateText();

    const SrcPosition first = srcRoot ? srcRoot->first_child : nullptr;
    const std::wstring& sDocType = m_pCode->GetDocTypeText();
    m_pDom->SetDocTypeText(sDocType);
    // Whatever happens from here, the page is the last build's no longer until this one ends.
    std::unique_ptr<SLastPage> pLast = std::move(m_pLast);
    if (!first)
    {
        // Nothing the code content could stand for: the page is the text as it is.
        pDocument->Write(m_pCode->GetAllText());
        pBridge->Flush();
        m_nLastRoundTrips = pBridge->GetRoundTrips() - nTripsBefore;
        return destRoot->data;
    }

    // The walk: what the page is to hold, before anything is sent.
    SBuild build;
    const int nRoot = build.Add(L"HTML");
    build.nHead = build.Add(L"HEAD", nRoot);
    build.nBody = build.Add(L"BODY", nRoot);
    build.aBuilt[std::size_t(nRoot)].pCode = first->data;
    if (first->first_child)
        for (SrcPosition child = first->first_child; child; child = child->next_sibling)
            BuildElement(build, child, nRoot);
    else
        BuildElement(build, first, nRoot);

    std::vector<CPageLink::Handle> aElements(build.aBuilt.size(), 0);
    std::vector<CPageLink::Handle> aTexts(std::size_t(build.nTexts), 0);
    CPageLink document;
    SPagePlan plan;
    const bool bInPlace = pLast && ChangesInPlace(build, *pLast, *pDocument, sDocType, plan);
    if (bInPlace)
    {
        document = pDocument->GetLink();
        SendChanges(build, *pLast, plan, document, aElements, aTexts);
    }
    else
    {
        pLast.reset();
        pDocument->Write(sDocType.empty() ? std::wstring(L"<HTML></HTML>")
                                          : L"<!DOCTYPE " + sDocType + L"><HTML></HTML>");
        document = pDocument->GetLink();
        Web::CPageBridge* pWritten = document.Live();
        if (!pWritten)
            throw CContentFillerException(L"the page went", __LINE__, "HTMLCodeFillers");
        // The LINKs this build makes load once the page has them: laid out before they have
        // come, the page would be laid out twice. For no longer than a read of it waits.
        pWritten->Queue(L"holdRender", {(long long)pWritten->GetTimeout()});
        // The root, head and body take handles of this side: the write, the commands and the
        // build's question go to the page in one batch.
        const std::array<CPageLink::Handle, 3> aRoots = pWritten->BindRoots();
        aElements[std::size_t(nRoot)] = aRoots[0];
        aElements[std::size_t(build.nHead)] = aRoots[1];
        aElements[std::size_t(build.nBody)] = aRoots[2];
        for (std::size_t i = 0; i < build.aOps.size();)
            i = SendJoined(build, i, document, aElements, aTexts);
    }

    // The one question of the build: every bound element's index, the refused children, and
    // the recorded rule edits put back.
    std::wstring sHandles = L"[";
    std::vector<int> aBound;
    for (std::size_t i = 0; i < build.aBuilt.size(); ++i)
        if (build.aBuilt[i].pCode)
        {
            sHandles += (aBound.empty() ? L"" : L",") + std::to_wstring(aElements[i]);
            aBound.push_back(int(i));
        }
    sHandles += L"]";
    const std::wstring sRecords = RecordsJson();
    const long long nSerial = sRecords.empty() ? 0 : pBridge->NextSettleSerial();
    if (shownWork.fn)
        pBridge->WhenShown(std::exchange(shownWork.fn, nullptr));
    Web::SPageValue answer;
    try
    {
        answer = pBridge->Read(L"built", {sHandles, sRecords, nSerial});
    }
    catch (const Web::CPageBridgeError&)
    {
        throw CContentFillerException(L"the page does not answer", __LINE__, "HTMLCodeFillers");
    }
    const std::vector<Web::SPageValue>& aIndex = answer[L"index"].a;
    for (std::size_t k = 0; k < aBound.size(); ++k)
        Wrapper(build, aBound[k], document, aElements)
            .KeepSourceIndex(k < aIndex.size() ? int(aIndex[k].AsInt()) : -1);

    // The DOM nodes in the order of the walk, each bound to its code node.
    std::vector<DestPosition> aPositions(build.aBuilt.size(), nullptr);
    for (int i : aBound)
    {
        SBuilt& built = build.aBuilt[std::size_t(i)];
        const DestPosition parent = built.nDomParent >= 0 ? aPositions[std::size_t(built.nDomParent)] : destRoot;
        auto pNode = std::make_shared<CHTMLDOMContentNode>(built.pElement, 0);
        aPositions[std::size_t(i)] = AppendNode(parent ? parent : destRoot, pNode);
        AddNodeBind(built.pCode, pNode);
    }

    // The page as it is now, for the next build to change in place.
    if (!pLast)
    {
        pLast = std::make_unique<SLastPage>();
        for (const Web::SPageValue& href : answer[L"links"].a)
        {
            SLastPage::SSheetFile file;
            file.sPath = Win::Path::LocalFileOfUrl(href.AsString());
            if (file.sPath.empty())
                continue;
            file.bFound = Win::GetFileStamp(file.sPath, file.nSize, file.tModified);
            pLast->aSheetFiles.push_back(std::move(file));
        }
    }
    pLast->pBridge = pBridge;
    pLast->nGeneration = pBridge->GetGeneration();
    pLast->pDocument = pDocument.get();
    pLast->sDocType = sDocType;
    pLast->aOps = std::move(build.aOps);
    pLast->aElements = std::move(aElements);
    pLast->aTexts = std::move(aTexts);
    pLast->sRecords = sRecords;
    pLast->bRefused = pLast->bRefused || !answer[L"refused"].a.empty();
    m_pLast = std::move(pLast);

    TakeReapplied(*pBridge, answer, nSerial);
    if (!bInPlace)
        PutBackLateEdits(*pBridge, sRecords,
                         answer[L"pending"].AsInt() > 0 && (!nSerial || m_aReapplied.empty()));
    m_nLastRoundTrips = pBridge->GetRoundTrips() - nTripsBefore;
    return destRoot->data;
}

// The CSS pane's parse notices run inside the build's waits for the page: a linked sheet's rule
// edited there went to the rule of the document this build replaced, and its record came after
// the build's answer had put the records back. The new document gets the records again, once its
// sheets are there. Each wait may let another edit in: a few turns, then the next build puts
// back what is left (a record dropped meanwhile needs the sheet loaded anew, which it will be).
void CHTMLCodeToHTMLDOMContentFiller::PutBackLateEdits(Web::CPageBridge& bridge, std::wstring sPutBack,
                                                       bool bSheetsPending)
{
    for (int nTurn = 0; nTurn < 3; ++nTurn)
    {
        const std::wstring sRecords = RecordsJson();
        if (sRecords.empty() || sRecords == sPutBack)
            return;
        try
        {
            if (bSheetsPending)
                bSheetsPending = !bridge.SettleSheets();
            const Web::SPageValue done = bridge.Read(L"reapply", {sRecords});
            m_aReapplied.clear();
            for (const Web::SPageValue& applied : done.a)
                m_aReapplied.push_back(applied.AsBool());
        }
        catch (const Web::CPageBridgeError&)
        {
            return; // still recorded: the next build puts them back
        }
        sPutBack = sRecords;
    }
}

CHtmlElementIE& CHTMLCodeToHTMLDOMContentFiller::Wrapper(SBuild& build, int n, const CPageLink& document,
                                                         const std::vector<CPageLink::Handle>& aElements)
{
    SBuilt& built = build.aBuilt[std::size_t(n)];
    if (!built.pElement)
    {
        built.pElement = std::make_shared<CHtmlElementIE>(document.With(aElements[std::size_t(n)]), built.sTag);
        static_cast<CHTMLElementStyleCode&>(*built.pElement) = built.source;
    }
    return *built.pElement;
}

void CHTMLCodeToHTMLDOMContentFiller::Send(SBuild& build, const SPageOp& op, const CPageLink& document,
                                           std::vector<CPageLink::Handle>& aElements,
                                           std::vector<CPageLink::Handle>& aTexts)
{
    Web::CPageBridge& bridge = *document.Live();
    switch (op.eKind)
    {
    case SPageOp::EKind::Create:
        aElements[std::size_t(op.a)] = bridge.Create(op.s);
        break;
    case SPageOp::EKind::Attribute:
        Wrapper(build, op.a, document, aElements).SetAttribute(op.s, op.t);
        break;
    case SPageOp::EKind::Style:
        if (std::unique_ptr<CStyleWrap> pStyle{Wrapper(build, op.a, document, aElements).GetStyle()})
            pStyle->SetCssText(op.s);
        break;
    case SPageOp::EKind::SheetText:
        bridge.Queue(L"text", {aElements[std::size_t(op.a)], op.s});
        break;
    case SPageOp::EKind::Adopt:
        bridge.Queue(L"adopt", {aElements[std::size_t(op.a)], aElements[std::size_t(op.b)]});
        break;
    case SPageOp::EKind::TextNode:
        aTexts[std::size_t(op.b)] = bridge.CreateTextNode(op.s);
        break;
    case SPageOp::EKind::AdoptText:
        bridge.Queue(L"adopt", {aElements[std::size_t(op.a)], aTexts[std::size_t(op.b)]});
        break;
    }
}

// A new page's build holds, one after the other, an element's creation, its attributes and
// style and its adoption, and a text node's creation followed by its adoption: each such run goes
// to the page as one command (the agent's make and textIn), half the commands the page runs
// otherwise. Any other op goes alone.
std::size_t CHTMLCodeToHTMLDOMContentFiller::SendJoined(SBuild& build, std::size_t i, const CPageLink& document,
                                                        std::vector<CPageLink::Handle>& aElements,
                                                        std::vector<CPageLink::Handle>& aTexts)
{
    Web::CPageBridge& bridge = *document.Live();
    const std::vector<SPageOp>& aOps = build.aOps;
    const SPageOp& op = aOps[i];
    if (op.eKind == SPageOp::EKind::TextNode && i + 1 < aOps.size() &&
        aOps[i + 1].eKind == SPageOp::EKind::AdoptText && aOps[i + 1].b == op.b)
    {
        aTexts[std::size_t(op.b)] = bridge.CreateTextIn(aElements[std::size_t(aOps[i + 1].a)], op.s);
        return i + 2;
    }
    if (op.eKind == SPageOp::EKind::Create)
    {
        std::size_t j = i + 1;
        while (j < aOps.size() && aOps[j].a == op.a &&
               (aOps[j].eKind == SPageOp::EKind::Attribute || aOps[j].eKind == SPageOp::EKind::Style))
            ++j;
        if (j < aOps.size() && aOps[j].eKind == SPageOp::EKind::Adopt && aOps[j].b == op.a)
        {
            Web::CPageBridge::Attributes attributes;
            const std::wstring* pStyle = nullptr;
            for (std::size_t k = i + 1; k < j; ++k)
                if (aOps[k].eKind == SPageOp::EKind::Style)
                    pStyle = &aOps[k].s; // the last one wins, as it would set one after the other
                else
                    attributes.emplace_back(aOps[k].s, aOps[k].t);
            aElements[std::size_t(op.a)] = bridge.CreateIn(aElements[std::size_t(aOps[j].a)], op.s, attributes, pStyle);
            return j + 1;
        }
    }
    Send(build, op, document, aElements, aTexts);
    return i + 1;
}

// The last build's page can become this one's in place when it is still the page shown (no
// navigation or write since), its document type is this one's, its sheet files are as they were
// read, the rule edits they were given are the ones kept now, and what differs loads or makes no
// sheet: no LINK, STYLE or BASE comes, goes or gets another attribute value, no style block
// another text. The page's tree and this build's are matched from the root: among the children
// of two matched elements, those from the front and from the back that agree (two texts, or two
// elements of one tag with the same attributes in the same order) are matched, then those
// between in order; the rest of the last page's are taken out and the rest of this build's made
// anew, so the page ends as a new document of this build would be.
bool CHTMLCodeToHTMLDOMContentFiller::ChangesInPlace(const SBuild& build, const SLastPage& last,
                                                     const CHtmlDomDocumentWrapIE& document,
                                                     const std::wstring& sDocType, SPagePlan& plan) const
{
    const Web::CPageBridge* pBridge = document.GetLink().Live();
    if (!pBridge || pBridge != last.pBridge || pBridge->GetGeneration() != last.nGeneration ||
        &document != last.pDocument || sDocType != last.sDocType || build.aBuilt.size() < 3 ||
        last.aElements.size() < 3)
        return false;
    if (RecordsJson() != last.sRecords)
        return false;
    for (const SLastPage::SSheetFile& file : last.aSheetFiles)
    {
        std::uint64_t nSize = 0;
        std::chrono::system_clock::time_point tModified;
        const bool bFound = Win::GetFileStamp(file.sPath, nSize, tModified);
        if (bFound != file.bFound || nSize != file.nSize || tModified != file.tModified)
            return false;
    }

    plan.aChanged.assign(build.aBuilt.size(), false);
    plan.aRetexted.assign(std::size_t(build.nTexts), false);
    plan.aRemoved.clear();
    // Most edits are of a text or a value: the same ops in the same order, every element and
    // text staying, found without the trees.
    if (build.aOps.size() == last.aOps.size() && build.aBuilt.size() == last.aElements.size() &&
        std::size_t(build.nTexts) == last.aTexts.size())
    {
        bool bSameShape = true;
        for (std::size_t i = 0; i < build.aOps.size() && bSameShape; ++i)
        {
            const SPageOp& a = build.aOps[i];
            const SPageOp& b = last.aOps[i];
            bSameShape = a.eKind == b.eKind && a.a == b.a && a.b == b.b &&
                         (a.eKind != SPageOp::EKind::Create || a.s == b.s) &&
                         (a.eKind != SPageOp::EKind::Attribute || a.s == b.s);
        }
        if (bSameShape)
        {
            for (std::size_t i = 0; i < build.aOps.size(); ++i)
            {
                const SPageOp& a = build.aOps[i];
                const SPageOp& b = last.aOps[i];
                if (a.s == b.s && a.t == b.t)
                    continue;
                if (a.eKind == SPageOp::EKind::SheetText ||
                    (a.eKind == SPageOp::EKind::Attribute && IsOneOf(build.TagOf(a.a), {L"LINK", L"STYLE", L"BASE"})))
                    return false;
                if (a.eKind == SPageOp::EKind::TextNode)
                    plan.aRetexted[std::size_t(a.b)] = true;
                else if (a.eKind != SPageOp::EKind::Create)
                    plan.aChanged[std::size_t(a.a)] = true;
            }
            plan.aElementFrom.resize(build.aBuilt.size());
            std::iota(plan.aElementFrom.begin(), plan.aElementFrom.end(), 0);
            plan.aTextFrom.resize(std::size_t(build.nTexts));
            std::iota(plan.aTextFrom.begin(), plan.aTextFrom.end(), 0);
            return true;
        }
    }

    const SPageTree& now = plan.now.emplace(build.aOps, build.aBuilt.size(), std::size_t(build.nTexts));
    const SPageTree then(last.aOps, last.aElements.size(), last.aTexts.size());
    plan.aElementFrom.assign(build.aBuilt.size(), -1);
    plan.aTextFrom.assign(std::size_t(build.nTexts), -1);
    // Two children agree: texts, or elements of one tag whose own ops are of the same kinds and
    // names in the same order.
    const auto agree = [&](int x, int y)
    {
        if (x < 0 || y < 0)
            return x < 0 && y < 0;
        if (now.aTags[std::size_t(x)] != then.aTags[std::size_t(y)])
            return false;
        const std::vector<std::size_t>& aX = now.aOwn[std::size_t(x)];
        const std::vector<std::size_t>& aY = then.aOwn[std::size_t(y)];
        if (aX.size() != aY.size())
            return false;
        for (std::size_t i = 0; i < aX.size(); ++i)
        {
            const SPageOp& a = build.aOps[aX[i]];
            const SPageOp& b = last.aOps[aY[i]];
            if (a.eKind != b.eKind || (a.eKind == SPageOp::EKind::Attribute && a.s != b.s))
                return false;
        }
        return true;
    };
    // The pairs to match, from the root down.
    std::vector<std::pair<int, int>> aPending{{0, 0}};
    if (!agree(0, 0))
        return false;
    while (!aPending.empty())
    {
        const auto [x, y] = aPending.back();
        aPending.pop_back();
        plan.aElementFrom[std::size_t(x)] = y;
        const bool bSheet = IsOneOf(now.aTags[std::size_t(x)], {L"LINK", L"STYLE", L"BASE"});
        const std::vector<std::size_t>& aX = now.aOwn[std::size_t(x)];
        const std::vector<std::size_t>& aY = then.aOwn[std::size_t(y)];
        for (std::size_t i = 0; i < aX.size(); ++i)
        {
            const SPageOp& a = build.aOps[aX[i]];
            const SPageOp& b = last.aOps[aY[i]];
            if (a.s == b.s && a.t == b.t)
                continue;
            if (bSheet || a.eKind == SPageOp::EKind::SheetText)
                return false;
            plan.aChanged[std::size_t(x)] = true;
        }
        const std::vector<int>& aNow = now.aChildren[std::size_t(x)];
        const std::vector<int>& aThen = then.aChildren[std::size_t(y)];
        const std::size_t nLess = std::min(aNow.size(), aThen.size());
        std::size_t nFront = 0;
        while (nFront < nLess && agree(aNow[nFront], aThen[nFront]))
            ++nFront;
        std::size_t nBack = 0;
        while (nBack < nLess - nFront && agree(aNow[aNow.size() - 1 - nBack], aThen[aThen.size() - 1 - nBack]))
            ++nBack;
        const auto match = [&](int a, int b)
        {
            if (a >= 0)
            {
                aPending.emplace_back(a, b);
                return;
            }
            const std::size_t k = std::size_t(-1 - a);
            plan.aTextFrom[k] = -1 - b;
            plan.aRetexted[k] = build.aOps[now.aTextOp[k]].s != last.aOps[then.aTextOp[std::size_t(-1 - b)]].s;
        };
        for (std::size_t i = 0; i < nFront; ++i)
            match(aNow[i], aThen[i]);
        for (std::size_t i = 0; i < nBack; ++i)
            match(aNow[aNow.size() - 1 - i], aThen[aThen.size() - 1 - i]);
        // Between them, each of this build's children takes the next of the last page's that
        // agrees, a few along at most; the written document's head and body stay; what goes or
        // comes must not hold a sheet.
        const auto remove = [&](int n)
        {
            plan.aRemoved.push_back(n);
            return n < 0 || (n >= 3 && !then.HoldsSheet(n));
        };
        std::size_t j = nFront;
        const std::size_t nThenEnd = aThen.size() - nBack;
        for (std::size_t i = nFront; i + nBack < aNow.size(); ++i)
        {
            std::size_t k = j;
            while (k < nThenEnd && k < j + 8 && !agree(aNow[i], aThen[k]))
                ++k;
            if (k < nThenEnd && k < j + 8)
            {
                for (; j < k; ++j)
                    if (!remove(aThen[j]))
                        return false;
                match(aNow[i], aThen[j++]);
            }
            else if (aNow[i] >= 0 && (aNow[i] < 3 || now.HoldsSheet(aNow[i])))
                return false;
        }
        for (; j < nThenEnd; ++j)
            if (!remove(aThen[j]))
                return false;
    }
    if (last.bRefused)
    {
        // The page's tree may not be the ops' one: only values and texts change.
        if (!plan.aRemoved.empty() || std::find(plan.aElementFrom.begin(), plan.aElementFrom.end(), -1) !=
                                          plan.aElementFrom.end() ||
            std::find(plan.aTextFrom.begin(), plan.aTextFrom.end(), -1) != plan.aTextFrom.end())
            return false;
    }
    return true;
}

// The differences on the page: the last page's nodes that go taken out; this build's ops for
// what it makes anew, each node made anew placed right after its sibling before (or first)
// where its parent stays; a text node's new text; for an element whose attribute values or
// inline style differ, all of its attributes and its style again in their order, so that the
// last of two attributes of one name still wins.
void CHTMLCodeToHTMLDOMContentFiller::SendChanges(SBuild& build, const SLastPage& last, const SPagePlan& plan,
                                                  const CPageLink& document,
                                                  std::vector<CPageLink::Handle>& aElements,
                                                  std::vector<CPageLink::Handle>& aTexts)
{
    Web::CPageBridge& bridge = *document.Live();
    for (std::size_t i = 0; i < aElements.size(); ++i)
        if (plan.aElementFrom[i] >= 0)
            aElements[i] = last.aElements[std::size_t(plan.aElementFrom[i])];
    for (std::size_t i = 0; i < aTexts.size(); ++i)
        if (plan.aTextFrom[i] >= 0)
            aTexts[i] = last.aTexts[std::size_t(plan.aTextFrom[i])];
    for (const int n : plan.aRemoved)
        bridge.Queue(L"remove", {n >= 0 ? last.aElements[std::size_t(n)] : last.aTexts[std::size_t(-1 - n)]});

    const auto handleOf = [&](int n) { return n >= 0 ? aElements[std::size_t(n)] : aTexts[std::size_t(-1 - n)]; };
    // A node made anew under an element that stays goes after its sibling before, or first (only
    // a plan of the trees makes nodes anew).
    const auto place = [&](int nParent, int nChild, const std::pair<int, std::size_t>& at)
    {
        const CPageLink::Handle hBefore =
            at.second ? handleOf(plan.now->aChildren[std::size_t(at.first)][at.second - 1]) : 0;
        bridge.Queue(L"place", {aElements[std::size_t(nParent)], handleOf(nChild), hBefore});
    };
    for (const SPageOp& op : build.aOps)
    {
        const bool bNewElement = op.a >= 0 && plan.aElementFrom[std::size_t(op.a)] < 0;
        switch (op.eKind)
        {
        case SPageOp::EKind::Create:
        case SPageOp::EKind::SheetText:
            if (bNewElement)
                Send(build, op, document, aElements, aTexts);
            break;
        case SPageOp::EKind::Attribute:
        case SPageOp::EKind::Style:
            if (bNewElement || plan.aChanged[std::size_t(op.a)])
                Send(build, op, document, aElements, aTexts);
            break;
        case SPageOp::EKind::Adopt:
        case SPageOp::EKind::AdoptText:
        {
            const bool bText = op.eKind == SPageOp::EKind::AdoptText;
            if ((bText ? plan.aTextFrom : plan.aElementFrom)[std::size_t(op.b)] >= 0)
                break;
            if (bNewElement)
                Send(build, op, document, aElements, aTexts);
            else
                place(op.a, bText ? -1 - op.b : op.b,
                      (bText ? plan.now->aTextAt : plan.now->aElementAt)[std::size_t(op.b)]);
            break;
        }
        case SPageOp::EKind::TextNode:
            if (plan.aTextFrom[std::size_t(op.b)] < 0)
                Send(build, op, document, aElements, aTexts);
            else if (plan.aRetexted[std::size_t(op.b)])
                bridge.Queue(L"data", {aTexts[std::size_t(op.b)], op.s});
            break;
        }
    }
}

void CHTMLCodeToHTMLDOMContentFiller::BuildElement(SBuild& build, SrcPosition codeNode, int nParent)
{
    const SrcNodePtr& pCode = codeNode->data;
    const CodePosition code = pCode->GetCodeIterator();
    const std::wstring& sTag = code->data.m_sName;
    for (const std::wstring& sSkipped : m_aSkippedTags)
        if (CompareNoCase(sTag, sSkipped) == 0)
            return;
    if (sTag == L"tbody" || sTag == L"form")
    {
        BuildChildren(build, codeNode, nParent);
        return;
    }
    const std::wstring sUpper = Upper(sTag);
    int nElement = -1;
    if (sUpper == L"HEAD")
        nElement = build.nHead;
    else if (sUpper == L"BODY")
        nElement = build.nBody;
    const bool bNew = nElement < 0;
    if (bNew)
        nElement = build.Create(sTag);
    if (sUpper == L"HEAD")
        InsertBase(build, nElement);
    SetAttributes(build, code, nElement);
    if (bNew)
        Insert(build, nParent, nElement);
    int nChildParent = nElement;
    if (sUpper == L"TABLE")
    {
        nChildParent = build.Create(L"TBODY");
        build.Append(nElement, nChildParent);
    }
    if (sUpper == L"TITLE")
        return;
    SBuilt& built = build.aBuilt[std::size_t(nElement)];
    built.pCode = pCode;
    built.nDomParent = build.DomHolder(nParent);
    const int nKind = code->data.m_Data;
    if (nKind == XML_ELEMENT || nKind == XML_CLOSED_ELEMENT ||
        (nKind == XML_VOID_ELEMENT && code->parent && code->parent->data.m_sName == L"--XML--"))
        BuildChildren(build, codeNode, nChildParent);
}

void CHTMLCodeToHTMLDOMContentFiller::BuildChildren(SBuild& build, SrcPosition codeNode, int nParent)
{
    const CodePosition code = codeNode->data->GetCodeIterator();
    const CodePosition open = FirstChildOfKind(code, XML_COMPLETE_START_TAG);
    if (!open)
        return;
    const bool bInStyle = build.TagOf(nParent) == L"STYLE";
    QM::SyntaxParser::IObjectInterpreter* pInterpreter = nullptr;
    bool bAsked = false;
    auto place = [&](const wchar_t* p, int nLength)
    {
        if (!p || nLength <= 0)
            return;
        const std::wstring sRaw(p, std::size_t(nLength));
        if (!bAsked && sRaw.find(L'&') != std::wstring::npos)
        {
            pInterpreter = Interpreter();
            bAsked = true;
        }
        PlaceText(build, ConvertText(sRaw, bInStyle, pInterpreter), nParent);
    };
    // The text between two points of the code, read forward through the content's cache.
    auto gap = [&](const QM::Base::CTextPoint& a, const QM::Base::CTextPoint& b)
    {
        int nLength = 0;
        const wchar_t* p = m_pCode->GetTextRange(a.x, a.y, b.x, b.y, nLength);
        place(p, nLength);
    };
    QM::Base::CTextPoint from = open->data.m_ptEnd;
    for (SrcPosition child = codeNode->first_child; child; child = child->next_sibling)
    {
        const CodePosition childCode = child->data->GetCodeIterator();
        gap(from, childCode->data.m_ptStart);
        BuildElement(build, child, nParent);
        from = childCode->data.m_ptEnd;
    }
    if (const CodePosition close = FirstChildOfKind(code, XML_CLOSE_TAG))
        gap(from, close->data.m_ptStart);
    else if (code->data.m_Data == XML_VOID_ELEMENT)
    {
        int nLength = 0;
        const wchar_t* p = m_pCode->GetTextFrom(from.x, from.y, nLength);
        place(p, nLength);
    }
    else
        gap(from, code->data.m_ptEnd);
}

// Where an element goes: the body for one written into the HTML element; a table keeps its rows'
// groups, its caption and its column groups, and its TBODY only rows; any other element inside
// a table or its TBODY goes up to the table's parent, as the browser's own parser does.
void CHTMLCodeToHTMLDOMContentFiller::Insert(SBuild& build, int nParent, int nElement)
{
    const std::wstring& sTag = build.TagOf(nElement);
    int nAt = nParent;
    while (nAt >= 0)
    {
        if (build.TagOf(nAt) == L"HTML")
        {
            if (!build.bBaseInserted && build.nHead >= 0)
                InsertBase(build, build.nHead);
            if (build.nBody >= 0)
                nAt = build.nBody;
        }
        const std::wstring& sAt = build.TagOf(nAt);
        if (sAt != L"TABLE" && sAt != L"TBODY")
            break;
        if (sTag == L"TR")
            break;
        if (IsOneOf(sTag, {L"THEAD", L"TFOOT", L"CAPTION", L"COLGROUP", L"TBODY"}))
        {
            if (sAt == L"TBODY" && build.ParentOf(nAt) >= 0 && build.TagOf(build.ParentOf(nAt)) == L"TABLE")
                nAt = build.ParentOf(nAt);
            break;
        }
        const int nTable = sAt == L"TABLE" ? nAt : build.ParentOf(nAt);
        nAt = build.ParentOf(nTable);
    }
    // An element whose climb runs out of parents (its table was refused a place) goes into
    // the body, where the browser would show it.
    if (nAt < 0)
        nAt = build.nBody >= 0 ? build.nBody : 0;
    build.Append(nAt, nElement);
}

void CHTMLCodeToHTMLDOMContentFiller::PlaceText(SBuild& build, const std::wstring& sText, int nParent)
{
    if (sText.empty() || nParent < 0)
        return;
    const std::wstring& sParent = build.TagOf(nParent);
    if (sParent == L"STYLE")
    {
        build.Op(SPageOp::EKind::SheetText, nParent, -1, sText);
        return;
    }
    if (sParent == L"HEAD")
        return;
    int nAt = nParent;
    while (nAt >= 0 && IsOneOf(build.TagOf(nAt), {L"TABLE", L"TR", L"TBODY", L"THEAD", L"TFOOT"}))
        nAt = build.ParentOf(nAt);
    if (nAt < 0)
        return;
    build.Op(SPageOp::EKind::AdoptText, nAt, build.CreateText(sText));
}

void CHTMLCodeToHTMLDOMContentFiller::SetAttributes(SBuild& build, CodePosition code, int nElement)
{
    const CodePosition open = FirstChildOfKind(code, XML_COMPLETE_START_TAG);
    if (!open)
        return;
    CHTMLElementStyleCode& source = build.aBuilt[std::size_t(nElement)].source;
    std::vector<CodePosition> aAttributes;
    for (CodePosition c = open->first_child; c; c = c->next_sibling)
        if (c->data.m_Data == QM::SyntaxParser::XML_ATTRIBUTE)
            aAttributes.push_back(c);
    // The parser leaves a name or value as it was when a letter or digit is typed into it (it
    // moves the places along and reads the structure again only for other edits): the text
    // itself, from each attribute to the next one in the text, says what the page is to get.
    // The texts are read in text order (the content's reads go forward), the attributes then
    // taken in the order of the code as before.
    std::vector<CodePosition> aInText = aAttributes;
    std::stable_sort(aInText.begin(), aInText.end(),
                     [](CodePosition x, CodePosition y) { return Before(x->data.m_ptStart, y->data.m_ptStart); });
    std::vector<std::wstring> aTexts(aInText.size());
    for (std::size_t k = 0; k < aInText.size(); ++k)
    {
        const QM::Base::CTextPoint& from = aInText[k]->data.m_ptStart;
        const QM::Base::CTextPoint& to = k + 1 < aInText.size() ? aInText[k + 1]->data.m_ptStart : open->data.m_ptEnd;
        int nLength = 0;
        if (const wchar_t* p = m_pCode->GetTextRange(from.x, from.y, to.x, to.y, nLength))
            aTexts[k].assign(p, std::size_t(nLength));
    }
    for (const CodePosition attribute : aAttributes)
    {
        const CodePosition name = GetChildOfKinds(nullptr, attribute, {QM::SyntaxParser::XML_ATTRIBUTE_NAME}, 0);
        if (!name)
            break;
        const CodePosition value = GetChildOfKinds(
            nullptr, attribute, {QM::SyntaxParser::XML_ATTRIBUTE_VALUE_OPEN, QM::SyntaxParser::XML_ATTRIBUTE_VALUE}, 0);
        if (!value)
            continue;
        std::wstring sName = Trimmed(name->data.m_sName);
        std::wstring sValue = Unquoted(value->data.m_sName);
        const std::size_t nAt = std::size_t(std::find(aInText.begin(), aInText.end(), attribute) - aInText.begin());
        ReadAttribute(aTexts[nAt], sName, sValue);
        // The page gets the value as a browser reads it: its character references replaced (a
        // style's "&quot;" is a quote to its CSS); the source record keeps it as written.
        std::wstring sPageValue = sValue;
        if (sValue.find(L'&') != std::wstring::npos)
            if (QM::SyntaxParser::IObjectInterpreter* pInterpreter = Interpreter())
                sPageValue = pInterpreter->ReplaceEntities(sValue);
        if (CompareNoCase(sName, L"style") == 0)
        {
            build.Op(SPageOp::EKind::Style, nElement, -1, sPageValue);
            const CodePosition place = StyleSource(code, value);
            // The value's own node is the source tree's; a template's place is the builder's.
            std::weak_ptr<const void> life;
            if (place == value)
                life = m_pCode->GetTreeLife();
            else
                life = m_pStyleSourcesLife;
            source.SetStyleCode(place, std::move(life), m_pViewEdit, sValue);
        }
        else
            build.Op(SPageOp::EKind::Attribute, nElement, -1, sName, sPageValue);
        source.AddSourceAttribute(sName, sValue);
    }
}

void CHTMLCodeToHTMLDOMContentFiller::ReadAttribute(std::wstring_view sText, std::wstring& sName, std::wstring& sValue)
{
    // A value with server code in it is the parser's to read: its quotes need not pair.
    if (sText.find(L"<?") != std::wstring_view::npos || sText.find(L"<%") != std::wstring_view::npos)
        return;
    // The attribute's place starts at the blank before its name.
    const std::size_t nName = sText.find_first_not_of(L" \t\r\n");
    if (nName == std::wstring_view::npos)
        return;
    sText.remove_prefix(nName);
    const std::size_t nNameEnd = sText.find_first_of(L"= \t\r\n/>");
    if (nNameEnd == 0 || nNameEnd == std::wstring_view::npos)
        return;
    std::size_t i = sText.find_first_not_of(L" \t\r\n", nNameEnd);
    if (i == std::wstring_view::npos || sText[i] != L'=')
        return;
    i = sText.find_first_not_of(L" \t\r\n", i + 1);
    if (i == std::wstring_view::npos || (sText[i] != L'"' && sText[i] != L'\''))
        return;
    const std::size_t nClose = sText.find(sText[i], i + 1);
    if (nClose == std::wstring_view::npos)
        return;
    sName = std::wstring(sText.substr(0, nNameEnd));
    sValue = std::wstring(sText.substr(i + 1, nClose - i - 1));
}

CodePosition CHTMLCodeToHTMLDOMContentFiller::StyleSource(CodePosition element, CodePosition value)
{
    IHTMLInspectorHandlerWraper* pTemplate = nullptr;
    for (ICodeContentHandler* pHandler : m_pCode->GetHandlerStorage()->GetHandlers())
        if (pHandler->IsEnabled())
        {
            pTemplate = dynamic_cast<IHTMLInspectorHandlerWraper*>(pHandler);
            break;
        }
    if (!pTemplate)
        return value;
    const QM::Base::CTextPoint& start = element->data.m_ptStart;
    const QM::Base::CTextPoint from = value->data.m_ptStart;
    const QM::Base::CTextPoint to = value->data.m_ptEnd;
    if (from.y != to.y || !m_pViewEdit)
        return nullptr;
    // The element's place in the source document is right after its "<" and name; the copied
    // text keeps the value's distance from there on the element's line, its column below it.
    QM::SyntaxParser::CIterator mapped(-1, -1);
    try
    {
        pTemplate->MapToSourcePosition(mapped, start.x, start.y);
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
    const int nAfterName = start.x + 1 + int(element->data.m_sName.size());
    const QM::Base::CTextPoint at = from.y == start.y ? QM::Base::CTextPoint(mapped.x + from.x - nAfterName, mapped.y)
                                                      : QM::Base::CTextPoint(from.x, mapped.y + from.y - start.y);
    QM::Editor::IDocBuffer* pBuffer = m_pViewEdit->GetDocBuffer();
    if (at.x < 0 || at.y < 0 || at.y >= pBuffer->GetLinesCount())
        return nullptr;
    QM::Editor::CTextIterator a = pBuffer->Begin();
    a.SetPos(0, at.y);
    const int nLength = to.x - from.x;
    if (at.x + nLength > a.GetCurLineLength())
        return nullptr;
    a.SetPos(at.x, at.y);
    QM::Editor::CTextIterator b = a;
    b.SetPos(at.x + nLength, at.y);
    std::wstring sPage;
    try
    {
        sPage = m_pCode->GetText(from, to);
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
    if (sPage.empty() || pBuffer->GetText(a, b, L"\n") != sPage)
        return nullptr;
    QM::SyntaxParser::SSemanticTreeNode node = value->data;
    node.m_ptStart = at;
    node.m_ptEnd = QM::Base::CTextPoint(at.x + nLength, at.y);
    return m_styleSources.append_top(node);
}

void CHTMLCodeToHTMLDOMContentFiller::InsertBase(SBuild& build, int nHead)
{
    const int nBase = build.Create(L"BASE");
    build.Op(SPageOp::EKind::Attribute, nBase, -1, L"href", m_sBaseReference);
    build.Op(SPageOp::EKind::Attribute, nBase, -1, L"class", L"ElementHighLighter");
    build.Append(nHead, nBase);
    build.bBaseInserted = true;
}

std::wstring CHTMLCodeToHTMLDOMContentFiller::RecordsJson() const
{
    if (!m_pChangeList || m_pChangeList->GetRecords().empty())
        return {};
    std::wstring sRecords = L"[";
    for (const SCSSChangeRecord& record : m_pChangeList->GetRecords())
    {
        sRecords += sRecords.size() > 1 ? L",[" : L"[";
        AppendJson(sRecords, record.sHref);
        sRecords += L',';
        AppendJson(sRecords, record.sSelectorText);
        sRecords += L',';
        AppendJson(sRecords, record.sStyleText);
        sRecords += L']';
    }
    sRecords += L']';
    return sRecords;
}

// The build's answer says which recorded edits were put back; when linked sheets were still
// loading, the agent puts them back as the last one is done and says so in its report of the
// build's serial, which is waited for (no further question to the page).
void CHTMLCodeToHTMLDOMContentFiller::TakeReapplied(Web::CPageBridge& bridge, const Web::SPageValue& answer,
                                                    long long nSerial)
{
    if (!nSerial)
        return;
    const Web::SPageValue* pDone = &answer[L"reapplied"];
    Web::SPageValue report;
    if (pDone->IsNull() && answer[L"pending"].AsInt() > 0)
    {
        try
        {
            report = bridge.WaitForSettled(nSerial);
        }
        catch (const Web::CPageBridgeError&)
        {
            // The page built stays; the edits are still recorded for the next build.
            return;
        }
        pDone = &report[L"reapplied"];
    }
    for (const Web::SPageValue& done : pDone->a)
        m_aReapplied.push_back(done.AsBool());
}

} // namespace QM::PagePeek
