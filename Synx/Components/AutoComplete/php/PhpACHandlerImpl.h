#pragma once
// Completion in plain PHP code, where no special context before the caret applies: keywords,
// constants, functions, classes and interfaces, and after "$" the variables. Three handlers do
// it, asked by the PHP completion handler after its context handlers, in this order: one for
// the body of a global function, one for the body of a method, one for everywhere else; all
// three are exclusive, so the first in context fills the list.
//
// CPhpACHandlerImpl is also the base of the JavaScript and CSS context handlers: it holds the
// application and answers whether a position lies in a PHP string.

#include "Interface/SyntaxParser/ISemanticACHandler.h"

#include <memory>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class CPhpCodeStructure;
class CPhpMembersGetter;
class CSemanticACHandler;
class IACItemFactory;
class IReader;

class CPhpACHandlerImpl : public ISemanticACHandler
{
public:
    void Release() override { delete this; }
    bool IsExclusive() override { return true; }

    // Whether the position lies in a PHP string of the active view's parser document. No
    // active view, no parser document or any failure: false.
    bool IsInString(int x, int y);

protected:
    explicit CPhpACHandlerImpl(QM::SDK::IApplication* pApplication);
    // The same test with the string areas the document's component of that name keeps (the
    // JavaScript handlers ask for "CJSStringAreasKeeper").
    bool IsInStringOf(int x, int y, const wchar_t* szKeeper);
    ~CPhpACHandlerImpl() override;

    QM::SDK::IApplication* m_pApplication;
};

class CPhpACEmptyCodePartBase : public CPhpACHandlerImpl
{
public:
    // The context is the owner's: its scope variables are the document's variables around the
    // caret, found before the handlers are asked. None of the pointers is owned.
    CPhpACEmptyCodePartBase(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions, std::shared_ptr<IReader> pReader,
                            QM::SDK::IApplication* pApplication, CSemanticACHandler* pContext);

    // Keeps, for the collection that follows, whether the caret stands after "$" and whether
    // it is in a string; always in context.
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
    void CollectItemsOnChar(CACItemList& aItems, const CScopePath& aPath, wchar_t ch) override;

    // Whether the word that ends at (x, y) follows a "$" (or the character there is one).
    // False at column 0, without an active view, and on any failure.
    bool IsAfterDollar(int x, int y);

    // The members getter's lists. Those that take a scope path ask for the top level whatever
    // the path: the top-level members of every file, the libraries and the preparsed ones.
    virtual void AddKeywords(CACItemList& aItems);
    virtual void AddGlobalVariables(CACItemList& aItems);
    virtual void AddGlobalFunctions(CACItemList& aItems);
    virtual void AddVariables(CACItemList& aItems, const CScopePath& aPath);
    virtual void AddFunctions(CACItemList& aItems, const CScopePath& aPath);
    virtual void AddClasses(CACItemList& aItems, const CScopePath& aPath);
    virtual void AddInterfaces(CACItemList& aItems, const CScopePath& aPath);

protected:
    // Sets both flags; the derived handlers add their own test of the path.
    void TestCaret(int x, int y);
    // What stands in plain code outside a string; with a typed character (pTyped) the functions
    // are only those whose names start with it.
    void CollectPlainCode(CACItemList& aItems, const CScopePath& aPath, const wchar_t* pTyped);
    // The variables of the document around the caret, as the owner found them.
    void AddDocumentVariables(CACItemList& aItems);
    // CAccessViolation when the code structure has no live getter.
    CPhpMembersGetter& Getter();
    bool IsFunctionNode(const SSemanticTreeNode& node) const;
    bool IsClassNode(const SSemanticTreeNode& node) const;

    CSemanticACHandler* m_pContext;
    std::shared_ptr<IReader> m_pReader;
    CPhpCodeStructure* m_pCodeStructure;
    CDefRegions* m_pRegions;
    bool m_bAfterDollar = false;
    bool m_bInString = false;
};

// In the body of a global function (the path starts with a function).
class CPhpACEmptyCodePartInGlobalFunc : public CPhpACEmptyCodePartBase
{
public:
    using CPhpACEmptyCodePartBase::CPhpACEmptyCodePartBase;

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
    void CollectItemsOnChar(CACItemList& aItems, const CScopePath& aPath, wchar_t ch) override;

    // The variables of the innermost function on the path (nothing when it holds none).
    virtual void AddFunctionScopeVariables(CACItemList& aItems, const CScopePath& aPath);

protected:
    // What "$" offers in a function: the built-in variables, the function's own and, with
    // bWithDocument, the document's around the caret.
    virtual void CollectFunctionVariables(CACItemList& aItems, const CScopePath& aPath, bool bWithDocument);
};

// In the body of a method (the path is a class, then a function): after "$" also "this".
class CPhpACEmptyCodePartInClassFunc : public CPhpACEmptyCodePartInGlobalFunc
{
public:
    // CAccessViolation when the item factory is not alive.
    CPhpACEmptyCodePartInClassFunc(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                   std::shared_ptr<IReader> pReader, IACItemFactory* pFactory,
                                   QM::SDK::IApplication* pApplication, CSemanticACHandler* pContext);

    bool IsInContext(const CScopePath& aPath, int x, int y) override;

protected:
    // The function's variables, then "this".
    void CollectFunctionVariables(CACItemList& aItems, const CScopePath& aPath, bool bWithDocument) override;

private:
    IACItemFactory* m_pFactory;
};

} // namespace QM::SyntaxParser
