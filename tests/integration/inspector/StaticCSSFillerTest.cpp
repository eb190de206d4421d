// The filler of a style sheet file's content over CSS documents opened in the running host and
// parsed by their own parser: the rules it makes with their declarations, the code style sheet
// beside them, the first-refresh signal through the real filler manager, and what the filler
// framework it stands on promises (the binder's Fill, the removal of a node that is not there,
// the unbinding that skips a subtree whose bind went first).

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "tests/integration/inspector/InspectorTextHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace InspectorTest;
using namespace QM::PagePeek;

// "selector{style text}" per wrap of the sheet, in its order.
std::vector<std::wstring> WrapsOf(CCodeStyleSheetWrap& sheet)
{
    std::vector<std::wstring> a;
    for (const std::shared_ptr<CHtmlStyleSheetRuleWrap>& p : sheet.GetRules())
        a.push_back(p->GetSelectorText() + L"{" + p->GetStyle()->GetStyleText() + L"}");
    return a;
}

// "selector: name:value;..." per rule node of the root.
std::vector<std::wstring> RulesOf(const std::shared_ptr<IContentNode>& pRoot)
{
    std::vector<std::wstring> a;
    auto pNode = std::dynamic_pointer_cast<CStaticCSSCodeNode>(pRoot);
    if (!pNode)
        return {L"<no static root>"};
    for (const auto& pRule : pNode->GetRules()->GetRules())
    {
        std::wstring s = pRule->GetSelector() + L":";
        for (CStaticCSSCodeProperty* pProperty : pRule->GetProperties())
            s += L" " + pProperty->Dump(L"");
        a.push_back(s);
    }
    return a;
}

class StaticCSSHost : public DocTest::CDocFixture
{
protected:
    // The file opened, parsed, and its content set up as the CSS document opener does.
    bool OpenSheet(const std::wstring& sName, const std::string& sBytes)
    {
        m_pDoc = Open(sName, sBytes);
        m_pTree = m_pDoc ? ParseNow(dynamic_cast<QM::SDK::IDocument*>(m_pDoc), L"CSS") : nullptr;
        if (!m_pTree)
            return false;
        m_pContent = std::make_unique<CStaticCSSCodeContent>();
        m_pContent->SetDocBuffer(BufferOf(m_pDoc));
        m_pContent->SetHRef(File(sName));
        m_pContent->Init();
        m_pContent->SetCodeTree(m_pTree);
        m_pFiller = std::make_shared<CStaticCSSCodeFiller>(&m_binds, m_pContent.get(), nullptr);
        return true;
    }

    CNodeBindStorage m_binds;
    CQuillmereDoc* m_pDoc = nullptr;
    HostTree* m_pTree = nullptr;
    std::unique_ptr<CStaticCSSCodeContent> m_pContent;
    std::shared_ptr<CStaticCSSCodeFiller> m_pFiller;
};

