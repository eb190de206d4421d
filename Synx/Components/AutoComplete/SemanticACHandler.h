#pragma once
// The completion context that a language's completion handler shares with its context handlers:
// the parser document, the default regions, the item factory, and the names found around the
// caret before the context handlers are asked. The handler fills it (PrepareContext) once per
// request; the context handlers read it (AddVariableItems, GetScopeVariables).

#include "Interface/SyntaxParser/IACManager.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class IACItemFactory;
class ICommentManager;
class IReader;
class ISynRegion;
class ISynxDocument;
class ISynxStructuresKeeper;
struct SSemanticTreeNode;

// The variables (nodes of the region pVarName) declared in the innermost node of aPath, the
// keeper's path of sLanguage to pt (the top level when the path is empty; a variable the path
// ends in is not a scope of its own), in the stored order.
std::vector<SSemanticTreeNode> ScopeVariableNodes(ISynxStructuresKeeper& keeper, const std::wstring& sLanguage,
                                                  std::vector<SSemanticTreeNode> aPath,
                                                  const QM::Base::CTextPoint& pt, const ISynRegion* pVarName);

// Whether a caret at (x, y) stands in a comment: inside one, or at the end of a line comment (where
// it stands all the while a comment is typed); one right after a "*/" is not. pReader gives the
// text before the caret; without it only the comment manager's answer counts.
bool IsCaretInComment(ICommentManager& comments, IReader* pReader, int x, int y);

// The text the completion handlers read backwards: from column 0 of line max(0, y - 10) up to
// (x, y); empty for a caret the text does not have.
std::wstring CaretWindowText(IReader& reader, int x, int y);

class CSemanticACHandler
{
public:
    explicit CSemanticACHandler(QM::SDK::IApplication* pApplication);
    virtual ~CSemanticACHandler();
    CSemanticACHandler(const CSemanticACHandler&) = delete;
    CSemanticACHandler& operator=(const CSemanticACHandler&) = delete;

    // What the owner is given when it is initialised with its document; none of them is owned.
    void InitContext(ISynxDocument* pDocument, CDefRegions* pRegions, IACItemFactory* pFactory);

    // Empties the name lists, then keeps as the scope variables the names of the variables
    // declared in the innermost node of the language around (x, y) (the top level when no node
    // encloses it; a variable name the caret stands on is not a scope of its own), in the
    // stored order. Nothing without a parser document.
    void PrepareContext(const std::wstring& sLanguage, int x, int y);
    // Appends a variable entry ("PHP:Var Name" of the variable group) for each scope variable,
    // in list order.
    void AddVariableItems(TACItems& aItems);

    const std::vector<std::wstring>& GetScopeVariables() const { return m_aScopeVariables; }
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }
    ISynxDocument* GetDocument() const { return m_pDocument; }
    CDefRegions* GetDefRegions() const { return m_pRegions; }
    IACItemFactory* GetItemFactory() const { return m_pFactory; }

protected:
    QM::SDK::IApplication* m_pApplication;
    ISynxDocument* m_pDocument = nullptr;
    CDefRegions* m_pRegions = nullptr;
    IACItemFactory* m_pFactory = nullptr;

private:
    std::vector<std::wstring> m_aScopeVariables;
};

} // namespace QM::SyntaxParser
