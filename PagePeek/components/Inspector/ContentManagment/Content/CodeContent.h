#pragma once
// The layer every code content shares (the page's HTML code, the CSS pane's text, a CSS
// document): its nodes stand for nodes of the semantic tree of a source text, and it reads that
// text and tree through a storage of text sources, so that a plug-in can put the page a template
// makes in place of the template's own text. CCodeContentFly adds the text cache the fillers read
// ranges from while they walk a tree in document order, one pass over the text per fill.
// User-interface thread only.

#include "Interface/PagePeek/ICodeContentHandler.h"
#include "Interface/PagePeek/IContent.h"
#include "Lib/handlers/HandlerStorage.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CodeContentHandler.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/ContentBase.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/ContentNode.h"

#include <memory>
#include <string>

namespace QM::Editor
{
class IDocBuffer;
class IViewEdit;
} // namespace QM::Editor

namespace QM::PagePeek
{

class CCodeContentImpl : public CContentBase, public ICodeContent
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\Content\\CodeContent";

    CCodeContentImpl(const CCodeContentImpl&) = delete;
    CCodeContentImpl& operator=(const CCodeContentImpl&) = delete;
    // The node tree has gone by now (the concrete content's storage goes first); then the
    // default handler leaves the storage, the storage goes, and the handler last.
    ~CCodeContentImpl() override;

    // Makes the default handler over the buffer set by then, runs the base's Init (root, reset
    // notice) and registers the handler. A second Init replaces the handler.
    void Init() override;

    CHandlerStorage<ICodeContentHandler>* GetHandlerStorage() override { return m_pHandlerStorage.get(); }
    IContent* GetContent() override { return this; }

    // A new node of the content's class for the position; the filler inserts it.
    virtual std::shared_ptr<CContentNodeImpl> CreateNode(CodePosition position) = 0;
    // The tree of the text after a parse, copied into the default handler; a null tree is a
    // failed check ("pCodeTree").
    virtual void SetCodeTree(SemanticTree* pCodeTree);
    // Kept free in the operations' order; does nothing.
    virtual void Reserved() {}
    // Through the handler that answers (CMissingHandlersException when none does).
    virtual std::wstring GetText(QM::SyntaxParser::CIterator from, QM::SyntaxParser::CIterator to);
    virtual std::wstring GetAllText();

    // Not owned; set before Init.
    void SetDocBuffer(QM::Editor::IDocBuffer* pDocBuffer) { m_pDocBuffer = pDocBuffer; }
    QM::Editor::IDocBuffer* GetDocBuffer() const { return m_pDocBuffer; }
    // The edit view that shows the text, not owned.
    void SetViewEdit(QM::Editor::IViewEdit* pViewEdit) { m_pViewEdit = pViewEdit; }
    QM::Editor::IViewEdit* GetViewEdit() const { return m_pViewEdit; }
    // The answering handler's tree: the default handler's copy of the last SetCodeTree.
    SemanticTree* GetCodeTree();
    // Alive while the content's own handler holds the tree it was given last. Whatever keeps one
    // of that tree's nodes past the fill that read it asks this first: the next parse's tree is
    // copied into the old tree's nodes (a kept node then stands for another node of the new
    // text), and the nodes left over are freed.
    std::weak_ptr<const void> GetTreeLife() const { return m_pTreeLife; }

protected:
    explicit CCodeContentImpl(QM::Editor::IDocBuffer* pDocBuffer = nullptr);

    // The node of the tree whose position is that node of the semantic tree, whatever way the
    // filler made it walk from there; a failed check when none is.
    template <class TNode>
    std::shared_ptr<ICodeContentNode> FindNodeIn(const CContentStorage<TNode>& storage, CodePosition position)
    {
        using NodeTree = typename CContentStorage<TNode>::NodeTree;
        typename NodeTree::iterator itNode = storage.GetContentNodeTree()->begin();
        while (itNode && !(position && itNode->data && itNode->data->GetCodeIterator() == position))
            itNode = NodeTree::next(itNode);
        Check(itNode != nullptr, "itNode != m_pContentNodeTree->end()", __LINE__, kSource);
        return itNode->data;
    }

    std::unique_ptr<CCodeContentHandler> m_pDefaultHandler;
    std::unique_ptr<CHandlerStorage<ICodeContentHandler>> m_pHandlerStorage;
    QM::Editor::IDocBuffer* m_pDocBuffer = nullptr;
    QM::Editor::IViewEdit* m_pViewEdit = nullptr;
    std::shared_ptr<const int> m_pTreeLife;
};

class CCodeContentFly : public CCodeContentImpl
{
public:
    // The document buffer's whole text, lines joined by "\n", whatever handler answers for the
    // content; empty without a buffer.
    virtual std::wstring GetBufferText();
    // The next range is read from freshly loaded text, from its first line.
    virtual void InvalidateText() { m_bLoaded = false; }

    // The cached text from (col1, line1) up to (col2, line2), and its length; null for an empty,
    // reversed or unreachable range, and then nLength is left alone. The text is loaded through
    // the handlers at the first request after an invalidation. Ranges are found forward from
    // where the last request stopped: ask for them in text order. Columns run on into the next
    // lines as the text has them; a position past the text's end counts as its end.
    const wchar_t* GetTextRange(int col1, int line1, int col2, int line2, int& nLength);
    // The cached text from (col, line) to its end, and its length; null when that is at or past
    // the end or the line is not reached. Loads from the document buffer itself.
    const wchar_t* GetTextFrom(int col, int line, int& nLength);

protected:
    using CCodeContentImpl::CCodeContentImpl;

private:
    void Load(bool bFromBuffer);
    // The cursor onto the next line; false when the text ends first.
    bool NextLine();
    // The cursor's line start plus the column, kept inside the cached text.
    const wchar_t* At(int nColumn) const;

    std::wstring m_sText;
    bool m_bLoaded = false;
    const wchar_t* m_pTextStart = nullptr;
    // The characters before the first NUL.
    int m_nTextLength = 0;
    int m_nCursorLine = 0;
    // The first character of the cursor's line.
    const wchar_t* m_pCursor = nullptr;
};

class CCSSCodeContent : public CCodeContentFly
{
public:
    // Where the content's CSS comes from: a CSS document's address, or "DynamicHRef" for the CSS
    // pane's text.
    virtual std::wstring GetHRef() = 0;

protected:
    using CCodeContentFly::CCodeContentFly;
};

// A code content over its node tree: the code layer first, so that the tree goes before the
// text cache and the text sources; the concrete content makes its own root and nodes.
template <class TLayer, class TNode> class CCodeContentOver : public TLayer, public CContentStorage<TNode>
{
public:
    std::shared_ptr<IContentNode> GetRootNode() override { return this->FirstNode(); }
    std::wstring Dump() override { return this->DumpTree(); }
    bool IsEmpty() override { return this->IsTreeEmpty(); }
    std::shared_ptr<ICodeContentNode> FindNode(CodePosition position) override
    {
        return this->FindNodeIn(*this, position);
    }

protected:
    using TLayer::TLayer;
};

} // namespace QM::PagePeek
