// The code contents of the inspector and their default text source over documents open in the
// running host: text between positions, the whole text, the semantic tree of the document's own
// parser, the text cache the fillers read ranges from, the style sheets a CSS document imports,
// and a plug-in's text source in place of the document's.

#include "Interface/Editor/IDocBuffer.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CodeContentHandler.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/Utils/NodeManipulator.h"
#include "tests/integration/inspector/InspectorTextHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace
{

using namespace InspectorTest;
using namespace QM::PagePeek;
using QM::SyntaxParser::CIterator;

// What a returned range reads: every character it says it has.
std::wstring Returned(const wchar_t* p, int nLength)
{
    return p ? std::wstring(p, static_cast<std::size_t>(nLength)) : L"<null>";
}
std::wstring RangeOf(CCodeContentFly& content, int col1, int line1, int col2, int line2)
{
    int nLength = -1;
    const wchar_t* p = content.GetTextRange(col1, line1, col2, line2, nLength);
    return Returned(p, nLength);
}
std::wstring FromOf(CCodeContentFly& content, int col, int line)
{
    int nLength = -1;
    const wchar_t* p = content.GetTextFrom(col, line, nLength);
    return Returned(p, nLength);
}

class CodeContentsHost : public DocTest::CDocFixture
{
protected:
    // The document's buffer; the test fails when it does not open.
    QM::Editor::IDocBuffer* OpenBuffer(const std::wstring& sName, const std::string& sBytes)
    {
        m_pDoc = Open(sName, sBytes);
        return BufferOf(m_pDoc);
    }
    HostTree* OpenTree(const std::wstring& sName, const std::string& sBytes, const std::wstring& sLanguage,
                           bool bXml = false)
    {
        m_pDoc = Open(sName, sBytes);
        return m_pDoc ? ParsedTree(dynamic_cast<QM::SDK::IDocument*>(m_pDoc), sLanguage, bXml) : nullptr;
    }

    CQuillmereDoc* m_pDoc = nullptr;
};

TEST_F(CodeContentsHost, TheDefaultHandlerReadsTheDocumentsBuffer)
{
    QM::Editor::IDocBuffer* pBuffer = OpenBuffer(L"two.html", "ab\ncd");
    ASSERT_NE(pBuffer, nullptr);
    CCodeContentHandler handler(pBuffer);
    EXPECT_TRUE(handler.IsEnabled());
    EXPECT_EQ(handler.GetText(CIterator(1, 0), CIterator(1, 1)), L"b\nc");
    EXPECT_EQ(handler.GetText(CIterator(1, 0), CIterator(1, 0)), L"");
    EXPECT_EQ(handler.GetText(CIterator(0, 1), CIterator(2, 1)), L"cd");
    EXPECT_EQ(handler.GetAllText(), L"ab\ncd");
    EXPECT_EQ(handler.GetTextSource(), nullptr);

    // A Windows file's lines come joined by "\n" all the same.
    QM::Editor::IDocBuffer* pCrLf = OpenBuffer(L"crlf.html", "<p>\r\nx\r\n</p>\r\n");
    ASSERT_NE(pCrLf, nullptr);
    CCodeContentHandler crlf(pCrLf);
    EXPECT_EQ(crlf.GetAllText(), L"<p>\nx\n</p>\n");
    EXPECT_EQ(crlf.GetText(CIterator(2, 0), CIterator(1, 2)), L">\nx\n<");

    // No buffer yet: empty answers, no failure.
    CCodeContentHandler none(nullptr);
    EXPECT_EQ(none.GetAllText(), L"");
    EXPECT_EQ(none.GetText(CIterator(0, 0), CIterator(3, 2)), L"");
}

TEST_F(CodeContentsHost, TheHandlerKeepsACopyOfTheTreeThatOutlivesTheParsersOwn)
{
    HostTree* pParsed = OpenTree(L"copy.html", "<ul>\n<li class=\"a\">one</li>\n<li>two</li>\n</ul>\n", L"HTML", true);
    ASSERT_NE(pParsed, nullptr);
    auto pOriginal = std::make_unique<HostTree>(*pParsed);
    const std::string sBrief = Brief(pOriginal.get());
    CCodeContentHandler handler(nullptr);
    handler.SetTree(pOriginal.get());
    ASSERT_NE(handler.GetTextSource(), nullptr);
    EXPECT_NE(handler.GetTextSource(), pOriginal.get());
    pOriginal.reset();
    EXPECT_EQ(Brief(handler.GetTextSource()), sBrief);
    // Every payload came along, the regions too.
    TreePosition li = FindKind(handler.GetTextSource(), QM::SyntaxParser::XML_ATTRIBUTE, L"class");
    ASSERT_NE(li, nullptr) << sBrief;
    EXPECT_NE(li->data.m_pRegion, nullptr);
    handler.SetTree(nullptr);
    EXPECT_EQ(handler.GetTextSource(), nullptr);
}

TEST(CodeContents, EveryContentsNamesRootAndAddress)
{
    struct SCase
    {
        std::function<std::unique_ptr<IContent>()> fnMake;
        const wchar_t* szName;
        const wchar_t* szMetaType;
        const wchar_t* szRootClass;
        std::optional<std::wstring> sHRef;
    } aCases[] = {
        {[] { return std::make_unique<CHTMLCodeContent>(nullptr); }, L"HTMLCodeContent", L"CHTMLCodeContent",
         L"CHTMLCodeContentNode", std::nullopt},
        {[] { return std::make_unique<CDynCSSCodeContent>(nullptr); }, L"CodeContent", L"CDynCSSCodeContent",
         L"CDynCSSCodeContentNode", L"DynamicHRef"},
        {[] { return std::make_unique<CStaticCSSCodeContent>(); }, L"CodeContent", L"CStaticCSSCodeContent",
         L"CStaticCSSCodeNode", L""},
        {[] { return std::make_unique<CHTMLDOMContent>(nullptr, nullptr); }, L"HTMLDOMContent", L"CHTMLDOMContent",
         L"CHTMLDOMContentNode", std::nullopt},
        {[] { return std::make_unique<CBufferCSSContent>(); }, L"CBufferCSSContent", L"CBufferCSSContent",
         L"CBufferCSSSectionNode", std::nullopt},
        {[] { return std::make_unique<CBufferCSSCodeContent>(); }, L"CBufferCSSCodeContent",
         L"CBufferCSSCodeContent", L"CBufferCSSSectionNode", std::nullopt},
    };
    for (const SCase& c : aCases)
    {
        std::unique_ptr<IContent> pContent = c.fnMake();
        SCOPED_TRACE(Narrow(c.szMetaType));
        EXPECT_EQ(pContent->GetName(), c.szName);
        EXPECT_EQ(pContent->GetContentMetaType(), c.szMetaType);
        EXPECT_TRUE(pContent->IsEmpty());
        pContent->Init();
        EXPECT_FALSE(pContent->IsEmpty());
        ASSERT_NE(pContent->GetRootNode(), nullptr);
        EXPECT_EQ(pContent->GetRootNode()->GetNodeMetaType(), c.szRootClass);
        EXPECT_TRUE(std::dynamic_pointer_cast<CContentNodeImpl>(pContent->GetRootNode())->IsRoot());
        EXPECT_EQ(pContent->Dump(), L"RootNode\r\n");
        auto* pCss = dynamic_cast<CCSSCodeContent*>(pContent.get());
        EXPECT_EQ(pCss != nullptr, c.sHRef.has_value());
        if (pCss)
        {
            EXPECT_EQ(pCss->GetHRef(), *c.sHRef);
        }
        if (auto* pCode = dynamic_cast<CCodeContentImpl*>(pContent.get()))
        {
            // Initialised before it got its pane's buffer: the default handler answers empty.
            EXPECT_EQ(pCode->GetContent(), pContent.get());
            EXPECT_EQ(pCode->GetAllText(), L"");
            EXPECT_EQ(pCode->GetText(CIterator(0, 0), CIterator(1, 0)), L"");
            EXPECT_EQ(pCode->GetCodeTree(), nullptr);
        }
    }

    CStaticCSSCodeContent sheet;
    sheet.SetHRef(L"css/site.css");
    EXPECT_EQ(sheet.GetHRef(), L"css/site.css");
    EXPECT_EQ(sheet.GetStyleSheet()->GetHref(), L"css/site.css");
    CDynCSSCodeContent pane(nullptr);
    EXPECT_EQ(pane.GetChangingFlag(), 0);
    EXPECT_EQ(pane.GetLockFlag(), 0);
    EXPECT_EQ(pane.GetSkipOnceFlag(), 0);
}

TEST(CodeContents, TextNeedsAHandlerAndATreeNeedsInit)
{
    CHTMLCodeContent content(nullptr);
    EXPECT_THROW(content.GetAllText(), CMissingHandlersException);
    HostTree tree;
    try
    {
        content.SetCodeTree(nullptr);
        ADD_FAILURE() << "a null tree taken";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetNarrowMessage(), "Critical error: pCodeTree");
    }
    EXPECT_THROW(content.SetCodeTree(&tree), QM::Base::CCriticalError);
    content.Init();
    content.SetCodeTree(&tree);
    EXPECT_NE(content.GetCodeTree(), nullptr);
}

