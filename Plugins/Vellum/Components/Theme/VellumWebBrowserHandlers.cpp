#include "Plugins/Vellum/Components/Theme/VellumWebBrowserHandlers.h"

#include "Interface/Base/Exception.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Interface/PagePeek/IFrameStorage.h"
#include "Interface/PagePeek/IFrameToolBar.h"
#include "Interface/PagePeek/IInspectorManager.h"
#include "Interface/PagePeek/IUIManager.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"
#include "Plugins/Vellum/Components/Theme/VellumThemeFilesWnd.h"
#include "Plugins/Vellum/Components/VellumLookups.h"
#include "Win/Color.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Wnd.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <fstream>

namespace Vellum
{

QM::PluginKit::SCmsPreviewStyle VellumPreviewStyle()
{
    return {L"Vellum", L"/css/tempalte.css", L"_qmveltetmp", L"VellumTheme Synx Error!"};
}

// ---- CVellumThemeFilesKeeper ---------------------------------------------------------------------

CVellumThemeFilesKeeper::CVellumThemeFilesKeeper(CVellumThemePreviewBuilder& builder, QM::SDK::IApplication* pApp)
    : m_builder(builder), m_pApp(pApp), m_built(builder.sigBuilt.connect([this] { OnFilesChanged(); }))
{
}

CVellumThemeFilesKeeper::~CVellumThemeFilesKeeper() = default;

void CVellumThemeFilesKeeper::ShowFiles(int x, int y)
{
    try
    {
        QM::SDK::IDocManager* pDocs = m_pApp ? m_pApp->GetDocManager() : nullptr;
        QM::SDK::IDocument* pDocument = pDocs ? pDocs->GetActiveDocument() : nullptr;
        const std::wstring sPath = pDocument ? pDocument->GetPathName() : std::wstring();
        if (!m_pPopup)
            m_pPopup = std::make_unique<CVellumThemeFilesWndCtr>(m_pApp);
        m_pPopup->ShowAt(RowsOf(sPath), x, y);
    }
    catch (const QM::Base::CException&)
    {
        // The popup stays hidden.
    }
}

// "Temlate Files" of a template frame's mode toolbar: the popup above the button.
class CVellumThemeFilesButton final : public QM::SDK::CEmptyCmd
{
public:
    static constexpr const wchar_t* kCaption = L"Temlate Files";
    CVellumThemeFilesButton(QM::PagePeek::IFrameToolBar* pBar, std::weak_ptr<CVellumThemeFilesKeeper> pFiles,
                            Win::HICON hIcon)
        : CEmptyCmd(kCaption, hIcon), m_pBar(pBar), m_pFiles(std::move(pFiles))
    {
    }
    std::wstring GetCommandName() override { return L"CVellumThemeFilesButton"; }
    void Execute(int) override
    {
        const std::shared_ptr<CVellumThemeFilesKeeper> pFiles = m_pFiles.lock();
        if (!pFiles)
            return;
        // The button's top-left corner on the screen; the toolbar's own when it is not found.
        Win::POINT pt{0, 0};
        QM::SDK::IToolBar* pToolBar = m_pBar ? m_pBar->GetToolBar() : nullptr;
        if (pToolBar)
        {
            Win::RECT rc{};
            if (const int n = m_pBar->FindButton(kCaption); n > 0)
                pToolBar->GetButtonRect(&rc, n);
            pt = Win::POINT{rc.left, rc.top};
            if (auto* pWnd = dynamic_cast<Win::CWnd*>(pToolBar))
                pWnd->ClientToScreen(&pt);
        }
        pFiles->ShowFiles(pt.x, pt.y);
    }

private:
    QM::PagePeek::IFrameToolBar* m_pBar;
    std::weak_ptr<CVellumThemeFilesKeeper> m_pFiles;
};

void CVellumThemeFilesKeeper::OnFilesChanged()
{
    // A build without a file to render (no parser document) names none.
    const std::wstring sPath = m_builder.GetCurrentFile();
    if (!sPath.empty())
        m_files[sPath] = m_builder.GetIncludeTree();
}

SPreviewFileNode CVellumThemeFilesKeeper::TreeOf(const std::wstring& sPath) const
{
    const auto it = m_files.find(sPath);
    return it != m_files.end() ? it->second : SPreviewFileNode();
}

namespace
{

void AddRows(std::vector<CVellumThemeFilesKeeper::SRow>& aRows, const SPreviewFileNode& node, int nDepth)
{
    std::vector<const std::wstring*> aSeen;
    for (const SPreviewFileNode& child : node.m_aChildren)
    {
        if (std::any_of(aSeen.begin(), aSeen.end(), [&](const std::wstring* p) { return *p == child.m_sPath; }))
            continue;
        aSeen.push_back(&child.m_sPath);
        aRows.push_back({child.m_sName, child.m_sPath, nDepth});
        AddRows(aRows, child, nDepth + 1);
    }
}

} // namespace

std::vector<CVellumThemeFilesKeeper::SRow> CVellumThemeFilesKeeper::RowsOf(const std::wstring& sPath) const
{
    const SPreviewFileNode tree = TreeOf(sPath);
    std::vector<SRow> aRows{{tree.m_sName, tree.m_sPath, 0}};
    AddRows(aRows, tree, 1);
    if (aRows.size() == 1)
        aRows.push_back({L"There is no files", L"", 1});
    return aRows;
}

// ---- CVellumWBButtonManager ----------------------------------------------------------------------

// The "Temlate Files" button's picture (bitmap 21002, drawn on grey, which stands for transparent);
// every button holds it while it shows it.
struct CVellumWBButtonManager::SFilesPicture
{
    static constexpr unsigned kBitmap = 21002;
    SFilesPicture()
    {
        Win::CBitmap bitmap;
        if (images.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1) && bitmap.LoadBitmap(kBitmap, L"Vellum") &&
            images.Add(&bitmap, Win::RGB(192, 192, 192)) >= 0)
            hIcon = images.ExtractIcon(0);
    }
    ~SFilesPicture()
    {
        if (hIcon)
            Win::DestroyIcon(hIcon);
    }
    SFilesPicture(const SFilesPicture&) = delete;
    SFilesPicture& operator=(const SFilesPicture&) = delete;
    Win::CImageList images;
    Win::HICON hIcon = nullptr;
};

