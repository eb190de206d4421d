#include "Editor/Components/View/ViewEdit.h"

#include "Editor/Components/View/Commands/Commands.h"

#include "Editor/Components/AcCtrl/AcListBox.h"
#include "Editor/Components/View/AutoFill.h"
#include "Editor/Components/View/LinkManager.h"
#include "Editor/Components/View/Mouse/MouseController.h"
#include "Editor/Components/View/PairHighlight.h"
#include "Editor/Components/View/ReadOnlyManager.h"
#include "Editor/Components/View/Selection.h"
#include "Editor/Components/View/TextHelper.h"
#include "Editor/Components/View/TextProcessorState.h"
#include "Editor/Components/View/TextSettings.h"
#include "Editor/Components/View/ViewScreen.h"
#include "Editor/Components/View/viewbuffer/ViewBufferNew.h"
#include "Editor/Print/PrintJob.h"
#include "Editor/Undo/Controller.h"
#include "Editor/Undo/URRecords.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Lib/viewcells/ViewCells.h"
#include "Logger/Logger.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

namespace QM::Editor
{

namespace
{

constexpr const char* kViewSource = "Components\\View\\View";

void CheckAlive(bool bAlive, int nLine)
{
    QM::Base::CheckAlive(bAlive, nLine, kViewSource);
}

ISettings* SettingsOf(CController* pController)
{
    CheckAlive(QM::Base::IsAlive(pController), __LINE__);
    return pController->GetOwner(__LINE__)->GetSettings();
}

} // namespace

void CViewEdit::RegisterWithControllers()
{
    CController::SetViewEditFactory([](CController* pController, IWnd* pWnd, QM::SDK::IApplication* pApp,
                                       QM::SDK::ICodeColapsingManager* pManager) -> IViewEdit*
                                    { return new CViewEdit(pController, pWnd, pApp, pManager); });
    // Column insertion (a block paste) is the view's service to the records.
    CURBlockInsert::SetColumnInserter(&TextHelper::InsertColumn);
}

CViewEdit::CViewEdit(CController* pController, IWnd* pWnd, QM::SDK::IApplication* pApp,
                     QM::SDK::ICodeColapsingManager* pManager)
    : m_pController(pController), m_pWnd(pWnd), m_pApp(pApp), m_pCodeColapsingManager(pManager),
      m_charInfo(pWnd, SettingsOf(pController))
{
    m_pViewScreen.reset(new CViewScreenImpl(this));
    pWnd->sigSetCursor.connect(
        boost::bind(&CViewEdit::OnSetCursor, this, boost::placeholders::_1, boost::placeholders::_2));
    m_pTextSettings = std::make_unique<CTextSettings>(m_pViewScreen.get(), &m_charInfo, GetSettings());
    // The folding manager comes first: it follows a reset of the text before
    // the view buffer lays the new text out.
    if (m_pCodeColapsingManager)
        m_pCodeColapsingManager->Attach(this);
    m_pViewBuffer = std::make_unique<CViewBufferNew>(GetDocBuffer(), m_pTextSettings.get(),
                                                     m_pCodeColapsingManager, this);
    if (m_pCodeColapsingManager)
        m_pCodeColapsingManager->Recompute();
    if (QM::Base::IsAlive(m_pWnd) && m_pWnd->GetCWnd())
    {
        if (!m_pWnd->GetCWnd()->IsWindowVisible())
            m_pViewBuffer->LayOutUnwrappedUntilShown();
        // Before every other painter of the window: the lines it paints are laid out.
        m_pWnd->sigPaint.connect(boost::bind(&CViewBufferNew::EnsureShownLayout, m_pViewBuffer.get()),
                                 boost::signals2::at_front);
    }
    m_pViewBuffer->RebuildAll();
    // Every view of the document follows its colours, whichever of them the user typed in.
    m_pController->GetTextBuffer()->sigColorsChanged.connect(
        boost::bind(&CViewEdit::OnColorsChanged, this, boost::placeholders::_1, boost::placeholders::_2));
    m_pTextProcessor = std::make_unique<CTextProcessor>();
    m_pTextProcessor->Init(this);
    m_pTextProcessorState = std::make_unique<CTextProcessorState>();
    m_scrollBars.Init(this);
    if (QM::Base::IsAlive(m_pWnd))
        m_pWnd->sigContextMenu.connect(
            boost::bind(&CViewEdit::OnContextMenu, this, boost::placeholders::_1, boost::placeholders::_2));
    m_pReadOnlyManager = std::make_unique<CReadOnlyManager>(this);
    m_pLinkManager = std::make_unique<CLinkManager>(this);
    if (QM::Base::IsAlive(m_pWnd))
        m_pMouse = std::make_unique<CMouseControllerNew>(this);
    m_pPairHighlight = std::make_unique<CPairHighlight>(this);
    m_pAutoFill = std::make_unique<CAutoFillManager>(this);
    // Without a window there is no key or character to answer.
    if (QM::Base::IsAlive(m_pWnd))
    {
        m_aCommands = CreateViewCommands(this);
        m_pACList = std::make_unique<CACListBox>();
        m_pACList->CreateFor(this);
    }
    // Last, so that the view lines already show an edit when the pairs move.
    m_pPairHighlight->Connect();
}

void CViewEdit::SScreenRelease::operator()(CViewScreenImpl* p) const
{
    if (p && p->m_nValid == QM::Base::kValidAlive)
        p->Release();
}

CViewEdit::~CViewEdit()
{
    DestroyViewCommands(m_aCommands);
    m_pMouse.reset();
    m_pACList.reset();
    m_pTextProcessor.reset();
    m_pTextProcessorState.reset();
    m_pViewScreen.reset();
    m_pViewBuffer.reset();
    m_pTextSettings.reset();
    m_pPairHighlight.reset();
    m_pAutoFill.reset();
    m_pReadOnlyManager.reset();
    m_pLinkManager.reset();
}

void CViewEdit::Release()
{
    delete this;
}

IWnd* CViewEdit::GetWnd()
{
    CheckAlive(QM::Base::IsAlive(m_pWnd), __LINE__);
    return m_pWnd;
}

IViewBuffer* CViewEdit::GetViewBuffer()
{
    CheckAlive(m_pViewBuffer && m_pViewBuffer->CViewTextBuffer::m_nValid == QM::Base::kValidAlive &&
                   m_pViewBuffer->m_nValid2 == QM::Base::kValidAlive,
               __LINE__);
    return m_pViewBuffer.get();
}

ITextSettings* CViewEdit::GetTextSettings()
{
    return m_pTextSettings.get();
}

IDocBuffer* CViewEdit::GetDocBuffer()
{
    CheckAlive(QM::Base::IsAlive(m_pController), __LINE__);
    return m_pController->GetDocBuffer();
}

void CViewEdit::SetCodeColapsingManager(QM::SDK::ICodeColapsingManager* pManager)
{
    m_pCodeColapsingManager = pManager;
}

QM::SDK::ICodeColapsingManager* CViewEdit::GetCodeColapsingManager()
{
    return m_pCodeColapsingManager;
}

ITextProcessor* CViewEdit::GetTextProcessor()
{
    CheckAlive(m_pTextProcessor && m_pTextProcessor->m_nValid == QM::Base::kValidAlive, __LINE__);
    return m_pTextProcessor.get();
}

ILinkManager* CViewEdit::GetLinkManager()
{
    return m_pLinkManager.get();
}

ICharSizeInfo* CViewEdit::GetCharSizeInfo()
{
    return &m_charInfo;
}

ISettings* CViewEdit::GetSettings()
{
    return SettingsOf(m_pController);
}

IUndoRedo* CViewEdit::GetUndoRedo()
{
    CheckAlive(QM::Base::IsAlive(m_pController), __LINE__);
    return m_pController->GetUndoRedo();
}

QM::SDK::IApplication* CViewEdit::GetApplication()
{
    return m_pApp;
}

IViewScreen* CViewEdit::GetViewScreen()
{
    CheckAlive(m_pViewScreen && m_pViewScreen->m_nValid == QM::Base::kValidAlive, __LINE__);
    return m_pViewScreen.get();
}

IClipboard* CViewEdit::GetClipboard()
{
    CheckAlive(QM::Base::IsAlive(m_pController), __LINE__);
    return m_pController->GetOwner(__LINE__)->GetClipboard();
}

int CViewEdit::ShowACList(const std::vector<std::shared_ptr<IACItem>>& aItems)
{
    // Nothing to show: the caller is told so.
    if (aItems.empty() || !m_pACList)
        return 0;
    if (m_pACList->IsShown())
        return 1;
    Win::CWnd* pFocus = Win::CWnd::GetFocus();
    // Below the caret's cell, in screen coordinates.
    CViewTextIterator caret = GetTextProcessor()->GetSelection()->GetSel().end;
    const SViewCharData& cell = *caret;
    const Win::POINT ptClient = GetTextProcessor()->GetVisible()->TextToClient(cell.rc.right, cell.rc.bottom);
    m_pACList->ShowItems(GetWnd()->ClientToScreen(ptClient), aItems);
    // The popup does not take the focus; whatever had it keeps it.
    if (pFocus && pFocus != Win::CWnd::GetFocus())
        pFocus->SetFocus();
    m_pACList->SetCloseOnFocusLoss(true);
    return 1;
}

IURBase* CViewEdit::CreateURBase()
{
    return new CURBase;
}

IUndoRedoRecord* CViewEdit::CreateURInsert(const SViewRange& range, const std::wstring& sText, bool bBlock)
{
    SViewRange sel(range);
    if (bBlock)
        return new CURBlockInsert(this, sel, sText);
    return new CURInsert(this, sel, sText);
}

IUndoRedoRecord* CViewEdit::CreateURDelete(const SViewRange& range)
{
    SViewRange sel(range);
    if (sel.m_bBlock)
        return new CURBlockDelete(this, sel);
    return new CURDelete(this, sel);
}

IUndoRedoRecord* CViewEdit::CreateURBlockInsert(const SViewRange& range, const std::wstring& sText)
{
    SViewRange sel(range);
    return new CURBlockInsert(this, sel, sText);
}

int CViewEdit::ShowContextMenu(int x, int y)
{
    CheckAlive(QM::Base::IsAlive(m_pController), __LINE__);
    m_pController->GetOwner(__LINE__)->ShowContextMenu(Win::POINT{x, y});
    return 1;
}

IPairHighlight* CViewEdit::GetPairHighlight()
{
    return m_pPairHighlight.get();
}

IAutoFillManager* CViewEdit::GetAutoFillManager()
{
    return m_pAutoFill.get();
}

void CViewEdit::Print(Win::CDC* pPrinterDC, int nFirstLine, int nLastLine, int nSelectionOnly,
                      int nWholeDocument, const std::wstring& sDocName)
{
    PrintViewEdit(this, pPrinterDC, nFirstLine, nLastLine, nSelectionOnly, nWholeDocument, sDocName);
}

void CViewEdit::NotifyChanged()
{
    sigChanged();
}

CTextProcessorState* CViewEdit::GetTextProcessorState()
{
    return m_pTextProcessorState.get();
}

ITextProcessorState* CViewEdit::GetTextProcessorStateFace()
{
    return m_pTextProcessorState.get();
}

IReadOnlyManager* CViewEdit::GetReadOnlyManager()
{
    return m_pReadOnlyManager.get();
}

void CViewEdit::Refresh()
{
    m_pViewBuffer->RegisterSettingsUser();
    m_pTextProcessorState->Init(this);
}

void CViewEdit::SetDocument(QM::SDK::IDocument* pDocument)
{
    m_pDocument = pDocument;
}

QM::SDK::IDocument* CViewEdit::GetDocument()
{
    return m_pDocument;
}

void CViewEdit::OnColorsChanged(int nFirst, int nEnd)
{
    try
    {
        m_pViewBuffer->RebuildLines(nFirst, nEnd);
        // The lines laid out again are painted again, not the window.
        if (QM::Base::IsAlive(m_pWnd) && m_pTextProcessorState)
            m_pTextProcessorState->RepaintChanges();
        else if (QM::Base::IsAlive(m_pWnd))
            m_pWnd->Invalidate();
    }
    catch (const QM::Base::CException& e)
    {
        // This view keeps its old colours; the document's other views still get theirs.
        QM::Log::CMessageWriter("Components\\View\\ViewEdit", __LINE__, e.GetMessage());
    }
}

int CViewEdit::OnContextMenu(int x, int y)
{
    if (!m_pViewScreen)
        return 0;
    const Win::RECT rc = m_pViewScreen->GetTextScreen()->GetRect();
    IWnd* pWnd = GetWnd();
    // A right click on a margin still shows the menu when the mouse itself is over the text.
    if (!rc.Contains(pWnd->ScreenToClient(Win::POINT{x, y})) &&
        !rc.Contains(pWnd->ScreenToClient(Win::GetCursorPos())))
        return 0;
    try
    {
        return ShowContextMenu(x, y);
    }
    catch (const QM::Base::CException& e)
    {
        // No editor context menu yet (a host that never had its frame fill one): nothing to show.
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"No editor context menu: " + e.GetMessage());
        return 0;
    }
}

bool CViewEdit::OnSetCursor(int x, int y)
{
    // A Ctrl+click target under the mouse keeps the cursor its highlight chose.
    if (m_pTextProcessor && m_pTextProcessor->GetLinkSelection() &&
        m_pTextProcessor->GetLinkSelection()->m_nShown != 0)
        return true;
    // So does a link under the mouse, or text being dragged.
    if (m_pMouse && m_pMouse->OwnsCursor())
        return true;
    if (!m_pViewScreen)
        return false;
    const Win::RECT rc = m_pViewScreen->GetTextScreen()->GetRect();
    if (!rc.Contains(Win::POINT{x, y}))
        return false;
    Win::SetCursor(Win::LoadStandardCursor(Win::EStdCursor::IBeam));
    return true;
}

} // namespace QM::Editor
