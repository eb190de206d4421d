#include "Quillmere/Components/StdComponent/Commands/CopyPath.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IClipboard.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/navigator/FileLink.h"
#include "Win/Path.h"

namespace
{

std::wstring FileNameOf(const std::wstring& sPath)
{
    return QM::SDK::GetFileName(sPath);
}

std::wstring FolderOf(const std::wstring& sPath)
{
    // The document's path names a file, also when its name has no extension ("Makefile"):
    // its folder is what is asked for, not the path itself. A title (never saved) has none.
    if (!Win::Path::IsAbsolute(sPath))
        return sPath;
    return Win::Path::Folder(sPath);
}

std::wstring WholePath(const std::wstring& sPath)
{
    // Paths here have no short forms to expand: the path is its own long form.
    return sPath;
}

} // namespace

CCopyPathCommand::CCopyPathCommand(QM::SDK::IApplication* pApp, const std::wstring& sCaption,
                                   const wchar_t* szName, TTextChooser fnText)
    : CEmptyCmd(sCaption), m_pApp(pApp), m_szName(szName), m_fnText(fnText)
{
    QM_CHECK_ALIVE(pApp);
}

void CCopyPathCommand::Execute(int)
{
    try
    {
        QM::Editor::IViewEdit* pView = m_pApp->GetActiveViewEdit();
        QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
        QM::SDK::IStandartDocument* pDocument = pManager ? pManager->GetActiveStandartDocument() : nullptr;
        if (!pView || !pDocument)
            return;
        // Taken as written: a path holds no escapes to decode.
        const QM::SDK::CFileLink link =
            QM::SDK::MakeFileLink(pDocument->GetPathName(), QM::SDK::EFileLinkMode::Plain, nullptr);
        // An empty text leaves the clipboard as it was.
        pView->GetClipboard()->SetText(m_fnText(link.m_sPath), false);
    }
    catch (const std::exception&)
    {
        // No active view or document: nothing to copy.
    }
}

CCopyFileNameCommand::CCopyFileNameCommand(QM::SDK::IApplication* pApp)
    : CCopyPathCommand(pApp, L"Copy file name to clipboard", L"CCopyFileNameCommand", FileNameOf)
{
}

CCopyFilePathCommand::CCopyFilePathCommand(QM::SDK::IApplication* pApp)
    : CCopyPathCommand(pApp, L"Copy file path to clipboard", L"CCopyFilePathCommand", FolderOf)
{
}

CCopyFileNameNPathCommand::CCopyFileNameNPathCommand(QM::SDK::IApplication* pApp)
    : CCopyPathCommand(pApp, L"Copy file name and path to clipboard", L"CCopyFileNameNPathCommand", WholePath)
{
}
