// "Open File In Workspace" over a generated project of 50,000 files: the real source filled from
// a project tree, the real dialog with its speed list (offscreen), and the filter the edit box
// runs on every change of its text. Prints the time from the command's start to the dialog
// showing its rows (target: at most 300 ms), then, for each typed text, the time one change of
// the text takes to filter the whole list and select its first row (the median of RUNS) and
// the rows left. bench/quicklist.sh compares those with fzf --filter on the same paths.
//   build/bin/bench_quicklist PATHS-FILE [RUNS] TEXT...
// The paths file gets the generated paths, one a line, for fzf.

#include "Interface/Projectory/ProjectTree.h"
#include "Kit/VirtualListCtrl.h"
#include "Projectory/Components/OpenFileInWorkspace.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Responder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using QM::Projectory::CProjectTree;
using QM::Projectory::SProjectNode;

// A project of a web site's shape: 500 folders of 100 files in 50 top-level folders, each
// file named after a word and a number, with the extensions a PHP site has.
void Generate(CProjectTree& tree, std::vector<std::wstring>& aPaths)
{
    static const wchar_t* const kWords[] = {L"index", L"user", L"admin", L"cart", L"order", L"product",
                                            L"config", L"session", L"router", L"view", L"model", L"helper",
                                            L"widget", L"theme", L"cache", L"mailer", L"upload", L"search"};
    static const wchar_t* const kExtensions[] = {L"php", L"php", L"php", L"js", L"css", L"html", L"png", L"json"};
    const std::wstring sRoot = L"/srv/www/generated";
    tree.clear();
    auto root = tree.append_child(tree.head(), SProjectNode{sRoot + L"/generated.qmpprj", nullptr, 2, 0});
    int nFile = 0;
    for (int t = 0; t < 50; ++t)
    {
        const std::wstring sTop = sRoot + L"/" + kWords[t % 18] + L"s" + std::to_wstring(t);
        auto top = tree.append_child(root, SProjectNode{sTop, nullptr, 1, 0});
        for (int f = 0; f < 10; ++f)
        {
            const std::wstring sFolder = sTop + L"/" + kWords[(t + f) % 18] + std::to_wstring(f);
            auto folder = tree.append_child(top, SProjectNode{sFolder, nullptr, 1, 0});
            for (int i = 0; i < 100; ++i, ++nFile)
            {
                const std::wstring sPath = sFolder + L"/" + kWords[(nFile * 7) % 18] + L"_" +
                                           std::to_wstring(nFile) + L"." + kExtensions[nFile % 8];
                tree.append_child(folder, SProjectNode{sPath, nullptr, 0, 0});
                aPaths.push_back(sPath);
            }
        }
    }
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s PATHS-FILE RUNS [TEXT...]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    const int nRuns = std::max(1, std::atoi(argv[2]));
    std::vector<std::string> aTexts(argv + 3, argv + argc);

    CProjectTree tree;
    std::vector<std::wstring> aPaths;
    Generate(tree, aPaths);
    {
        std::ofstream out(argv[1], std::ios::binary);
        for (const std::wstring& sPath : aPaths)
            out << Win::ToUtf8(sPath) << '\n';
    }

    // The command's own steps, RUNS times, with the time taken until the rows stand in the
    // list; the first run also types the texts.
    Win::CScriptedResponder responder;
    int nRows = -1;
    std::chrono::steady_clock::time_point shown;
    bool bTyped = false;
    const auto filterTexts = [&](Win::CDialog* pDialog)
    {
        auto* pList = pDialog->GetControl<Kit::CVirtualListCtrl>(2006);
        auto* pEdit = pDialog->GetControl<Win::CEdit>(2022);
        for (const std::string& sText : aTexts)
        {
            const std::wstring sTyped = Win::FromUtf8(sText);
            std::vector<double> aTimes;
            int nLeft = 0;
            for (int r = 0; r < nRuns; ++r)
            {
                pEdit->SetWindowText(L"");
                const auto t0 = std::chrono::steady_clock::now();
                pEdit->SetWindowText(sTyped);
                aTimes.push_back(Ms(std::chrono::steady_clock::now() - t0));
                nLeft = pList->GetItemCount();
            }
            std::sort(aTimes.begin(), aTimes.end());
            std::printf("filter %s %.3f %d\n", sText.c_str(), aTimes[aTimes.size() / 2], nLeft);
        }
    };
    std::vector<double> aFill;
    for (int r = 0; r < nRuns; ++r)
    {
        responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                shown = std::chrono::steady_clock::now();
                nRows = request.pDialog->GetControl<Kit::CVirtualListCtrl>(2006)->GetItemCount();
                if (!bTyped)
                {
                    bTyped = true;
                    filterTexts(request.pDialog);
                }
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            });
        const auto t0 = std::chrono::steady_clock::now();
        QM::Projectory::COpenFileVector source;
        source.Fill(tree);
        QM::Projectory::RunQuickList(source,
                                     std::make_unique<QM::Projectory::COpenFileInWorkSpaceCtrl>(nullptr, nullptr));
        aFill.push_back(Ms(shown - t0));
    }
    std::sort(aFill.begin(), aFill.end());
    std::printf("fill %.1f %d\n", aFill[aFill.size() / 2], nRows);
    return nRows == int(aPaths.size()) ? 0 : 1;
}
