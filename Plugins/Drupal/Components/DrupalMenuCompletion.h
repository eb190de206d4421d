#pragma once
// Menu completion and the menu callback tooltip of a Drupal document, over the item arrays its
// menu parser records. Where a key is expected the list offers the menu item keys of the site's
// Drupal version, in the value of "type" the menu type constants, in the value of a key ending in
// "callback" the project's top-level functions. While the caret stands in an element of an
// argument array ("page arguments", "access arguments"), the function help shows the callback's
// signature with the parameter that element fills in bold. User-interface thread only.

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Plugins/Drupal/Components/DrupalCompletion.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Drupal
{

class CDrupalMenuParser;

// A menu item key: "'name' => " over the word at the caret and its quotes.
class CDrupalMenuParamACItem : public CDrupalWordACItem
{
public:
    using CDrupalWordACItem::CDrupalWordACItem;
    std::wstring GetTypeText2() override { return L"MenuParameter"; }
    std::wstring GetInsertText() override { return L"'" + m_sName + L"' => "; }
    void Apply() override;
};

// A function of the project in a callback's value: "'name',".
class CDrupalMenuCallbackACItem final : public CDrupalMenuParamACItem
{
public:
    using CDrupalMenuParamACItem::CDrupalMenuParamACItem;
    std::wstring GetTypeText2() override { return L"MenuCallback"; }
    std::wstring GetInsertText() override { return L"'" + m_sName + L"',"; }
};

// A menu type constant, as it is.
class CDrupalMenuTypeACItem final : public CDrupalMenuParamACItem
{
public:
    using CDrupalMenuParamACItem::CDrupalMenuParamACItem;
    std::wstring GetTypeText2() override { return L"MenuType"; }
    std::wstring GetInsertText() override { return m_sName; }
};

// The menu item keys and type constants of each Drupal version, read once from
// "Plugins/DrupalData/drupal_menu_ac.xml": each "topick" element (its "version" attribute, 0 when
// it is no number) opens a record, "param" and "type" (their "name") add to the last one opened,
// wherever they stand.
class CDrupalMenuACItemsCreator final : public QM::XML::IXmlElementHandler
{
public:
    struct SRecord
    {
        std::vector<std::wstring> aParams;
        std::vector<std::wstring> aTypes;
        int nVersion = 0;
    };

    // Reads the shipped table below the program folder (a broken file is reported once and
    // leaves the records read before the fault); every call after the first does nothing.
    // fnVersion gives the site's version each time a list is made.
    void Load(QM::SDK::IApplication* pApp, std::function<int()> fnVersion);
    // The host and the version the lists are made for, without reading the table.
    void Use(QM::SDK::IApplication* pApp, std::function<int()> fnVersion);
    void LoadFile(const std::wstring& sPath);

    // New items of the record of the current version (or else the last record), in its order.
    void MakeParamItems(QM::SyntaxParser::TACItems& aOut) const;
    void MakeTypeItems(QM::SyntaxParser::TACItems& aOut) const;
    // The project's top-level functions, in the code model's order.
    void MakeCallbackItems(QM::SyntaxParser::TACItems& aOut) const;

    const std::vector<SRecord>& GetRecords() const { return m_aRecords; }
    // The record the lists come from: the first of that version, else the last; null for none.
    const SRecord* RecordFor(int nVersion) const;

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    std::function<int()> m_fnVersion;
    bool m_bLoaded = false;
    std::vector<SRecord> m_aRecords;
};

class CDrupalMenuAC final : public QM::SyntaxParser::IACHandler
{
public:
    // Holds the parser and the table: a document may outlive the plug-in's objects at the end.
    CDrupalMenuAC(QM::SDK::IApplication* pApp, std::shared_ptr<CDrupalMenuParser> pParser,
                  std::shared_ptr<const CDrupalMenuACItemsCreator> pTable);
    ~CDrupalMenuAC() override { m_nValid = 100; }

    bool IsTriggerChar(wchar_t& ch) override { return ch == L'(' || ch == L',' || ch == L'>'; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 10; }
    // Inside an item array: where a key goes, in the value of "type" or of a "...callback" key.
    // Sets the flags the next list is made by.
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems&, int, int, QM::SyntaxParser::TACItem) override {}
    std::wstring GetName() override { return L"CDrupalMenuAC"; }

private:
    int m_nValid = 10;
    QM::SDK::IApplication* m_pApp;
    std::shared_ptr<CDrupalMenuParser> m_pParser;
    std::shared_ptr<const CDrupalMenuACItemsCreator> m_pTable;
    int m_bTypeValue = 0;
    int m_bCallbackValue = 0;
};

// The callback's signature while the caret stands in an element of an argument array of a menu
// item: the callback the key names ("page arguments": the item's "page callback"; an access key
// without an access callback: "user_access"), one line per definition in the code model, the
// parameter at the element's index in bold.
class CDrupalCallbackTTHandler final : public QM::SyntaxParser::IFunctionToolTipHandler
{
public:
    CDrupalCallbackTTHandler(QM::SDK::IApplication* pApp, std::shared_ptr<CDrupalMenuParser> pParser);
    ~CDrupalCallbackTTHandler() override { m_nValid = m_nValid2 = 100; }

    int GetPriority() override { return 10; }
    // Keeps the text and the call start (the item's first element) on success; an unknown
    // callback gives an empty text and still answers true.
    bool IsInCall(int x, int y, bool bStrict) override;
    std::wstring GetOwnerClass(int, int) override { return {}; }
    std::wstring GetToolTip() override { return m_sText; }
    // At the start of the active view's text when no test kept one.
    QM::Editor::CTextIterator GetCallStart() override;

    // The text for that callback and argument index, from the code model.
    std::wstring BuildText(const std::wstring& sCallback, int nArgument) const;

private:
    int m_nValid = 10;
    std::wstring m_sText;
    QM::SDK::IApplication* m_pApp;
    std::shared_ptr<CDrupalMenuParser> m_pParser;
    std::optional<QM::Base::CTextPoint> m_callStart;
    int m_nValid2 = 10;
};

} // namespace Drupal
