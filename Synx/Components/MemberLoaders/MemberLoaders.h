#pragma once
// The member loaders: small objects that walk one tree of the code model and turn the members of
// one kind into completion entries through the item factory. They read no file; "loading" means
// loading entries into a completion list. The members getter owns one loader per kind and
// forwards its queries to them; the SCSS and LESS loaders live in the two style-sheet bundles.
//
// What they rely on in a tree: one top node "root", whose children include "__GLOBAL__" (the
// project's globals), "__LIBRARY__" (the configured libraries) and "__PREPARSED__" (one child
// per attached preparsed library), all of the PHP global-block region. A "member run" is a
// node's children from the first one along the sibling links.
//
// A scope path is a list of semantic nodes, outermost first, each naming one level by region
// and name; the empty path is the top level. Every query appends to the caller's list; nothing
// is sorted or merged here.

#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/PhpMember/CodeStructureTree.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;

using CMemberTree = CCodeStructureTree<CPhpMember>;
using CMemberNode = CMemberTree::node;

// The region of a node as the item factory takes it: the entries' kind (the trees hold it as a
// read-only key).
inline ISynRegion* RegionOf(const CMemberNode* pNode)
{
    return const_cast<ISynRegion*>(pNode->data.m_pRegion);
}

// The base of every loader. It holds, without owning them, the tree of its language, the default
// regions and the item factory; a factory that is not there is CAccessViolation.
class CPhpBaseMemberLoader
{
public:
    CPhpBaseMemberLoader(CMemberTree* pTree, CDefRegions* pRegions, IACItemFactory* pFactory);
    CPhpBaseMemberLoader(const CPhpBaseMemberLoader&) = delete;
    CPhpBaseMemberLoader& operator=(const CPhpBaseMemberLoader&) = delete;

    // Entries (MakeItem) for the nodes of the run from pFirst on (null: none) whose region the loader takes.
    virtual void CollectSiblings(CACItemList& aItems, const CMemberNode* pFirst);
    // The same for names whose first character is exactly the initial (case matters).
    virtual void CollectSiblingsByInitial(CACItemList& aItems, const CMemberNode* pFirst, wchar_t chInitial);
    virtual bool AcceptsRegion(const ISynRegion* pRegion) const = 0;
    // A PHP entry of the node's region and name (the PHP loaders'; the others make their own).
    virtual IACItemFactory::TItem MakeItem(const CMemberNode* pNode);
    virtual ~CPhpBaseMemberLoader() = default;
    // The members of the scope the path names; with the empty path also those of "__LIBRARY__"
    // and of every preparsed library (not those of "__GLOBAL__").
    virtual void CollectScope(CACItemList& aItems, const CScopePath& aPath);
    virtual void CollectScopeByInitial(CACItemList& aItems, const CScopePath& aPath, wchar_t chInitial);

    CMemberTree* GetTree() const { return m_pTree; }

protected:
    // The first nodes of the runs a scope query visits, in order: the run the path leads to
    // (when it is found), then, for the empty path only, "__LIBRARY__"'s and each preparsed
    // library's.
    std::vector<const CMemberNode*> ScopeRuns(const CScopePath& aPath) const;
    // The node of the global-block region named so, in pre-order from the top (null: none).
    const CMemberNode* FindSpecial(const wchar_t* pszName) const;

    // The entry of a region and name, made by fnMake the first time it is asked for and the
    // same object after that: an entry is read only, and the lists of plain code hold thousands
    // of the model's names, each made, lowered and freed again on every request otherwise.
    template <class FMake> IACItemFactory::TItem CachedItem(const ISynRegion* pRegion, const std::wstring& sName,
                                                            FMake fnMake);

    CMemberTree* m_pTree;
    CDefRegions* m_pRegions;
    IACItemFactory* m_pFactory;

private:
    struct SItemKey
    {
        const ISynRegion* pRegion;
        std::wstring sName;
    };
    // A key looked up without a copy of the name.
    struct SItemKeyView
    {
        const ISynRegion* pRegion;
        std::wstring_view sName;
    };
    struct SItemKeyHash
    {
        using is_transparent = void;
        std::size_t operator()(const SItemKey& key) const noexcept { return (*this)(SItemKeyView{key.pRegion, key.sName}); }
        std::size_t operator()(const SItemKeyView& key) const noexcept;
    };
    struct SItemKeyEqual
    {
        using is_transparent = void;
        static SItemKeyView View(const SItemKey& key) { return {key.pRegion, key.sName}; }
        static SItemKeyView View(const SItemKeyView& key) { return key; }
        template <class A, class B> bool operator()(const A& a, const B& b) const noexcept
        {
            return View(a).pRegion == View(b).pRegion && View(a).sName == View(b).sName;
        }
    };
    std::unordered_map<SItemKey, IACItemFactory::TItem, SItemKeyHash, SItemKeyEqual> m_items;
};

