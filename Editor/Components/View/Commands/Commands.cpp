#include "Editor/Components/View/Commands/Commands.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Editor/Undo/URRecords.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"

namespace QM::Editor
{

using CommandHelpers::IsEmpty;

namespace
{

const char kKeySource[] = "editor\\components\\view\\commands\\move\\../KeyCommand";

void CheckView(IViewEdit* pView, int nLine, const char* szSource)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), nLine, szSource);
}

SViewRange ViewSel(IViewEdit* pView)
{
    CheckView(pView, __LINE__, kKeySource);
    return pView->GetTextProcessor()->GetSelection()->GetSel();
}

bool IsSingleLine(const SViewRange& r)
{
    return r.begin.GetPos().y == r.end.GetPos().y;
}

} // namespace

void CKeySelComparer::SetViewEdit(IViewEdit* pView)
{
    CheckView(pView, __LINE__, kKeySource);
    m_pView = pView;
}

bool CKeySelComparer::Compare(int nKey, int nMods)
{
    return Same(nKey, nMods);
}

bool CKeyWithSel::Compare(int nKey, int nMods)
{
    return Same(nKey, nMods) && !IsEmpty(ViewSel(m_pView));
}

bool CKeyWithoutSel::Compare(int nKey, int nMods)
{
    return Same(nKey, nMods) && IsEmpty(ViewSel(m_pView));
}

bool CSelComparer::Compare(int nKey, int nMods)
{
    if (nKey != m_nKey)
        return false;
    const SViewRange sel = ViewSel(m_pView);
    if (IsEmpty(sel))
        return nMods == m_nMods;
    if (sel.m_bBlock)
        return false;
    return nMods == m_nMods || nMods == (m_nMods | 4);
}

bool CBlockSelComparer::Compare(int nKey, int nMods)
{
    if (nKey != m_nKey)
        return false;
    const SViewRange sel = ViewSel(m_pView);
    if (IsEmpty(sel))
        return nMods == m_nMods;
    if (!sel.m_bBlock)
        return false;
    return nMods == m_nMods || nMods == (m_nMods ^ 4);
}

bool CSingleLineSelComparer::Compare(int nKey, int nMods)
{
    return Same(nKey, nMods) && IsSingleLine(ViewSel(m_pView));
}

bool CMultilineSelComparer::Compare(int nKey, int nMods)
{
    if (!Same(nKey, nMods))
        return false;
    const SViewRange sel = ViewSel(m_pView);
    return !sel.m_bBlock && !IsSingleLine(sel);
}

bool CMultilineBlockSelComparer::Compare(int nKey, int nMods)
{
    if (!Same(nKey, nMods))
        return false;
    const SViewRange sel = ViewSel(m_pView);
    return sel.m_bBlock && !IsSingleLine(sel);
}

bool CDeleteKeyComparer::Compare(int nKey, int nMods)
{
    CheckView(m_pView, __LINE__, kKeySource);
    return Same(nKey, nMods) && !m_pView->GetSettings()->GetWordWrap();
}

bool CDeleteWWKeyComparer::Compare(int nKey, int nMods)
{
    CheckView(m_pView, __LINE__, kKeySource);
    return Same(nKey, nMods) && m_pView->GetSettings()->GetWordWrap();
}

void CNameSelComparer::SetViewEdit(IViewEdit* pView)
{
    CheckView(pView, __LINE__, kKeySource);
    m_pView = pView;
}

bool CNameSelComparer::Compare(const std::wstring& sName)
{
    return sName == m_sName;
}

bool CNameSLSelComparer::Compare(const std::wstring& sName)
{
    return sName == m_sName && IsSingleLine(ViewSel(m_pView));
}

bool CNameMLSelComparer::Compare(const std::wstring& sName)
{
    if (sName != m_sName)
        return false;
    const SViewRange sel = ViewSel(m_pView);
    return !sel.m_bBlock && !IsSingleLine(sel);
}

bool CBlockNameMLSelComparer::Compare(const std::wstring& sName)
{
    if (sName != m_sName)
        return false;
    const SViewRange sel = ViewSel(m_pView);
    return sel.m_bBlock && !IsSingleLine(sel);
}

CInternalCommand::CInternalCommand(IViewEdit* pView) : m_pView(pView)
{
    CheckView(pView, __LINE__, "Components\\View\\Commands\\InternalCommand");
}

CEditCommand::CEditCommand(IViewEdit* pView, const std::wstring& sName)
    : CInternalCommand(pView), m_pComparer(new CNameSelComparer(sName))
{
    Connect();
}

CEditCommand::CEditCommand(IViewEdit* pView, CNameSelComparer* pComparer)
    : CInternalCommand(pView), m_pComparer(pComparer)
{
    QM::Base::CheckAlive(pComparer && pComparer->m_nValid == 10, __LINE__,
                         "Components\\View\\Commands\\EditCommand");
    Connect();
}

