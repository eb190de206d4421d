#pragma once
// The application's path navigator and the two small shared functions that go
// with it: the extension of a path and the conversion of code-page bytes.
//
// The navigator reaches documents through IPathNavigatorDocuments, which the
// document manager provides; without it no file type is known, so files go
// to the desktop (when they exist) and never to the editor.
//
// The desktop is never asked to open an executable, a script or a desktop
// entry (".desktop"): "opening" those runs them. Such a target is refused and
// the refusal logged.

#include "Interface/SDK/IPathNavigator.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Editor
{
class IViewEdit;
}

namespace QM::SDK
{

// What the navigator needs of the document manager and the views.
class IPathNavigatorDocuments
{
public:
    // Whether one of the registered file types accepts the path (each type's IsMyFile with the
    // full path, in registration order).
    virtual bool IsKnownFileType(const std::wstring& sPath) = 0;
    // The document manager's OpenDocument with the path, no encoding (detected) and the
    // visible flag; null when it gives no document.
    virtual IDocument* OpenDocument(const std::wstring& sPath, bool bVisible) = 0;
    // The edit view of the document's active view when that view is a standard view; else null.
    virtual QM::Editor::IViewEdit* GetStandardViewEdit(IDocument* pDocument) = 0;
    // The application's active edit view; raises CNoSuchActiveViewEditException when there is none.
    virtual QM::Editor::IViewEdit* GetActiveViewEdit() = 0;

protected:
    virtual ~IPathNavigatorDocuments() = default;
};

class CPathNavigator : public IPathNavigator
{
public:
    // The application is not owned.
    explicit CPathNavigator(IApplication* pApplication);

    // Not owned; it must outlive its use here (null: no documents).
    void SetDocuments(IPathNavigatorDocuments* pDocuments) { m_pDocuments = pDocuments; }

    // 1 for an outside address (also when the desktop refuses it); for a path of a registered
    // file type, OpenInEditor's result; for any other existing file or folder 1 after handing
    // it to the desktop; 0 when it does not exist.
    int Navigate(const CFileLink& link, int bActivate) override;
    void Release() override;
    IDocument* GetLastDocument() override { return m_pLastDocument; }

protected:
    ~CPathNavigator() override;

private:
    bool IsKnownFileType(const std::wstring& sPath);
    int OpenInEditor(const CFileLink& link, int bActivate);
    void PutCaretOnLine(QM::Editor::IViewEdit* pView, const CFileLink& link);
    void PutCaretOnAnchor(const std::wstring& sAnchor);

    IApplication* m_pApplication;
    IDocument* m_pLastDocument = nullptr;
    IPathNavigatorDocuments* m_pDocuments = nullptr;
};

// Whether the desktop may open the target: anything but an executable, a script or a desktop
// entry. An address with a scheme other than "file" may always be opened; a "file:" address
// and a path are judged by the file they name. Logs every refusal.
bool MayShellOpen(const std::wstring& sTarget);

// The text after the last "." of the path, when that dot lies in the last component (after
// the last backslash, or the last "/" when the path has no backslash): "C:\dir\file.php" and
// "file.php" give "php", "C:\dir.old\file" gives "".
std::wstring GetFileExtension(const std::wstring& sPath);

// nByteCount bytes of text (-1: up to its first NUL byte) in the code page (0: the ANSI code
// page), as text up to its first NUL character. Empty for a code page that cannot be converted.
std::wstring MultiByteToWide(const std::string& sText, int nCodePage, int nByteCount);

} // namespace QM::SDK