TEST_F(CodeContentsHost, FindNodeFindsTheNodeOfASemanticNodeWhateverItsWalk)
{
    HostTree* pTree = OpenTree(L"find.php",
                                   "<?php $items = array_map(fn(int $n): int => $n * 2, [1, 2]); ?>\n"
                                   "<div id=\"list\"><p>first</p><p class=\"x\">second</p></div>\n",
                                   L"HTML", true);
    ASSERT_NE(pTree, nullptr);
    CHTMLCodeContent content(nullptr);
    content.Init();
    content.SetCodeTree(pTree);
    HostTree* pCopy = content.GetCodeTree();
    ASSERT_NE(pCopy, nullptr);
    TreePosition div = FindNodeAt(pCopy, 3, 1);
    TreePosition second = FindNodeAt(pCopy, 42, 1);
    ASSERT_NE(div, nullptr) << Brief(pCopy);
    ASSERT_NE(second, nullptr) << Brief(pCopy);
    ASSERT_NE(div, second);

    auto* pNodes = content.GetContentNodeTree();
    auto root = pNodes->begin();
    // The filler made the div's node to be walked without its children.
    auto pDiv = std::make_shared<CHTMLCodeContentNode>(div, 0, true);
    auto itDiv = pNodes->append_child(root, pDiv);
    auto pSecond = std::dynamic_pointer_cast<CHTMLCodeContentNode>(content.CreateNode(second));
    ASSERT_NE(pSecond, nullptr);
    pNodes->append_child(itDiv, pSecond);

    EXPECT_EQ(content.FindNode(div), pDiv);
    EXPECT_EQ(content.FindNode(second), pSecond);
    // Through the code face, as the navigators ask.
    ICodeContent& face = content;
    EXPECT_EQ(face.FindNode(second), pSecond);
    // The first p is wrapped by no node; an attribute is no element at all.
    TreePosition first = FindNodeAt(pCopy, 22, 1);
    ASSERT_NE(first, nullptr);
    for (TreePosition unwrapped : {first, FindKind(pCopy, QM::SyntaxParser::XML_ATTRIBUTE, L"class"), TreePosition{}})
    {
        try
        {
            content.FindNode(unwrapped);
            ADD_FAILURE() << "found a node for " << (unwrapped ? Narrow(unwrapped->data.m_sName) : "nothing");
        }
        catch (const QM::Base::CCriticalError& e)
        {
            EXPECT_EQ(e.GetNarrowMessage(), "Critical error: itNode != m_pContentNodeTree->end()");
        }
    }
    EXPECT_THROW(content.CreateNode(FindKind(pCopy, QM::SyntaxParser::XML_ATTRIBUTE, L"class")),
                 CNotValidWrapedElementException);
}

