#pragma once
// The open command's dialog: the file dialog with an encoding list under the file-type box
// and a preview of the selected file at the right. For the file the user is on it shows the
// encoding the file will be opened in (remembered by the recent-files list, else detected
// from its bytes); the user may pick another, and that pick is where the next open dialog
// starts.

#include "Win/Gui/FileDialogExtras.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IRecentFilesManager;
} // namespace QM::SDK
namespace QM::Encoding
{
class IEnc;
class IEncoding;
} // namespace QM::Encoding

class COpenFileDlg
{
public:
    // QM::Base::CAccessViolation when the application is not alive. The filter is in its
    // Windows form (the document manager's).
    COpenFileDlg(QM::SDK::IApplication* pApp, const std::wstring& sDefaultExt, const std::wstring& sFileName,
                 const std::wstring& sFilter);
    // Remembers the user's pick as the last encoding, also after Cancel.
    ~COpenFileDlg();
    COpenFileDlg(const COpenFileDlg&) = delete;
    COpenFileDlg& operator=(const COpenFileDlg&) = delete;

    // Shows the dialog; true when the user pressed Open.
    bool DoModal();
    // Appends the selected paths in the dialog's order.
    void GetFileNames(std::vector<std::wstring>& aPaths) const;
    // The encoding shown when Open was pressed; null before any file was selected.
    QM::Encoding::IEnc* GetEncoding() const;
    // The encoding to open one of the selected files with: the user's pick when one was made
    // after the selection; otherwise what the dialog shows for that file (its remembered or
    // detected encoding), so that a second file is never decoded with the first one's.
    QM::Encoding::IEnc* GetEncodingFor(const std::wstring& sPath);

private:
    void OnFileSelected(const std::wstring& sPath);
    // The remembered or detected encoding of a file; pOtherwise when it has none or is unreadable.
    QM::Encoding::IEnc* EncodingOfFile(const std::wstring& sPath, QM::Encoding::IEnc* pOtherwise);
    void OnEncodingPicked();
    void ShowEncoding(QM::Encoding::IEnc* pEnc);
    void LoadPreview();
    QM::Encoding::IEnc* SelectedEncoding() const;
    QM::SDK::IRecentFilesManager* Recent() const;

    QM::SDK::IApplication* m_pApp;
    QM::Encoding::IEncoding* m_pEncodings = nullptr;
    QM::Encoding::IEnc* m_pShown = nullptr;
    QM::Encoding::IEnc* m_pChosen = nullptr;
    // Set when the user picked the shown encoding after selecting the file.
    bool m_bPicked = false;
    std::wstring m_sDefaultExt;
    std::wstring m_sFileName;
    std::wstring m_sFilter;
    std::wstring m_sCurrent;
    std::vector<std::wstring> m_aPaths;
    Win::CFileDialogExtras m_extras;
};

// The index of the encoding in the service's list (exact name), -1 when it is not there.
int EncodingIndex(QM::Encoding::IEncoding* pEncodings, QM::Encoding::IEnc* pEnc);
// The names of the service's encodings, in list order.
std::vector<std::wstring> EncodingNames(QM::Encoding::IEncoding* pEncodings);
