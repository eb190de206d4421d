#pragma once
// The text source every code content makes for itself: the text of the pane's document buffer
// and a copy of the semantic tree the content was last given. A plug-in's handler in the same
// storage may answer in its place.

#include "Interface/PagePeek/ICodeContentHandler.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/SynxStructures/Tree.h"

#include <string>

namespace QM::Editor
{
class IDocBuffer;
}

namespace QM::PagePeek
{

class CCodeContentHandler : public ICodeContentHandler
{
public:
    using SemanticTree = QM::SyntaxParser::tree<QM::SyntaxParser::SSemanticTreeNode>;

    // The buffer is not owned. A null buffer (a content set up before it got its pane's buffer)
    // answers empty text.
    explicit CCodeContentHandler(QM::Editor::IDocBuffer* pDocBuffer) : m_pDocBuffer(pDocBuffer) {}

    bool IsEnabled() override { return true; }
    // Empty for an empty range. A line past the buffer's last is the buffer's critical error.
    std::wstring GetText(QM::SyntaxParser::CIterator from, QM::SyntaxParser::CIterator to) override;
    std::wstring GetAllText() override;
    // Null until a tree was set.
    SemanticTree* GetTextSource() override { return m_pTree; }

    // Keeps a copy of the tree: the parser's own changes with the next pass. Null forgets it.
    void SetTree(const SemanticTree* pTree);

private:
    QM::Editor::IDocBuffer* m_pDocBuffer;
    SemanticTree m_tree;
    SemanticTree* m_pTree = nullptr;
};

} // namespace QM::PagePeek