TEST_F(StaticCSSHost, ASheetsRulesBecomeRuleNodesAndWrapsInFileOrder)
{
    struct SCase
    {
        const char* szWhat;
        const char* szSheet;
        std::vector<std::wstring> aRules;
        std::vector<std::wstring> aWraps;
        // Where each wrap's selector begins in the file (line, column), which the CSS pane's
        // label of the rule names.
        std::vector<std::pair<int, int>> aPlaces;
    } aCases[] = {
        {"no rules at all", "/* nothing but a comment */\n", {}, {}, {}},
        {"an empty file", "", {}, {}, {}},
        {"the second declaration has no value: the first stays, nothing after it comes",
         "a { color: red; margin; padding: 0 }\n",
         {L"a: color: red;"},
         {L"a{ color: red; margin; padding: 0 }"},
         {{0, 0}}},
        {"two rules with one selector stay two, in file order",
         "p { color: red }\nem { font-style: normal }\np { color: blue }\n",
         {L"p: color: red;", L"em: font-style: normal;", L"p: color: blue;"},
         {L"p{ color: red }", L"em{ font-style: normal }", L"p{ color: blue }"},
         {{0, 0}, {1, 0}, {2, 0}}},
        {"a rule over several lines keeps its line breaks",
         "div.box > a:hover {\n  color: #333;\n  margin: 0 auto;\n}\n",
         {L"div.box > a:hover: color: #333; margin: 0 auto;"},
         {L"div.box > a:hover{\n  color: #333;\n  margin: 0 auto;\n}"},
         {{0, 0}}},
        {"a rule without declarations", "hr {}\n", {L"hr:"}, {L"hr{}"}, {{0, 0}}},
        {"a selector after a comment, indented, its body on the next line",
         "/* head */\n  h1.title\n{ color: red }\n  em { margin: 0 }\n",
         {L"h1.title: color: red;", L"em: margin: 0;"},
         {L"h1.title{ color: red }", L"em{ margin: 0 }"},
         {{1, 2}, {3, 2}}},
    };
    int nFile = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        ASSERT_TRUE(OpenSheet(L"sheet" + std::to_wstring(nFile++) + L".css", c.szSheet));
        const std::shared_ptr<IContentNode> pRoot = m_pFiller->Refill();
        EXPECT_EQ(RulesOf(pRoot), c.aRules) << Brief(m_pTree);
        EXPECT_EQ(WrapsOf(*m_pContent->GetCodeStyleSheet()), c.aWraps) << Brief(m_pTree);
        // Both lists of the sheet hold the same rules.
        const auto& aCode = m_pContent->GetCodeStyleSheet()->GetCodeRules();
        const auto aRules = m_pContent->GetCodeStyleSheet()->GetRules();
        ASSERT_EQ(aCode.size(), aRules.size());
        std::vector<std::pair<int, int>> aPlaces;
        for (std::size_t i = 0; i < aCode.size(); ++i)
        {
            EXPECT_EQ(static_cast<CHtmlStyleSheetRuleWrap*>(aCode[i].get()), aRules[i].get());
            aPlaces.emplace_back(aCode[i]->GetSourceLine(), aCode[i]->GetSourceColumn());
        }
        EXPECT_EQ(aPlaces, c.aPlaces) << Brief(m_pTree);
        // The filled root is handed on, not hung into the content; no binds are made here.
        EXPECT_EQ(m_pContent->Dump(), L"RootNode\r\n");
        EXPECT_TRUE(m_binds.GetBindMap(m_pContent.get()).empty());
    }
}

// The sheet is made anew at each fill, from the text the file has now.
TEST_F(StaticCSSHost, RefillingKeepsOneWrapPerRuleAndReadsTheChangedText)
{
    ASSERT_TRUE(OpenSheet(L"site.css", "body { margin: 0 }\nh1 { color: navy }\n"));
    m_pFiller->Refill();
    m_pFiller->Refill();
    EXPECT_EQ(WrapsOf(*m_pContent->GetCodeStyleSheet()),
              (std::vector<std::wstring>{L"body{ margin: 0 }", L"h1{ color: navy }"}));

    QM::Editor::IDocBuffer* pBuffer = BufferOf(m_pDoc);
    QM::Editor::CTextIterator at = pBuffer->Begin();
    at.SetPos(16, 0);
    pBuffer->InsertText(at, L"; padding: 4px");
    ASSERT_EQ(pBuffer->GetText(L"\n"), L"body { margin: 0; padding: 4px }\nh1 { color: navy }\n");
    HostTree* pTree = ParseCaughtUp(dynamic_cast<QM::SDK::IDocument*>(m_pDoc), pBuffer, L"CSS");
    ASSERT_NE(pTree, nullptr);
    m_pContent->SetCodeTree(pTree);
    const std::shared_ptr<IContentNode> pRoot = m_pFiller->Refill();
    EXPECT_EQ(RulesOf(pRoot), (std::vector<std::wstring>{L"body: margin: 0; padding: 4px;", L"h1: color: navy;"}));
    EXPECT_EQ(WrapsOf(*m_pContent->GetCodeStyleSheet()),
              (std::vector<std::wstring>{L"body{ margin: 0; padding: 4px }", L"h1{ color: navy }"}));
}

