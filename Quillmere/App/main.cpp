// The Quillmere program.
#include "Quillmere/App/QuillmereApp.h"
#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Gui/App.h"
#include "Win/Gui/FontConfig.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/ToolkitPreload.h"
#include "Win/Heap.h"
#include "Win/Registry.h"
#include "Win/Sync.h"
#include "Win/Thread.h"

#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Opens the settings store on a thread of its own while the toolkit starts: a first start makes
// it there (built, synced and renamed into place, its log begun), which waits for the disk some
// five times. Whoever asks for the store meanwhile waits for the same opening; one that failed
// here is tried again, and reported, where the program asks for it.
class CSettingsStorePreload
{
public:
    CSettingsStorePreload()
        : m_pThread(Win::TryStartThread(
              [](const Win::CStopFlag&) -> unsigned
              {
                  try
                  {
                      Win::CRegistry::Default();
                  }
                  catch (const std::exception&)
                  {
                  }
                  return 0;
              },
              Win::EThreadPriority::Normal, "settings store"))
    {
    }
    ~CSettingsStorePreload()
    {
        if (m_pThread)
            m_pThread->Join(Win::INFINITE);
    }
    CSettingsStorePreload(const CSettingsStorePreload&) = delete;
    CSettingsStorePreload& operator=(const CSettingsStorePreload&) = delete;

private:
    std::unique_ptr<Win::CThread> m_pThread;
};

bool IsCrashNotice(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], CQuillmereApp::kCrashNoticeArg) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Before Qt and the documents allocate: files are read, decoded and lexed whole.
    Win::PrepareHeap();
    // A parse thread's next larger request would otherwise join a large file's freed nodes all at
    // once, inside the structures keeper's lock that the next keystroke takes.
    Win::JoinFreedBlocksAtOnce();
    // Read while the toolkit starts: the splash and the frame find the fonts' configuration loaded.
    Win::CFontConfigPreload fontConfig;
    // A crash notice uses no settings.
    std::optional<CSettingsStorePreload> settingsStore;
    if (!IsCrashNotice(argc, argv))
        settingsStore.emplace();
    Win::CApp app(argc, argv);
    if (IsCrashNotice(argc, argv))
    {
        // Started by a crashed instance to tell the user.
        std::vector<std::wstring> aArgs;
        for (int i = 2; i < argc; ++i)
            aArgs.push_back(Win::FromUtf8(argv[i]));
        return CQuillmereApp::ShowCrashNotice(aArgs);
    }
    CQuillmereApp::EnableCrashNotice();
    // The font list and the session bus, begun while the start-up steps up to the splash run:
    // the splash's first show and the frame's first text find them made. Ends before the
    // application object.
    Win::CToolkitPreload toolkit;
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
