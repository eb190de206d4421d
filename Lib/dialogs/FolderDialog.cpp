#include "Lib/dialogs/FolderDialog.h"

#include "Win/File.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Gui/Responder.h"

using namespace Win;

namespace
{

// A responder that keeps turning down its own answers must not keep the program asking
// for ever; a person would have cancelled long before.
constexpr int MAX_ANSWERS = 64;

} // namespace

CFolderDialog::CFolderDialog(CWnd* pParent, const wchar_t* pszInitialFolder)
    : m_pParent(pParent), m_sInitialFolder(pszInitialFolder ? pszInitialFolder : L"")
{
}

CFolderDialog::~CFolderDialog() = default;

std::optional<std::wstring> CFolderDialog::ChooseFolder(std::wstring_view sShownFolder,
                                                        std::wstring_view sSelectedEntry)
{
    if (sShownFolder.empty())
        return std::nullopt;
    std::wstring sChoice(sShownFolder);
    while (!sChoice.empty() && (sChoice.back() == L'/' || sChoice.back() == L'\\'))
        sChoice.pop_back();
    sChoice += L'/';
    sChoice += sSelectedEntry;
    if (sChoice.front() != L'/' || !IsDirectory(sChoice))
        return std::nullopt;
    return sChoice;
}

int CFolderDialog::DoModal()
{
    m_sFolder.clear();
    SDialogRequest request;
    request.eKind = EDialogKind::Folder;
    request.sCaption = CAPTION;
    request.sInitialFolder = m_sInitialFolder;
    for (int nAnswer = 0; nAnswer < MAX_ANSWERS; ++nAnswer)
    {
        const std::optional<SDialogAnswer> answer = ResolveDialogRequest(request);
        if (!answer)
            return RunDialog();
        if (answer->nResult != IDOK)
            return IDCANCEL;
        const std::wstring sShown = answer->aPaths.empty() ? std::wstring() : answer->aPaths[0];
        const std::wstring sEntry = answer->aPaths.size() > 1 ? answer->aPaths[1] : std::wstring();
        if (auto sChoice = ChooseFolder(sShown, sEntry))
        {
            m_sFolder = *sChoice;
            return IDOK;
        }
        // Turned down: the dialog is still open on the folder it showed.
        if (!sShown.empty())
            request.sInitialFolder = sShown;
    }
    return IDCANCEL;
}

int CFolderDialog::RunDialog()
{
    const std::optional<std::wstring> sChoice =
        ShowFolderDialog(m_pParent, CAPTION, m_sInitialFolder, &ChooseFolder);
    if (!sChoice)
        return IDCANCEL;
    m_sFolder = *sChoice;
    return IDOK;
}
