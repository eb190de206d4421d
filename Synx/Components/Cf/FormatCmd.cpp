#include "Synx/Components/Cf/FormatCmd.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISemanticCodeFormater.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/viewcells/ViewCells.h"

namespace QM::SyntaxParser
{

namespace
{

constexpr int kKeyF = 0x46;

} // namespace

CFormatCmd::CFormatCmd(QM::SDK::IApplication* pApplication, ISemanticCodeFormater* pFormatter)
    : CEmptyCmd(L"Format"), m_pApplication(pApplication), m_pFormatter(pFormatter)
{
}

CFormatCmd::~CFormatCmd()
{
    if (m_bBlocked)
        if (QM::Base::ITimerController* pTimers = Timers())
            pTimers->RemoveTimer(this);
}

std::vector<QM::SDK::SHotKey> CFormatCmd::GetDefaultHotKeys()
{
    return {{kKeyF, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyAlt}};
}

QM::Base::ITimerController* CFormatCmd::Timers()
{
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApplication ? m_pApplication->GetMainFrame() : nullptr;
        return pFrame ? pFrame->GetTimerController() : nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void CFormatCmd::OnTimer()
{
    m_bBlocked = false;
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->RemoveTimer(this);
}

void CFormatCmd::Execute(int)
{
    if (m_bBlocked || !m_pFormatter)
        return;
    QM_CHECK_ALIVE(m_pApplication);
    QM::SDK::IStandartView* pView = nullptr;
    try
    {
        pView = dynamic_cast<QM::SDK::IStandartView*>(m_pApplication->GetActiveView());
    }
    catch (const std::exception&)
    {
        return;
    }
    QM::SDK::IStandartDocument* pDocument = pView ? pView->GetStandartDocument() : nullptr;
    QM::Editor::IViewEdit* pViewEdit = pView ? pView->GetViewEdit() : nullptr;
    if (!pDocument || !pViewEdit)
        return;
    if (QM::Base::ITimerController* pTimers = Timers())
    {
        m_bBlocked = true;
        pTimers->AddTimer(this);
    }
    const QM::Editor::SDocRange range = pViewEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    const QM::Base::CTextPoint a = range.begin.GetPos();
    const QM::Base::CTextPoint b = range.end.GetPos();
    m_pFormatter->Format(pDocument, a.x, a.y, b.x, b.y);
}

CFormatSettingsCmd::CFormatSettingsCmd(QM::SDK::IApplication* pApplication)
    : CEmptyCmd(L"Settings"), m_pApplication(pApplication)
{
}

void CFormatSettingsCmd::Execute(int)
{
    QM_CHECK_ALIVE(m_pApplication);
    if (QM::SDK::IASManager* pPrefs = m_pApplication->GetASManager())
        pPrefs->ShowPreferences(L"Code format/Settings");
}

void FillCodeFormatMenu(QM::SDK::IMenu* pMenu, QM::SDK::IApplication* pApplication, ISemanticCodeFormater* pFormatter)
{
    QM_CHECK_ALIVE(pMenu);
    boost::shared_ptr<QM::SDK::IMenuItem> pFormat =
        pMenu->GetItem({L"&Tools"})->AddSubMenu(new QM::SDK::CEmptyCmd(L"Code format"), 0);
    pFormat->AddCommand(new CFormatCmd(pApplication, pFormatter), -1, 0);
    pFormat->AddCommand(new CFormatSettingsCmd(pApplication), -1, 0);
}

} // namespace QM::SyntaxParser
