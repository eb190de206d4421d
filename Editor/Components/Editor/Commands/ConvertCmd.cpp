#include "Editor/Components/Editor/Commands/ConvertCmd.h"

#include "Editor/Components/Editor/Commands/ConvertDialogs.h"
#include "Editor/Components/Editor/Commands/HtmlPhpConversion.h"
#include "Editor/Components/Editor/Commands/TextConversions.h"
#include "Editor/Components/View/Commands/Commands.h"
#include "Editor/Components/View/TextHelper.h"
#include "Editor/Undo/Controller.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ActiveView.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"

#include <array>

namespace QM::Editor
{

IViewEdit* ActiveEditViewOf(IEditor* pEditor)
{
    // The editor component knows its application: with no document open there is no view to
    // ask for (an editor of another kind is asked all the same).
    if (auto* pOwner = dynamic_cast<IControllerOwner*>(pEditor))
        if (QM::SDK::IApplication* pApp = pOwner->GetApp(); pApp && !QM::SDK::MayHaveActiveView(pApp))
            return nullptr;
    try
    {
        return pEditor->GetActiveViewEdit();
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
        return nullptr;
    }
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
        return nullptr;
    }
}

void ReplaceViewSelection(IViewEdit* pView, const std::wstring& sText)
{
    CEditAction action(pView);
    SViewRange range(pView->GetTextProcessor()->GetSelection()->GetSel());
    // A block has no single place to put the text in: its commands are disabled.
    if (!action.Begin(range) || range.m_bBlock)
        return;
    range.Normalize();
    if (range.begin.GetPos() == range.end.GetPos() && sText.empty())
        return;
    action.Delete(range);
    range.begin = range.end;
    action.Insert(range, sText);
    action.End(range);
}

CConvertCmd::CConvertCmd(IEditor* pEditor, const std::wstring& sCaption, Win::HICON hImage)
    : CEmptyCmd(sCaption, hImage), m_pEditor(pEditor)
{
}

IViewEdit* CConvertCmd::ActiveView()
{
    return ActiveEditViewOf(m_pEditor);
}

void CConvertCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    QM::Base::CheckAlive(m_pEditor != nullptr && m_pEditor->m_nValid == QM::Base::kValidAlive, __LINE__,
                         "Components\\Editor\\Commands\\ConvertCmd");
    if (pCmdUI == nullptr)
        return;
    try
    {
        IViewEdit* pView = ActiveView();
        if (pView == nullptr)
        {
            pCmdUI->Enable(0);
            return;
        }
        const SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
        pCmdUI->Enable(sel.m_bBlock ? 0 : 1);
        if (!pView->GetReadOnlyManager()->CanEdit(sel))
            pCmdUI->Enable(0);
    }
    catch (const QM::Base::CWorkError&)
    {
        pCmdUI->Enable(0);
    }
}

std::wstring CConvertCmd::GetSelectedText()
{
    IViewEdit* pView = ActiveView();
    if (pView == nullptr)
        return {};
    SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
    sel.Normalize();
    return TextHelper::GetText(pView, sel, L"\n");
}

void CConvertCmd::ReplaceSelection(const std::wstring& sText)
{
    if (IViewEdit* pView = ActiveView())
        ReplaceViewSelection(pView, sText);
}

CPlainConvertCmd::CPlainConvertCmd(IEditor* pEditor, const std::wstring& sCaption, std::wstring sCommandName,
                                   TConvert fnConvert)
    : CConvertCmd(pEditor, sCaption), m_sCommandName(std::move(sCommandName)), m_fnConvert(fnConvert)
{
}

void CPlainConvertCmd::Execute(int)
{
    ReplaceSelection(m_fnConvert(GetSelectedText()));
}

CConvertSpecChars2EntitiesCmd::CConvertSpecChars2EntitiesCmd(IEditor* pEditor, Win::HICON)
    : CPlainConvertCmd(pEditor, L"Spec Chars To Entities", L"CConvertSpecChars2EntitiesCmd",
                       SpecCharsToEntities)
{
}

