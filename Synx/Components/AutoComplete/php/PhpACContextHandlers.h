#pragma once
// The context handlers of PHP completion: each recognises one situation in the text before the
// caret and fills the list for it, asked by the PHP semantic completion handler in this order:
//   CPhpACClassNamesHandler     the word before the caret is "new" or "extends"
//   CPhpACAfterThisVarHandler   "$this->" in a method of a class
//   CPhpObjectHandler           an access chain ending in "->"
//   CPhpArrowHandler            the same, through the assignments the document's arrow parser saw
//   CPhpArrayHandler            inside the brackets after a variable (an array key)
//   CPhpACAfterClassHandler     after "::" (a class name, "parent", "self" or "static")
//   CPhpFuncParamsHandler       in the arguments of a call whose parameter takes known values
// Every IsInContext keeps what it found for the CollectItems that follows it (the owner always
// asks them in this pair, on the user-interface thread, with the same scope path). A member or
// class that cannot be found gives no entries, never an error.

#include "Interface/SyntaxParser/ISemanticACHandler.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CBackSimpleReader;
class CDefRegions;
class CPhpACBackParser;
class CPhpArrowSemanticParser;
class CPhpCodeStructure;
class CPhpFunctionParamValueKeeper;
class CPhpMember;
class CPhpMembersGetter;
class IACItemFactory;
class IParserComponent;
class IReader;
class ISynxDocument;
struct SChainLink;
template <class T> class CCodeStructureTree;

// The handlers that read the text before the caret: the caret line and at most the ten lines
// above it, from the document's reader, read backwards through a reader of their own.
class CPhpACActualStringHandlerImplBase : public ISemanticACHandler
{
public:
    void Release() override { delete this; }
    bool IsExclusive() override { return true; }
    // The parser document whose latest parse the handler reads before the code model (which
    // follows the document only once the user pauses); none: the code model alone.
    void SetDocument(ISynxDocument* pDocument) { m_pDocument = pDocument; }

protected:
    // The code structure reaches the members getter and the PHP tree; the reader is the
    // document's.
    CPhpACActualStringHandlerImplBase(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                      std::shared_ptr<IReader> pReader);
    ~CPhpACActualStringHandlerImplBase() override;

    // From column 0 of line max(0, y - 10) up to (x, y); empty for a caret the text does not
    // have.
    std::wstring TextBeforeCaret(int x, int y);
    // The text goes into the backward reader, which then stands after its last character.
    void LoadBackReader(const std::wstring& sText);
    // The names before the separator at the end of the text, nearest first (the back parser's
    // name chain, with "$" taken as part of the word at the caret).
    std::vector<std::wstring> ReadNameChain(const std::wstring& sText, const std::wstring& sSeparator);
    // CAccessViolation when the code structure has no live getter.
    CPhpMembersGetter& Getter();
    CCodeStructureTree<CPhpMember>* PhpTree();

    // The scope path's questions.
    bool IsClassNode(const SSemanticTreeNode& node) const;
    // Two levels, a class and then a function.
    bool IsInMethod(const CScopePath& aPath) const;
    // The innermost element of the path that is a class; null when there is none.
    const SSemanticTreeNode* InnermostClass(const CScopePath& aPath) const;
    // The type of the first variable of that name in the scope the path leads to: in the
    // document's latest parse (a variable assigned a moment ago, while the user keeps typing),
    // else among the members the path leads to in the PHP tree; empty when there is none.
    std::wstring VariableType(const CScopePath& aPath, const std::wstring& sName);

    CPhpCodeStructure* m_pCodeStructure;
    ISynxDocument* m_pDocument = nullptr;
    CDefRegions* m_pRegions;
    std::shared_ptr<IReader> m_pReader;
    std::shared_ptr<CBackSimpleReader> m_pBackReader;
    std::unique_ptr<CPhpACBackParser> m_pBackParser;
};

// After "new" or "extends": the classes, less the class whose declaration holds the caret (a
// class is never offered as its own parent).
class CPhpACClassNamesHandler : public CPhpACActualStringHandlerImplBase
{
public:
    CPhpACClassNamesHandler(QM::SDK::IApplication* pApplication, CPhpCodeStructure* pCodeStructure,
                            CDefRegions* pRegions, std::shared_ptr<IReader> pReader);

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

    // The word before the one at (x, y) in the active edit view; empty at the start of the text
    // or without an active view.
    std::wstring PreviousWord(int x, int y);

private:
    // The name of the class declared in the active document around the last caret; empty when
    // none.
    std::wstring EnclosingClass();

    QM::SDK::IApplication* m_pApplication;
    int m_nX = 0;
    int m_nY = 0;
    std::wstring m_sWord;
};

// "$this->" in a method: every member of the method's class.
class CPhpACAfterThisVarHandler : public CPhpACActualStringHandlerImplBase
{
public:
    CPhpACAfterThisVarHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                              std::shared_ptr<IReader> pReader);

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

