#include "Synx/Components/HtmlToolbar/HtmlPickers.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SyntaxParser/IObjectInterpreter.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Kit/MDIFrameWnd.h"
#include "Polyglot/Polyglot.h"
#include "Synx/Components/SynxDocument/CommentText.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

#include <cstdio>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using QM::Base::CTextRange;

namespace HtmlPickersDetail
{

// The grids' faces: DejaVu Sans covers every character of the entity table.
const wchar_t* const kGridFace = L"DejaVu Sans";
constexpr int kGridPoints = 100;
constexpr int kCellPoints = 90;

QM::Editor::SDocRange DocRange(QM::Editor::IViewEdit* pView, const CTextPoint& from, const CTextPoint& to)
{
    QM::Editor::CTextIterator a = pView->GetDocBuffer()->Begin();
    QM::Editor::CTextIterator b = a;
    a.SetPos(from.x, from.y);
    b.SetPos(to.x, to.y);
    return QM::Editor::SDocRange(a, b);
}

// A cell of the table grid: its column and row give the table's size.
class CTableIGItem : public Controls::IImageGridItem
{
public:
    CTableIGItem(CTableHTCommand* pCommand, int nColumn, int nRow)
        : m_pCommand(pCommand), m_nColumn(nColumn), m_nRow(nRow)
    {
    }
    void Draw(Win::CDC* pDC, const Win::RECT& rc) override
    {
        pDC->FillSolidRect(rc, Win::RGB(0, 0, 0));
        pDC->FillSolidRect(Win::RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1}, Win::RGB(255, 255, 255));
    }
    void OnClick() override { m_pCommand->InsertTable(m_nColumn, m_nRow); }
    std::wstring GetText() override { return {}; }
    bool HasToolTip() override { return false; }

private:
    CTableHTCommand* m_pCommand;
    int m_nColumn;
    int m_nRow;
};

// A cell of a character grid: the character drawn, its entity as the tool tip.
class CSpecCharIGItem : public Controls::IImageGridItem
{
public:
    CSpecCharIGItem(CSpecCharGrid* pGrid, int nIndex) : m_pGrid(pGrid), m_nIndex(nIndex) {}
    void Draw(Win::CDC* pDC, const Win::RECT& rcCell) override
    {
        Win::CFont* pOld = pDC->SelectObject(&m_pGrid->CellFont());
        pDC->SetBkMode(Win::TRANSPARENT);
        pDC->SetTextColor(Win::RGB(0, 0, 0));
        Win::RECT rc = rcCell;
        const std::wstring sChar(1, wchar_t(m_pGrid->CodeAt(m_nIndex)));
        pDC->DrawText(sChar, &rc, Win::DT_CENTER | Win::DT_VCENTER | Win::DT_SINGLELINE | Win::DT_NOPREFIX);
        pDC->SelectObject(pOld);
    }
    void OnClick() override { m_pGrid->sigCharChosen(m_pGrid->EntityText(m_nIndex), m_pGrid->CodeAt(m_nIndex)); }
    std::wstring GetText() override { return m_pGrid->EntityText(m_nIndex); }
    bool HasToolTip() override { return true; }

private:
    CSpecCharGrid* m_pGrid;
    int m_nIndex;
};

template <class T> void ReleaseControl(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

} // namespace HtmlPickersDetail

using namespace HtmlPickersDetail;

// ---- Colour --------------------------------------------------------------------------------

CColorHTCommand::CColorHTCommand(QM::SDK::IApplication* pApplication, std::shared_ptr<SHtmlToolbarPlace> pPlace,
                                 const std::wstring& sCaption, Win::HICON hIcon)
    : CHTCommandBase(pApplication, sCaption, hIcon), m_pPlace(std::move(pPlace))
{
    if (Controls::IControlService* pService = pApplication->GetControlService())
    {
        m_pGrid = pService->CreateImageGrid();
        m_pPopup = pService->CreatePopupWindow();
        m_pButton = pService->CreateButton();
        m_pColorPick = pService->CreateColorPickCtrl();
    }
}

CColorHTCommand::~CColorHTCommand()
{
    ReleaseControl(m_pGrid);
    ReleaseControl(m_pPopup);
    ReleaseControl(m_pButton);
    ReleaseControl(m_pColorPick);
}

IObjectInterpreter* CColorHTCommand::Interpreter() const
{
    auto pParser = std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
    return pParser ? pParser->GetInterpreter() : nullptr;
}