CVellumWBButtonManager::CVellumWBButtonManager() = default;

CVellumWBButtonManager::~CVellumWBButtonManager()
{
    for (auto& [pDocument, frame] : m_frames)
        if (frame.pCombo)
            frame.pCombo->Release();
}

void CVellumWBButtonManager::OnFrameStorage(QM::PagePeek::IFrameStorage* pStorage, QM::SDK::IDocument* pDocument)
{
    if (!pStorage || !pDocument)
        return;
    SFrame& frame = m_frames[pDocument];
    frame.aConnections.emplace_back(pStorage->sigModeToolBarCreated.connect(
        [this, pDocument](QM::PagePeek::IFrameToolBar* pBar) { OnToolBar(pBar, pDocument); }));
    frame.aConnections.emplace_back(
        pDocument->sigDestroying.connect([this](QM::SDK::IDocument* pGone) { OnDocumentClosing(pGone); }));
}

void CVellumWBButtonManager::OnToolBar(QM::PagePeek::IFrameToolBar* pBar, QM::SDK::IDocument* pDocument)
{
    if (!pBar || !pDocument)
        return;
    SFrame& frame = m_frames[pDocument];
    if (frame.pCombo)
        return;
    if (!m_pPicture)
        m_pPicture = std::make_shared<SFilesPicture>();
    pBar->AddButton(new CVellumThemeFilesButton(pBar, m_pFiles, m_pPicture->hIcon), m_pPicture, 1);
    // Right-aligned, a drop-down list, without a picture.
    frame.pCombo = pBar->AddComboBox(kComboId, 200, 20, 1, 3, -1);
    if (!frame.pCombo)
        return;
    for (const wchar_t* szLayout : {L"frontpage", L"archive", L"article", L"category", L"section"})
        frame.pCombo->AddItem(szLayout, 0);
    frame.pCombo->SelectItem(m_sLayout.c_str());
    frame.aConnections.emplace_back(
        frame.pCombo->sigControlNotify.connect([this, pDocument](int nCode) { OnComboNotify(nCode, pDocument); }));
}

void CVellumWBButtonManager::OnDocumentClosing(QM::SDK::IDocument* pDocument)
{
    const auto it = m_frames.find(pDocument);
    if (it == m_frames.end())
        return;
    if (it->second.pCombo)
        it->second.pCombo->Release();
    m_frames.erase(it);
}

void CVellumWBButtonManager::OnComboNotify(int nCode, QM::SDK::IDocument* pDocument)
{
    if (nCode != QM::IBCG::kComboSelEndOk)
        return;
    try
    {
        if (const std::wstring sLayout = GetLayoutOf(pDocument); !sLayout.empty())
            m_sLayout = sLayout;
    }
    catch (const QM::Base::CException&)
    {
        // The layout stays; the listeners still hear of the choice.
    }
    sigLayoutChanged();
}

std::wstring CVellumWBButtonManager::GetLayoutOf(QM::SDK::IDocument* pDocument)
{
    const auto it = m_frames.find(pDocument);
    return it != m_frames.end() && it->second.pCombo ? it->second.pCombo->GetText() : std::wstring();
}

QM::IBCG::IBCGComboBoxHL* CVellumWBButtonManager::ComboOf(QM::SDK::IDocument* pDocument) const
{
    const auto it = m_frames.find(pDocument);
    return it != m_frames.end() ? it->second.pCombo : nullptr;
}

