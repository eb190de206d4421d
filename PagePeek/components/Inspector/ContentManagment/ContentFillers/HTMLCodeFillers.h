#pragma once
// The two fillers that make the inspector's page from the document in the editor: the HTML code
// content (one node per element of the document's code tree, in document order) and the page
// builder, which writes a fresh document into the inspector's browser and builds it element by
// element from that content, every element bound to the tag that made it. Then it puts back the
// rule edits the user made in the inspector's CSS.
//
// The browser runs the page in another process. The builder therefore walks the code first and
// notes what the page is to get, then sends it through the page bridge's queue and asks twice
// per build: once for the written document's root, head and body, once, at the end, for the
// document-order index of every element it made (the key its DOM node is bound by) and the
// children the page refused; the same question puts back the recorded rule edits, which the
// agent applies once the new document's linked sheets have loaded (a rule edit recorded while the
// build waited for the page is put back after that answer). When the walk makes what the
// last build made but for texts, attribute values and inline styles (a character typed into a
// text), the page of the last build takes just those differences, and the build asks once: no
// new document, no sheets loaded again, no page laid out from nothing.

#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerImpl.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::Editor
{
class IViewEdit;
}
namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class IObjectInterpreter;
}
namespace Web
{
class CPageBridge;
struct SPageValue;
}

namespace QM::PagePeek
{

class CCSSStyleRuleWrap;
class CHtmlDomDocumentWrapIE;
class CHtmlElementIE;
class CPageLink;

class CHTMLCodeContentFiller : public CContentCreatorImpl<CHTMLCodeContentNode>
{
public:
    CHTMLCodeContentFiller(CNodeBindStorage* pBindStorage, CHTMLCodeContent* pContent);

    // The document type the tree starts with, and a node per element below the code's top
    // node, each with a bind of its own. The parser keeps an element's children in an order of
    // its own; the nodes come in the order of the text.
    std::shared_ptr<IContentNode> Fill(DestPosition root) override;

private:
    void BuildChildren(CodePosition code, DestPosition at);

    CHTMLCodeContent* m_pContent;
};

// One rule edit made in the inspector: the new style text, and the rule's sheet address and
// selector as the page gave them.
struct SCSSChangeRecord
{
    std::wstring sStyleText;
    std::wstring sHref;
    std::wstring sSelectorText;
};

// The rule edits applied to the page, kept across its rebuilds.
class CCSSChangeList
{
public:
    void Record(const std::wstring& sStyleText, CCSSStyleRuleWrap& rule);
    void Clear() { m_aRecords.clear(); }
    const std::vector<SCSSChangeRecord>& GetRecords() const { return m_aRecords; }
    // The records of rules of one sheet say what its text says now: fnText gives the style
    // text of the sheet's rule of a selector (false when the sheet has none), fnOfSheet tells a
    // record's sheet address from another's. A record whose rule is gone goes.
    void Restate(const std::function<bool(const std::wstring& sHref)>& fnOfSheet,
                 const std::function<bool(const std::wstring& sSelector, std::wstring& sText)>& fnText);

private:
    std::vector<SCSSChangeRecord> m_aRecords;
};

class CHTMLCodeToHTMLDOMContentFiller : public CContentToContentBinderImpl<CHTMLCodeContentNode, CHTMLDOMContentNode>
{
public:
    // The base reference: where the page's relative references resolve (the document's folder
    // as a file: URL with a trailing "/"). The application's parser component replaces the
    // character references of texts; without one they stay as written.
    CHTMLCodeToHTMLDOMContentFiller(CNodeBindStorage* pBindStorage, CHTMLCodeContent* pCodeContent,
                                    QM::Editor::IViewEdit* pViewEdit, CHTMLDOMContent* pDomContent,
                                    std::wstring sBaseReference, QM::SDK::IApplication* pApp = nullptr);
    ~CHTMLCodeToHTMLDOMContentFiller() override;

    // Records the DOM node in the bind of its code node.
    void AddNodeBind(const SrcNodePtr& pSource, const DestNodePtr& pDestination) override;
    DestPosition CreateDestRoot(DestPosition position) override;
    // The build. CContentFillerException when the page has no document or does not answer.
    std::shared_ptr<IContentNode> Bind(SrcPosition srcRoot, DestPosition destRoot) override;