Win::CWnd* CColorHTCommand::MainWnd() const
{
    QM::SDK::IMainFrame* pFrame = m_pPlace ? m_pPlace->pFrame : nullptr;
    return pFrame ? pFrame->GetFrameWnd() : nullptr;
}

bool CColorHTCommand::ButtonRect(Win::RECT& rc) const
{
    QM::SDK::IToolBar* pToolBar = m_pPlace ? m_pPlace->pToolBar : nullptr;
    auto* pToolWnd = dynamic_cast<Win::CWnd*>(pToolBar);
    Win::CWnd* pMain = MainWnd();
    if (!pToolWnd || !pMain || !pToolWnd->IsWindow())
        return false;
    const std::wstring sShown = QM::Polyglot::CPolyglot::LoadStr(m_sCaption);
    for (int i = 0; i < pToolBar->GetButtonCount(); ++i)
        if (pToolBar->GetButtonText(i) == sShown)
        {
            pToolBar->GetButtonRect(&rc, i);
            pToolWnd->ClientToScreen(&rc);
            pMain->ScreenToClient(&rc);
            return true;
        }
    return false;
}

bool CColorHTCommand::IsPopupOpen() const
{
    return m_pPopup && m_pPopup->GetWnd() && m_pPopup->GetWnd()->IsWindow();
}

void CColorHTCommand::ClosePopup()
{
    if (IsPopupOpen())
        m_pPopup->GetWnd()->DestroyWindow();
}

void CColorHTCommand::ClosePopupLater()
{
    std::weak_ptr<bool> life = m_pLife;
    Win::PostToUIThread(
        [life, this]
        {
            if (!life.expired())
                ClosePopup();
        });
}

std::wstring CColorHTCommand::ColorText(Win::COLORREF cr)
{
    wchar_t sz[8];
    std::swprintf(sz, 8, L"#%02x%02x%02x", unsigned(cr & 0xff), unsigned((cr >> 8) & 0xff), unsigned((cr >> 16) & 0xff));
    return sz;
}

void CColorHTCommand::Execute(int)
{
    m_ptPending = {-1, -1};
    // The dialog starts at the colour the choice will replace, else at red.
    Win::COLORREF cr = Win::RGB(255, 0, 0);
    if (QM::Editor::IViewEdit* pView = ActiveView())
    {
        const CTextRange sel = HtmlEdit::Selection(pView);
        IObjectInterpreter* pInterpreter = Interpreter();
        if (pInterpreter && pInterpreter->Interpret(DocRange(pView, sel.begin, sel.end), 1))
            cr = pInterpreter->GetColorInfo().crColor;
    }
    if (m_pColorPick && m_pColorPick->PickColor(cr))
        InsertColor(cr);
}

void CColorHTCommand::OpenForRange(int x, int y, int nFromX, int nFromY, int nToX, int nToY)
{
    Win::COLORREF cr = Win::RGB(255, 0, 0);
    if (QM::Editor::IViewEdit* pView = ActiveView())
    {
        IObjectInterpreter* pInterpreter = Interpreter();
        const CTextPoint end = CCommentText(pView).Clamp({nToX, nToY});
        if (pInterpreter && pInterpreter->Interpret(DocRange(pView, end, end), 1))
            cr = pInterpreter->GetColorInfo().crColor;
    }
    m_ptPending = {x, y};
    m_pending = {{nFromX, nFromY}, {nToX, nToY}};
    if (m_pColorPick && m_pColorPick->PickColor(cr))
        InsertColor(cr);
}

CTextRange CColorHTCommand::Target(QM::Editor::IViewEdit* pView, int nKind) const
{
    if (m_ptPending.x != -1)
    {
        CTextRange pending = m_pending;
        pending.Normalize();
        return pending;
    }
    const CTextRange sel = HtmlEdit::Selection(pView);
    IObjectInterpreter* pInterpreter = Interpreter();
    if (pInterpreter && pInterpreter->Interpret(DocRange(pView, sel.begin, sel.end), nKind))
        if (const SObjectRange* pFound = pInterpreter->GetFoundRange())
            return {{pFound->nStartX, pFound->nStartY}, {pFound->nEndX, pFound->nEndY}};
    return sel;
}

