#pragma once
// The folders and files a generator run writes, in the order they are written, each below one of
// the run's target folders (its roots), and the run itself: when any of the files is there
// already, one Yes/No question lists them before anything is written (No writes nothing); the
// steps are then made in order through the confined tree of their root, so that no name and no
// link planted in a target leads a write outside it, each file written whole (UTF-8, line feeds)
// or not at all; a step that fails is noted and the run goes on, and the failures (path and
// reason) are shown once at the end, the files written staying. The roots are added to the open
// project and the files written that are to be shown are opened, in order.

#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Vellum
{

class CGeneratedFiles
{
public:
    // The target folders; steps name one by its index. A root that is missing is made.
    explicit CGeneratedFiles(std::vector<std::wstring> aRoots);

    // A folder (and those above it) below the root.
    void Folder(int nRoot, const std::wstring& sRelative);
    // The guard "index.html" of a folder below the root ("" the root itself).
    void Guard(int nRoot, const std::wstring& sFolder);
    // A folder and then its guard.
    void FolderWithGuard(int nRoot, const std::wstring& sRelative);
    // A file and its text; bShow: opened in the editor after the run.
    void File(int nRoot, const std::wstring& sRelative, const std::wstring& sText, bool bShow);

    // The full paths of the files of the run that are there already, in step order.
    std::vector<std::wstring> ExistingFiles() const;

    struct SResult
    {
        std::vector<std::wstring> aWritten; // full paths of the files written
        std::vector<std::wstring> aShown;   // those of them to open, in order
        std::vector<std::pair<std::wstring, std::wstring>> aFailures; // path and reason
    };
    // Makes every step, without a question.
    SResult Write() const;

    // The run as the user starts it: the question, the writing, the failures shown, the folders
    // of aAddToProject (full paths) that exist added to the open project and the files to show
    // opened. False when the user chose not to replace the existing files (nothing written).
    bool Run(QM::SDK::IApplication* pApp, const std::vector<std::wstring>& aAddToProject,
             SResult* pResult = nullptr) const;

    const std::vector<std::wstring>& GetRoots() const { return m_aRoots; }
    // A root's full path joined with a relative one.
    std::wstring FullPath(int nRoot, const std::wstring& sRelative) const;

private:
    enum class EKind
    {
        Folder,
        File
    };
    struct SStep
    {
        EKind kind;
        int nRoot;
        std::wstring sRelative;
        std::string sBytes;
        bool bShow = false;
    };
    std::vector<std::wstring> m_aRoots;
    std::vector<SStep> m_aSteps;
};

} // namespace Vellum
