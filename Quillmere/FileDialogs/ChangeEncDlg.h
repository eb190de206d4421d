#pragma once
// The change-encoding dialog: an encoding list (in name order) over a preview of the start of
// the file decoded with the selected encoding, and the line break to give the document.

#include "Win/Gui/Dialog.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Encoding
{
class IEnc;
}

class CChangeEncDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kEncodingList = 1023;
    static constexpr Win::UINT kPreview = 1029;
    static constexpr Win::UINT kLineBreakList = 1032;

    // pEnc: the document's encoding (only its code page is kept); sLineBreak: its line break.
    // QM::Base::CAccessViolation when the application is not alive.
    CChangeEncDlg(const std::wstring& sPath, const std::wstring& sLineBreak, QM::Encoding::IEnc* pEnc,
                  QM::SDK::IApplication* pApp);

    // After OK: the chosen line break ("\r\n", "\n", "\r"); the document's otherwise.
    const std::wstring& GetLineBreak() const { return m_sLineBreak; }
    // The code page of the encoding picked (the document's until another is picked).
    int GetCodePage() const { return m_nChosenCodePage; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    void LoadPreview();

    std::wstring m_sPath;
    std::wstring m_sLineBreak;
    QM::SDK::IApplication* m_pApp;
    int m_nChosenCodePage = 0;
    int m_nDocCodePage = 0;
};
