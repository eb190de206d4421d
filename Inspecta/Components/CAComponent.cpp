#include "Inspecta/Components/CAComponent.h"

#include "Inspecta/Components/CAErrorsBar.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Win/Gui/Image.h"

namespace QM::Inspecta
{

namespace
{
constexpr Win::COLORREF kImageMask = 0x00C0C0C0; // RGB(192, 192, 192)
constexpr int kBottom = 1;
} // namespace

CCAComponent::CCAComponent() = default;

CCAComponent::~CCAComponent()
{
    m_aConnections.clear();
    // Checks still running read the keeper and post through the errors manager.
    m_project.Shutdown();
    m_docs.Shutdown();
    // Its window went with the main frame; without a frame it goes here.
    m_pBar.reset();
    if (m_hErrorIcon)
        Win::DestroyIcon(m_hErrorIcon);
    m_pImages.reset();
    m_keeper.Clear();
}

void CCAComponent::InitComponent(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    m_pApp = pApp;
    m_pImages = std::make_unique<Win::CImageList>();
    // Without the picture the list stays empty and the margin draws no error icon.
    if (m_pImages->Create(kErrorBitmap, 16, 1, kImageMask) && m_pImages->GetImageCount() > 0)
        m_hErrorIcon = m_pImages->ExtractIcon(0);
    m_pBar = std::make_unique<CCAErrorsBar>(pApp, this, &m_errors);
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = pApp->GetMainFrame();
    }
    catch (const QM::Base::CException&)
    {
        // A host without a frame (a tool run): no bar or menu to add.
    }
    if (pFrame)
    {
        m_aConnections.emplace_back(pFrame->sigFillMainFrameAmplaMenu.connect(
            [this](QM::SDK::IMenu* p) { OnFillMainFrameAmplaMenu(p, 0); }));
        m_aConnections.emplace_back(
            pFrame->sigAddBars.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameAddBars(p); }));
    }
    m_errors.AttachServices(pApp, m_hErrorIcon);
    m_docs.Init(pApp, &m_errors, &m_keeper);
    m_project.Init(pApp, this, &m_errors);
    // A project file closed unsaved is checked again from disk.
    m_docs.SetClosedHandler([this](const std::wstring& sPath, const std::function<std::wstring()>& fnText,
                                   QM::Encoding::IEnc* pEncoding)
                            { m_project.OnDocumentClosed(sPath, fnText, pEncoding); });
}

void CCAComponent::OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu, int)
{
    if (!pMenu)
        return;
    boost::shared_ptr<QM::SDK::IMenuItem> pTools =
        pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Tools"), -1);
    boost::shared_ptr<QM::SDK::IMenuItem> pValidator =
        pTools->AddSubMenu(new QM::SDK::CEmptyCmd(L"Code validator"), 0);
    pValidator->AddCommand(new CCAShowErrorsBarCmd(this), -1, 0);
}

void CCAComponent::OnMainFrameAddBars(QM::SDK::IMainFrame* pFrame)
{
    QM_CHECK_ALIVE(pFrame);
    if (QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager())
        m_pBarHandle = pBars->CreateBar(L"Errors", m_pBar.get(), kBottom, 50);
}

void CCAComponent::ShowErrorPage(int nAlways)
{
    if (!m_pBarHandle || !m_pApp)
        return;
    QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame();
    if (QM::SDK::IDocBarManager* pBars = pFrame ? pFrame->GetDocBarManager() : nullptr)
        pBars->ShowBar(m_pBarHandle, nAlways);
}

} // namespace QM::Inspecta