// ---- CVellumThemeWBManager -----------------------------------------------------------------------

CVellumThemeWBManager::CVellumThemeWBManager(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocumentManager* pDocuments,
                                             CVellumThemePreviewBuilder& builder, QM::PagePeek::IUIManager* pUI)
    : CCmsPreviewManager(pDocuments, builder, VellumPreviewStyle()), m_pApp(pApp), m_pVellumBuilder(&builder), m_pUI(pUI),
      m_pButtons(std::make_unique<CVellumWBButtonManager>()), m_pFiles(std::make_shared<CVellumThemeFilesKeeper>(builder, pApp))
{
    m_pButtons->SetFilesKeeper(m_pFiles);
    builder.SetLayoutSource(m_pButtons.get());
    m_aConnections.emplace_back(m_pButtons->sigLayoutChanged.connect([this] { OnLayoutChanged(); }));
    if (m_pUI)
        m_aConnections.emplace_back(m_pUI->sigFrameStorageCreated.connect(
            [this](QM::PagePeek::IFrameStorage* pStorage)
            {
                // The frame announced right before is a template's: its toolbar gets the box.
                if (QM::SDK::IDocument* pDocument = std::exchange(m_pAnnounced, nullptr))
                    m_pButtons->OnFrameStorage(pStorage, pDocument);
            }));
    // Templates opened before their site's project are taken once it opens.
    m_aConnections.emplace_back(QM::PluginKit::OfferDocumentsAgainWhenProjectsOpen(m_pApp));
}

void CVellumThemeWBManager::OnLayoutChanged()
{
    if (QM::PagePeek::IFrameStorage* pStorage = m_pUI ? m_pUI->GetCurrentFrameStorage() : nullptr)
        pStorage->ShowPreviewAgain();
    // A started inspector fills its panes again: its handler makes the page of the new layout.
    try
    {
        const auto pBrowser = std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(
            m_pApp ? m_pApp->GetComponent(L"IWebBrowserComponent") : nullptr);
        QM::PagePeek::IInspector* pInspector = pBrowser ? pBrowser->GetCurrentInspector() : nullptr;
        if (pInspector && pInspector->IsStarted())
            pInspector->Refresh();
    }
    catch (const QM::Base::CException&)
    {
        // No current frame: nothing shows the page.
    }
}

CVellumThemeWBManager::~CVellumThemeWBManager() = default;

void CVellumThemeWBManager::Detach()
{
    // The handlers the preview keeps hold their pages, which no longer reach the plug-in's
    // builder.
    CCmsPreviewManager::Detach();
    m_aConnections.clear();
    if (m_pVellumBuilder)
        m_pVellumBuilder->SetLayoutSource(nullptr);
    m_pVellumBuilder = nullptr;
    m_pButtons = std::make_unique<CVellumWBButtonManager>();
    m_pFiles.reset();
}

std::wstring CVellumThemeWBManager::ProjectFolder() const
{
    try
    {
        QM::Projectory::IProjectory* pProject = ProjectOf(m_pApp);
        return pProject->IsOpened() ? pProject->GetProjectFolder() : std::wstring();
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
}

bool CVellumThemeWBManager::IsVellumSite() const
{
    const std::wstring sFolder = ProjectFolder();
    if (sFolder.empty())
        return false;
    std::ifstream in(Win::ToUtf8(sFolder + L"/configuration.php"));
    std::string sLine;
    while (std::getline(in, sLine))
        if (sLine.find(" VEzoder") != std::string::npos)
            return true;
    return false;
}

bool CVellumThemeWBManager::IsTemplateFile(const std::wstring& sPath) const
{
    if (sPath.size() < 4 || sPath.find(L".php") != sPath.size() - 4 || !IsVellumSite())
        return false;
    const std::wstring sFolder = ProjectFolder();
    for (const wchar_t* szBelow : {L"/templates/", L"/administrator/templates/", L"/components/"})
        if (sPath.find(sFolder + szBelow) != std::wstring::npos)
            return true;
    return false;
}

bool CVellumThemeWBManager::AttachDocument(QM::SDK::IDocument* pDocument)
{
    m_pAnnounced = nullptr;
    if (!CCmsPreviewManager::AttachDocument(pDocument))
        return false;
    // A frame built before the site opened is decorated now; a frame being built is when its
    // storage is announced.
    QM::PagePeek::IFrameStorage* pBuilt = m_pUI ? m_pUI->FindFrameStorageOf(pDocument) : nullptr;
    if (!pBuilt)
    {
        m_pAnnounced = pDocument;
        return true;
    }
    m_pButtons->OnFrameStorage(pBuilt, pDocument);
    if (QM::PagePeek::IFrameToolBar* pBar = pBuilt->GetModeToolBar())
        m_pButtons->OnToolBar(pBar, pDocument);
    return true;
}

} // namespace Vellum
