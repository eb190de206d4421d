#include "Synx/Components/Comment/CommentCommands.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IResourceManager.h"
#include "Interface/SDK/IView.h"
#include "Synx/Components/Comment/CommentHandler.h"
#include "Synx/Components/SynxDocument/CommentText.h"
#include "Win/Gui/Image.h"

namespace QM::SyntaxParser
{

using QM::Base::CTextRange;

namespace
{

Win::HICON TextEditIcon(QM::SDK::IApplication* pApplication, int nIcon)
{
    if (nIcon < 0 || !QM::Base::IsAlive(pApplication))
        return nullptr;
    try
    {
        QM::SDK::IResourceManager* pResources = pApplication->GetResourceManager();
        return pResources ? pResources->GetTextEditIcon(nIcon) : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        // A host with fewer icons: the command goes without one.
        return nullptr;
    }
}

bool IsTextDocument(QM::SDK::IDocument* pDocument)
{
    return dynamic_cast<QM::SDK::IStandartDocument*>(pDocument) != nullptr;
}

// Runs a command's work; no outcome is reported, and a failure ends the command quietly (what
// was changed before it stays, each change an undo step of its own).
template <class F> void Quietly(F&& fnWork)
{
    try
    {
        fnWork();
    }
    catch (...)
    {
    }
}

} // namespace

void CommentRange(QM::SDK::IApplication* pApplication, QM::Editor::IViewEdit* pView, const CTextRange& range,
                  bool bByLine)
{
    for (const auto& pHandler : MakeCommentHandlerList(pApplication))
        if (pHandler->CanHandle(range))
        {
            pHandler->SetView(pView);
            pHandler->Comment(range, bByLine);
        }
}

void UncommentRange(QM::SDK::IApplication* pApplication, QM::Editor::IViewEdit* pView, const CTextRange& range)
{
    for (const auto& pHandler : MakeCommentHandlerList(pApplication))
        if (pHandler->CanHandle(range))
        {
            pHandler->SetView(pView);
            pHandler->Uncomment(range);
        }
}

CCommentCommandBase::CCommentCommandBase(QM::SDK::IApplication* pApplication, const std::wstring& sCaption,
                                         int nIcon, char chKey)
    : CEmptyCmd(sCaption, TextEditIcon(pApplication, nIcon)), m_pApplication(pApplication),
      m_aHotKeys{{chKey, QM::SDK::kHotKeyAlt}}
{
}

CCommentCommandBase::~CCommentCommandBase()
{
    if (m_hIcon)
        Win::DestroyIcon(m_hIcon);
}

CCommentLinesCommand::CCommentLinesCommand(QM::SDK::IApplication* pApplication)
    : CCommentCommandBase(pApplication, L"&Comment Lines", 3, 'C')
{
}

void CCommentLinesCommand::Execute(int)
{
    Quietly(
        [this]
        {
            if (!IsTextDocument(m_pApplication->GetDocManager()->GetActiveDocument()))
                return;
            QM::Editor::IViewEdit* pView = m_pApplication->GetActiveViewEdit();
            CommentRange(m_pApplication, pView, CCommentText(pView).GetSelection(), false);
        });
}

CUnCommentLinesCommand::CUnCommentLinesCommand(QM::SDK::IApplication* pApplication)
    : CCommentCommandBase(pApplication, L"&Uncomment Lines", 4, 'U')
{
}

void CUnCommentLinesCommand::Execute(int)
{
    Quietly(
        [this]
        {
            QM::SDK::IView* pActive = m_pApplication->GetActiveView();
            if (!pActive || !IsTextDocument(pActive->GetDocument()))
                return;
            QM::Editor::IViewEdit* pView = m_pApplication->GetActiveViewEdit();
            const CCommentText text(pView);
            if (!text.CanEdit(text.GetSelection()))
                return;
            UncommentRange(m_pApplication, pView, text.GetSelection());
        });
}

CByLineCommentLinesCommand::CByLineCommentLinesCommand(QM::SDK::IApplication* pApplication)
    : CCommentCommandBase(pApplication, L"Comment &Lines by the Line", -1, 'X')
{
}

void CByLineCommentLinesCommand::Execute(int)
{
    Quietly(
        [this]
        {
            QM::Editor::IViewEdit* pView = m_pApplication->GetActiveViewEdit();
            CommentRange(m_pApplication, pView, CCommentText(pView).GetSelection(), true);
        });
}

} // namespace QM::SyntaxParser
