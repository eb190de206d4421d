#include "Win/Gui/FileDialog.h"

#include "Win/Gui/FileDialogExtras.h"
#include "Win/Gui/FileDialogExtrasPrivate.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace Win
{

namespace
{

std::wstring Trim(std::wstring_view s)
{
    const auto nFirst = s.find_first_not_of(L" \t");
    if (nFirst == std::wstring_view::npos)
        return {};
    const auto nLast = s.find_last_not_of(L" \t");
    return std::wstring(s.substr(nFirst, nLast - nFirst + 1));
}

std::vector<std::wstring_view> Split(std::wstring_view s, wchar_t cSep)
{
    std::vector<std::wstring_view> aParts;
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nSep = s.find(cSep, nStart);
        if (nSep == std::wstring_view::npos)
        {
            aParts.push_back(s.substr(nStart));
            return aParts;
        }
        aParts.push_back(s.substr(nStart, nSep - nStart));
        nStart = nSep + 1;
    }
}

// The description without a trailing "(*.x;*.y)" of its own: the real patterns follow it.
std::wstring DescriptionWithoutPatterns(std::wstring_view sDescription)
{
    std::wstring s = Trim(sDescription);
    if (!s.empty() && s.back() == L')')
    {
        const std::size_t nOpen = s.rfind(L'(');
        if (nOpen != std::wstring::npos && s.find_first_of(L"*?", nOpen) != std::wstring::npos)
            s = Trim(std::wstring_view(s).substr(0, nOpen));
    }
    return s;
}

QString JoinNameFilters(const std::vector<std::wstring>& aFilters)
{
    QStringList list;
    for (const std::wstring& sFilter : aFilters)
        list << ToQString(sFilter);
    return list.join(QStringLiteral(";;"));
}

// A path the responder gave, made absolute as the dialog would: a relative name is taken in
// the folder the dialog showed.
std::wstring AbsoluteAnswerPath(const std::wstring& sPath, const std::wstring& sInitialFolder)
{
    QString s = ToQString(sPath);
    if (QDir::isRelativePath(s))
    {
        const QString sBase = sInitialFolder.empty()
                                  ? QDir::currentPath()
                                  : QFileInfo(ToQString(sInitialFolder)).absoluteFilePath();
        s = sBase + QLatin1Char('/') + s;
    }
    return FromQString(QDir::cleanPath(s));
}

SDialogRequest RequestOf(EDialogKind eKind, const SFileDialogOptions& options)
{
    SDialogRequest request;
    request.eKind = eKind;
    request.sCaption = options.sCaption;
    request.sInitialFolder = options.sInitialFolder;
    request.sInitialFile = options.sInitialFile;
    request.sFilter = options.sFilter;
    request.bMultiSelect = eKind == EDialogKind::FileOpen && options.bMultiSelect;
    request.pFileExtras = options.pExtras;
    return request;
}

// Paths from an answer, or std::nullopt when it was not an OK with at least one path.
std::optional<std::vector<std::wstring>> AnswerPaths(const SDialogAnswer& answer,
                                                     const SFileDialogOptions& options)
{
    if (answer.nResult != IDOK || answer.aPaths.empty())
        return std::nullopt;
    std::vector<std::wstring> aPaths;
    for (const std::wstring& sPath : answer.aPaths)
    {
        if (!sPath.empty())
            aPaths.push_back(AbsoluteAnswerPath(sPath, options.sInitialFolder));
    }
    if (aPaths.empty())
        return std::nullopt;
    // The user selected the first file before pressing OK, then made the picks.
    if (CFileDialogExtras* pExtras = options.pExtras)
    {
        if (pExtras->GetSelectedFile() != aPaths.front())
            pExtras->SelectFile(aPaths.front());
        if (answer.nChoice >= 0)
            pExtras->PickChoice(answer.nChoice);
        if (answer.nRadioButton >= 0)
            pExtras->SetRadioButton(answer.nRadioButton);
    }
    return aPaths;
}

// The folder the last file dialog was accepted in (dialogs run on the window's thread only).
// A dialog asked for without a folder opens there, as the system's dialog does on Windows;
// otherwise every open or save would start again in the program's working folder, wherever
// the user went the time before.
std::wstring& LastAcceptedFolder()
{
    static std::wstring s_sFolder;
    return s_sFolder;
}

bool NamesItsFolder(const SFileDialogOptions& options)
{
    return !options.sInitialFolder.empty() || options.sInitialFile.find_first_of(L"/\\") != std::wstring::npos;
}

// Runs the real dialog; the selected paths, or std::nullopt when cancelled.
std::optional<std::vector<std::wstring>> RunFileDialog(QFileDialog& dialog, const SFileDialogOptions& options)
{
    if (!NamesItsFolder(options) && !LastAcceptedFolder().empty())
    {
        const QString sLast = ToQString(LastAcceptedFolder());
        if (QFileInfo(sLast).isDir())
            dialog.setDirectory(sLast);
    }
    if (!options.sFilter.empty())
    {
        const std::vector<std::wstring> aFilters = ConvertFileFilter(options.sFilter);
        if (!aFilters.empty())
        {
            dialog.setNameFilter(JoinNameFilters(aFilters));
            const std::size_t nIndex = options.nFilterIndex >= 1 ? std::size_t(options.nFilterIndex - 1) : 0;
            dialog.selectNameFilter(ToQString(aFilters[nIndex < aFilters.size() ? nIndex : 0]));
        }
    }
    if (options.pExtras)
    {
        // Added controls live in the toolkit's own dialog only.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        AttachFileDialogExtras(dialog, *options.pExtras);
    }
    if (!options.sInitialFile.empty())
        dialog.selectFile(ToQString(options.sInitialFile));
    dialog.setAttribute(Qt::WA_QuitOnClose, false);

    QPointer<QFileDialog> guard(&dialog);
    const bool bOverride = QApplication::overrideCursor() != nullptr;
    if (bOverride)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int nCode = dialog.exec();
    if (bOverride)
        QApplication::restoreOverrideCursor();
    if (options.pExtras)
        DetachFileDialogExtras(*options.pExtras);
    if (guard.isNull() || nCode != QDialog::Accepted)
        return std::nullopt;

    std::vector<std::wstring> aPaths;
    for (const QString& sFile : dialog.selectedFiles())
        aPaths.push_back(FromQString(QDir::cleanPath(QFileInfo(sFile).absoluteFilePath())));
    if (aPaths.empty())
        return std::nullopt;
    LastAcceptedFolder() = FromQString(QFileInfo(ToQString(aPaths.front())).absolutePath());
    return aPaths;
}

QWidget* OwnerWidget(const SFileDialogOptions& options)
{
    if (options.pOwner != nullptr && options.pOwner->GetWidget() != nullptr)
        return options.pOwner->GetWidget()->window();
    return QApplication::activeWindow();
}

} // namespace

