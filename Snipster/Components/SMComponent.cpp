#include "Snipster/Components/SMComponent.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Snipster/Components/SMACHandler.h"
#include "Snipster/Components/SnippetsTab.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Image.h"

namespace QM::Snipster
{

namespace
{
constexpr Win::COLORREF kImageMask = 0x00FFFFFF; // RGB(255, 255, 255)
constexpr const wchar_t* kPage = L"Snippets/Templates";
} // namespace

void CSMEditSnippetCmd::Execute(int)
{
    if (QM::SDK::IASManager* pPreferences = m_pApp ? m_pApp->GetASManager() : nullptr)
        pPreferences->ShowPreferences(kPage);
}

CSMComponent::CSMComponent() = default;

CSMComponent::~CSMComponent()
{
    m_aConnections.clear();
    if (m_hIcon)
        Win::DestroyIcon(m_hIcon);
    m_pImages.reset();
}

void CSMComponent::InitComponent(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    m_pApp = pApp;
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = pApp->GetMainFrame();
    }
    catch (const QM::Base::CException&)
    {
        // A host without a frame (a tool run): no menu to fill.
    }
    if (pFrame)
        m_aConnections.emplace_back(
            pFrame->sigFillMainFrameAmplaMenu.connect([this](QM::SDK::IMenu* p) { OnFillMainFrameAmplaMenu(p, 0); }));
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    QM_CHECK(pParser != nullptr);
    m_aConnections.emplace_back(pParser->GetSynxDocManager()->sigDocumentCreated.connect(
        [this](std::shared_ptr<QM::SyntaxParser::ISynxDocument> p) { OnSynxDocCreated(p); }));
    m_store.Load(pApp);
    m_placeholders.Init(pApp, &m_store);

    m_pImages = std::make_unique<Win::CImageList>();
    Win::CBitmap bitmap;
    // Without the picture the entries show no icon.
    if (m_pImages->Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1) &&
        bitmap.LoadBitmap(kSnippetBitmap, L"Snipster") && m_pImages->Add(&bitmap, kImageMask) >= 0)
        m_hIcon = m_pImages->ExtractIcon(0);

    if (QM::SDK::IASManager* pPreferences = pApp->GetASManager())
    {
        m_pTab = new CSnippetsTab(&m_store);
        pPreferences->AddCustomPreferenceTab(m_pTab);
    }
}

void CSMComponent::OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu, int)
{
    if (!pMenu)
        return;
    boost::shared_ptr<QM::SDK::IMenuItem> pTools =
        pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Tools"), -1);
    boost::shared_ptr<QM::SDK::IMenuItem> pSnippets = pTools->AddSubMenu(new QM::SDK::CEmptyCmd(L"Code snippets"), 1);
    pSnippets->AddCommand(new CSMExpandCmd(m_pApp, &m_placeholders), -1, 0);
    pSnippets->AddCommand(new CSMEditSnippetCmd(m_pApp, &m_store), -1, 0);
}

void CSMComponent::OnSynxDocCreated(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
{
    if (!pDocument)
        return;
    auto pHandler = std::make_shared<CSMACHandler>(m_pApp, &m_store, &m_placeholders, m_hIcon);
    try
    {
        auto pManager =
            std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
        if (pManager)
            pManager->AddHandler(pHandler);
    }
    catch (const QM::Base::CException&)
    {
        // A parser document without completion (a private one of a check) offers no snippets.
    }
}

} // namespace QM::Snipster