void CEditCommand::Connect()
{
    m_aConnections.emplace_back(
        m_pView->sigExecuteCommand.connect([this](const std::wstring& sName) { return OnCommand(sName); }));
    m_aConnections.emplace_back(m_pView->sigUpdateCommandUI.connect(
        [this](const std::wstring& sName, Win::CCmdUI* pItem) { OnUpdateCommand(sName, pItem); }));
    m_pComparer->SetViewEdit(m_pView);
}

CEditCommand::~CEditCommand()
{
    if (m_pComparer && m_pComparer->m_nValid == 10)
        delete m_pComparer;
}

bool CEditCommand::IsMine(const std::wstring& sName)
{
    return m_pComparer->Compare(sName);
}

int CEditCommand::OnCommand(const std::wstring& sName)
{
    CheckView(m_pView, __LINE__, "Components\\View\\Commands\\EditCommand");
    if (!IsMine(sName))
        return 0;
    Execute();
    return 1;
}

void CEditCommand::OnUpdateCommand(const std::wstring& sName, Win::CCmdUI* pItem)
{
    if (IsMine(sName))
        UpdateUI(pItem);
}

CKeySelCommand::CKeySelCommand(IViewEdit* pView, CKeySelComparer* pComparer)
    : CInternalCommand(pView), m_pComparer(pComparer)
{
    QM::Base::CheckAlive(pComparer && pComparer->m_nValid == 10, __LINE__,
                         "Components\\View\\Commands\\KeyCommand");
    Connect();
}

CKeySelCommand::CKeySelCommand(IViewEdit* pView, int nKey, int nMods)
    : CInternalCommand(pView), m_pComparer(new CKeySelComparer(nKey, nMods))
{
    Connect();
}

void CKeySelCommand::Connect()
{
    m_aConnections.emplace_back(
        m_pView->GetWnd()->sigKeyDown.connect([this](QM::Base::VK key) { return OnKey(key) != 0; }));
    m_pComparer->SetViewEdit(m_pView);
}

CKeySelCommand::~CKeySelCommand()
{
    if (m_pComparer && m_pComparer->m_nValid == 10)
        delete m_pComparer;
}

bool CKeySelCommand::IsMine(QM::Base::VK key)
{
    return m_pComparer->Compare(key.vk, key.mods);
}

int CKeySelCommand::OnKey(QM::Base::VK key)
{
    if (!IsMine(key))
        return 0;
    Execute();
    CheckView(m_pView, __LINE__, "Components\\View\\Commands\\KeyCommand");
    const SViewRange sel = ViewSel(m_pView);
    m_pView->GetTextProcessor()->GetVisible()->EnsureVisible(sel.end, 0);
    return 1;
}

CEditAction::CEditAction(IViewEdit* pView) : m_pView(pView)
{
    CheckView(pView, __LINE__, "Components\\View\\Commands\\EditCommand");
}

CEditAction::~CEditAction()
{
    // An action broken off by an error still closes its group, so what it
    // changed can be undone.
    if (m_pGroup)
    {
        try
        {
            m_pGroup->End(true);
        }
        catch (...)
        {
        }
    }
}

bool CEditAction::Begin(SViewRange& range)
{
    range = m_pView->GetTextProcessor()->GetSelection()->GetSel();
    if (!m_pView->GetReadOnlyManager()->CanEdit(range))
        return false;
    Open();
    return true;
}

void CEditAction::Open()
{
    m_pGroup = m_pView->CreateURBase();
    m_pGroup->Begin(m_pView, 0);
}

void CEditAction::Delete(SViewRange& range)
{
    IUndoRedoRecord* pRecord = nullptr;
    if (range.m_bBlock)
        pRecord = new CURBlockDelete(m_pView, range);
    else
        pRecord = new CURDelete(m_pView, range);
    m_pGroup->Add(pRecord);
    range.m_bBlock = false;
}

void CEditAction::Insert(SViewRange& range, const std::wstring& sText)
{
    m_pGroup->Add(new CURInsert(m_pView, range, sText));
}

void CEditAction::InsertBlock(const SViewRange& range, const std::wstring& sText)
{
    m_pGroup->Add(m_pView->CreateURInsert(range, sText, true));
}

void CEditAction::InsertAt(const CViewTextIterator& pos, const std::wstring& sText)
{
    m_pGroup->Add(new CURInsert(m_pView, pos, sText));
}

void CEditAction::End(const SViewRange& range)
{
    m_pView->GetTextProcessor()->GetSelection()->SetSel(range, true);
    Close();
}

void CEditAction::Close()
{
    IURBase* pGroup = m_pGroup;
    m_pGroup = nullptr;
    pGroup->End(true);
}

} // namespace QM::Editor
