#pragma once
// The snippets component "ISMComponent", the one thing of Snipster.so the host sees: it owns the
// snippet store, the placeholder manager (with a placeholder tracker per edit view) and the
// "Snippets/Templates" page, puts "&Tools" > "Code snippets" > "Expand snippet" and "Edit
// snippets" into the main menu, and hangs a snippet completion handler on every parser
// document.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Snipster/Components/SMPlaceholderManager.h"
#include "Snipster/Components/SMTemplatesKeeper.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace Win
{
class CImageList;
}

namespace QM::SDK
{
class IMenu;
}

namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace QM::Snipster
{

class CSnippetsTab;

class CSMComponent : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    CSMComponent();
    ~CSMComponent() override;
    CSMComponent(const CSMComponent&) = delete;
    CSMComponent& operator=(const CSMComponent&) = delete;

    void InitComponent(QM::SDK::IApplication* pApp) override;
    std::wstring GetComponentName() override { return L"ISMComponent"; }

    void OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu, int);
    void OnSynxDocCreated(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument);

    CSMTemplatesKeeper& Store() { return m_store; }
    CSMPlaceholderManager& PlaceholderManager() { return m_placeholders; }
    Win::HICON GetSnippetIcon() const { return m_hIcon; }
    CSnippetsTab* GetTab() const { return m_pTab; }

    // The snippet picture: one 16 x 16 bitmap, white transparent.
    static constexpr Win::UINT kSnippetBitmap = 11002;

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    CSMTemplatesKeeper m_store;
    CSMPlaceholderManager m_placeholders;
    std::unique_ptr<Win::CImageList> m_pImages;
    Win::HICON m_hIcon = nullptr;
    // Owned by the preferences manager once handed to it.
    CSnippetsTab* m_pTab = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

// "Expand snippet" (Alt+Space): the name before the caret becomes its snippet.
class CSMExpandCmd : public QM::SDK::CEmptyCmd
{
public:
    CSMExpandCmd(QM::SDK::IApplication* pApp, CSMPlaceholderManager* pManager)
        : CEmptyCmd(L"Expand snippet"), m_pApp(pApp), m_pManager(pManager)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {QM::SDK::SHotKey{32, 4}}; }
    void Execute(int) override { m_pManager->ExpandAtCaret(); }
    std::wstring GetCommandName() override { return L"CSMExpandCmd"; }

private:
    QM::SDK::IApplication* m_pApp;
    CSMPlaceholderManager* m_pManager;
};

// "Edit snippets": the preferences dialog on the snippets page.
class CSMEditSnippetCmd : public QM::SDK::CEmptyCmd
{
public:
    CSMEditSnippetCmd(QM::SDK::IApplication* pApp, CSMTemplatesKeeper* pStore)
        : CEmptyCmd(L"Edit snippets"), m_pStore(pStore), m_pApp(pApp)
    {
    }
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CSMEditSnippetCmd"; }

private:
    CSMTemplatesKeeper* m_pStore;
    QM::SDK::IApplication* m_pApp;
};

} // namespace QM::Snipster
