#include "Synx/Components/AutoComplete/FilePathACHandler.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/navigator/FileLink.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <cwctype>

namespace QM::SyntaxParser
{

namespace
{

bool IsQuote(wchar_t ch)
{
    return ch == L'"' || ch == L'\'';
}

// A name that cannot stand inside the string it would be written into: the string's own quote
// would end it early, a control character (a line break above all) would split it.
bool FitsInString(const std::wstring& sName, wchar_t chQuote)
{
    for (wchar_t ch : sName)
        if (ch == chQuote || ch < 0x20 || ch == 0x7F)
            return false;
    return true;
}

} // namespace

CFilePathACHandler::CFilePathACHandler(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                       ISynxDocument* pDocument)
    : m_pApplication(pApplication), m_pFactory(pFactory), m_pDocument(pDocument)
{
}

CFilePathACHandler::~CFilePathACHandler()
{
    m_nValid = 100;
}

bool CFilePathACHandler::IsTriggerChar(wchar_t& ch)
{
    return ch == L'/' || ch == L'\\' || IsWordChar(ch);
}

std::wstring CFilePathACHandler::Resolve(const std::wstring& sBase, const std::wstring& sRelative)
{
    // Only an absolute base: a relative one would be read from the program's current folder,
    // which is no document's.
    const std::wstring sFrom = QM::SDK::NormalizeSlashes(sBase);
    if (!Win::Path::IsAbsolute(sFrom))
        return {};
    std::wstring sTail = QM::SDK::NormalizeSlashes(sRelative);
    if (sTail.empty() || sTail.front() != L'/')
        sTail.insert(0, 1, L'/');
    // The first cut only takes the separator added here, so the base itself is tried first.
    std::wstring sTry = sFrom + L'/';
    for (std::size_t nCut; (nCut = sTry.rfind(L'/')) != std::wstring::npos;)
    {
        sTry.resize(nCut);
        // Lexical: ".." takes one folder back off the joined path and stops at the root.
        const std::wstring sJoined = Win::Path::Normalize(sTry + sTail);
        if (Win::FileExists(sJoined))
            return sJoined;
    }
    return {};
}

bool CFilePathACHandler::PathBeforeCaret(const std::wstring& sLineToCaret, std::wstring& sPath)
{
    const std::size_t nQuote = sLineToCaret.find_last_of(L"\"'");
    if (nQuote == std::wstring::npos)
        return false;
    std::size_t nFirst = nQuote + 1;
    std::size_t nEnd = sLineToCaret.size();
    while (nFirst < nEnd && std::iswspace(static_cast<wint_t>(sLineToCaret[nFirst])))
        ++nFirst;
    while (nEnd > nFirst && std::iswspace(static_cast<wint_t>(sLineToCaret[nEnd - 1])))
        --nEnd;
    sPath = sLineToCaret.substr(nFirst, nEnd - nFirst);
    for (wchar_t& ch : sPath)
        if (ch == L'\\')
            ch = L'/';
    return true;
}

bool CFilePathACHandler::FolderOfPath(const std::wstring& sPath, const std::wstring& sDocumentPath,
                                      std::wstring& sFolder)
{
    sFolder.clear();
    // "//host/..." is an address without its scheme, not a file.
    if (sPath.compare(0, 2, L"//") == 0)
        return false;
    const std::size_t nLast = sPath.rfind(L'/');
    if (nLast == std::wstring::npos)
        return false;
    // The name after the last separator is what the list filters by.
    const std::wstring sFolderText = sPath.substr(0, nLast);
    if (Win::Path::IsAbsolute(sFolderText) && Win::FileExists(sFolderText))
    {
        sFolder = sFolderText;
        return true;
    }
    const std::wstring sDocument = QM::SDK::NormalizeSlashes(sDocumentPath);
    // An unsaved document's name is a title, not a place.
    if (sDocument.find(L'/') == std::wstring::npos)
        return false;
    sFolder = Resolve(Win::Path::Folder(sDocument), sFolderText);
    return !sFolder.empty();
}

bool CFilePathACHandler::LineToCaret(int x, int y, std::wstring& sLine)
{
    QM::SDK::IDocument* pHost = m_pDocument ? m_pDocument->GetDocument() : nullptr;
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
    QM::Editor::IController* pController = pText ? pText->GetController() : nullptr;
    QM::Editor::IDocBuffer* pBuffer = pController ? pController->GetDocBuffer() : nullptr;
    if (!pBuffer)
        return false;
    QM::Editor::CTextIterator caret = pBuffer->Begin();
    caret.SetPos(x, y);
    // Back to the nearest quote of the line, no further: a long line costs only its path.
    QM::Editor::CTextIterator it = caret;
    while (it.GetPos().x > 0)
    {
        --it;
        if (IsQuote((*it).ch))
            break;
    }
    sLine = pBuffer->GetText(it, caret, L"\n");
    return true;
}

bool CFilePathACHandler::IsInContext(int x, int y)
{
    m_sFolder.clear();
    try
    {
        std::wstring sLine;
        std::wstring sPath;
        if (!LineToCaret(x, y, sLine) || !PathBeforeCaret(sLine, sPath))
            return false;
        m_chQuote = sLine[sLine.find_last_of(L"\"'")];
        std::wstring sFolder;
        if (!FolderOfPath(sPath, m_pDocument->GetPathName(), sFolder))
            return false;
        m_sFolder = std::move(sFolder);
        return true;
    }
    catch (...)
    {
        m_sFolder.clear();
        return false;
    }
}

IACItemFactory* CFilePathACHandler::ItemFactory()
{
    if (!m_pFactory && m_pApplication)
        if (auto* pComponent =
                dynamic_cast<IParserComponent*>(m_pApplication->GetComponent(L"IParserComponent").get()))
            m_pFactory = pComponent->GetACItemFactory();
    return m_pFactory;
}

void CFilePathACHandler::CollectItems(TACItems& aOut, int, int)
{
    if (m_sFolder.empty())
        return;
    try
    {
        IACItemFactory* pFactory = ItemFactory();
        if (!pFactory)
            return;
        for (const Win::SDirEntry& entry : Win::ListDirectory(m_sFolder))
            if (FitsInString(entry.sName, m_chQuote))
                aOut.push_back(pFactory->CreateFileSystemItem(entry.sName, entry.bIsFolder));
    }
    catch (...)
    {
        // A folder that cannot be read offers nothing.
    }
}

} // namespace QM::SyntaxParser