bool CColorHTCommand::Write(QM::Editor::IViewEdit* pView, const CTextRange& target, const std::wstring& sText)
{
    const CCommentText text(pView);
    const CTextRange clamped{text.Clamp(target.begin), text.Clamp(target.end)};
    if (!HtmlEdit::CanEdit(pView, clamped))
        return false;
    const CTextPoint after = EndOfInserted(clamped.begin, sText);
    HtmlEdit::Replace(pView, clamped, sText, {after, after});
    return true;
}

void CColorHTCommand::InsertColor(Win::COLORREF cr)
{
    QM::Editor::IViewEdit* pView = ActiveView();
    if (!pView)
        return;
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 554, kHtmlToolbarSource);
    if (!HtmlEdit::CanEdit(pView, HtmlEdit::Selection(pView)))
        return;
    if (!Write(pView, Target(pView, 1), ColorText(cr)))
        return;
    ClosePopupLater();
}

// ---- Table ---------------------------------------------------------------------------------

CTableHTCommand::CTableHTCommand(QM::SDK::IApplication* pApplication, std::shared_ptr<SHtmlToolbarPlace> pPlace,
                                 const std::wstring& sCaption, Win::HICON hIcon)
    : CColorHTCommand(pApplication, std::move(pPlace), sCaption, hIcon)
{
    FillGrid();
}

void CTableHTCommand::FillGrid()
{
    if (!m_pGrid)
        return;
    m_pGrid->RemoveAll();
    m_pGrid->SetDimensions(kColumns, kRows);
    m_pGrid->SetCellSize(20, 16);
    m_pGrid->SetSelectionMode(2);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            m_pGrid->AddItem(new CTableIGItem(this, c, r), -1);
}

void CTableHTCommand::Execute(int)
{
    if (IsPopupOpen())
    {
        ClosePopup();
        return;
    }
    Win::RECT rcButton{};
    Win::CWnd* pMain = MainWnd();
    if (!m_pPopup || !m_pGrid || !pMain || !ButtonRect(rcButton))
        return;
    // Under the button, 120 by 84 pixels.
    const Win::RECT rc{rcButton.left, rcButton.bottom, rcButton.left + 120, rcButton.bottom + 84};
    if (!m_pPopup->Create(pMain, rc, true))
        return;
    m_pGrid->Create(m_pPopup->GetWnd(), Win::RECT{0, 0, 117, 81}, Win::WS_CHILD | Win::WS_VISIBLE);
}

std::wstring CTableHTCommand::TableText(int nColumn, int nRow)
{
    std::wstring s = L"<table>";
    for (int r = 0; r <= nRow; ++r)
    {
        s += L"\r\n\t<tr>";
        for (int c = 0; c <= nColumn; ++c)
            s += L"\r\n\t\t<td></td>";
        s += L"\r\n\t</tr>";
    }
    return s + L"\r\n</table>";
}

void CTableHTCommand::InsertTable(int nColumn, int nRow)
{
    QM::Editor::IViewEdit* pView = ActiveView();
    if (!pView)
        return;
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 990, kHtmlToolbarSource);
    const CTextRange sel = HtmlEdit::Selection(pView);
    const CTextPoint at = sel.end;
    if (!HtmlEdit::CanEdit(pView, {at, at}))
        return;
    const std::wstring sText = TableText(nColumn, nRow);
    // Right after the first "<td>".
    const CTextPoint caret = EndOfInserted(at, sText.substr(0, sText.find(L"<td>") + 4));
    HtmlEdit::Replace(pView, {at, at}, sText, {caret, caret});
    ClosePopupLater();
}

// ---- Character grids -----------------------------------------------------------------------

CSpecCharGrid::CSpecCharGrid(Controls::IControlService* pService, IObjectInterpreter* pInterpreter)
    : m_pGrid(pService ? pService->CreateImageGrid() : nullptr), m_pInterpreter(pInterpreter)
{
    m_font.CreatePointFont(kGridPoints, kGridFace);
    m_cellFont.CreatePointFont(kCellPoints, kGridFace);
}

CSpecCharGrid::~CSpecCharGrid()
{
    ReleaseControl(m_pGrid);
}

void CSpecCharGrid::Fill(int nGroup)
{
    m_aCodes = m_pInterpreter ? m_pInterpreter->GetGroupCodes(nGroup) : std::vector<int>();
    if (!m_pGrid)
        return;
    for (int i = 0; i < int(m_aCodes.size()); ++i)
        m_pGrid->AddItem(new CSpecCharIGItem(this, i), -1);
}

