#include "Lib/navigator/PathNavigator.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/File.h"
#include "Win/Path.h"
#include "Win/Shell.h"
#include "Lib/navigator/DesktopOpener.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace QM::SDK
{

namespace
{

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return s;
}

// Types the desktop would run rather than show.
bool IsRunnableType(const std::wstring& sPath)
{
    static const std::array<const wchar_t*, 26> kRunnable = {
        L"desktop", L"sh",  L"bash", L"zsh", L"ksh", L"csh",      L"tcsh", L"fish", L"command",
        L"py",      L"pyw", L"pl",   L"rb",  L"php", L"lua",      L"tcl",  L"jar",  L"exe",
        L"com",     L"bat", L"cmd",  L"msi", L"vbs", L"appimage", L"run",  L"bin",
    };
    const std::wstring sExtension = Lower(Win::Path::ExtensionOf(sPath));
    return sExtension.size() > 1 &&
           std::any_of(kRunnable.begin(), kRunnable.end(),
                       [&](const wchar_t* p) { return sExtension == std::wstring(L".") + p; });
}

// %XX escapes of a "file:" address decoded, as the desktop decodes them.
std::wstring LocalPathOfFileUrl(const std::wstring& sUrl)
{
    std::wstring sRest = sUrl.substr(5); // after "file:"
    if (sRest.compare(0, 2, L"//") == 0)
    {
        sRest.erase(0, 2);
        const std::size_t nSlash = sRest.find(L'/');
        sRest = nSlash == std::wstring::npos ? std::wstring() : sRest.substr(nSlash); // drop the host
    }
    const std::string sBytes = Win::ToUtf8(sRest);
    std::string sDecoded;
    auto hex = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < sBytes.size(); ++i)
    {
        if (sBytes[i] == '%' && i + 2 < sBytes.size() && hex(sBytes[i + 1]) >= 0 && hex(sBytes[i + 2]) >= 0)
        {
            sDecoded += char(hex(sBytes[i + 1]) * 16 + hex(sBytes[i + 2]));
            i += 2;
        }
        else
            sDecoded += sBytes[i];
    }
    return Win::FromUtf8(sDecoded);
}

// Why the desktop must not open the local file, or null when it may.
const char* RefusalOfLocalFile(const std::wstring& sPath)
{
    if (IsRunnableType(sPath))
        return "a script, program or desktop entry";
    if (!Win::FileExists(sPath) || Win::IsDirectory(sPath))
        return nullptr; // nothing there to run, or a folder for the file manager
    if (Win::IsExecutableFile(sPath))
        return "an executable file";
    const std::string sOsPath = Win::ToOsPath(sPath);
    char head[2] = {0, 0};
    std::ifstream file(sOsPath, std::ios::binary);
    if (file.read(head, 2) && head[0] == '#' && head[1] == '!')
        return "a script";
    try
    {
        // A link named like a document may lead to a program.
        const std::wstring sTarget = Win::Path::RealPath(sPath);
        if (sTarget != sPath && IsRunnableType(sTarget))
            return "a link to a script, program or desktop entry";
    }
    catch (const std::exception&)
    {
    }
    return nullptr;
}

void ShellOpenIfSafe(const std::wstring& sTarget)
{
    if (MayShellOpen(sTarget))
        OpenWithDesktop(sTarget);
}

} // namespace

bool MayShellOpen(const std::wstring& sTarget)
{
    const std::wstring sScheme = Win::Path::UrlScheme(sTarget);
    if (!sScheme.empty() && sScheme != L"file")
        return true;
    const std::wstring sPath = sScheme.empty() ? sTarget : LocalPathOfFileUrl(sTarget);
    const char* pszWhy = RefusalOfLocalFile(sPath);
    if (!pszWhy)
        return true;
    QM::Log::CMessageWriter(__FILE__, __LINE__,
                            "Not opened with the desktop, " + Win::ToUtf8(sTarget) + " is " + pszWhy);
    return false;
}

CPathNavigator::CPathNavigator(IApplication* pApplication) : m_pApplication(pApplication) {}

CPathNavigator::~CPathNavigator() = default;

void CPathNavigator::Release()
{
    delete this;
}

