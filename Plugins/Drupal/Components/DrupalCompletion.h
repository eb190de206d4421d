#pragma once
// Field and form completion of a Drupal document. In a field or instance array the list offers
// the property names that fit the caret's place (field or instance properties at the top level,
// storage properties in "storage", widget properties in "widget", display settings in an item of
// "display"); in a form element array first "type", then the properties of the array's "#type",
// and the element types in the value of "#type", from the table of the site's Drupal version.
// Choosing a name replaces the word at the caret, and the quotes around it, by the quoted key
// and its arrow in one undo step. User-interface thread only.

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Lib/xml/XmlSaxParser.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Drupal
{

class CDrupalFieldsParser;
class CDrupalFormsParser;
class CDrupalFieldItemsLoader;

// Replaces the text around the active view's selection by sInsert in one undo group and puts
// the caret after it: the start moves back over the characters fnStopsBack does not stop at,
// the end forwards over those fnStopsForward does not stop at, each within its line. Errors
// (no active view, a read-only place) leave the text as it was.
void ApplyQuotedWord(QM::SDK::IApplication* pApp, const std::wstring& sInsert,
                     const std::function<bool(wchar_t)>& fnStopsBack, const std::function<bool(wchar_t)>& fnStopsForward);

// The plug-in's icon of its list entries (icon 11001 of its resources), loaded once.
Win::HICON DrupalEntryIcon();

// The editor's word delimiters less the quotes: what a quoted key's or value's word reaches over.
bool StopsAtQuotedWord(wchar_t ch);

// An entry of the Drupal lists: its name, shown and inserted as its class says.
class CDrupalWordACItem : public QM::Editor::IACItem
{
public:
    CDrupalWordACItem(QM::SDK::IApplication* pApp, std::wstring sName);
    // With a picture of its own in place of the plug-in's.
    CDrupalWordACItem(QM::SDK::IApplication* pApp, std::wstring sName, Win::HICON hIcon);

    Win::HICON GetImage() override { return m_hIcon; }
    std::wstring GetText() override { return m_sName; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return L"Drupal"; }
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther) override;
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }
    virtual std::wstring GetInsertText() = 0;

protected:
    QM::SDK::IApplication* m_pApp;
    std::wstring m_sName;
    std::wstring m_sKey;
    Win::HICON m_hIcon;
};

// A field, storage, instance, widget or display key: "'name' => " over the word and its quotes.
class CDrupalFiledACItem final : public CDrupalWordACItem
{
public:
    using CDrupalWordACItem::CDrupalWordACItem;
    std::wstring GetTypeText2() override { return L"FieldParameter"; }
    std::wstring GetInsertText() override { return L"'" + m_sName + L"' => "; }
    void Apply() override;
};

// A form element's property: "'#name' => ".
class CDrupalFormAttributeACItem final : public CDrupalWordACItem
{
public:
    using CDrupalWordACItem::CDrupalWordACItem;
    std::wstring GetTypeText2() override { return L"FormAttribute"; }
    std::wstring GetInsertText() override { return L"'#" + m_sName + L"' => "; }
    void Apply() override;
};

// A form element type: "'name',".
class CDrupalFormTypeACItem final : public CDrupalWordACItem
{
public:
    using CDrupalWordACItem::CDrupalWordACItem;
    std::wstring GetTypeText2() override { return L"FormType"; }
    std::wstring GetInsertText() override { return L"'" + m_sName + L"',"; }
    void Apply() override;
};

class CDrupalFieldsACHandler final : public QM::SyntaxParser::IACHandler
{
public:
    CDrupalFieldsACHandler(QM::SDK::IApplication* pApp, std::shared_ptr<CDrupalFieldsParser> pParser,
                           const CDrupalFieldItemsLoader& table);

    bool IsTriggerChar(wchar_t& ch) override { return ch == L'(' || ch == L' '; }
    bool AcceptsItem(QM::SyntaxParser::TACItem pItem) override;
    int GetPriority() override { return 10; }
    // Sets the mode: 0 field, 1 instance, 2 both, 3 storage, 4 widget, 5 display keys.
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int, int, wchar_t) override { Collect(aOut); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int, int) override { Collect(aOut); }
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int, int, QM::SyntaxParser::TACItem) override
    {
        Collect(aOut);
    }
    std::wstring GetName() override { return L"CDrupalFieldsACHandler"; }

private:
    void Collect(QM::SyntaxParser::TACItems& aOut) const;

    QM::SDK::IApplication* m_pApp;
    std::shared_ptr<CDrupalFieldsParser> m_pParser;
    const CDrupalFieldItemsLoader& m_table;
    int m_nMode = 0;
};

// The form element types and their properties of Drupal 5, 6 and 7, read once from
// "Plugins/DrupalData/drupal_form_ac.xml"; the current table follows the site's version (5 and
// 6 their own, any other the version 7 table).
class CDrupalFormACItemsCreator final : public QM::XML::IXmlElementHandler
{
public:
    void Load(QM::SDK::IApplication* pApp, std::function<int()> fnVersion);
    void LoadFile(const std::wstring& sPath);

    void CollectTypeItems(QM::SyntaxParser::TACItems& aOut) const;
    // The type's properties in file order; the types when sType is empty.
    void CollectPropertyItems(QM::SyntaxParser::TACItems& aOut, const std::wstring& sType) const;
    void CollectTypePropertyItem(QM::SyntaxParser::TACItems& aOut) const;
    const std::map<std::wstring, std::vector<std::wstring>>& CurrentTable() const;

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;
    void Release() override {}

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    std::function<int()> m_fnVersion;
    bool m_bLoaded = false;
    std::map<std::wstring, std::vector<std::wstring>>* m_pReading = &m_version7;
    std::wstring m_sForm;
    std::vector<std::wstring> m_aProps;
    std::map<std::wstring, std::vector<std::wstring>> m_version5;
    std::map<std::wstring, std::vector<std::wstring>> m_version6;
    std::map<std::wstring, std::vector<std::wstring>> m_version7;
};

class CDrupalFormAC final : public QM::SyntaxParser::IACHandler
{
public:
    CDrupalFormAC(QM::SDK::IApplication* pApp, std::shared_ptr<CDrupalFormsParser> pParser, const CDrupalFormACItemsCreator& table);

    bool IsTriggerChar(wchar_t& ch) override { return ch == L'(' || ch == L' '; }
    bool AcceptsItem(QM::SyntaxParser::TACItem pItem) override;
    int GetPriority() override { return 10; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    // After '#type' => the element types at once.
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int x, int y, QM::SyntaxParser::TACItem pItem) override;
    std::wstring GetName() override { return L"CDrupalFormAC"; }

private:
    QM::SDK::IApplication* m_pApp;
    std::shared_ptr<CDrupalFormsParser> m_pParser;
    const CDrupalFormACItemsCreator& m_table;
};

} // namespace Drupal