    // The next build makes a new document, whose sheets load their files anew: a style sheet's
    // text changed in its editor (an undo there) is not what the page's live sheet holds.
    void LoadSheetsAnew();
    // Work done once the page the next build makes has been shown (see CPageBridge::WhenShown),
    // and posted to the loop when that build ends without giving the page its batch. None:
    // nothing waits.
    void RunOnceShown(std::function<void()> fnWork) { m_fnOnceShown = std::move(fnWork); }
    void SetChangeList(CCSSChangeList* pChangeList) { m_pChangeList = pChangeList; }
    CCSSChangeList* GetChangeList() const { return m_pChangeList; }
    const std::wstring& GetBaseReference() const { return m_sBaseReference; }
    // Of the last build: the round trips to the page (1: a new document's write or the changes
    // to the page in place go with the build's question), and which recorded edits were put back.
    std::uint64_t GetLastRoundTrips() const { return m_nLastRoundTrips; }
    const std::vector<bool>& GetLastReapplied() const { return m_aReapplied; }

    // A text between tags as the page shows it: comments (outside a style) and closing tags
    // dropped, blanks folded outside a style, each line break one blank, character references
    // replaced through the interpreter's table (none: left as written).
    static std::wstring ConvertText(const std::wstring& sRaw, bool bInStyle,
                                    QM::SyntaxParser::IObjectInterpreter* pInterpreter);

private:
    struct SPageOp;
    struct SLastPage;
    struct SBuilt;
    struct SBuild;

    void BuildElement(SBuild& build, SrcPosition codeNode, int nParent);
    void BuildChildren(SBuild& build, SrcPosition codeNode, int nParent);
    void Insert(SBuild& build, int nParent, int nElement);
    void PlaceText(SBuild& build, const std::wstring& sText, int nParent);
    void SetAttributes(SBuild& build, CodePosition code, int nElement);
    // The name and the quoted value of an attribute's text as the source has it now (from its
    // name to the next attribute or the tag's end); both left as they are for a text of another
    // form (a value without quotes, one whose closing quote is missing).
    static void ReadAttribute(std::wstring_view sText, std::wstring& sName, std::wstring& sValue);
    void InsertBase(SBuild& build, int nHead);
    // The element's wrapper, made with what its source says at the first need.
    static CHtmlElementIE& Wrapper(SBuild& build, int n, const CPageLink& document,
                                   const std::vector<long long>& aElements);
    static void Send(SBuild& build, const SPageOp& op, const CPageLink& document, std::vector<long long>& aElements,
                     std::vector<long long>& aTexts);
    // Sends the op at i together with the ops after it that the page takes as one command with
    // it; answers the index of the next op to send.
    static std::size_t SendJoined(SBuild& build, std::size_t i, const CPageLink& document,
                                  std::vector<long long>& aElements, std::vector<long long>& aTexts);
    struct SPageTree;
    struct SPagePlan;
    bool ChangesInPlace(const SBuild& build, const SLastPage& last, const CHtmlDomDocumentWrapIE& document,
                        const std::wstring& sDocType, SPagePlan& plan) const;
    static void SendChanges(SBuild& build, const SLastPage& last, const SPagePlan& plan, const CPageLink& document,
                            std::vector<long long>& aElements, std::vector<long long>& aTexts);
    std::wstring RecordsJson() const;
    void TakeReapplied(Web::CPageBridge& bridge, const Web::SPageValue& answer, long long nSerial);
    // The records as they are now onto the page, when they differ from those it was given.
    void PutBackLateEdits(Web::CPageBridge& bridge, std::wstring sPutBack, bool bSheetsPending);
    QM::SyntaxParser::IObjectInterpreter* Interpreter();
    // Where an inline style's value is written back: the value's node of the code itself; for
    // the page a plug-in makes of a template, a node of the value's place in the template (the
    // plug-in maps the element there), made only where the template holds the value's very
    // text, else none: a value a template does not hold as written is edited in the page alone.
    CodePosition StyleSource(CodePosition element, CodePosition value);

    CHTMLCodeContent* m_pCode;
    CHTMLDOMContent* m_pDom;
    QM::Editor::IViewEdit* m_pViewEdit;
    std::wstring m_sBaseReference;
    QM::SDK::IApplication* m_pApp;
    std::vector<std::wstring> m_aSkippedTags;
    CCSSChangeList* m_pChangeList = nullptr;
    std::function<void()> m_fnOnceShown;
    std::uint64_t m_nLastRoundTrips = 0;
    std::vector<bool> m_aReapplied;
    std::unique_ptr<SLastPage> m_pLast;
    // The template places of this build's inline styles (StyleSource), and the build's before,
    // each with the life its elements' style records are given.
    SemanticTree m_styleSources;
    SemanticTree m_styleSourcesBefore;
    std::shared_ptr<const int> m_pStyleSourcesLife = std::make_shared<const int>(0);
    std::shared_ptr<const int> m_pStyleSourcesBeforeLife;
};

} // namespace QM::PagePeek
