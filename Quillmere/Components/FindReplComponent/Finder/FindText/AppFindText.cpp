#include "Quillmere/Components/FindReplComponent/Finder/FindText/AppFindText.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"

namespace QM::Find
{

namespace
{

const char* const kAppSource = "Components\\FindReplComponent\\Finder\\FindText\\AppFindText";
const char* const kPartSource = "Components\\FindReplComponent\\Finder\\FindText\\PartOfBuffer";
const char* const kThreadSource = "Components\\FindReplComponent\\Finder\\FindText\\AppFindTextInThread";

} // namespace

const char* CAppFindTextBase::Source() const
{
    return kAppSource;
}

QM::SDK::IStandartDocument* CAppFindTextBase::GetDocument()
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pDocument), __LINE__, kAppSource);
    return m_pDocument;
}

QM::Editor::IViewEdit* CAppFindTextBase::ActiveEdit(const char* szSource)
{
    QM::SDK::IStandartView* pStdView = GetDocument()->GetActiveView();
    if (!pStdView)
        throw QM::Base::CCriticalError(std::string("pStdView"), __LINE__, szSource);
    QM::Editor::IViewEdit* pEdit = pStdView->GetViewEdit();
    QM::Base::CheckAlive(QM::Base::IsAlive(pEdit), __LINE__, szSource);
    return pEdit;
}

void CAppFindTextBase::Reload()
{
    SetText(EditorText::DocumentText(GetDocument()));
}

void CAppFindTextBase::GetSelection(int& nStart, int& nEnd)
{
    EditorText::GetSelection(ActiveEdit(Source()), nStart, nEnd);
}

void CAppFindTextBase::Replace(const std::wstring& sText)
{
    QM::Editor::IViewEdit* pEdit = ActiveEdit(Source());
    int nStart = 0, nEnd = 0;
    EditorText::GetSelection(pEdit, nStart, nEnd);
    if (EditorText::CanEdit(pEdit, nStart, nEnd))
        EditorText::ReplaceAsOneStep(pEdit, nStart, nEnd, sText);
    Reload();
}

void CAppFindTextBase::ReplaceWholeText(const std::wstring& sText)
{
    QM::Editor::IViewEdit* pEdit = ActiveEdit(Source());
    const int nLength = EditorText::Length(pEdit);
    EditorText::Select(pEdit, 0, nLength, false);
    int nStart = 0, nEnd = 0;
    EditorText::GetSelection(pEdit, nStart, nEnd);
    if (nStart != 0 || nEnd != nLength || !EditorText::CanEdit(pEdit, nStart, nEnd))
    {
        Replace(sText);
        return;
    }
    EditorText::ReplaceAsOneStep(pEdit, nStart, nEnd, sText);
    TakeWholeText(pEdit, sText);
}

void CAppFindTextBase::TakeWholeText(QM::Editor::IViewEdit* pEdit, const std::wstring& sText)
{
    // Without carriage returns the buffer gives the text back as it took it, line feed for line
    // feed: a document of as many positions holds sText, and a large one is not read back whole.
    if (sText.find(L'\r') == std::wstring::npos && EditorText::Length(pEdit) == static_cast<int>(sText.size()))
        SetText(sText);
    else
        Reload();
}

CAppFindText::CAppFindText(QM::SDK::IStandartDocument* pDocument) : CAppFindTextBase(pDocument)
{
    SetText(EditorText::DocumentText(pDocument));
}

void CAppFindText::Select(int nStart, int nEnd)
{
    QM::Editor::IViewEdit* pEdit = ActiveEdit(Source());
    GetDocument()->GetActiveView()->Activate(false);
    EditorText::Select(pEdit, nStart, nEnd, true);
    // After the new selection is set, so that the match itself comes into view.
    pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

QM::Editor::ITextProcessor* CAppFindText::GetTextProcessor()
{
    return ActiveEdit(Source())->GetTextProcessor();
}

void CAppFindTextInThread::ReplaceWholeText(const std::wstring&)
{
    throw QM::Base::CWorkError(std::string("FALSE"), __LINE__, kThreadSource);
}

QM::SDK::IStandartDocument* CAppFindTextInThread::GetDocument()
{
    throw QM::Base::CWorkError(std::string("FALSE"), __LINE__, kThreadSource);
}

QM::Editor::ITextProcessor* CAppFindTextInThread::GetTextProcessor()
{
    throw QM::Base::CWorkError(std::string("FALSE"), __LINE__, kThreadSource);
}

CPartOfBuffer::CPartOfBuffer(QM::SDK::IStandartDocument* pDocument) : CAppFindText(nullptr)
{
    m_pDocument = pDocument;
    if (!pDocument)
        return;
    CAppFindTextBase::GetSelection(m_nStart, m_nEnd);
    ReadPart();
}

const char* CPartOfBuffer::Source() const
{
    return kPartSource;
}

void CPartOfBuffer::ReadPart()
{
    const std::wstring sText = EditorText::DocumentText(GetDocument());
    const size_t nStart = std::min(sText.size(), static_cast<size_t>(std::max(0, m_nStart)));
    SetText(sText.substr(nStart, static_cast<size_t>(std::max(0, m_nEnd - m_nStart))));
}

void CPartOfBuffer::Select(int nStart, int nEnd)
{
    CAppFindText::Select(nStart + m_nStart, nEnd + m_nStart);
}

void CPartOfBuffer::GetSelection(int& nStart, int& nEnd)
{
    if (!m_pDocument)
    {
        nStart = nEnd = 0;
        return;
    }
    CAppFindTextBase::GetSelection(nStart, nEnd);
    nStart -= m_nStart;
    nEnd -= m_nStart;
}

void CPartOfBuffer::Replace(const std::wstring& sText)
{
    QM::Editor::IViewEdit* pEdit = ActiveEdit(Source());
    int nStart = 0, nEnd = 0;
    EditorText::GetSelection(pEdit, nStart, nEnd);
    // The part grows or shrinks with the edit, and only when the edit is made.
    if (EditorText::CanEdit(pEdit, nStart, nEnd))
    {
        EditorText::ReplaceAsOneStep(pEdit, nStart, nEnd, sText);
        m_nEnd += static_cast<int>(sText.size()) + nStart - nEnd;
    }
    ReadPart();
}

void CPartOfBuffer::ReplaceWholeText(const std::wstring& sText)
{
    QM::Editor::IViewEdit* pEdit = ActiveEdit(Source());
    EditorText::Select(pEdit, m_nStart, m_nEnd, false);
    int nStart = 0, nEnd = 0;
    EditorText::GetSelection(pEdit, nStart, nEnd);
    if (!EditorText::CanEdit(pEdit, nStart, nEnd))
    {
        ReadPart();
        return;
    }
    EditorText::ReplaceAsOneStep(pEdit, nStart, nEnd, sText);
    EditorText::GetSelection(pEdit, m_nStart, m_nEnd);
    SetText(sText);
}

} // namespace QM::Find
