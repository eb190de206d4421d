#pragma once
// The CSS definition table of the members getter: the CSS properties with their values
// and the browsers that support them, the pseudo-classes and the keys the compatibility tooltip
// looks up ("css_ac.xml"), and the element names of "html.xml" (its `tag` elements; the rest of
// that file is the HTML completion's).

#include "Synx/Components/DefTables/DefTableReader.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

// One CSS property: its name, the browsers that support it, and its values, each with the text
// naming the browsers that do not support that value.
struct CSSAttributeEntry
{
    std::wstring sName;
    std::vector<std::wstring> aBrowsers;
    std::vector<std::pair<std::wstring, std::wstring>> aValues;

    bool operator==(const CSSAttributeEntry&) const = default;
};

// A pseudo-class or a key, with the browsers that support it.
struct CSSNamedEntry
{
    std::wstring sName;
    std::vector<std::wstring> aBrowsers;

    bool operator==(const CSSNamedEntry&) const = default;
};

// Reads "css_ac.xml", then "html.xml", through one handler, in the constructor:
// - `attribute` starts a property; its `value` elements give the values (name, `no`); the value
//   "inherit" has "ie6ie7" appended to its `no` text (old Internet Explorers never knew it);
// - `pseudoclass` and `key` each add an entry;
// - `browser` names one supporting browser of the property, pseudo-class or key it stands in; a
//   first Internet Explorer version from 6 to 9 brings the later ones up to 11 with it (the
//   tables name only the first version that supports an entry); browsers that stand outside any
//   entry are dropped when the next entry starts;
// - `tag` adds an element name (html.xml's tags, and any in css_ac.xml, in file order).
// A property keeps its browsers and values when its element ends; a second property of a name
// the map holds changes nothing. A failing css_ac.xml is reported and html.xml is then not read;
// a failing html.xml is reported and what css_ac.xml gave stays.
class CCSSAttributesLoader : public CElementTableReader
{
public:
    CCSSAttributesLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions,
                         const TableErrorReport& fnReport = ShowTableError);

    // Every property, in name order ("CSS:Param Name").
    void GetAttributes(CACItemList& aItems) const;
    // The values of the property (found by its name in lower case) in file order, then
    // "!important"; an unknown property gives only "!important". Each value entry carries the
    // property's name as given.
    void GetValues(CACItemList& aItems, const std::wstring& sProperty) const;
    // Every pseudo-class, in file order (the first "CSS:CSS PseudoClass Name").
    void GetPseudoClasses(CACItemList& aItems) const;
    // Every element name, in file order, repeats kept (the first "CSS:CSS Element Name").
    void GetTags(CACItemList& aItems) const;

    // Copies for the compatibility tooltip; an entry with an empty name and no lists when the
    // name is unknown. A property is found by its name in lower case, a pseudo-class and a key
    // only by their exact name.
    CSSAttributeEntry GetAttributeInfo(const std::wstring& sName) const;
    CSSNamedEntry GetPseudoClassInfo(const std::wstring& sName) const;
    CSSNamedEntry GetKeyInfo(const std::wstring& sName) const;

    const std::map<std::wstring, CSSAttributeEntry>& GetAttributeMap() const { return m_attributes; }
    const std::vector<CSSNamedEntry>& GetPseudoClassEntries() const { return m_aPseudoClasses; }
    const std::vector<CSSNamedEntry>& GetKeyEntries() const { return m_aKeys; }
    const std::vector<std::wstring>& GetTagNames() const { return m_aTags; }

protected:
    void OnStart(const QM::XML::SXmlElement& element) override;
    void OnEnd(const QM::XML::SXmlElement& element) override;

private:
    void StartNamed(std::vector<CSSNamedEntry>& aEntries, const std::wstring& sName);

    std::map<std::wstring, CSSAttributeEntry> m_attributes;
    std::vector<CSSNamedEntry> m_aPseudoClasses;
    std::vector<CSSNamedEntry> m_aKeys;
    std::vector<std::wstring> m_aTags;
    // What the read has reached: the property being read, its values so far, and the browsers
    // since the last property, pseudo-class or key began.
    CSSAttributeEntry m_current;
    std::vector<std::pair<std::wstring, std::wstring>> m_aValuesRead;
    std::vector<std::wstring> m_aBrowsersRead;
};

} // namespace QM::SyntaxParser
