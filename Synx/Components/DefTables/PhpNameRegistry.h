#pragma once
// The names the PHP completion table adds to what the code model knows: the built-in class
// names and global constant names, and the keys of the predefined arrays ($_SERVER's, say), for
// the members getter to offer beside the code model's own members.

#include "Synx/Components/DefTables/DefTableReader.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CPhpMember;
class IParserComponent;

class CPhpNameRegistry
{
public:
    CPhpNameRegistry(IACItemFactory* pFactory, CDefRegions* pRegions);
    // The parser component's regions, and its item factory when the first entries are made
    // (the factory is made at the first completion list, not at start).
    explicit CPhpNameRegistry(IParserComponent* pComponent);
    CPhpNameRegistry(const CPhpNameRegistry&) = delete;
    CPhpNameRegistry& operator=(const CPhpNameRegistry&) = delete;

    // Records the member's name, less one leading "$": a class ("PHP:Class Name" of the class
    // group) among the class names, a constant ("PHP:PHP Word" of the base group) among the
    // constant names; a member of any other region is not recorded.
    void AddTableName(const CPhpMember& member);
    // Records the keys under the name; a name already there keeps its first list.
    void AddArrayKeys(const std::wstring& sName, const std::vector<std::wstring>& aKeys);

    const std::set<std::wstring>& GetClassNames() const { return m_classes; }
    const std::set<std::wstring>& GetConstantNames() const { return m_constants; }
    // The keys of exactly that name (case-sensitive); null when there are none.
    const std::vector<std::wstring>* FindArrayKeys(const std::wstring& sName) const;

    // The entries the members getter offers, in ordinal order of the names: classes as class
    // entries, constants as keyword entries, and the keys of one array, in their order. The
    // class and constant entries are made once and offered again while no name comes.
    void AppendClassItems(CACItemList& aItems) const;
    void AppendConstantItems(CACItemList& aItems) const;
    void AppendArrayKeyItems(CACItemList& aItems, const std::wstring& sName) const;

private:
    void AppendItems(CACItemList& aItems, const std::set<std::wstring>& names, ISynRegion* pRegion,
                     CACItemList& aMade) const;

    std::function<IACItemFactory*()> m_fnFactory;
    CDefRegions* m_pRegions;
    std::set<std::wstring> m_classes;
    std::set<std::wstring> m_constants;
    // The entries of the names as the lists last had them (emptied when a name comes).
    mutable CACItemList m_aClassItems;
    mutable CACItemList m_aConstantItems;
    std::map<std::wstring, std::vector<std::wstring>> m_arrayKeys;
};

} // namespace QM::SyntaxParser
