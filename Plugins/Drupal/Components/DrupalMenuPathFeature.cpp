#include "Plugins/Drupal/Components/DrupalMenuPathFeature.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxDocumentFactory.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"
#include "Plugins/Drupal/Components/DrupalMenuPathCSLoader.h"
#include "Plugins/Drupal/Components/DrupalMenuPathCmds.h"
#include "Plugins/Drupal/Components/DrupalMenuPathParser.h"
#include "Win/Gui/Wnd.h"

#include <atomic>

namespace Drupal
{

namespace
{

// Gives the document a menu-path parser joined to its reader and parser, unless it has one.
void AttachMenuPathParser(QM::SyntaxParser::ISynxDocument& document, CDrupalMenuDataKeeper* pStore,
                          const QM::SyntaxParser::CDefRegions* pRegions)
{
    if (!document.GetComponents(L"CDrupalMenuPathParser").empty())
        return;
    AttachToDocument(document, std::make_shared<CDrupalMenuPathParser>(pStore, pRegions));
}

// The files the project's run parses on its worker are announced to the document listeners
// only after that parse, on the user-interface thread: the parser must be on the document
// before. The document manager tells every factory of a file document it made, on the thread
// that made it, before its parse; this one takes no document of its own and only adds the
// parser to those made off the user-interface thread (the others hear of sigDocumentCreated).
class CWorkerDocumentsHook final : public QM::SyntaxParser::ISynxDocumentFactory
{
public:
    CWorkerDocumentsHook(std::shared_ptr<CDrupalMenuDataKeeper> pStore, const QM::SyntaxParser::CDefRegions* pRegions)
        : m_pStore(std::move(pStore)), m_pRegions(pRegions)
    {
    }
    // A plug-in stopped leaves the hook in the manager's list, doing nothing.
    void Disable() { m_bOn = false; }

    bool SetupFileDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, const std::wstring&,
                           std::shared_ptr<QM::SyntaxParser::IReader>, QM::SyntaxParser::ICodeStructureTrees*) override
    {
        return false;
    }
    bool SetupDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, QM::SDK::IDocument*, bool) override { return false; }
    bool SetupLanguageDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, std::shared_ptr<QM::SyntaxParser::IReader>,
                               const std::wstring&) override
    {
        return false;
    }
    bool SetupFormatDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, std::shared_ptr<QM::SyntaxParser::IReader>,
                             const std::wstring&) override
    {
        return false;
    }
    bool SetupReaderDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, std::shared_ptr<QM::SyntaxParser::IReader>,
                             const std::wstring&, bool) override
    {
        return false;
    }
    void OnFileDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument, const std::wstring&,
                              std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        if (!m_bOn || !pDocument || Win::IsUIThread())
            return;
        try
        {
            AttachMenuPathParser(*pDocument, m_pStore.get(), m_pRegions);
        }
        catch (...)
        {
            // A document without a reader or a parser has no regions to read: the run goes on.
        }
    }
    void OnDocumentOpened(std::shared_ptr<QM::SyntaxParser::ISynxDocument>, QM::SDK::IDocument*) override {}
    std::wstring GetFactoryName() override { return L"DrupalMenuPathHook"; }

private:
    std::shared_ptr<CDrupalMenuDataKeeper> m_pStore;
    const QM::SyntaxParser::CDefRegions* m_pRegions;
    std::atomic<bool> m_bOn{true};
};

} // namespace

void InitMenuPathFeature(CDrupalComponent& component)
{
    QM::SDK::IApplication* pApp = component.GetApplication();
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParserComponent = ParserOf(pApp);
    const QM::SyntaxParser::CDefRegions* pRegions = pParserComponent->GetDefRegions();
    std::shared_ptr<CDrupalMenuDataKeeper> pStore = component.GetMenuPathStore();

    component.GetCSLoaderManager().AddLoader(std::make_shared<CDrupalMenuPathCSLoader>(*pStore));
    if (CDrupalDocComponentsManager* pDocs = component.GetDocComponentsManager())
        pDocs->Slots().menuPathParser = [pStore, pRegions](SDrupalDocContext& context)
        { AttachMenuPathParser(*context.pDocument, pStore.get(), pRegions); };
    if (QM::SyntaxParser::ISynxDocumentManager* pDocuments = pParserComponent->GetSynxDocManager())
    {
        auto pHook = std::make_shared<CWorkerDocumentsHook>(pStore, pRegions);
        pDocuments->AddFactory(pHook);
        component.OnStop([pHook] { pHook->Disable(); });
    }
}

void AddMenuPathCommands(CDrupalComponent& component, std::vector<QM::SDK::ICommand*>& aCommands)
{
    QM::SDK::IApplication* pApp = component.GetApplication();
    CDrupalMenuDataKeeper* pStore = component.GetMenuPathStore().get();
    aCommands.push_back(new CMenuPathToFunctionCmd(pApp, pStore));
    aCommands.push_back(new CFunctionToMenuPathCmd(pApp, pStore));
}

} // namespace Drupal
