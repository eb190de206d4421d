#pragma once
// The one way every completion handler, and every framework plug-in, asks for what the code
// model and the definition tables know: each query appends completion entries to the caller's
// list, in the order of its sources; nothing is sorted or merged here (the completion manager
// orders the final list and drops its repeats). The code structure hands out the one getter
// (ICodeStructure::GetMembersGetter).

#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/SynxStructures.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

// A scope: one semantic node a level (its region and name), outermost first; empty for the
// top level.
using CScopePath = std::vector<SSemanticTreeNode>;

// The class-members signal: (result list, class name), fired once for every class node a
// members query visits that is not static only; a slot may append entries.
using TClassMembersSignal = boost::signals2::signal<void(CACItemList& aItems, const std::wstring& sClass)>;

class ICSACItemsGetter
{
public:
    // Fired with (list, class name) for every class the class-members query visits, unless the
    // query is for static members only: a framework plug-in appends members of its own. A slot
    // may ask the getter again, class members included.
    TClassMembersSignal sigClassMembersListed;

    // PHP: the classes, interfaces, functions and variables of the scope.
    virtual void CollectClasses(CACItemList& aItems, const CScopePath& aPath) = 0;
    virtual void CollectInterfaces(CACItemList& aItems, const CScopePath& aPath) = 0;
    virtual void CollectFunctions(CACItemList& aItems, const CScopePath& aPath) = 0;
    virtual void CollectVariables(CACItemList& aItems, const CScopePath& aPath) = 0;
    virtual void CollectKeywords(CACItemList& aItems) = 0;
    virtual void CollectDocCommands(CACItemList& aItems) = 0;
    // The built-in functions and variables (the PHP completion table's), the same entry objects
    // on every call.
    virtual void CollectGlobalFunctions(CACItemList& aItems) = 0;
    virtual void CollectGlobalVariables(CACItemList& aItems) = 0;
    // The completion table's constants, then the code model's.
    virtual void CollectConstants(CACItemList& aItems) = 0;
    // The keys of the predefined array of exactly that name ("_SERVER", without "$").
    virtual void CollectTableArrayKeys(CACItemList& aItems, const std::wstring& sName) = 0;
    // The members of the class and of the classes it extends: nLevel is the highest visibility
    // offered (1 from outside, 2 from a subclass, 3 from the class itself, 4 for $this), and an
    // inherited class offers at most 2.
    virtual void CollectClassMembers(CACItemList& aItems, const std::wstring& sClass, int nLevel,
                                     bool bStaticOnly) = 0;
    virtual void CollectClassConstants(CACItemList& aItems, const std::wstring& sClass) = 0;
    // The members of the class that the scope's variable is typed with.
    virtual void CollectVariableMembers(CACItemList& aItems, const CScopePath& aPath, const std::wstring& sVariable) = 0;

    // JavaScript.
    virtual void CollectJSItems(CACItemList& aItems, const CScopePath& aPath) = 0;
    virtual void CollectJSObjectMembers(CACItemList& aItems, const std::wstring& sObject, bool bStyle) = 0;
    virtual void CollectJSReturnedObjectMembers(CACItemList& aItems, const std::wstring& sFunction, bool bStyle) = 0;
    // The built-in type's members, then those of the code model's constructor function of the name.
    virtual void CollectJSTypeMembers(CACItemList& aItems, const std::wstring& sType) = 0;
    virtual void CollectJSObjects(CACItemList& aItems) = 0;
    virtual void CollectJSGlobals(CACItemList& aItems) = 0;
    virtual void CollectJSKeywords(CACItemList& aItems) = 0;

    // Style sheets.
    virtual void CollectCSSAttributes(CACItemList& aItems) = 0;
    virtual void CollectCSSValues(CACItemList& aItems, const std::wstring& sProperty) = 0;
    virtual void CollectCSSTags(CACItemList& aItems) = 0;
    virtual void CollectCSSPseudoClasses(CACItemList& aItems) = 0;

protected:
    // The code structure owns the getter.
    virtual ~ICSACItemsGetter() = default;
};

} // namespace QM::SyntaxParser
