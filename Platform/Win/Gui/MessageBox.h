#pragma once
// Message boxes with the Windows button sets, icons, default buttons and
// result codes. The text is always shown as plain text: messages quote file
// names and program output, which must never be taken for markup.

#include "Win/Gui/Messages.h"

#include <memory>
#include <string>

class QMessageBox;
class QWidget;

namespace Win
{

class CWnd;

// Shows a modal message box (after asking the dialog responder, see Responder.h) and returns
// the button pressed: IDOK, IDCANCEL, IDYES, IDNO, IDRETRY, IDABORT or IDIGNORE. nType
// combines one button set (MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL, MB_RETRYCANCEL,
// MB_ABORTRETRYIGNORE), an icon (MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION,
// MB_ICONQUESTION) and a default button (MB_DEFBUTTON1..3). As on Windows, Escape and the
// close button give IDCANCEL where there is a Cancel button and IDOK for MB_OK; boxes without
// either (MB_YESNO, MB_ABORTRETRYIGNORE) cannot be dismissed without choosing a button.
// An empty caption shows the application's name.
int MessageBox(CWnd* pOwner, const std::wstring& sText, const std::wstring& sCaption = {},
               UINT nType = MB_OK);

// Button captions, so the translation library can supply its own. '&' marks the mnemonic.
struct SMessageBoxButtonTexts
{
    std::wstring sOk = L"OK";
    std::wstring sCancel = L"Cancel";
    std::wstring sYes = L"&Yes";
    std::wstring sNo = L"&No";
    std::wstring sAbort = L"&Abort";
    std::wstring sRetry = L"&Retry";
    std::wstring sIgnore = L"&Ignore";
};
// Sets the captions used from now on; returns the previous ones.
SMessageBoxButtonTexts SetMessageBoxButtonTexts(SMessageBoxButtonTexts texts);
SMessageBoxButtonTexts GetMessageBoxButtonTexts();
// The application's name that a box with an empty caption shows (the program's title rather than
// the name of its executable file); empty gives the toolkit's application name. Returns the
// previous one.
std::wstring SetMessageBoxAppName(std::wstring sName);

// The layer's own steps, apart so they can be checked without running a box.
// BuildMessageBox makes the box MessageBox shows (not yet shown); MessageBoxResult gives the
// result code once it has finished.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* pParent, const std::wstring& sText,
                                             const std::wstring& sCaption, UINT nType);
int MessageBoxResult(const QMessageBox& box);

} // namespace Win
