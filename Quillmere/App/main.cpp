// The Quillmere program.
#include "Quillmere/App/QuillmereApp.h"
#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Gui/App.h"
#include "Win/Gui/MessageBox.h"

#include <memory>

int main(int argc, char** argv)
{
    Win::CApp app(argc, argv);
    std::unique_ptr<CQuillmereApp> pTheApp;
    try
    {
        pTheApp = std::make_unique<CQuillmereApp>(argc, argv);
    }
    catch (const Win::CSystemError& e)
    {
        // The settings store or the data folder cannot be used (a damaged file, a full disk):
        // say so plainly and leave every file as it is.
        Win::MessageBox(nullptr, L"Quillmere cannot start:\n" + Win::FromUtf8(e.what()), CQuillmereApp::kTitle,
                        Win::MB_OK | Win::MB_ICONERROR);
        return 1;
    }
    return pTheApp->Main();
}