template <class FMake>
IACItemFactory::TItem CPhpBaseMemberLoader::CachedItem(const ISynRegion* pRegion, const std::wstring& sName,
                                                       FMake fnMake)
{
    // Names the model no longer holds stay behind; past this many the entries are made afresh.
    constexpr std::size_t kMaxItems = 1 << 17;
    if (const auto it = m_items.find(SItemKeyView{pRegion, sName}); it != m_items.end())
        return it->second;
    if (m_items.size() >= kMaxItems)
        m_items.clear();
    IACItemFactory::TItem pItem = fnMake();
    m_items.emplace(SItemKey{pRegion, sName}, pItem);
    return pItem;
}

// (The class loader, with the hierarchy queries, is in PhpClassLoader.h.)
class CPhpInterfaceLoader : public CPhpBaseMemberLoader
{
public:
    using CPhpBaseMemberLoader::CPhpBaseMemberLoader;
    // "PHP:Interface Name".
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
};

class CPhpFunctionLoader : public CPhpBaseMemberLoader
{
public:
    using CPhpBaseMemberLoader::CPhpBaseMemberLoader;
    // "PHP:Function Name" of the function group and of the global group.
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
};

class CPhpVariablesLoader : public CPhpBaseMemberLoader
{
public:
    using CPhpBaseMemberLoader::CPhpBaseMemberLoader;
    // "PHP:Var Name" of the variable group and of the global group.
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
};

class CPhpConstantsLoader : public CPhpBaseMemberLoader
{
public:
    using CPhpBaseMemberLoader::CPhpBaseMemberLoader;
    // "PHP:PHP Word" of the base group.
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
};

// JavaScript variables and functions; the top-level scope also reaches "__GLOBAL__".
class CJSItemsLoader : public CPhpBaseMemberLoader
{
public:
    using CPhpBaseMemberLoader::CPhpBaseMemberLoader;
    // "JS:JS Var Name" of the variable group and both "JS:Function Name" of the function group.
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
    IACItemFactory::TItem MakeItem(const CMemberNode* pNode) override;
    void CollectScope(CACItemList& aItems, const CScopePath& aPath) override;
    void CollectScopeByInitial(CACItemList& aItems, const CScopePath& aPath, wchar_t chInitial) override;
};

// The SCSS loaders make SCSS entries.
class CSCSSBaseACLoader : public CPhpBaseMemberLoader
{
public:
    using CPhpBaseMemberLoader::CPhpBaseMemberLoader;

    IACItemFactory::TItem MakeItem(const CMemberNode* pNode) override;
};

class CSCSSUserFunctionLoader : public CSCSSBaseACLoader
{
public:
    using CSCSSBaseACLoader::CSCSSBaseACLoader;
    // "SCSS:Function".
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
};

class CSCSSMixinLoader : public CSCSSBaseACLoader
{
public:
    using CSCSSBaseACLoader::CSCSSBaseACLoader;
    // "SCSS:Mixin".
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
};

// Variables are visible in the scope that declares them and in every scope inside it, so the
// scope query walks outward: the innermost scope's members first, then each enclosing scope's,
// last the top level with the libraries. The loaders below inherit the walk.
class CSCSSVariablesLoader : public CSCSSBaseACLoader
{
public:
    using CSCSSBaseACLoader::CSCSSBaseACLoader;
    // "SCSS:Variable".
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
    void CollectScope(CACItemList& aItems, const CScopePath& aPath) override;
};

class CSCSSClassLoader : public CSCSSVariablesLoader
{
public:
    using CSCSSVariablesLoader::CSCSSVariablesLoader;
    // "CSS:CSS Class Name".
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
};

class CLESSVariablesLoader : public CSCSSVariablesLoader
{
public:
    using CSCSSVariablesLoader::CSCSSVariablesLoader;
    // "LESS:Variable".
    bool AcceptsRegion(const ISynRegion* pRegion) const override;

    IACItemFactory::TItem MakeItem(const CMemberNode* pNode) override;
};

// LESS mixins are the class and id rules; a namespace path ("#ns > .mixin") reaches the mixins
// a namespace rule holds.
class CLESSMixinLoader : public CSCSSVariablesLoader
{
public:
    using CSCSSVariablesLoader::CSCSSVariablesLoader;
    // "CSS:CSS Class Name" and "CSS:CSS Element ID".
    bool AcceptsRegion(const ISynRegion* pRegion) const override;
    // With no names, CollectScope(aPath). Otherwise the names lead from the top, each to the
    // first child of the rule-body region so named (a name not found keeps the level); the
    // mixins of the rule the last name reaches, nothing when it is not reached.
    void CollectMixinsByPath(CACItemList& aItems, const CScopePath& aPath, const std::vector<std::wstring>& aNames);

    IACItemFactory::TItem MakeItem(const CMemberNode* pNode) override;
};

// A search of the whole tree in pre-order from the top for the first node of the probe's region
// whose name equals the probe's ignoring case; null when there is none.
const CMemberNode* FindMemberNoCase(const CMemberTree& tree, const SSemanticTreeNode& probe);

} // namespace QM::SyntaxParser
