#pragma once
// The Drupal objects of each parser document: the manager decides when a document is a Drupal
// document and hangs the completion handlers, parsers and tooltip handlers of the Drupal
// features on it as it is created, owned by the document from then on. It keeps the tables
// every document shares, read once per run.
//
// A document is a Drupal document when, as it is created, the open project is a Drupal site
// (its folder holds "modules/system/system.info") or a completion toggle is on, and it has a
// PHP semantic parser. Documents keep what they got: a flag changed later affects only the
// documents created after it. Every parser document, Drupal or not, gets the theme-call tooltip
// and the menu-path parser.
//
// The features hang themselves on a document through the slots below, one per step, each
// filled by the feature that makes the object; an empty slot makes nothing. User-interface
// thread only.

#include "Plugins/Drupal/Components/DrupalACDataLoader.h"
#include "Plugins/Drupal/Components/DrupalCompletion.h"
#include "Plugins/Drupal/Components/DrupalFieldItemsLoader.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
template <class I> class IComponent1;
} // namespace QM::SDK
namespace QM::Projectory
{
class IProjectory;
}
namespace QM::SyntaxParser
{
class ISemanticParserBase;
class ISynxDocument;
struct SSymbolData;
} // namespace QM::SyntaxParser

namespace Drupal
{

class CDrupalDocComponentsManager;

// What one document's steps share: the document, its module name and the parsers the earlier
// steps made for the later ones.
struct SDrupalDocContext
{
    using ComponentPtr = std::shared_ptr<QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>>;

    QM::SDK::IApplication* pApp = nullptr;
    CDrupalDocComponentsManager* pManager = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument;
    // The text of the file name up to its first "." ("mymodule" of "mymodule.module").
    std::wstring sModuleName;
    ComponentPtr pFieldsParser;
    ComponentPtr pFormsParser;
    ComponentPtr pMenuParser;
};

using DrupalDocStep = std::function<void(SDrupalDocContext&)>;

// The steps, in the order they run for a Drupal document; the last two run for every document.
struct SDrupalDocSlots
{
    DrupalDocStep themeCompletion;
    // Only for a file whose name ends with ".module".
    DrupalDocStep hookCompletion;
    DrupalDocStep fieldsParser;
    DrupalDocStep fieldsCompletion;
    DrupalDocStep formsParser;
    DrupalDocStep formsCompletion;
    DrupalDocStep menuParser;
    DrupalDocStep menuCompletion;
    DrupalDocStep callbackToolTip;
    // Every parser document.
    DrupalDocStep themeToolTip;
    DrupalDocStep menuPathParser;
};

// The module name of a document path: the text after the last "/" or "\\" up to the first "."
// after it.
std::wstring DrupalModuleName(const std::wstring& sPath);

class CDrupalDocComponentsManager : public boost::signals2::trackable
{
public:
    explicit CDrupalDocComponentsManager(QM::SDK::IApplication* pApp);
    ~CDrupalDocComponentsManager();
    CDrupalDocComponentsManager(const CDrupalDocComponentsManager&) = delete;
    CDrupalDocComponentsManager& operator=(const CDrupalDocComponentsManager&) = delete;

    // Connects to the parser's new documents and the project's open and close (raises the
    // storage's "Can't find component" error for a missing "IParserComponent" or "IPMComponent").
    void Connect();
    // Ends those connections: a document or project signal afterwards finds nothing of the
    // plug-in.
    void Disconnect();

    // Reads the shared tables; every call after the first does nothing. The first document
    // given Drupal handlers, completion switched on or a handler asking reads them then.
    void LoadTables();
    const CDrupalACDataLoader& GetHookTable();
    const CDrupalFieldItemsLoader& GetFieldTable();
    const CDrupalFormACItemsCreator& GetFormTable();

    void SetCompletionEnabled(int nOn) { m_nCompletionEnabled = nOn ? 1 : 0; }
    int IsCompletionEnabled() const { return m_nCompletionEnabled; }
    int IsSiteDetected() const { return m_nSiteDetected; }

    SDrupalDocSlots& Slots() { return m_slots; }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    void OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);

private:
    // The completion set of a Drupal document: any error ends it quietly, leaving what was
    // added before.
    void AttachDrupalHandlers(SDrupalDocContext& context);
    static void RunStep(const DrupalDocStep& step, SDrupalDocContext& context);

    QM::SDK::IApplication* m_pApp;
    CDrupalACDataLoader m_hooks;
    CDrupalFieldItemsLoader m_fields;
    CDrupalFormACItemsCreator m_forms;
    bool m_bTablesLoaded = false;
    int m_nSiteDetected = 0;
    int m_nCompletionEnabled = 0;
    SDrupalDocSlots m_slots;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

// Go To Definition inside a PHP string also offers the theme function of the word: on
// "item_list" in theme('item_list', ...) the code model's theme_item_list.
class CDrupalGoToSymbol
{
public:
    // Connects to the parser's symbol collection (raises the storage's error when the parser
    // is missing).
    void Init(QM::SDK::IApplication* pApp);
    void Disconnect() { m_connection.disconnect(); }
    // Appends the "theme_" + word functions when the caret of the active view lies in a PHP
    // string of the active document; never raises, and leaves the list as it was on any error.
    void OnFindSymbol(const std::wstring& sWord, std::vector<QM::SyntaxParser::SSymbolData>& aSymbols);

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    boost::signals2::scoped_connection m_connection;
};

} // namespace Drupal