std::vector<std::wstring> ConvertFileFilter(std::wstring_view sFilter)
{
    std::vector<std::wstring_view> aParts = Split(sFilter, L'|');
    // The list ends with "||"; empty parts at the end close it.
    while (!aParts.empty() && Trim(aParts.back()).empty())
        aParts.pop_back();

    std::vector<std::wstring> aFilters;
    for (std::size_t i = 0; i + 1 < aParts.size(); i += 2)
    {
        std::wstring sPatterns;
        for (std::wstring_view sPart : Split(aParts[i + 1], L';'))
        {
            std::wstring sPattern = Trim(sPart);
            if (sPattern.empty())
                continue;
            // "*.*" is every file on Windows but only names with a dot here.
            if (sPattern == L"*.*")
                sPattern = L"*";
            if (!sPatterns.empty())
                sPatterns += L' ';
            sPatterns += sPattern;
        }
        if (sPatterns.empty())
            continue;
        std::wstring sDescription = DescriptionWithoutPatterns(aParts[i]);
        if (sDescription.empty())
            sDescription = sPatterns;
        aFilters.push_back(sDescription + L" (" + sPatterns + L")");
    }
    return aFilters;
}

std::wstring AppendDefaultExtension(const std::wstring& sPath, std::wstring_view sDefaultExt)
{
    while (!sDefaultExt.empty() && sDefaultExt.front() == L'.')
        sDefaultExt.remove_prefix(1);
    const std::size_t nSlash = sPath.find_last_of(L"/\\");
    const std::size_t nNameStart = nSlash == std::wstring::npos ? 0 : nSlash + 1;
    if (sDefaultExt.empty() || nNameStart >= sPath.size())
        return sPath;
    // Any dot in the name counts, as in Qt's own dialog, so both ways give the same name.
    if (sPath.find(L'.', nNameStart) != std::wstring::npos)
        return sPath;
    return sPath + L"." + std::wstring(sDefaultExt);
}