// An access chain ending in "->" ($a->b()->c->): its type is followed from the leftmost name to
// the caret and the public members of the last type are offered.
class CPhpObjectHandler : public CPhpACActualStringHandlerImplBase
{
public:
    // The parser component answers the class of "$this" outside a method (its this-class
    // signal); the code structure the type behind a class prefix.
    CPhpObjectHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions, std::shared_ptr<IReader> pReader,
                      IParserComponent* pComponent);
    ~CPhpObjectHandler() override;

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

    // The type of the member sName of the class sType (with bCall a method's return type, else
    // a property's type), looked for in the class and then in its parents in order; empty when
    // there is none. A class met twice in one lookup ends that branch (a class that names
    // itself as its parent).
    std::wstring MemberType(const std::wstring& sType, const std::wstring& sName, bool bCall);

    // The type the chain the last IsInContext read stands for: its class prefix's or its
    // leftmost link's, followed link by link to the caret; empty when a link has none. The
    // member list offers this type's members, the function help a method of it.
    std::wstring ChainType(const CScopePath& aPath);

    // What the last IsInContext found (for the tests and the arrow handler).
    const std::vector<SChainLink>& GetChain() const { return m_aChain; }
    const std::wstring& GetClassPrefix() const { return m_sClassPrefix; }

protected:
    // From the type, each link of the chain from the leftmost (the end of the list) towards the
    // caret replaces the type by its member's type; empty when a link has none.
    std::wstring WalkChain(std::wstring sType, const std::vector<SChainLink>& aChain, std::size_t nLinks);
    // The type the leftmost link stands for, without a class prefix.
    std::wstring StartType(const SChainLink& link, const CScopePath& aPath);
    // The class the class prefix names: the code structure's resolution of it, or the class
    // around the path for "self" and "static" and its parent for "parent".
    std::wstring PrefixType(const CScopePath& aPath);

    IParserComponent* m_pComponent;
    std::wstring m_sClassPrefix;
    std::wstring m_sExpression;
    std::vector<SChainLink> m_aChain;
    std::set<std::wstring> m_visited;

private:
    std::wstring LookupMemberType(const std::wstring& sType, const std::wstring& sName, bool bCall);
};

// An object expression before "->" whose members or class the document's arrow parser saw:
// the members used on that very expression, and the members of the class assigned to it (or to
// the longest start of it that ends where a name ends, followed along the rest of the chain).
class CPhpArrowHandler : public CPhpObjectHandler
{
public:
    // The arrow parser may be null: nothing is then known of the document's assignments.
    CPhpArrowHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions, std::shared_ptr<IReader> pReader,
                     IParserComponent* pComponent, std::shared_ptr<CPhpArrowSemanticParser> pArrow,
                     IACItemFactory* pFactory);
    ~CPhpArrowHandler() override;

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

    const std::wstring& GetExpression() const { return m_sExpression; }
    // The class the document's assignments give the expression the last IsInContext read (or
    // the longest start of it, followed along the rest of the chain); empty when none does.
    std::wstring KnownType();

private:
    std::shared_ptr<CPhpArrowSemanticParser> m_pArrow;
    IACItemFactory* m_pFactory;
    std::vector<SChainLink> m_aRestChain;
};

// Inside the brackets after "$name": the keys the document wrote after that name, then those
// the PHP completion table knows for it. Not exclusive: the handlers after it still fill.
class CPhpArrayHandler : public CPhpACActualStringHandlerImplBase
{
public:
    CPhpArrayHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions, std::shared_ptr<IReader> pReader,
                     ISynxDocument* pDocument, IACItemFactory* pFactory);

    bool IsExclusive() override { return false; }
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

    const std::wstring& GetArrayName() const { return m_sArrayName; }

private:
    IACItemFactory* m_pFactory;
    std::wstring m_sArrayName;
};

// After "::": a class's static members and constants, or for "self", "static" and "parent"
// what the class around the caret reaches.
class CPhpACAfterClassHandler : public CPhpACActualStringHandlerImplBase
{
public:
    CPhpACAfterClassHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                            std::shared_ptr<IReader> pReader);

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    std::wstring m_sWord;
    std::wstring m_sResolvedClass;
    std::vector<std::wstring> m_aParents;
    bool m_bStaticOnly = false;
};

// In the arguments of a call (from right after its "(" to its ")"): the values the parameter at
// the caret takes (flag constants, say), from the parameter value keeper; for a method called on
// a typed variable ($obj->method(), the variable read before the call's name) the method's
// values of that class, and the global function's of that name when it has none.
class CPhpFuncParamsHandler : public CPhpACActualStringHandlerImplBase
{
public:
    CPhpFuncParamsHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions, std::shared_ptr<IReader> pReader,
                          ISynxDocument* pDocument, IACItemFactory* pFactory);

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

    const std::vector<std::wstring>& GetValues() const { return m_aValues; }

    // The argument at the caret, from 0: the argument range that holds it, the number of ranges
    // when it lies in none (after the last one), -1 outside the parentheses.
    static int ArgumentIndex(const SFunctionCall& call, const QM::Base::CTextPoint& caret);

private:
    IACItemFactory* m_pFactory;
    CPhpFunctionParamValueKeeper* m_pKeeper;
    std::vector<std::wstring> m_aValues;
};

} // namespace QM::SyntaxParser
