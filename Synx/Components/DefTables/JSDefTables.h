#pragma once
// The JavaScript definition tables of the members getter: the keywords ("js_keywords.xml"), the
// global names ("js_ac.xml"), the members of the built-in types ("jsdeftypes_ac.xml") and the
// browser's object model ("dhtml_ac.xml"). Elements are known by name alone, wherever they
// stand; attribute values are taken as written.

#include "Synx/Components/DefTables/DefTableReader.h"

#include <map>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class ISynRegion;

// A name with the region of the entry it becomes.
struct SJSNamedEntry
{
    std::wstring sName;
    ISynRegion* pRegion = nullptr;
};

// Every `keyword` element adds its `name`, in file order.
class CJSKeywordsLoader : public CNameListReader
{
public:
    CJSKeywordsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions);

    void GetKeywords(CACItemList& aItems) const;
    const std::vector<std::wstring>& GetKeywordNames() const { return GetNames(); }
};

// Every `element` element adds its `name`: a function when its `icon` is exactly "2", else a
// variable.
class CJSGlobalsLoader : public CElementTableReader
{
public:
    CJSGlobalsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions);

    void GetGlobals(CACItemList& aItems) const;
    const std::vector<SJSNamedEntry>& GetGlobalEntries() const { return m_aGlobals; }

protected:
    void OnStart(const QM::XML::SXmlElement& element) override;

private:
    std::vector<SJSNamedEntry> m_aGlobals;
};

// `class` starts a type, or goes on with the one of that name; `var` adds a property and `func`
// a method to the current type (none before the first `class`).
class CJSDefTypesLoader : public CElementTableReader
{
public:
    struct SType
    {
        std::vector<std::wstring> aProperties;
        std::vector<std::wstring> aMethods;
    };

    CJSDefTypesLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions);

    // The type of exactly that name: its properties, then its methods, each in file order.
    void GetTypeMembers(CACItemList& aItems, const std::wstring& sType) const;
    const std::map<std::wstring, SType>& GetTypes() const { return m_types; }

protected:
    void OnStart(const QM::XML::SXmlElement& element) override;

private:
    std::map<std::wstring, SType> m_types;
    SType* m_pCurrent = nullptr;
};

// The browser's objects: objects and collections (`object`, `coll`), element objects that also
// have the properties every element has (`tag`), form inputs (`input`); their members (`item`
// in the kind the last `itemtype` named, `prop`, `met`, `event`); the properties of an element's
// style object (`prop`, `met`, `event` inside `styles`) and those every element has (inside
// `commonprops`). Members go to the entry the last `object`, `coll`, `tag` or `input` started,
// also after its element ended; before the first there is none and they are dropped.
class CJSObjectsLoader : public CElementTableReader
{
public:
    struct SDOMObjectEntry
    {
        std::vector<SJSNamedEntry> aMembers;
        bool bCommonProps = false;
    };
    using CEntries = std::map<std::wstring, SDOMObjectEntry>;

    CJSObjectsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions);

    // The names of the objects (not the inputs), in ordinal order.
    void GetObjects(CACItemList& aItems) const;
    // The object's (or, when no object has the name, the input's) members then, for a tag, the
    // common properties; with bStyle the style properties instead. Nothing for an unknown name.
    void GetObjectMembers(CACItemList& aItems, const std::wstring& sName, bool bStyle) const;
    // The members of the objects the function returns, by the return table, which no element
    // of the table fills: nothing yet.
    void GetReturnedObjectMembers(CACItemList& aItems, const std::wstring& sFunction, bool bStyle) const;

    const CEntries& GetObjectEntries() const { return m_objects; }
    const CEntries& GetInputEntries() const { return m_inputs; }
    const std::vector<SJSNamedEntry>& GetCommonProps() const { return m_aCommonProps; }
    const std::vector<SJSNamedEntry>& GetStyleProps() const { return m_aStyleProps; }

protected:
    void OnStart(const QM::XML::SXmlElement& element) override;
    void OnEnd(const QM::XML::SXmlElement& element) override;

private:
    void Start(CEntries& entries, const std::wstring& sName, bool bCommonProps);
    void AddMember(const std::wstring& sName, ISynRegion* pRegion);
    void AppendEntries(CACItemList& aItems, const std::vector<SJSNamedEntry>& aEntries) const;

    CEntries m_objects;
    CEntries m_inputs;
    std::vector<SJSNamedEntry> m_aCommonProps;
    std::vector<SJSNamedEntry> m_aStyleProps;
    std::map<std::wstring, std::vector<std::wstring>> m_returns;
    SDOMObjectEntry* m_pCurrent = nullptr;
    ISynRegion* m_pItemRegion = nullptr;
    bool m_bStyles = false;
    bool m_bCommonProps = false;
};

} // namespace QM::SyntaxParser
