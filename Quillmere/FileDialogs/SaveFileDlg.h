#pragma once
// The documents' save-as dialog: the file dialog with an encoding list under the file-type
// box and the line-break buttons under it. It opens on the document's encoding and line break
// and returns the path, the encoding and the line break to save with; on Save it puts the
// path, with its encoding, at the top of the recent-files list.

#include "Win/Gui/FileDialogExtras.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Encoding
{
class IEnc;
class IEncoding;
} // namespace QM::Encoding

class CSaveFileDlg
{
public:
    // pEnc: the document's encoding (null: the last encoding); sLineBreak: its line break
    // ("\r\n", "\n", "\r"; anything else checks no button). QM::Base::CAccessViolation when
    // the application is not alive.
    CSaveFileDlg(QM::SDK::IApplication* pApp, const std::wstring& sDefaultExt, const std::wstring& sFileName,
                 const std::wstring& sFilter, QM::Encoding::IEnc* pEnc, const std::wstring& sLineBreak);
    CSaveFileDlg(const CSaveFileDlg&) = delete;
    CSaveFileDlg& operator=(const CSaveFileDlg&) = delete;

    // Shows the dialog; true when the user pressed Save (an existing file is confirmed first).
    bool DoModal();
    // Appends the chosen path; the caller saves under the last one.
    void GetFileNames(std::vector<std::wstring>& aPaths) const;
    QM::Encoding::IEnc* GetEncoding() const { return m_pEnc; }
    // The checked line break ("\r\n", "\n" or "\r"), or the one given when none is checked.
    std::wstring GetLineBreak() const { return m_sLineBreak; }

private:
    QM::SDK::IApplication* m_pApp;
    QM::Encoding::IEncoding* m_pEncodings = nullptr;
    QM::Encoding::IEnc* m_pEnc;
    std::wstring m_sLineBreak;
    std::wstring m_sDefaultExt;
    std::wstring m_sFileName;
    std::wstring m_sFilter;
    std::vector<std::wstring> m_aPaths;
    Win::CFileDialogExtras m_extras;
};

// The line breaks the dialogs offer, in button order: "\r\n", "\n", "\r".
int LineBreakIndex(const std::wstring& sLineBreak);
std::wstring LineBreakOfIndex(int nIndex, const std::wstring& sOtherwise);