CConvertEntities2SpecCharsCmd::CConvertEntities2SpecCharsCmd(IEditor* pEditor, Win::HICON)
    : CPlainConvertCmd(pEditor, L"Entities To Spec Chars", L"CConvertEntities2SpecCharsCmd",
                       EntitiesToSpecChars)
{
}

CConvertToBase64Cmd::CConvertToBase64Cmd(IEditor* pEditor, Win::HICON)
    : CPlainConvertCmd(pEditor, L"To Base64", L"CConvertToBase64Cmd", Base64EncodeText)
{
}

CConvertFromBase64Cmd::CConvertFromBase64Cmd(IEditor* pEditor, Win::HICON)
    : CPlainConvertCmd(pEditor, L"From Base64", L"CConvertFromBase64Cmd", Base64DecodeText)
{
}

CCoding7BitCmd::CCoding7BitCmd(IEditor* pEditor, const std::wstring& sCaption, bool bDecode)
    : CConvertCmd(pEditor, sCaption), m_bDecode(bDecode)
{
}

std::wstring CCoding7BitCmd::Apply(const std::wstring& sText, int nCoding, bool bDecode)
{
    // The list shows the samples bottom up: row 0 is the last one added.
    static const std::array<std::wstring, 3> kPrefixes{L"%", L"=", L"\\'"};
    if (nCoding >= 0 && nCoding < int(kPrefixes.size()))
        return Convert7BitCoding(sText, bDecode, kPrefixes[std::size_t(nCoding)]);
    if (nCoding == 3)
        return ConvertNumericEntities(sText, bDecode);
    return sText;
}

void CCoding7BitCmd::Execute(int)
{
    CSelect7BitEncDlg dlg(m_bDecode ? L"Select Encoding To Convert From" : L"Select Encoding To Convert");
    dlg.AddSample(L"&#1100&#1074&#1079&#1100&#1074&#1079");
    dlg.AddSample(L"\\'C2\\'E5\\'F3\\'C2\\'E5\\'F3");
    dlg.AddSample(L"=C2=E5=F3=C2=E5=F3");
    dlg.AddSample(L"%C2%E5%F3%C2%E5%F3");
    if (dlg.DoModal() != Win::IDOK || dlg.m_nCoding < 0 || dlg.m_nCoding > 3)
        return;
    ReplaceSelection(Apply(GetSelectedText(), dlg.m_nCoding, m_bDecode));
}

CConvert27BitCodingCmd::CConvert27BitCodingCmd(IEditor* pEditor, Win::HICON)
    : CCoding7BitCmd(pEditor, L"Chars To 7-bit Encoding", false)
{
}

CConvertFrom7BitCodingCmd::CConvertFrom7BitCodingCmd(IEditor* pEditor, Win::HICON)
    : CCoding7BitCmd(pEditor, L"7-bit Encoding To Chars", true)
{
}

CConvertHtmlToPhpCmd::CConvertHtmlToPhpCmd(IEditor* pEditor, Win::HICON)
    : CConvertCmd(pEditor, L"HTML To PHP")
{
}

void CConvertHtmlToPhpCmd::Execute(int)
{
    CHtmlToPhpDlg dlg;
    if (dlg.DoModal() != Win::IDOK)
        return;
    ReplaceSelection(
        ConvertHtmlToPhp(GetSelectedText(), dlg.m_bPrint ? L"print" : L"echo", dlg.m_bWholeBlock));
}

CConvertPhpToHtmlCmd::CConvertPhpToHtmlCmd(IEditor* pEditor, Win::HICON)
    : CConvertCmd(pEditor, L"PHP To HTML")
{
}

void CConvertPhpToHtmlCmd::Execute(int)
{
    ReplaceSelection(ConvertPhpToHtml(GetSelectedText(), L"print"));
}

} // namespace QM::Editor
