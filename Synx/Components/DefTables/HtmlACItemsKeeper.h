#pragma once
// The HTML element tables of "Data/html.xml" (see IHtmlACItemsKeeper.h), read once, whole, by
// the constructor and never changed afterwards. The file is read in one pass of the event
// reader: what the tables need of an element's place in the file (a tag's refs, a group's
// members, an element group's attributes) is taken from the element's depth and the names of
// the elements around it, and a tag, group or element group is matched by comparing names,
// so that no name of the file ever becomes part of a query.
//
// A missing or broken file is reported once, through the report given, and leaves every table
// empty: the code model's start-up goes on whatever the file holds.

#include "Interface/SyntaxParser/IHtmlACItemsKeeper.h"
#include "Synx/Components/DefTables/DefTableReader.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CItem : public IHtmlACItem
{
public:
    CItem(std::wstring sName, std::wstring sKind, Win::HICON hIcon = nullptr)
        : m_sName(std::move(sName)), m_sKind(std::move(sKind)), m_hIcon(hIcon)
    {
    }
    std::wstring GetName() override { return m_sName; }
    std::wstring GetKind() override { return m_sKind; }
    Win::HICON GetIcon() override { return m_hIcon; }
    void Release() override { delete this; }

    const std::wstring& Name() const { return m_sName; }

private:
    std::wstring m_sName;
    std::wstring m_sKind;
    Win::HICON m_hIcon;
};

class CAttrValueItem : public CItem
{
public:
    explicit CAttrValueItem(std::wstring sName) : CItem(std::move(sName), L"TagAttrValue") {}
};

class CAttrItem : public CItem
{
public:
    explicit CAttrItem(std::wstring sName, Win::HICON hIcon = nullptr) : CItem(std::move(sName), L"TagAttrName", hIcon) {}
    ~CAttrItem() override;

    // Owned: released with the attribute.
    CHtmlItemList m_aValues;
};

// An event attribute ("onclick"), drawn with the event icon.
class CAttrEventItem : public CAttrItem
{
public:
    CAttrEventItem(std::wstring sName, Win::HICON hIcon) : CAttrItem(std::move(sName), hIcon) {}
};

class CTagItem : public CItem
{
public:
    explicit CTagItem(std::wstring sName) : CItem(std::move(sName), L"TagName") {}

    // Neither list owns its entries.
    std::vector<CAttrItem*> m_aAttributes;
    std::vector<CTagItem*> m_aChildren;
    // The groups whose members it may hold, as the file names them ("transparent" among them).
    std::vector<std::wstring> m_aGroups;
};

// A named group of tags ("flow", "phrasing").
struct SHtmlGroup
{
    int m_nValid = QM::Base::kValidAlive;
    std::wstring m_sName;
    std::vector<CTagItem*> m_aMembers;
};

// A named group of attributes that tags take over whole.
struct SHtmlElementsGroup
{
    int m_nValid = QM::Base::kValidAlive;
    std::wstring m_sName;
    std::vector<CAttrItem*> m_aMembers;
};

class CHtmlACItemsKeeper : public IHtmlACItemsKeeper
{
public:
    // Reads the file at sPath; hEventIcon (not owned, may be null) is the event attributes'
    // icon. A file that cannot be read goes to fnReport once.
    CHtmlACItemsKeeper(const std::wstring& sPath, Win::HICON hEventIcon,
                       const TableErrorReport& fnReport = ShowTableError);
    ~CHtmlACItemsKeeper() override;
    CHtmlACItemsKeeper(const CHtmlACItemsKeeper&) = delete;
    CHtmlACItemsKeeper& operator=(const CHtmlACItemsKeeper&) = delete;

    CHtmlItemList GetChildTags(const std::wstring& sName) override;
    CHtmlItemList GetAllowedTags(const CScopePath& aPath) override;
    CHtmlItemList GetAttributes(const std::wstring& sTag) override;
    const CHtmlItemList& GetAttributeValues(const std::wstring& sTag, const std::wstring& sAttribute) override;

    // Whether the file was read; false after a report.
    bool IsLoaded() const { return m_bLoaded; }
    std::size_t GetTagCount() const { return m_aTags.size(); }

    // What the one pass over the file found, before any entry is made.
    struct SFile;

private:
    void Build(const SFile& file);
    void Clear();
    CTagItem* FindTag(const std::wstring& sName) const;
    const SHtmlGroup* FindGroup(const std::wstring& sName) const;
    CAttrItem* FindAttribute(const std::wstring& sName) const;
    const SHtmlElementsGroup* FindElementsGroup(const std::wstring& sName) const;
    static void AppendTags(CHtmlItemList& aOut, const std::vector<CTagItem*>& aTags);

    Win::HICON m_hEventIcon;
    bool m_bLoaded = false;

    std::vector<CTagItem*> m_aTags;
    // Every attribute made from an attr element or an element group's element.
    std::vector<CAttrItem*> m_aAllAttributes;
    std::vector<CAttrItem*> m_aGlobalAttributes;
    std::vector<CAttrEventItem*> m_aEvents;
    std::vector<SHtmlGroup*> m_aGroups;
    std::vector<SHtmlElementsGroup*> m_aElementsGroups;
    std::vector<CTagItem*> m_aRootList;
    const CHtmlItemList m_aEmpty;
};

// The event attributes' icon: picture 3 (a lightning bolt) of the completion images; null
// where the library's images are not there. The caller destroys it.
Win::HICON LoadHtmlEventIcon();

} // namespace QM::SyntaxParser
