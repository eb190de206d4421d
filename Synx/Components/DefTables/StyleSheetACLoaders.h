#pragma once
// What SCSS and LESS completion asks of the members getter: the built-in function and at-rule
// names of "scssac.xml" and "lessac.xml", beside the user's own functions, mixins, variables and
// classes that the code model holds for the language.

#include "Synx/Components/DefTables/DefTableReader.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Synx/Components/MemberLoaders/MemberLoaders.h"

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

// What the two languages' bundles share: the language's tree, the default regions, the item
// factory, and the built-in names of the language's table, whose document element is `root`:
// its direct `function` children give the functions, its direct `atrule` children the at-rules,
// by their `name`, in document order. A table that is missing or broken leaves the lists with
// what was collected before the fault, without a word (the completion then offers the user's own
// names alone).
class CStyleSheetACBundle
{
public:
    CStyleSheetACBundle(const CStyleSheetACBundle&) = delete;
    CStyleSheetACBundle& operator=(const CStyleSheetACBundle&) = delete;

    const std::vector<std::wstring>& GetFunctionNames() const { return m_aFunctions; }
    const std::vector<std::wstring>& GetAtRuleNames() const { return m_aAtRules; }

protected:
    // The table is read here, from the application's Data folder.
    CStyleSheetACBundle(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions, IACItemFactory* pFactory,
                        QM::SDK::IApplication* pApplication, const std::wstring& sTable);
    ~CStyleSheetACBundle() = default;

    // Each at-rule as the table writes it, with the region.
    void AppendAtRules(CACItemList& aItems, ISynRegion* pRegion) const;
    // Each built-in function ("SCSS:Function").
    void AppendFunctions(CACItemList& aItems) const;

    CCodeStructureTree<CPhpMember>* m_pTree;
    CDefRegions* m_pRegions;
    IACItemFactory* m_pFactory;

private:
    std::vector<std::wstring> m_aFunctions;
    std::vector<std::wstring> m_aAtRules;
};

// SCSS: at-rules are offered with the at-rule region, built-in functions after the user's own;
// the user's functions, mixins, variables and classes come from the SCSS tree.
class CSCSSACLoaders : public CStyleSheetACBundle
{
public:
    // A factory that is not there is CAccessViolation (from the member loaders).
    CSCSSACLoaders(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions, IACItemFactory* pFactory,
                   QM::SDK::IApplication* pApplication);

    // Each built-in at-rule ("CSS:CSS AtRule Name").
    void GetAtRules(CACItemList& aItems) const;
    // The user's functions of the top level, then each built-in one ("SCSS:Function").
    void GetFunctions(CACItemList& aItems);
    // The user's mixins of the top level.
    void GetMixins(CACItemList& aItems);
    // The classes, and the variables, the scope sees: its own first, then each enclosing
    // scope's, last the top level's.
    void GetClasses(CACItemList& aItems, const CScopePath& aPath);
    void GetVariables(CACItemList& aItems, const CScopePath& aPath);

private:
    CSCSSUserFunctionLoader m_functions;
    CSCSSMixinLoader m_mixins;
    CSCSSVariablesLoader m_variables;
    CSCSSClassLoader m_classes;
};

// LESS: at-rules are offered with the class-name region (a LESS at-rule stands where a mixin's
// class name would), built-in functions alone (LESS has no functions of the user's own).
class CLESSACLoaders : public CStyleSheetACBundle
{
public:
    // A factory that is not there is CAccessViolation (from the member loaders).
    CLESSACLoaders(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions, IACItemFactory* pFactory,
                   QM::SDK::IApplication* pApplication);

    // Each built-in at-rule ("CSS:CSS Class Name").
    void GetAtRules(CACItemList& aItems) const;
    // Each built-in function ("SCSS:Function").
    void GetFunctions(CACItemList& aItems) const;
    // The mixins a namespace path of names reaches from the top; with no names, those the scope
    // sees, walking outward.
    void GetMixins(CACItemList& aItems, const CScopePath& aPath, const std::vector<std::wstring>& aNames);
    // The variables the scope sees, walking outward.
    void GetVariables(CACItemList& aItems, const CScopePath& aPath);

private:
    CLESSVariablesLoader m_variables;
    CLESSMixinLoader m_mixins;
};

} // namespace QM::SyntaxParser