std::optional<std::vector<std::wstring>> PickOpenFiles(const SFileDialogOptions& options)
{
    std::optional<std::vector<std::wstring>> aPaths;
    if (std::optional<SDialogAnswer> answer = ResolveDialogRequest(RequestOf(EDialogKind::FileOpen, options)))
        aPaths = AnswerPaths(*answer, options);
    else
    {
        QFileDialog dialog(OwnerWidget(options), ToQString(options.sCaption),
                           ToQString(options.sInitialFolder));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(options.bMultiSelect     ? QFileDialog::ExistingFiles
                           : options.bFileMustExist ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
        aPaths = RunFileDialog(dialog, options);
    }
    if (aPaths && !options.bMultiSelect && aPaths->size() > 1)
        aPaths->resize(1);
    return aPaths;
}

std::optional<std::wstring> PickSaveFile(const SFileDialogOptions& options)
{
    std::optional<std::vector<std::wstring>> aPaths;
    if (std::optional<SDialogAnswer> answer = ResolveDialogRequest(RequestOf(EDialogKind::FileSave, options)))
        aPaths = AnswerPaths(*answer, options);
    else
    {
        QFileDialog dialog(OwnerWidget(options), ToQString(options.sCaption),
                           ToQString(options.sInitialFolder));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        std::wstring_view sExt = options.sDefaultExt;
        while (!sExt.empty() && sExt.front() == L'.')
            sExt.remove_prefix(1);
        dialog.setDefaultSuffix(ToQString(sExt));
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.bOverwritePrompt);
        aPaths = RunFileDialog(dialog, options);
    }
    if (!aPaths)
        return std::nullopt;
    return AppendDefaultExtension(aPaths->front(), options.sDefaultExt);
}

std::optional<std::wstring> PickFolder(const SFileDialogOptions& options)
{
    std::optional<std::vector<std::wstring>> aPaths;
    if (std::optional<SDialogAnswer> answer = ResolveDialogRequest(RequestOf(EDialogKind::Folder, options)))
        aPaths = AnswerPaths(*answer, options);
    else
    {
        // Qt's own dialog, not the desktop's: its directory mode gives "the selected entry,
        // else the folder shown", the same on every desktop.
        QFileDialog dialog(OwnerWidget(options), ToQString(options.sCaption),
                           ToQString(options.sInitialFolder));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        SFileDialogOptions folderOptions = options;
        folderOptions.sFilter.clear();
        aPaths = RunFileDialog(dialog, folderOptions);
        if (aPaths && !QFileInfo(ToQString(aPaths->front())).isDir())
            return std::nullopt;
    }
    if (!aPaths)
        return std::nullopt;
    return aPaths->front();
}

namespace
{

// Qt's own folder dialog, whose OK button applies the chooser's rule.
class CFolderPicker : public QFileDialog
{
public:
    CFolderPicker(QWidget* pParent, const std::wstring& sCaption, const std::wstring& sFolder,
                  const FolderChooser& fnChoose)
        : QFileDialog(pParent, ToQString(sCaption), ToQString(sFolder)), m_fnChoose(fnChoose)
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
        if (auto sChoice = m_fnChoose(FromQString(sShown), FromQString(sEntry)))
        {
            m_sChosen = *sChoice;
            done(QDialog::Accepted);
            return;
        }
        // Turned down: the dialog's own handling goes on (it opens what was typed, or says why).
        QFileDialog::accept();
    }

private:
    const FolderChooser& m_fnChoose;
};

} // namespace

std::optional<std::wstring> ShowFolderDialog(CWnd* pOwner, const std::wstring& sCaption,
                                             const std::wstring& sInitialFolder,
                                             const FolderChooser& fnChoose)
{
    QWidget* pOwnerWidget =
        pOwner && pOwner->GetWidget() ? pOwner->GetWidget()->window() : QApplication::activeWindow();
    CFolderPicker dialog(pOwnerWidget, sCaption, sInitialFolder, fnChoose);
    QPointer<QFileDialog> guard(&dialog);
    const int nCode = dialog.exec();
    if (guard.isNull() || nCode != QDialog::Accepted)
        return std::nullopt;
    if (dialog.m_sChosen.empty())
    {
        // The dialog accepted a folder on its own (a path typed in full): the rule still holds.
        const QStringList aSelected = dialog.selectedFiles();
        if (aSelected.isEmpty())
            return std::nullopt;
        return fnChoose(FromQString(aSelected.first()), {});
    }
    return dialog.m_sChosen;
}

} // namespace Win