int CPathNavigator::Navigate(const CFileLink& link, int bActivate)
{
    if (link.m_bExternal)
    {
        ShellOpenIfSafe(link.m_sPath);
        return 1;
    }
    if (IsKnownFileType(link.m_sPath))
        return OpenInEditor(link, bActivate);
    if (!Win::FileExists(link.m_sPath))
        return 0;
    ShellOpenIfSafe(link.m_sPath);
    return 1;
}

bool CPathNavigator::IsKnownFileType(const std::wstring& sPath)
{
    return m_pDocuments && m_pDocuments->IsKnownFileType(sPath);
}

int CPathNavigator::OpenInEditor(const CFileLink& link, int bActivate)
{
    if (!Win::FileExists(link.m_sPath))
        return 0;
    m_pLastDocument = m_pDocuments->OpenDocument(link.m_sPath, bActivate != 0);
    // Without a document (the same file is being opened right now, or a listener vetoed it)
    // there is nothing to position the caret in: the view that happens to be active is another
    // document's.
    if (!m_pLastDocument)
        return 0;
    if (!bActivate)
        return 1;
    QM::Editor::IViewEdit* pView = nullptr;
    if (link.m_nLine != -1)
        pView = m_pDocuments->GetStandardViewEdit(m_pLastDocument);
    if (pView)
        PutCaretOnLine(pView, link);
    else if (!link.m_sAnchor.empty())
        // A link without an anchor names just the file: the document is shown as it opened.
        PutCaretOnAnchor(link.m_sAnchor);
    return 1;
}

namespace
{

// An empty selection at the document position, brought into view.
void SelectAt(QM::Editor::IViewEdit* pView, const QM::Editor::CTextIterator& pos)
{
    QM::Editor::ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    const QM::Editor::SDocRange range(pos, pos);
    pSelection->SetSel(QM::Editor::SViewRange(*pView->GetViewBuffer(), range), true);
    pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

} // namespace

void CPathNavigator::PutCaretOnLine(QM::Editor::IViewEdit* pView, const CFileLink& link)
{
    try
    {
        // A line beyond the text (or no line at all) fails here and leaves the caret alone.
        if (link.m_nLine < 0 || link.m_nColumn < -1)
            return;
        QM::Editor::SDocRange range = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
        range.begin.SetPos(link.m_nColumn == -1 ? 0 : link.m_nColumn, link.m_nLine);
        SelectAt(pView, range.begin);
    }
    catch (...)
    {
        // The document stays open with the caret where it opened.
    }
}

void CPathNavigator::PutCaretOnAnchor(const std::wstring& sAnchor)
{
    QM::Editor::IViewEdit* pView = m_pDocuments->GetActiveViewEdit();
    QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
    const std::size_t nFound = pBuffer->GetText(L"\n").find(L'"' + sAnchor);
    if (nFound == std::wstring::npos)
        return;
    try
    {
        QM::Editor::CTextIterator pos = pBuffer->Begin();
        pos += int(nFound);
        SelectAt(pView, pos);
    }
    catch (...)
    {
    }
}

std::wstring GetFileExtension(const std::wstring& sPath)
{
    const std::size_t nDot = sPath.rfind(L'.');
    std::size_t nSeparator = sPath.rfind(L'\\');
    if (nSeparator == std::wstring::npos)
        nSeparator = sPath.rfind(L'/');
    // A bare file name has an extension too.
    if (nDot == std::wstring::npos || (nSeparator != std::wstring::npos && nSeparator > nDot))
        return std::wstring();
    return sPath.substr(nDot + 1);
}

std::wstring MultiByteToWide(const std::string& sText, int nCodePage, int nByteCount)
{
    if (nCodePage < 0 || nByteCount < -1)
        return std::wstring();
    const std::size_t nBytes =
        nByteCount == -1 ? std::strlen(sText.c_str()) : std::min(sText.size(), std::size_t(nByteCount));
    std::wstring sWide;
    try
    {
        sWide = Win::MultiByteToWide(unsigned(nCodePage), std::string_view(sText.data(), nBytes));
    }
    catch (const Win::CSystemError&)
    {
        return std::wstring();
    }
    return sWide.substr(0, sWide.find(L'\0'));
}

} // namespace QM::SDK
