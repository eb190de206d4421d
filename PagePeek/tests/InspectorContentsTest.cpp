// The inspector's contents: a content from its construction through Init, fills and clearing to
// its end, its dump, and the selection the buffer contents pass on.

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace QM::PagePeek;

std::string ContentsText(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

// The three contents of this layer, made as their view content managers make them.
struct SContentKind
{
    const wchar_t* pszName;
    const wchar_t* pszMeta;
    std::function<std::unique_ptr<IContent>()> make;
};
const std::vector<SContentKind>& Kinds()
{
    static const std::vector<SContentKind> kinds = {
        {L"HTMLDOMContent", L"CHTMLDOMContent", [] { return std::make_unique<CHTMLDOMContent>(nullptr, nullptr); }},
        {L"CBufferCSSContent", L"CBufferCSSContent", [] { return std::make_unique<CBufferCSSContent>(); }},
        {L"CBufferCSSCodeContent", L"CBufferCSSCodeContent", [] { return std::make_unique<CBufferCSSCodeContent>(); }},
    };
    return kinds;
}

std::shared_ptr<CBufferCSSSectionNode> SectionNode(long long h)
{
    return std::make_shared<CBufferCSSSectionNode>(SPageElementId{h, 1}, int(h), 0);
}

TEST(InspectorContents, AContentIsEmptyUntilInitGivesItItsRoot)
{
    for (const SContentKind& kind : Kinds())
    {
        SCOPED_TRACE(ContentsText(kind.pszName));
        std::unique_ptr<IContent> pContent = kind.make();
        auto* pBase = dynamic_cast<CContentBase*>(pContent.get());
        ASSERT_NE(pBase, nullptr);
        EXPECT_EQ(pContent->GetName(), kind.pszName);
        EXPECT_EQ(pContent->GetContentMetaType(), kind.pszMeta);
        EXPECT_TRUE(pContent->IsEmpty());
        EXPECT_EQ(pContent->GetRootNode(), nullptr);
        EXPECT_EQ(pBase->GetState(), 0);
        pContent->SetState(3);
        EXPECT_EQ(pBase->GetState(), 3);

        int nResets = 0;
        bool bRootAtReset = false;
        pBase->sigReset.connect(
            [&]
            {
                ++nResets;
                bRootAtReset = pContent->GetRootNode() != nullptr;
            });
        pContent->Init();
        EXPECT_EQ(nResets, 1);
        EXPECT_TRUE(bRootAtReset) << "the root is there before the notice";
        EXPECT_FALSE(pContent->IsEmpty());
        std::shared_ptr<IContentNode> pRoot = pContent->GetRootNode();
        ASSERT_NE(pRoot, nullptr);
        auto* pImpl = dynamic_cast<CContentNodeImpl*>(pRoot.get());
        ASSERT_NE(pImpl, nullptr);
        EXPECT_TRUE(pImpl->IsRoot());
        EXPECT_EQ(pRoot->GetBindKey(), 0u) << "a root stands for nothing";
        EXPECT_EQ(pContent->Dump(), L"RootNode\r\n");

        // A second root goes before the first, and is the root from then on.
        pContent->CreateRootNode();
        EXPECT_NE(pContent->GetRootNode(), pRoot);
        EXPECT_EQ(pContent->Dump(), L"RootNode\r\n") << "roots are not dumped";
    }
}

TEST(InspectorContents, ClearChildrenTakesEverySubtreeAndKeepsTheNodeAndRefillsUnderTheSameRoot)
{
    CBufferCSSContent content;
    content.Init();
    auto* pTree = content.GetContentNodeTree();
    const std::shared_ptr<IContentNode> pRoot = content.GetRootNode();
    auto root = pTree->begin();
    std::vector<std::weak_ptr<CBufferCSSSectionNode>> aNodes;
    std::shared_ptr<CBufferCSSSectionNode> pKept;
    for (long long i = 1; i <= 5; ++i)
    {
        auto pChild = SectionNode(i);
        aNodes.push_back(pChild);
        auto child = pTree->append_child(root, pChild);
        for (long long j = 1; j <= 3; ++j)
        {
            auto pGrandChild = SectionNode(i * 10 + j);
            aNodes.push_back(pGrandChild);
            pTree->append_child(pTree->append_child(child, pGrandChild), SectionNode(i * 100 + j));
        }
        if (i == 3)
            pKept = pChild; // a binder's reference
    }
    EXPECT_EQ(pTree->size(), 1u + 5 * 7);
    content.ClearChildren(root);
    EXPECT_EQ(root->first_child, nullptr);
    EXPECT_EQ(pTree->size(), 1u);
    EXPECT_EQ(content.GetRootNode(), pRoot);
    for (const auto& pWeak : aNodes)
        EXPECT_EQ(pWeak.expired(), pWeak.lock() != pKept) << "the tree's references went, the others stay";
    EXPECT_EQ(pKept.use_count(), 1);
    content.ClearChildren(root);
    EXPECT_EQ(pTree->size(), 1u) << "a second clear finds nothing";

    // Filled again: the same root object, as binders and navigators keep it.
    pTree->append_child(root, SectionNode(77));
    EXPECT_EQ(content.GetRootNode(), pRoot);
    EXPECT_EQ(pTree->size(), 2u);
    // Clearing a node below the root leaves the node and its siblings.
    auto inner = pTree->append_child(root, SectionNode(78));
    pTree->append_child(inner, SectionNode(79));
    content.ClearChildren(inner);
    EXPECT_EQ(pTree->size(), 3u);
    content.ClearChildren(nullptr);
    EXPECT_EQ(pTree->size(), 3u);
}

TEST(InspectorContents, DeepTreesClearAndGoWithoutRunningOutOfStack)
{
    std::weak_ptr<CBufferCSSSectionNode> pDeepest;
    std::weak_ptr<CBufferCSSSectionNode> pOtherTop;
    {
        CBufferCSSContent content;
        content.Init();
        auto* pTree = content.GetContentNodeTree();
        auto node = pTree->begin();
        for (long long i = 1; i <= 200000; ++i)
            node = pTree->append_child(node, SectionNode(i));
        pDeepest = node->data;
        content.ClearChildren(pTree->begin());
        EXPECT_TRUE(pDeepest.expired());

        node = pTree->begin();
        for (long long i = 1; i <= 200000; ++i)
            node = pTree->append_child(node, SectionNode(i));
        pDeepest = node->data;
        // A second top-level node with a subtree of its own goes too.
        auto other = pTree->append_top(SectionNode(-1));
        pOtherTop = other->data;
        pTree->append_child(other, SectionNode(-2));
    }
    EXPECT_TRUE(pDeepest.expired());
    EXPECT_TRUE(pOtherTop.expired());
}

TEST(InspectorContents, DumpIndentsFourSpacesPerAncestor)
{
    CBufferCSSContent content;
    content.Init();
    auto* pTree = content.GetContentNodeTree();
    auto a = pTree->append_child(pTree->begin(), SectionNode(1));
    a->data->SetCaption(L"A");
    auto b = pTree->append_child(a, SectionNode(2));
    b->data->SetCaption(L"B");
    // A section's own dump starts on a line of its own and ends with its rule line.
    EXPECT_EQ(content.Dump(), L"RootNode\r\n"
                              L"    \r\n    A Rules:\r\n        -----------\r\n"
                              L"        \r\n        B Rules:\r\n                -----------\r\n");
}

TEST(InspectorContents, OnlyTheBufferContentsPassTheSelectionOnInConnectionOrder)
{
    auto pBind = std::make_shared<CNodeBind>();
    CHTMLDOMContent dom(nullptr, nullptr);
    dom.NotifyBindSelected(pBind, L"onmouseclick");
    EXPECT_EQ(pBind.use_count(), 1) << "nothing kept it";

    for (CBufferCSSContent* pContent :
         std::initializer_list<CBufferCSSContent*>{new CBufferCSSContent, new CBufferCSSCodeContent})
    {
        std::unique_ptr<CBufferCSSContent> pOwned(pContent);
        std::vector<std::string> calls;
        for (int i = 0; i < 3; ++i)
            pContent->sigBindSelected.connect(
                [&calls, i, pBind](std::shared_ptr<CNodeBind> p, std::wstring sReason)
                { calls.push_back(std::to_string(i) + (p == pBind ? "=" : "?") + ContentsText(sReason)); });
        pContent->NotifyBindSelected(pBind, L"ChangeCaret");
        EXPECT_EQ(calls, (std::vector<std::string>{"0=ChangeCaret", "1=ChangeCaret", "2=ChangeCaret"}))
            << ContentsText(pContent->GetName());
    }
}

TEST(InspectorContents, TheDomContentKeepsWhatItsMakerGaveIt)
{
    int nOwner = 0;
    CHTMLDOMContent content(nullptr, &nOwner);
    EXPECT_EQ(content.GetOwner(), &nOwner);
    EXPECT_EQ(content.GetNavigator(), nullptr);
    EXPECT_EQ(content.GetDocument(), nullptr);
    EXPECT_EQ(content.GetDocTypeText(), L"");
    content.SetDocTypeText(L"<!DOCTYPE html>");
    EXPECT_EQ(content.GetDocTypeText(), L"<!DOCTYPE html>");
    content.SetDocument(nullptr);
    EXPECT_EQ(content.GetDocument(), nullptr);
}

} // namespace