TEST_F(StaticCSSHost, TheFirstRefreshOfTheManagerFiresTheSignalOnce)
{
    ASSERT_TRUE(OpenSheet(L"first.css", "a { color: red }\n"));
    CContentFillerManager manager(&m_binds, nullptr, &DocTest::Host());
    manager.AddFiller(m_pFiller);
    manager.Init();
    int nFired = 0;
    m_pFiller->sigFirstRefreshDone.connect([&] { ++nFired; });
    EXPECT_EQ(nFired, 0);
    manager.Refresh(m_pContent.get(), m_pContent->GetRootNode(), false);
    EXPECT_EQ(nFired, 1);
    EXPECT_EQ(m_pContent->GetCodeStyleSheet()->GetRules().size(), 1u);
    manager.Refresh(m_pContent.get(), m_pContent->GetRootNode(), false);
    manager.Refresh(nullptr, nullptr, true);
    EXPECT_EQ(nFired, 1);
    EXPECT_EQ(m_pFiller->GetName(), L"StaticCSSCodeFiller");
    EXPECT_EQ(m_pFiller->GetSourceContent(), m_pContent.get());
    EXPECT_EQ(m_pFiller->GetDestContent(), m_pContent.get());
}

TEST_F(StaticCSSHost, ContentsAreFoundByTheirExactAddressAndImportsInOrder)
{
    ASSERT_TRUE(OpenSheet(L"Theme.css",
                          "@import url(\"reset.css\");\n@import 'print.css' print;\n"
                          "body { margin: 0 }\n@import \"late.css\";\n"));
    const std::wstring sPath = File(L"Theme.css");
    EXPECT_EQ(m_pFiller->FindContentByHRef(sPath), m_pContent.get());
    EXPECT_EQ(m_pFiller->FindContentByHRef(File(L"theme.css")), nullptr);
    EXPECT_EQ(m_pFiller->FindContentByHRef(sPath + L" "), nullptr);
    EXPECT_EQ(m_pFiller->FindContentByHRef(L""), nullptr);

    const std::vector<std::wstring> aExpected = {L"reset.css", L"print.css", L"late.css"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_pContent->GetImportHRef(i), aExpected[std::size_t(i)]) << i << "\n" << Brief(m_pTree);
    EXPECT_EQ(m_pContent->GetImportHRef(3), L"");
    EXPECT_EQ(m_pContent->GetImportHRef(-1), L"");
    EXPECT_EQ(m_pContent->GetReferenceCount(), 3);
}

// A destination that keeps its nodes' bind keys apart: the CSS pane's content, whose nodes are
// keyed by themselves.
class CTreeCreator : public CContentCreatorImpl<CDynCSSCodeContentNode>
{
public:
    CTreeCreator(CNodeBindStorage* pBinds, CDynCSSCodeContent* pContent)
        : CContentCreatorImpl(pBinds, pContent, pContent, L"TreeCreator")
    {
    }
    // Two children under the root, the first with two of its own; each bound.
    std::shared_ptr<IContentNode> Fill(DestPosition root) override
    {
        m_aNodes.clear();
        DestPosition first = Add(root);
        Add(first);
        Add(first);
        Add(root);
        return root->data;
    }
    DestPosition Add(DestPosition parent)
    {
        auto p = std::make_shared<CDynCSSCodeContentNode>(0);
        m_aNodes.push_back(p);
        AddNodeBind(nullptr, p);
        return AppendNode(parent, p);
    }
    std::vector<std::shared_ptr<CDynCSSCodeContentNode>> m_aNodes;
};