void CSpecCharGrid::Layout(int cx, int cy, int nRows, int nColumns)
{
    if (!m_pGrid)
        return;
    m_pGrid->RemoveAll();
    m_pGrid->SetDimensions(nColumns, nRows);
    m_pGrid->SetCellSize(cx, cy);
}

bool CSpecCharGrid::CreateGridWindow(Win::CWnd* pParent, const Win::RECT& rect)
{
    if (!m_pGrid || !m_pGrid->Create(pParent, rect, Win::WS_CHILD | Win::WS_VISIBLE))
        return false;
    m_pGrid->SetFont(m_font.GetSafeHandle());
    return true;
}

std::wstring CSpecCharGrid::EntityText(int nIndex) const
{
    return m_pInterpreter ? m_pInterpreter->GetEntityText(CodeAt(nIndex)) : std::wstring();
}

int CSpecCharGrid::CodeAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_aCodes.size()) ? m_aCodes[std::size_t(nIndex)] : 0;
}

// ---- Tabs ----------------------------------------------------------------------------------

CSpecPopupTab::CSpecPopupTab(Controls::IControlService* pService, IObjectInterpreter* pInterpreter, int nGroup,
                             const std::wstring& sCaption, Controls::IPopupWindow* pPickerPopup)
    : m_grid(pService, pInterpreter), m_pPickerPopup(pPickerPopup), m_sCaption(sCaption), m_nGroup(nGroup)
{
    if (pService)
    {
        m_pController = pService->CreatePopupWndController();
        m_pPopup = pService->CreatePopupWindow();
    }
    if (m_pController)
        m_pController->sigPopupShown.connect(boost::bind(&CSpecPopupTab::OnPopupShown, this));
}

void CSpecPopupTab::Fill()
{
    if (m_bFilled)
        return;
    m_bFilled = true;
    m_grid.Fill(m_nGroup);
    m_nCount = m_grid.Count();
    m_grid.Layout(14, 15, std::max(1, m_nCount / 8), 8);
    m_grid.Fill(m_nGroup);
}

CSpecPopupTab::~CSpecPopupTab()
{
    ReleaseControl(m_pController);
    ReleaseControl(m_pPopup);
}

Win::RECT CSpecPopupTab::PopupRect(const Win::RECT& rcControl, int nCount)
{
    const int nLeft = rcControl.right;
    return Win::RECT{nLeft, rcControl.top, nLeft + 140, rcControl.bottom + (nCount / 8) * 18 + 4};
}

void CSpecPopupTab::Place(const Win::RECT& rcControl, Win::CWnd* pMainWnd)
{
    Fill();
    if (!m_pController || !m_pPopup || !m_pPickerPopup || !m_pPickerPopup->GetWnd() || !pMainWnd)
        return;
    Win::RECT rcPopup = PopupRect(rcControl, m_nCount);
    m_pPickerPopup->GetWnd()->ClientToScreen(&rcPopup);
    pMainWnd->ScreenToClient(&rcPopup);
    m_pController->Create(m_pPickerPopup->GetWnd(), rcControl, m_sCaption, m_pPopup, pMainWnd, rcPopup);
}

void CSpecPopupTab::OnPopupShown()
{
    if (!m_pPopup || !m_pPopup->GetWnd() || !m_pPopup->GetWnd()->IsWindow())
        return;
    // The picker stays open while the tab's pop-up is used.
    m_pPopup->SetParentPopup(m_pPickerPopup);
    m_grid.CreateGridWindow(m_pPopup->GetWnd(), m_pPopup->GetWnd()->GetClientRect());
}

bool CSpecPopupTab::IsPopupOpen() const
{
    return m_pPopup && m_pPopup->GetWnd() && m_pPopup->GetWnd()->IsWindow();
}

void CSpecPopupTab::ClosePopup()
{
    if (IsPopupOpen())
        m_pPopup->GetWnd()->DestroyWindow();
}

// ---- Special characters --------------------------------------------------------------------

CSpecCharHTCommand::CSpecCharHTCommand(QM::SDK::IApplication* pApplication,
                                       std::shared_ptr<SHtmlToolbarPlace> pPlace, const std::wstring& sCaption,
                                       Win::HICON hIcon)
    : CColorHTCommand(pApplication, std::move(pPlace), sCaption, hIcon)
{
}

