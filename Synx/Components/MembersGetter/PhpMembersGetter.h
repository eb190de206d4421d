#pragma once
// The members getter: every completion query that needs the code model or the definition tables
// comes here, and is answered by the member loaders over the code structure's trees, the
// readers of the tables of the Data folder and the name registry of the PHP completion table.
//
// The code structure makes the getter when it starts (with the name registry, which the PHP
// completion table's reader fills, and the keeper of the names each PHP document defines, which
// follows the documents from the first). The loaders and the tables come at the idle moment
// after the first document or project has opened (the frame shown), with the code model's other
// tables (LoadTables); until then a query that needs them appends nothing. BuildGlobalCaches then keeps the built-in functions
// and variables once.

#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/SynxStructures.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CCSSAttributesLoader;
class CPhpDefinesKeeper;
class CPhpNameRegistry;
class ICodeStructure;
class IParserComponent;

class CPhpMembersGetter : public ICSACItemsGetter
{
public:
    // The parser component gives the item factory and the default regions, the code structure
    // the trees; the global probe is the code structure's "__GLOBAL__" member.
    CPhpMembersGetter(IParserComponent* pComponent, const SSemanticTreeNode& globalProbe,
                      ICodeStructure* pCodeStructure);
    ~CPhpMembersGetter() override;
    CPhpMembersGetter(const CPhpMembersGetter&) = delete;
    CPhpMembersGetter& operator=(const CPhpMembersGetter&) = delete;

    // 10 while the getter lives, 100 once it is gone.
    int m_nValid = 10;

    // Builds the loaders and reads the definition tables of the application's Data folder (a
    // table that cannot be read is reported by its reader, and the others are read all the
    // same); once.
    void LoadTables(QM::SDK::IApplication* pApplication);
    bool AreTablesLoaded() const { return m_pLoaders != nullptr; }
    // Keeps the built-in functions and variables (the members below "__GLOBAL__" of the PHP
    // tree, which only the PHP completion table fills) for CollectGlobalFunctions,
    // CollectGlobalFunctionsByInitial and CollectGlobalVariables; once, after the PHP
    // completion table was read and the tables were loaded.
    void BuildGlobalCaches();

    void CollectClasses(CACItemList& aItems, const CScopePath& aPath) override;
    void CollectInterfaces(CACItemList& aItems, const CScopePath& aPath) override;
    void CollectFunctions(CACItemList& aItems, const CScopePath& aPath) override;
    void CollectVariables(CACItemList& aItems, const CScopePath& aPath) override;
    void CollectKeywords(CACItemList& aItems) override;
    void CollectDocCommands(CACItemList& aItems) override;
    void CollectGlobalFunctions(CACItemList& aItems) override;
    void CollectGlobalVariables(CACItemList& aItems) override;
    void CollectConstants(CACItemList& aItems) override;
    void CollectTableArrayKeys(CACItemList& aItems, const std::wstring& sName) override;
    void CollectClassMembers(CACItemList& aItems, const std::wstring& sClass, int nLevel, bool bStaticOnly) override;
    void CollectClassConstants(CACItemList& aItems, const std::wstring& sClass) override;
    void CollectVariableMembers(CACItemList& aItems, const CScopePath& aPath, const std::wstring& sVariable) override;
    void CollectJSItems(CACItemList& aItems, const CScopePath& aPath) override;
    void CollectJSObjectMembers(CACItemList& aItems, const std::wstring& sObject, bool bStyle) override;
    void CollectJSReturnedObjectMembers(CACItemList& aItems, const std::wstring& sFunction, bool bStyle) override;
    void CollectJSTypeMembers(CACItemList& aItems, const std::wstring& sType) override;
    void CollectJSObjects(CACItemList& aItems) override;
    void CollectJSGlobals(CACItemList& aItems) override;
    void CollectJSKeywords(CACItemList& aItems) override;
    void CollectCSSAttributes(CACItemList& aItems) override;
    void CollectCSSValues(CACItemList& aItems, const std::wstring& sProperty) override;
    void CollectCSSTags(CACItemList& aItems) override;
    void CollectCSSPseudoClasses(CACItemList& aItems) override;

    // PHP functions of the scope whose names start with exactly that character.
    void CollectFunctionsByInitial(CACItemList& aItems, const CScopePath& aPath, wchar_t chInitial);
    // The names the PHP documents define, as keyword entries.
    void CollectDefines(CACItemList& aItems);
    // The built-in functions whose names start with exactly that character.
    void CollectGlobalFunctionsByInitial(CACItemList& aItems, wchar_t chInitial);

    // LESS and SCSS.
    void CollectLESSAtRules(CACItemList& aItems);
    void CollectLESSFunctions(CACItemList& aItems);
    void CollectLESSMixins(CACItemList& aItems, const CScopePath& aPath, const std::vector<std::wstring>& aNames);
    void CollectLESSVariables(CACItemList& aItems, const CScopePath& aPath);
    void CollectSCSSAtRules(CACItemList& aItems);
    void CollectSCSSClasses(CACItemList& aItems, const CScopePath& aPath);
    void CollectSCSSFunctions(CACItemList& aItems);
    void CollectSCSSMixins(CACItemList& aItems);
    void CollectSCSSVariables(CACItemList& aItems, const CScopePath& aPath);

    // The names of the PHP completion table (its reader fills them).
    CPhpNameRegistry* GetNameRegistry() const { return m_pNameRegistry.get(); }
    CPhpDefinesKeeper* GetDefinesKeeper() const { return m_pDefines.get(); }
    // Null until the tables are loaded.
    CCSSAttributesLoader* GetCSSAttributesLoader() const;

private:
    struct SLoaders;

    IParserComponent* m_pComponent;
    ICodeStructure* m_pCodeStructure;
    SSemanticTreeNode m_globalProbe;
    std::unique_ptr<CPhpNameRegistry> m_pNameRegistry;
    std::unique_ptr<CPhpDefinesKeeper> m_pDefines;
    std::unique_ptr<SLoaders> m_pLoaders;
    CACItemList m_aGlobalFunctions;
    // The same entries by the initial of their names (case matters).
    std::unordered_map<wchar_t, CACItemList> m_globalFunctionsByInitial;
    CACItemList m_aGlobalVariables;
    bool m_bGlobalCachesBuilt = false;
};

} // namespace QM::SyntaxParser