class CNoBinder : public CContentToContentBinderImpl<CDynCSSCodeContentNode, CDynCSSCodeContentNode>
{
public:
    CNoBinder(CNodeBindStorage* pBinds, CDynCSSCodeContent* pSource, CDynCSSCodeContent* pDest)
        : CContentToContentBinderImpl(pBinds, pSource, pSource, pDest, pDest, L"NoBinder")
    {
    }
    void AddNodeBind(const SrcNodePtr&, const DestNodePtr&) override {}
    DestPosition CreateDestRoot(DestPosition position) override { return position; }
    std::shared_ptr<IContentNode> Bind(SrcPosition, DestPosition destRoot) override
    {
        ++m_nBuilds;
        return destRoot ? destRoot->data : nullptr;
    }
    int m_nBuilds = 0;
};

TEST(FillerFramework, UnbindSkipsTheSubtreeOfANodeWhoseBindWentFirst)
{
    CNodeBindStorage binds;
    CDynCSSCodeContent content(nullptr);
    content.Init();
    CTreeCreator creator(&binds, &content);
    creator.Refill();
    ASSERT_EQ(creator.m_aNodes.size(), 4u);
    const auto& a = creator.m_aNodes;
    // The first child's bind is gone already: its two children keep theirs.
    binds.Unbind(a[0].get(), &content);
    creator.Unbind();
    EXPECT_NO_THROW(binds.FindBind(a[1].get(), &content));
    EXPECT_NO_THROW(binds.FindBind(a[2].get(), &content));
    EXPECT_THROW(binds.FindBind(a[3].get(), &content), CNoSuchNodeBindException);

    // Refilling leaves only the root and the new nodes.
    creator.Refill();
    EXPECT_EQ(content.GetContentNodeTree()->size(), 5u);
}

TEST(FillerFramework, TheFailuresNameTheirFileAndLine)
{
    CNodeBindStorage binds;
    CDynCSSCodeContent source(nullptr);
    CDynCSSCodeContent dest(nullptr);
    source.Init();
    dest.Init();
    CNoBinder binder(&binds, &source, &dest);
    try
    {
        binder.Fill(dest.GetContentNodeTree()->begin());
        ADD_FAILURE() << "a binder's Fill must raise";
    }
    catch (const QM::Base::CNotImplementedYetError& e)
    {
        EXPECT_EQ(e.GetLine(), 239);
        EXPECT_EQ(e.GetFile(), "contentfillerimpl");
    }
    // Its Refill builds through Bind, also over a destination without a root.
    EXPECT_EQ(binder.Refill(), dest.GetRootNode());
    CDynCSSCodeContent bare(nullptr);
    CNoBinder overBare(&binds, &source, &bare);
    EXPECT_NO_THROW(overBare.Refill());
    EXPECT_EQ(binder.m_nBuilds + overBare.m_nBuilds, 2);

    CTreeCreator creator(&binds, &dest);
    try
    {
        creator.RemoveNode(std::make_shared<CDynCSSCodeContentNode>(0), dest.GetContentNodeTree());
        ADD_FAILURE() << "removing a node that is not in the tree must raise";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetLine(), 68);
        EXPECT_EQ(e.GetFile(), "ContentFillerImpl");
        EXPECT_NE(e.GetNarrowMessage().find("it != pTree->end()"), std::string::npos);
    }

    CCodeStyleSheetRuleWrap wrap(nullptr, nullptr);
    try
    {
        wrap.GetNative();
        ADD_FAILURE() << "a code rule has no page object";
    }
    catch (const QM::Base::CNotImplementedYetError& e)
    {
        EXPECT_EQ(e.GetLine(), 132);
        EXPECT_EQ(e.GetFile(), "codestylesheetwrap");
    }
    try
    {
        wrap.GetStyle()->GetParentStyleSheet();
        ADD_FAILURE() << "a code rule's style has no page sheet";
    }
    catch (const QM::Base::CNotImplementedYetError& e)
    {
        EXPECT_EQ(e.GetLine(), 53);
        EXPECT_EQ(e.GetFile(), "codestylesheetwrap");
    }
    // The file is the rule's text: the wrap does not take one.
    wrap.SetStyleText(L"color: red");
    wrap.GetStyle()->SetStyleText(L"color: blue");
    EXPECT_EQ(wrap.GetStyle()->GetStyleText(), L"color: red");
}

} // namespace
