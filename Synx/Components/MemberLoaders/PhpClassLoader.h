#pragma once
// The queries that follow a class hierarchy: the PHP class loader (a class's constants and
// members through its parents, the members of a typed variable) and the JavaScript collector of
// a constructor function's members through the functions it inherits from.
//
// A hierarchy may name itself (A extends B extends A, or a parent list naming its own class):
// each query visits a class node, or a JavaScript name, once. The PHP members query tells
// the members getter's subscribers about each class it visits, and a subscriber may ask the
// getter again from there (a framework's behaviours are classes too): such a nested query joins
// the set of the query it runs inside, so that a cycle through the subscribers ends as well, and
// the outer query's set is never emptied under it.

#include "Synx/Components/MemberLoaders/MemberLoaders.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

// Access levels of CollectClassMembers, as the PHP handlers pass them: a member whose visibility
// (0 none, 1 public, 2 protected, 3 private) is greater than the level is left out.
enum EMemberAccess
{
    kAccessOutside = 1,
    kAccessSubclass = 2,
    kAccessSelf = 3,
    kAccessThis = 4,
};

// Classes: "PHP:Class Name" of the class group.
class CPhpClassLoader : public CPhpBaseMemberLoader
{
public:
    // pClassMembersListed: the owning members getter's class-members signal (null: nobody hears).
    CPhpClassLoader(CMemberTree* pTree, CDefRegions* pRegions, IACItemFactory* pFactory,
                    TClassMembersSignal* pClassMembersListed);

    bool AcceptsRegion(const ISynRegion* pRegion) const override;

    // The class nodes of the name, in the order of the top level: a class of "__GLOBAL__" or
    // "__LIBRARY__" where those stand, of each preparsed library in its order, and any top-level
    // class itself.
    std::vector<const CMemberNode*> FindClasses(const std::wstring& sName) const;
    // The constants of the class and of its parents, the class's first.
    void CollectClassConstants(CACItemList& aItems, const std::wstring& sClass);
    // The properties and methods of the class and its parents up to the access level; a parent's
    // only up to the subclass level. Static only: only members declared static, and no signal.
    void CollectClassMembers(CACItemList& aItems, const std::wstring& sClass, int nLevel, bool bStaticOnly);
    // The members, from outside the class, of the type of the variable the scope declares.
    void CollectVariableMembers(CACItemList& aItems, const CScopePath& aPath, const std::wstring& sVariable);

private:
    using TVisited = std::set<const CMemberNode*>;
    void ConstantsStep(CACItemList& aItems, const std::wstring& sClass, TVisited& visited);
    void MembersStep(CACItemList& aItems, const std::wstring& sClass, int nLevel, bool bStaticOnly, TVisited& visited);

    TClassMembersSignal* m_pClassMembersListed;
    // The visited set of the members query in progress (null between queries): a query that
    // runs inside it, from a subscriber of the signal, goes on with it.
    TVisited* m_pMembersVisited = nullptr;
};

// The members of a JavaScript constructor function (a node of the second "JS:Function Name" of
// the function group) and of the functions it names as parents, found by name ignoring case.
class CJSClassMembersCollector
{
public:
    CJSClassMembersCollector(CMemberTree* pTree, IACItemFactory* pFactory, CDefRegions* pRegions);
    CJSClassMembersCollector(const CJSClassMembersCollector&) = delete;
    CJSClassMembersCollector& operator=(const CJSClassMembersCollector&) = delete;

    // Its variables and functions, then those of each parent in order; a name is visited once
    // per query (names are told apart by case here, while the search ignores it).
    void CollectMembers(CACItemList& aItems, const std::wstring& sName);

private:
    void Step(CACItemList& aItems, const std::wstring& sName, std::map<std::wstring, int>& visited);

    CMemberTree* m_pTree;
    IACItemFactory* m_pFactory;
    CDefRegions* m_pRegions;
};

} // namespace QM::SyntaxParser
