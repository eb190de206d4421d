#include "Inspecta/Components/CAErrorsManager.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/Wnd.h"

#include <algorithm>
#include <memory>

namespace QM::Inspecta
{

namespace
{

// Positions compare line first.
struct SPos
{
    int nLine;
    int nColumn;
    auto operator<=>(const SPos& other) const = default;
};

} // namespace

CCAErrorsManager::~CCAErrorsManager()
{
    m_rangeConnection.disconnect();
    std::lock_guard lock(m_postLock);
    m_hPostTarget = nullptr;
}

void CCAErrorsManager::AttachServices(QM::SDK::IApplication* pApp, Win::HICON hIcon)
{
    m_hIcon = hIcon;
    // The margin's marks and the marked ranges are painted from the findings: an open file's
    // views show a change of them at once, not when something else repaints those lines.
    const auto Repaint = [pApp](const std::wstring& sFile)
    {
        try
        {
            if (QM::SDK::IDocManager* pDocs = pApp ? pApp->GetDocManager() : nullptr)
                if (QM::SDK::IDocument* pDocument = pDocs->FindDocument(sFile))
                    pDocument->UpdateAllViews();
        }
        catch (const std::exception&)
        {
        }
    };
    m_repaintViews = Repaint;
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::ICodeStructure* pStructure = pParser ? pParser->GetCodeStructure() : nullptr;
    if (!pStructure)
        return;
    m_rangeConnection = pStructure->sigCollectErrorRanges.connect(
        [this](const std::wstring& sFile, const QM::SyntaxParser::SErrorRange& range,
               std::vector<QM::SyntaxParser::SErrorRange>& aOut) { CollectErrorRanges(sFile, range, aOut); });
}

void CCAErrorsManager::AttachWindow(Win::HWND hWnd)
{
    std::lock_guard lock(m_postLock);
    m_hPostTarget = hWnd;
}

void CCAErrorsManager::DetachWindow(Win::HWND hWnd)
{
    {
        std::lock_guard lock(m_postLock);
        if (m_hPostTarget == hWnd)
            m_hPostTarget = nullptr;
    }
    // Every post that found the window finished under the lock: all of them are queued now.
    for (const Win::MSG& msg : Win::RemovePendingMessages(hWnd, WM_CA_ADD_ERRORS, WM_CA_REMOVE_ERRORS))
        if (msg.message == WM_CA_ADD_ERRORS && msg.wParam)
            FreeBlock(reinterpret_cast<SCAPostedErrors*>(msg.wParam));
        else if (msg.message == WM_CA_REMOVE_ERRORS && msg.wParam)
            FreePath(reinterpret_cast<std::wstring*>(msg.wParam));
}

bool CCAErrorsManager::Post(Win::UINT nMessage, Win::WPARAM wParam)
{
    std::lock_guard lock(m_postLock);
    return m_hPostTarget && Win::PostMessage(m_hPostTarget, nMessage, wParam, 0);
}

void CCAErrorsManager::PostProjectChecked()
{
    Post(WM_CA_PROJECT_CHECKED, 0);
}

void CCAErrorsManager::PostFileErrors(const std::wstring& sFile, const std::vector<SCAError>& aErrors)
{
    if (sFile.empty() || aErrors.empty())
        return;
    ++m_nPosted;
    auto* pBlock = new SCAPostedErrors{sFile, aErrors};
    if (!Post(WM_CA_ADD_ERRORS, reinterpret_cast<Win::WPARAM>(pBlock)))
        FreeBlock(pBlock);
}

void CCAErrorsManager::PostRemoveFileErrors(const std::wstring& sFile)
{
    ++m_nPosted;
    auto* pFile = new std::wstring(sFile);
    if (!Post(WM_CA_REMOVE_ERRORS, reinterpret_cast<Win::WPARAM>(pFile)))
        FreePath(pFile);
}

void CCAErrorsManager::AddFileErrors(SCAPostedErrors* pBlock)
{
    if (!pBlock)
        return;
    const std::wstring sFile = std::move(pBlock->sFile);
    const std::vector<SCAError> aErrors = std::move(pBlock->aErrors);
    FreeBlock(pBlock);
    std::lock_guard lock(m_lock);
    std::vector<SCAError>& aEntry = m_errors[sFile];
    aEntry.insert(aEntry.end(), aErrors.begin(), aErrors.end());
    sigErrorsAdded(sFile, aErrors);
    if (!aErrors.empty())
        RepaintViews(sFile);
}

void CCAErrorsManager::RemovePostedFileErrors(std::wstring* pFile)
{
    if (!pFile)
        return;
    const std::wstring sFile = std::move(*pFile);
    FreePath(pFile);
    RemoveFileErrors(sFile);
}

void CCAErrorsManager::SetFileErrors(const std::wstring& sPath, const std::vector<SCAError>& aErrors)
{
    // The path may be a listener's own (a row's): the removal below frees it.
    const std::wstring sFile = sPath;
    std::lock_guard lock(m_lock);
    const bool bHad = HasFindings(sFile);
    sigErrorsRemoved(sFile);
    m_errors[sFile] = aErrors;
    sigErrorsAdded(sFile, aErrors);
    if (bHad || !aErrors.empty())
        RepaintViews(sFile);
}

void CCAErrorsManager::GetFileErrors(const std::wstring& sFile, std::vector<SCAError>& aOut)
{
    std::lock_guard lock(m_lock);
    if (const auto it = m_errors.find(sFile); it != m_errors.end())
        aOut = it->second;
}

void CCAErrorsManager::RemoveFileErrors(const std::wstring& sPath)
{
    const std::wstring sFile = sPath;
    std::lock_guard lock(m_lock);
    const bool bHad = HasFindings(sFile);
    sigErrorsRemoved(sFile);
    m_errors.erase(sFile);
    if (bHad)
        RepaintViews(sFile);
}

bool CCAErrorsManager::HasFindings(const std::wstring& sFile) const
{
    const auto it = m_errors.find(sFile);
    return it != m_errors.end() && !it->second.empty();
}

void CCAErrorsManager::RepaintViews(const std::wstring& sFile) const
{
    if (m_repaintViews)
        m_repaintViews(sFile);
}

bool CCAErrorsManager::HasErrorAt(const std::wstring& sFile, int nLine)
{
    std::lock_guard lock(m_lock);
    const auto it = m_errors.find(sFile);
    if (it == m_errors.end())
        return false;
    for (const SCAError& error : it->second)
        if (error.nStartLine == nLine)
            return true;
    return false;
}

void CCAErrorsManager::CollectErrorRanges(const std::wstring& sFile,
                                          const QM::SyntaxParser::SErrorRange& range,
                                          std::vector<QM::SyntaxParser::SErrorRange>& aOut)
{
    std::lock_guard lock(m_lock);
    const auto it = m_errors.find(sFile);
    if (it == m_errors.end())
        return;
    const SPos rStart{range.y1, range.x1};
    const SPos rEnd{range.y2, range.x2};
    for (const SCAError& e : it->second)
    {
        const SPos pStart{e.nStartLine, e.nStartColumn};
        const SPos pEnd{e.nEndLine, e.nEndColumn};
        SPos from{};
        SPos to{};
        if (rStart <= pStart && pStart < rEnd)
        {
            from = pStart;
            to = pEnd > rEnd ? rEnd : pEnd;
        }
        else if (pEnd <= rStart || pEnd > rEnd)
            // Before the range, or starting before it and running past its end.
            continue;
        else
        {
            from = std::max(pStart, rStart);
            to = pEnd;
        }
        aOut.push_back(QM::SyntaxParser::SErrorRange{from.nColumn, from.nLine, to.nColumn, to.nLine});
    }
}

std::wstring CCAErrorsManager::GetErrorText(const SCAError& error)
{
    // The English texts are the translation keys, misspellings and all: stored translations
    // are keyed on them.
    const wchar_t* pszText = L"Udefined error";
    switch (error.nCode)
    {
    case 101:
        pszText = L"Expression error";
        break;
    case 102:
        pszText = L"Missing ';'";
        break;
    case 201:
        pszText = L"Error in function name";
        break;
    case 202:
        pszText = L"Error in function parameter";
        break;
    case 204:
        pszText = L"Missing '{'";
        break;
    case 251:
        pszText = L"Syntax error in the IF statement";
        break;
    case 252:
        pszText = L"ElSE or ELSEIF has no IF statement";
        break;
    case 254:
        pszText = L"IF and ELSEIF statements have same conditions";
        break;
    case 301:
        pszText = L"Syntax error in the FOREACH statement";
        break;
    case 302:
        pszText = L"FOREACH $key have the same name as parent FOREACH $key";
        break;
    case 303:
        pszText = L"FOREACH $value have the same name as parent FOREACH $value";
        break;
    case 351:
        pszText = L"Syntax error in the SWITCH statement";
        break;
    case 401:
        pszText = L"Syntax error in the WHILE statement";
        break;
    case 451:
        pszText = L"Syntax error in the FOR statement";
        break;
    case 501:
        pszText = L"Syntax error in the CATCH statement";
        break;
    case 551:
        pszText = L"Syntax error in the CLASS statement";
        break;
    case 601:
        pszText = L"Syntax error in the NAMESPACE statement";
        break;
    case 602:
        pszText = L"Syntax error in the USE statement";
        break;
    case 901:
        pszText = L"Odd semicolon";
        break;
    case 2001:
    case 2501:
        pszText = L"Illegal HTML tag name";
        break;
    case 2002:
        pszText = L"Illegal HTML tag attribute name";
        break;
    case 2502:
        pszText = L"Illegal CSS style attribute name";
        break;
    default:
        break;
    }
    return QM::Polyglot::CPolyglot::LoadStr(std::wstring(pszText));
}

void CCAErrorsManager::FreeBlock(SCAPostedErrors* pBlock)
{
    delete pBlock;
    --m_nPosted;
}

void CCAErrorsManager::FreePath(std::wstring* pFile)
{
    delete pFile;
    --m_nPosted;
}

} // namespace QM::Inspecta
