#include "Quillmere/FileDialogs/SaveFileDlg.h"

#include "Interface/Base/Check.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Quillmere/FileDialogs/OpenFileDlg.h"
#include "Win/Gui/FileDialog.h"

namespace
{
const wchar_t* const kLineBreaks[] = {L"\r\n", L"\n", L"\r"};
} // namespace

int LineBreakIndex(const std::wstring& sLineBreak)
{
    for (int i = 0; i < 3; ++i)
        if (sLineBreak == kLineBreaks[i])
            return i;
    return -1;
}

std::wstring LineBreakOfIndex(int nIndex, const std::wstring& sOtherwise)
{
    return nIndex >= 0 && nIndex < 3 ? std::wstring(kLineBreaks[nIndex]) : sOtherwise;
}

CSaveFileDlg::CSaveFileDlg(QM::SDK::IApplication* pApp, const std::wstring& sDefaultExt,
                           const std::wstring& sFileName, const std::wstring& sFilter, QM::Encoding::IEnc* pEnc,
                           const std::wstring& sLineBreak)
    : m_pApp(pApp), m_pEnc(pEnc), m_sLineBreak(sLineBreak), m_sDefaultExt(sDefaultExt), m_sFileName(sFileName),
      m_sFilter(sFilter)
{
    QM_CHECK_ALIVE(pApp);
    m_pEncodings = pApp->GetEncoding();
    if (!m_pEnc && m_pEncodings)
    {
        QM::SDK::IQMRegistryManager* pRegistry = pApp->GetRegistryManager();
        QM::SDK::IRecentFilesManager* pRecent = pRegistry ? pRegistry->GetRecentFilesManager() : nullptr;
        m_pEnc = pRecent ? m_pEncodings->GetEncoding(pRecent->GetLastEncoding()) : m_pEncodings->GetDefaultEncoding();
    }
    m_extras.SetChoices(L"Encoding: ", EncodingNames(m_pEncodings), EncodingIndex(m_pEncodings, m_pEnc));
    // Shown as the characters they are, not as line breaks.
    m_extras.SetRadioButtons(L"New line marker: ", {L"Win (\\r\\n)", L"Unix (\\n)", L"Mac (\\r)"},
                             LineBreakIndex(sLineBreak));
}

bool CSaveFileDlg::DoModal()
{
    Win::SFileDialogOptions options;
    options.sFilter = m_sFilter;
    options.sDefaultExt = m_sDefaultExt;
    options.sInitialFile = m_sFileName;
    options.bOverwritePrompt = true;
    options.pExtras = &m_extras;
    const std::optional<std::wstring> sChosen = Win::PickSaveFile(options);
    if (!sChosen)
        return false;
    m_aPaths = {*sChosen};
    const int nIndex = m_extras.GetChoice();
    if (m_pEncodings && nIndex >= 0 && nIndex < int(m_pEncodings->GetEncodings().size()))
        m_pEnc = m_pEncodings->GetEncodings()[std::size_t(nIndex)];
    m_sLineBreak = LineBreakOfIndex(m_extras.GetRadioButton(), m_sLineBreak);
    if (!m_pEnc)
        return true;
    QM::SDK::IQMRegistryManager* pRegistry = m_pApp->GetRegistryManager();
    if (QM::SDK::IRecentFilesManager* pRecent = pRegistry ? pRegistry->GetRecentFilesManager() : nullptr)
    {
        QM::SDK::SRecentFileInfo info;
        info.fileName = m_aPaths.back();
        info.encoding = m_pEnc->GetCodePage();
        pRecent->AddRecentFile(info);
        pRecent->SetLastEncoding(m_pEnc->GetCodePage());
        pRecent->sigRecentFilesChanged();
    }
    return true;
}

void CSaveFileDlg::GetFileNames(std::vector<std::wstring>& aPaths) const
{
    aPaths.insert(aPaths.end(), m_aPaths.begin(), m_aPaths.end());
}
