// The Quillmere program.
#include "Quillmere/App/QuillmereApp.h"
#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Gui/App.h"
#include "Win/Gui/FontConfig.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Heap.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before Qt and the documents allocate: files are read, decoded and lexed whole.
    Win::PrepareHeap();
    // Read while the toolkit starts: the splash and the frame find the fonts' configuration loaded.
    Win::CFontConfigPreload fontConfig;
    Win::CApp app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], CQuillmereApp::kCrashNoticeArg) == 0)
    {
        // Started by a crashed instance to tell the user.
        std::vector<std::wstring> aArgs;
        for (int i = 2; i < argc; ++i)
            aArgs.push_back(Win::FromUtf8(argv[i]));
        return CQuillmereApp::ShowCrashNotice(aArgs);
    }
    CQuillmereApp::EnableCrashNotice();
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