void CSpecCharHTCommand::FillOnce()
{
    if (m_bFilled)
        return;
    m_bFilled = true;
    // The grids and the tabs with their pop-up controls are made here too, not with the toolbar:
    // a start that never opens the picker holds none of them (some 25 KB).
    Controls::IControlService* pService = m_pApplication->GetControlService();
    IObjectInterpreter* pInterpreter = Interpreter();
    m_pMain = std::make_unique<CSpecCharGrid>(pService, pInterpreter);
    const wchar_t* const aCaptions[] = {L"ISO Symbols", L"Math Symbols", L"Greek Letters", L"Other Entities"};
    for (int i = 0; i < 4; ++i)
    {
        m_aTabs.push_back(std::make_unique<CSpecPopupTab>(pService, pInterpreter, i + 2,
                                                          QM::Polyglot::CPolyglot::LoadStr(aCaptions[i]), m_pPopup));
        m_aTabs.back()->GetGrid().sigCharChosen.connect(
            boost::bind(&CSpecCharHTCommand::OnCharChosen, this, boost::placeholders::_1, boost::placeholders::_2));
    }
    FillGrid();
    for (const auto& pTab : m_aTabs)
        pTab->Fill();
}

CSpecCharHTCommand::~CSpecCharHTCommand()
{
    // The tabs name the picker's pop-up, which the base releases after them.
    m_aTabs.clear();
    m_pMain.reset();
}

void CSpecCharHTCommand::FillGrid()
{
    if (!m_pMain)
        return; // made, then filled, at the picker's first opening
    m_pMain->Layout(14, 15, 8, 8);
    m_pMain->Fill(1);
    m_pMain->sigCharChosen.connect(
        boost::bind(&CSpecCharHTCommand::OnCharChosen, this, boost::placeholders::_1, boost::placeholders::_2));
}

void CSpecCharHTCommand::OpenAt(const Win::RECT& rcPopup, int nGridRight, int nTabRight)
{
    FillOnce();
    Win::CWnd* pMain = MainWnd();
    if (!m_pPopup || !pMain || !m_pPopup->Create(pMain, rcPopup, true))
        return;
    m_pMain->CreateGridWindow(m_pPopup->GetWnd(), Win::RECT{0, 0, nGridRight, 95});
    for (int i = 0; i < int(m_aTabs.size()); ++i)
        m_aTabs[std::size_t(i)]->Place(Win::RECT{2, 95 + 20 * i, nTabRight, 115 + 20 * i}, pMain);
}

void CSpecCharHTCommand::Execute(int)
{
    if (IsPopupOpen())
    {
        ClosePopup();
        return;
    }
    Win::RECT rcButton{};
    if (!ButtonRect(rcButton))
        return;
    OpenAt(Win::RECT{rcButton.left, rcButton.bottom, rcButton.left + 145, rcButton.bottom + 180}, 142, 141);
    m_ptPending = {-1, -1};
}

void CSpecCharHTCommand::OpenForRange(int x, int y, int nFromX, int nFromY, int nToX, int nToY)
{
    if (IsPopupOpen())
    {
        ClosePopup();
        return;
    }
    OpenAt(Win::RECT{x, y, x + 142, y + 180}, 139, 138);
    m_ptPending = {x, y};
    m_pending = {{nFromX, nFromY}, {nToX, nToY}};
}

void CSpecCharHTCommand::ClosePopup()
{
    for (const auto& pTab : m_aTabs)
        pTab->ClosePopup();
    CColorHTCommand::ClosePopup();
}

void CSpecCharHTCommand::OnCharChosen(const std::wstring& sEntity, int)
{
    QM::Editor::IViewEdit* pView = ActiveView();
    if (!pView)
        return;
    // The choice was a click in one of the grids: the tabs' pop-ups close once it is handled.
    std::weak_ptr<bool> life = m_pLife;
    Win::PostToUIThread(
        [life, this]
        {
            if (!life.expired())
                for (const auto& pTab : m_aTabs)
                    pTab->ClosePopup();
        });
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 816, kHtmlToolbarSource);
    if (!HtmlEdit::CanEdit(pView, HtmlEdit::Selection(pView)))
        return;
    // A code the interpreter does not know has no entity: the text stays as it is.
    if (sEntity.empty())
        return;
    if (!Write(pView, Target(pView, 2), sEntity))
        return;
    ClosePopupLater();
}

} // namespace QM::SyntaxParser