TEST_F(CodeContentsHost, TheTextCacheReadsRangesForwardWithinTheText)
{
    QM::Editor::IDocBuffer* pBuffer = OpenBuffer(L"cache.html", "ab\ncd");
    ASSERT_NE(pBuffer, nullptr);
    CHTMLCodeContent content(nullptr);
    content.SetDocBuffer(pBuffer);
    content.Init();
    int nLength = -1;
    const wchar_t* p = content.GetTextRange(1, 0, 1, 1, nLength);
    EXPECT_EQ(nLength, 3);
    EXPECT_EQ(Returned(p, nLength), L"b\nc");
    nLength = -1;
    EXPECT_EQ(content.GetTextRange(2, 3, 2, 3, nLength), nullptr);
    EXPECT_EQ(nLength, -1);

    struct SCase
    {
        const char* szWhat;
        int col1, line1, col2, line2;
        const wchar_t* szRead;
    } aCases[] = {
        {"a column running into the next line", 1, 0, 4, 0, L"b\nc"},
        {"the end past the last column", 1, 1, 9, 1, L"d"},
        {"the end far past the text", 0, 1, 2000000000, 1, L"cd"},
        {"a start past the end", 5, 1, 9, 1, L"<null>"},
        {"a line after the last", 0, 1, 1, 4, L"<null>"},
        {"reversed on one line", 2, 1, 1, 1, L"<null>"},
        {"ending on an earlier line", 0, 1, 1, 0, L"<null>"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        content.InvalidateText();
        EXPECT_EQ(RangeOf(content, c.col1, c.line1, c.col2, c.line2), c.szRead);
    }

    content.InvalidateText();
    p = content.GetTextFrom(0, 1, nLength);
    EXPECT_EQ(nLength, 2);
    EXPECT_EQ(Returned(p, nLength), L"cd");
    for (int nColumn : {2, 3, 400})
    {
        content.InvalidateText();
        nLength = -1;
        EXPECT_EQ(content.GetTextFrom(nColumn, 1, nLength), nullptr) << nColumn;
        EXPECT_EQ(nLength, -1);
    }
    content.InvalidateText();
    EXPECT_EQ(content.GetTextFrom(0, 2, nLength), nullptr);

    QM::Editor::IDocBuffer* pOne = OpenBuffer(L"one.html", "<p>one line</p>");
    ASSERT_NE(pOne, nullptr);
    CHTMLCodeContent single(nullptr);
    single.SetDocBuffer(pOne);
    single.Init();
    EXPECT_EQ(single.GetTextFrom(0, 1, nLength), nullptr);
    EXPECT_EQ(FromOf(single, 3, 0), L"one line</p>");
}

TEST_F(CodeContentsHost, ARangeBehindTheCursorWaitsForTheTextToBeInvalidated)
{
    QM::Editor::IDocBuffer* pBuffer = OpenBuffer(L"lines.html", "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\n");
    ASSERT_NE(pBuffer, nullptr);
    CHTMLCodeContent content(nullptr);
    content.SetDocBuffer(pBuffer);
    content.Init();
    int nLength = 0;
    EXPECT_EQ(RangeOf(content, 0, 5, 2, 5), L"l5");
    EXPECT_EQ(content.GetTextRange(0, 2, 2, 2, nLength), nullptr);
    // Later ranges are still found from where the cursor stands.
    EXPECT_EQ(RangeOf(content, 1, 6, 1, 7), L"6\nl");
    content.InvalidateText();
    EXPECT_EQ(RangeOf(content, 0, 2, 2, 2), L"l2");
}

// The pane's text shortened after the tree was made: a position of the old tree reads no further
// than the text the cache holds.
TEST_F(CodeContentsHost, APositionOfAnOlderTreeStaysInsideTheShortenedText)
{
    QM::Editor::IDocBuffer* pBuffer = OpenBuffer(L"shorter.css", "a { color: red }\np { margin: 0 }");
    ASSERT_NE(pBuffer, nullptr);
    CStaticCSSCodeContent content;
    content.SetDocBuffer(pBuffer);
    content.Init();
    int nLength = 0;
    EXPECT_EQ(RangeOf(content, 4, 1, 13, 1), L"margin: 0");
    QM::Editor::CTextIterator from = pBuffer->Begin();
    QM::Editor::CTextIterator to = pBuffer->Begin();
    from.SetPos(5, 1);
    to.SetPos(15, 1);
    pBuffer->DeleteText(from, to);
    ASSERT_EQ(pBuffer->GetText(L"\n"), L"a { color: red }\np { m");
    content.InvalidateText();
    EXPECT_EQ(RangeOf(content, 4, 1, 13, 1), L"m");
    EXPECT_EQ(content.GetTextRange(6, 1, 13, 1, nLength), nullptr);
    content.InvalidateText();
    EXPECT_EQ(content.GetTextFrom(9, 1, nLength), nullptr);
}

// A filler of the CSS pane reads every declaration's name and value in document order: one pass
// of the cursor over a real-size style sheet gives each the text the buffer has between its
// positions.
TEST_F(CodeContentsHost, RangesReadInDocumentOrderAreTheBuffersText)
{
    std::string sSheet;
    for (int i = 0; i < 1500; ++i)
        sSheet += ".item-" + std::to_string(i) + " > a:hover {\n  color: #" + std::to_string(100 + i % 900) +
                  ";\n  margin: " + std::to_string(i % 7) + "px auto; padding: 0 }\n";
    ASSERT_NE(OpenTree(L"big.css", sSheet, L"CSS"), nullptr);
    QM::Editor::IDocBuffer* pBuffer = BufferOf(m_pDoc);
    ASSERT_NE(pBuffer, nullptr);
    // A sheet this size is parsed in more than one turn: read it once its last rule is in.
    HostTree* pTree = ParseCaughtUp(dynamic_cast<QM::SDK::IDocument*>(m_pDoc), pBuffer, L"CSS");
    ASSERT_NE(pTree, nullptr);
    CStaticCSSCodeContent content;
    content.SetDocBuffer(pBuffer);
    content.Init();
    content.SetCodeTree(pTree);
    CCodeContentHandler direct(pBuffer);
    int nRead = 0;
    for (TreePosition n = content.GetCodeTree()->begin(); n; n = HostTree::next(n))
    {
        if (!IsParamNameNode(n) && !IsParamValueNode(n))
            continue;
        const auto& node = n->data;
        int nLength = 0;
        const wchar_t* p = content.GetTextRange(node.m_ptStart.x, node.m_ptStart.y, node.m_ptEnd.x, node.m_ptEnd.y,
                                                nLength);
        const std::wstring sExpected =
            node.m_ptStart == node.m_ptEnd ? L"<null>" : direct.GetText(node.m_ptStart, node.m_ptEnd);
        ASSERT_EQ(Returned(p, nLength), sExpected)
            << Narrow(node.m_sName) << " " << node.m_ptStart.y << ":" << node.m_ptStart.x << "-" << node.m_ptEnd.y
            << ":" << node.m_ptEnd.x;
        ++nRead;
    }
    EXPECT_EQ(nRead, 1500 * 3 * 2);
}

TEST_F(CodeContentsHost, AStaticContentListsTheImportsOfItsLastTree)
{
    HostTree* pImports = OpenTree(L"imports.css",
                                      "@import url(\"base.css\");\n@import 'print.css' print;\nbody { margin: 0 }\n",
                                      L"CSS");
    ASSERT_NE(pImports, nullptr);
    CStaticCSSCodeContent content;
    content.Init();
    content.SetCodeTree(pImports);
    ASSERT_EQ(content.GetReferenceCount(), 2) << Brief(pImports);
    EXPECT_EQ(content.GetReferenceName(0), L"base.css");
    EXPECT_EQ(content.GetReferenceName(1), L"print.css");
    EXPECT_EQ(content.GetReferenceName(2), L"");
    EXPECT_EQ(content.GetReferenceName(-1), L"");
    // Copies of their own, each: the content's and the default handler's.
    ASSERT_NE(content.GetOwnCodeTree(), nullptr);
    EXPECT_NE(content.GetOwnCodeTree(), pImports);
    EXPECT_NE(content.GetCodeTree(), pImports);
    EXPECT_EQ(Brief(content.GetOwnCodeTree()), Brief(pImports));

    HostTree* pPlain = OpenTree(L"plain.css", "a { color: red }\n", L"CSS");
    ASSERT_NE(pPlain, nullptr);
    content.SetCodeTree(pPlain);
    EXPECT_EQ(content.GetReferenceCount(), 0);
    EXPECT_EQ(Brief(content.GetOwnCodeTree()), Brief(pPlain));
}

// A plug-in's text source: the page its template makes, with a tree of its own.
class CTemplateHandler : public ICodeContentHandler
{
public:
    bool IsEnabled() override { return true; }
    std::wstring GetText(CIterator from, CIterator to) override
    {
        return L"made " + std::to_wstring(from.y) + L"-" + std::to_wstring(to.y);
    }
    std::wstring GetAllText() override { return L"<p>made</p>\n<i>by the plug-in</i>"; }
    HostTree* GetTextSource() override { return &m_tree; }

    HostTree m_tree;
};

TEST_F(CodeContentsHost, APluginHandlerThatAnswersFirstServesTheTextButNotTheBuffersOwn)
{
    QM::Editor::IDocBuffer* pBuffer = OpenBuffer(L"template.html", "{% block body %}\n{{ title }}\n{% endblock %}");
    ASSERT_NE(pBuffer, nullptr);
    CHTMLCodeContent content(nullptr);
    content.SetDocBuffer(pBuffer);
    CTemplateHandler plugin;
    content.GetHandlerStorage()->AddHandler(&plugin);
    content.Init();
    HostTree tree;
    content.SetCodeTree(&tree);
    EXPECT_EQ(content.GetAllText(), L"<p>made</p>\n<i>by the plug-in</i>");
    EXPECT_EQ(content.GetText(CIterator(0, 0), CIterator(2, 1)), L"made 0-1");
    EXPECT_EQ(content.GetCodeTree(), &plugin.m_tree);
    EXPECT_EQ(RangeOf(content, 3, 1, 5, 1), L"by");
    content.InvalidateText();
    EXPECT_EQ(FromOf(content, 0, 1), L"{{ title }}\n{% endblock %}");
    EXPECT_EQ(content.GetBufferText(), L"{% block body %}\n{{ title }}\n{% endblock %}");

    // Once the plug-in leaves, the buffer's text and the content's tree come back.
    content.GetHandlerStorage()->RemoveHandler(&plugin);
    EXPECT_EQ(content.GetAllText(), L"{% block body %}\n{{ title }}\n{% endblock %}");
    EXPECT_NE(content.GetCodeTree(), &plugin.m_tree);
    EXPECT_NE(content.GetCodeTree(), nullptr);
}

} // namespace
