#include "Quillmere/App/HandlerErrors.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/MessageBox.h"

#include <algorithm>
#include <exception>
#include <string>

void ReportHandlerError(const Win::SHandlerError& error)
{
    try
    {
        std::rethrow_exception(error.pError);
    }
    catch (const QM::Base::CException& e)
    {
        const std::wstring sMessage = e.GetMessage();
        QM::Log::CExceptionWriter(e.GetFile(), e.GetLine(), Win::ToUtf8(sMessage));
        if (IsInternalCheck(e))
        {
            if (!error.bPainting)
                if (CQuillmereApp* pApp = CQuillmereApp::GetTheApp())
                    RecoverViewEdit(pApp->FindActiveViewEdit());
            return;
        }
        if (!error.bPainting)
        {
            Win::CApp* pApp = Win::CApp::Get();
            Win::MessageBox(pApp ? pApp->GetMainWnd() : nullptr, sMessage, L"Quillmere",
                            Win::MB_OK | Win::MB_ICONEXCLAMATION);
        }
    }
    catch (...)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__,
                                  "Exception in a window handler: " + Win::DescribeException(error.pError));
    }
}

bool IsInternalCheck(const QM::Base::CException& e)
{
    // The view's handlers pass a check on as a plain CException with the check's text.
    return dynamic_cast<const QM::Base::CCriticalError*>(&e) != nullptr ||
           e.GetNarrowMessage().rfind("Critical error: ", 0) == 0;
}

void RecoverViewEdit(QM::Editor::IViewEdit* pView) noexcept
{
    using namespace QM::Editor;
    try
    {
        if (!QM::Base::IsAlive(pView))
            return;
        IDocBuffer* pDoc = pView->GetDocBuffer();
        ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
        SDocRange range(pDoc->Begin(), pDoc->Begin());
        bool bBlock = false;
        try
        {
            const SViewRange sel = pSelection->GetSel();
            bBlock = sel.m_bBlock;
            range = sel.GetDocRange();
        }
        catch (const QM::Base::CException&)
        {
            // A selection off the view lines: the caret goes to the start.
        }
        // Both ends onto the text as it is now.
        for (CTextIterator* pEnd : {&range.begin, &range.end})
        {
            QM::Base::CTextPoint pt = pEnd->GetPos();
            pt.y = std::clamp(pt.y, 0, pDoc->GetLinesCount() - 1);
            pt.x = std::clamp(pt.x, 0, static_cast<int>((*(pDoc->LineBegin() + pt.y)).GetLength()));
            pEnd->SetPos(pt.x, pt.y);
        }
        pView->GetViewBuffer()->RebuildAll();
        SViewRange sel(*pView->GetViewBuffer(), range);
        sel.m_bBlock = bBlock;
        pSelection->SetSel(sel, true);
        pView->GetViewScreen()->RecalcLayout();
        pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
    }
    catch (...)
    {
        try
        {
            QM::Log::CExceptionWriter(__FILE__, __LINE__, "The edit view could not recover: " +
                                                               Win::DescribeException(std::current_exception()));
        }
        catch (...)
        {
        }
    }
}
