#include "Quillmere/App/HandlerErrors.h"

#include "Interface/Base/Exception.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/MessageBox.h"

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
