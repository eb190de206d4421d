#include "FolderDialog.h"

#include "Win/File.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

using namespace Win;

namespace
{

// A responder that keeps turning down its own answers must not keep the program asking
// for ever; a person would have cancelled long before.
constexpr int MAX_ANSWERS = 64;

// Qt's own folder dialog (the same on every desktop), whose OK button applies the rule.
class CFolderPicker : public QFileDialog
{
public:
    CFolderPicker(QWidget* pParent, const QString& sFolder)
        : QFileDialog(pParent, ToQString(CFolderDialog::CAPTION), sFolder)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
        setAttribute(Qt::WA_QuitOnClose, false);
    }

    std::wstring m_sChosen;

    void accept() override
    {
        QString sShown = directory().absolutePath();
        QString sEntry;
        const QStringList aSelected = selectedFiles();
        if (!aSelected.isEmpty())
        {
            const QFileInfo selected(aSelected.first());
            if (QDir::cleanPath(selected.absoluteFilePath()) != QDir::cleanPath(sShown))
            {
                if (QDir::cleanPath(selected.absolutePath()) == QDir::cleanPath(sShown))
                    sEntry = selected.fileName();
                else
                    sShown = selected.absoluteFilePath(); // a path typed in full
            }
        }
        if (auto sChoice = CFolderDialog::ChooseFolder(FromQString(sShown), FromQString(sEntry)))
        {
            m_sChosen = *sChoice;
            done(QDialog::Accepted);
            return;
        }
        // Not a folder: the dialog's own handling goes on (it opens what was typed, or says why).
        QFileDialog::accept();
    }
};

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
    QWidget* pOwner =
        m_pParent && m_pParent->GetWidget() ? m_pParent->GetWidget()->window() : QApplication::activeWindow();
    CFolderPicker dialog(pOwner, ToQString(m_sInitialFolder));
    QPointer<QFileDialog> guard(&dialog);
    const int nCode = dialog.exec();
    if (guard.isNull() || nCode != QDialog::Accepted)
        return IDCANCEL;
    if (dialog.m_sChosen.empty())
    {
        // The dialog accepted a folder on its own (a path typed in full): the rule still holds.
        const QStringList aSelected = dialog.selectedFiles();
        if (aSelected.isEmpty())
            return IDCANCEL;
        auto sChoice = ChooseFolder(FromQString(aSelected.first()), {});
        if (!sChoice)
            return IDCANCEL;
        dialog.m_sChosen = *sChoice;
    }
    m_sFolder = dialog.m_sChosen;
    return IDOK;
}
