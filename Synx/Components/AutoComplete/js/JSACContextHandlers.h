#pragma once
// The context handlers of JavaScript completion, asked by the JavaScript completion handler in
// this order (an exclusive one that answers ends the request):
//   CJSACAfterThisVarHandler   "this." : the members of the class around the caret (exclusive)
//   CJSACSimpleObjectHandler   a chain: built-in browser objects, their "style", and the members
//                              the document recorded for an object
//   CJSACObjectHandler         a chain: the members of the type it evaluates to (exclusive)
//   CJSACCodePartBaseHandler   plain code: names in scope, globals, keywords
// Each reads the caret line and at most the ten lines above it, backwards, through a reader of
// its own; each IsInContext keeps what it found for the CollectItems that follows it.

#include "Synx/Components/AutoComplete/ACBackParser.h"
#include "Synx/Components/AutoComplete/php/PhpACHandlerImpl.h"
#include "Lib/PhpMember/CodeStructureTree.h"

#include <memory>
#include <set>
#include <string>

namespace QM::SyntaxParser
{

class CBackSimpleReader;
class CJSObjectItemsKeeper;
class CPhpCodeStructure;
class CPhpMembersGetter;
class IACItemFactory;
class IReader;
class ISynRegion;

class CJSACHandlerImpl : public CPhpACHandlerImpl
{
public:
    // The JavaScript string areas of the active document.
    bool IsInJSString(int x, int y) { return IsInStringOf(x, y, L"CJSStringAreasKeeper"); }

protected:
    CJSACHandlerImpl(QM::SDK::IApplication* pApplication, std::shared_ptr<IReader> pReader,
                     CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions);
    ~CJSACHandlerImpl() override;

    // The caret window, into the handler's own backward reader (with line feeds as blanks when
    // bJoinLines).
    void LoadWindow(int x, int y, bool bJoinLines);
    // CAccessViolation when the code structure has no live getter.
    CPhpMembersGetter& Getter();
    CCodeStructureTree<CPhpMember>* JsTree();

    // The kinds of the JavaScript tree's members.
    const ISynRegion* MethodKind() const;
    const ISynRegion* ClassKind() const;
    const ISynRegion* VariableKind() const;
    // The innermost element of the path of class kind; null when there is none.
    const SSemanticTreeNode* InnermostClass(const CScopePath& aPath) const;

    std::shared_ptr<IReader> m_pReader;
    CPhpCodeStructure* m_pCodeStructure;
    CDefRegions* m_pRegions;
    std::shared_ptr<CBackSimpleReader> m_pBackReader;
};

class CJSACAfterThisVarHandler : public CJSACHandlerImpl
{
public:
    // The item factory makes the entries of a constructor the tree holds as a function.
    CJSACAfterThisVarHandler(QM::SDK::IApplication* pApplication, std::shared_ptr<IReader> pReader,
                             CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions, IACItemFactory* pFactory);

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    // The members a constructor function gives its objects: what it sets through "this." and
    // what its prototype holds (its parameters are no members).
    void CollectConstructorMembers(CACItemList& aItems, const CScopePath& aPath);

    IACItemFactory* m_pFactory;
    CPhpACBackParser m_parser;
};

class CJSACSimpleObjectHandler : public CJSACHandlerImpl
{
public:
    CJSACSimpleObjectHandler(QM::SDK::IApplication* pApplication, std::shared_ptr<IReader> pReader,
                             CPhpCodeStructure* pCodeStructure, IACItemFactory* pFactory,
                             std::shared_ptr<CJSObjectItemsKeeper> pObjectItems, CDefRegions* pRegions);

    bool IsExclusive() override { return false; }
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    IACItemFactory* m_pFactory;
    std::shared_ptr<CJSObjectItemsKeeper> m_pObjectItems;
    CChainLinks m_aChain;
};

class CJSACObjectHandler : public CJSACHandlerImpl
{
public:
    using CNode = CCodeStructureTree<CPhpMember>::node;

    CJSACObjectHandler(QM::SDK::IApplication* pApplication, std::shared_ptr<IReader> pReader,
                       CPhpCodeStructure* pCodeStructure, IACItemFactory* pFactory, CDefRegions* pRegions);

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

    // The type the kept chain evaluates to at the caret, and the node it ends on when it ends on
    // a member of the tree (under the tree's lock).
    struct SResult
    {
        const CNode* pNode = nullptr;
        std::wstring sType;
    };
    SResult Evaluate(const CScopePath& aPath);

private:
    std::wstring TypeOf(const CNode* pMember) const;
    SResult Step(const CNode* pNode, const std::wstring& sType, const SChainLink& link);
    std::wstring MemberType(const std::wstring& sType, const std::wstring& sName, bool bCall, bool bIndex);
    const CNode* FindInPrototype(const CNode* pNode, const std::wstring& sName, bool bCall);
    void CollectNodeMembers(CACItemList& aItems, const CNode* pNode);
    // The class-kind member of that name (exact first, else without regard to case).
    const CNode* FindClass(const std::wstring& sName) const;
    // The first member of the innermost scope of one of the kinds named so.
    const CNode* ScopeMember(const CScopePath& aPath, const std::wstring& sName, bool bVariables,
                             bool bMethods) const;

    IACItemFactory* m_pFactory;
    CPhpACBackParser m_parser;
    CChainLinks m_aChain;
    std::set<std::wstring> m_visited;
};

class CJSACCodePartBaseHandler : public CJSACHandlerImpl
{
public:
    CJSACCodePartBaseHandler(QM::SDK::IApplication* pApplication, std::shared_ptr<IReader> pReader,
                             CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions);

    bool IsExclusive() override { return false; }
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

} // namespace QM::SyntaxParser
