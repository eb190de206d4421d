#include "Quillmere/Components/ExtendedMenu/EXMHandlers.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/IObjectInterpreter.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IRangePicker.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/navigator/FileLink.h"
#include "Lib/viewcells/ViewCells.h"

namespace
{

constexpr wchar_t kFoldPlaceholder = 1;
// The kinds of object the interpreter looks for.
constexpr int kColor = 1;
constexpr int kEntity = 2;
// The picker opens this far below the marker point, under the hovered line.
constexpr int kPickerOffset = 13;
// The captions the HTML toolbar registers its commands under.
constexpr const wchar_t* kColorCaption = L"Color";
constexpr const wchar_t* kSpecCharCaption = L"Special character";
constexpr const wchar_t* kImageCaption = L"Image";

std::shared_ptr<QM::SyntaxParser::IParserComponent> ParserComponent(QM::SDK::IApplication* pApp)
{
    return std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
}

// The text between the first and the last quote character, when the text holds one and the
// word "image" (a style value such as background-image: url('a.png')).
std::wstring BetweenQuotes(std::wstring s, wchar_t cQuote)
{
    const std::size_t nFirst = s.find(cQuote);
    if (nFirst == std::wstring::npos || s.find(L"image") == std::wstring::npos)
        return s;
    const std::size_t nLast = s.rfind(cQuote);
    return nLast > nFirst ? s.substr(nFirst + 1, nLast - nFirst - 1) : std::wstring();
}

} // namespace

bool CEXMHandlerBase::LocateCell(int x, int y, std::unique_ptr<QM::Editor::CViewTextIterator>& pCell)
{
    QM::Editor::IViewEdit* pEdit = m_pApp->GetActiveViewEdit();
    QM::Editor::IVisible* pVisible = pEdit->GetTextProcessor()->GetVisible();
    pCell = std::make_unique<QM::Editor::CViewTextIterator>(pEdit->GetTextProcessor()->GetSelection()->GetSel().begin);
    const Win::POINT pt = pVisible->ClientToText(x, y);
    pCell->SetPosByPoint(pt.x, pt.y, false, false);
    const QM::Editor::SViewCharData& cell = **pCell;
    if (cell.ch == kFoldPlaceholder)
        return false;
    m_ptMarker = pVisible->TextToClient(cell.rc.left, cell.rc.top);
    return true;
}

QM::SDK::ICommand* CEXMHandlerBase::FindToolbarCommand(const std::wstring& sCaption)
{
    QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame();
    QM::SDK::ICommandsStorage* pStorage = pFrame ? pFrame->GetCommandsStorage() : nullptr;
    return pStorage ? pStorage->FindCommand(sCaption) : nullptr;
}

QM::SyntaxParser::IRangePicker* CEXMHandlerBase::FindPicker(const std::wstring& sCaption)
{
    return dynamic_cast<QM::SyntaxParser::IRangePicker*>(FindToolbarCommand(sCaption));
}

void CEXMHandlerBase::OpenPicker(const std::wstring& sCaption, int x, int y)
{
    if (QM::SyntaxParser::IRangePicker* pPicker = FindPicker(sCaption))
        pPicker->OpenForRange(x, y + kPickerOffset, m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y);
}

bool CColorIEXMHandler::Interpret(int x, int y, int nKind)
{
    try
    {
        std::unique_ptr<QM::Editor::CViewTextIterator> pCell;
        if (!LocateCell(x, y, pCell))
            return false;
        auto pParser = ParserComponent(m_pApp);
        QM::SyntaxParser::IObjectInterpreter* pInterpreter = pParser ? pParser->GetInterpreter() : nullptr;
        const QM::Editor::CTextIterator pos = pCell->GetDocPos();
        if (!pInterpreter || !pInterpreter->Interpret(QM::Editor::SDocRange(pos, pos), nKind))
            return false;
        const QM::SyntaxParser::SObjectRange* pFound = pInterpreter->GetFoundRange();
        if (!pFound)
            return false;
        if (nKind == kColor)
            m_crColor = pInterpreter->GetColorInfo().crColor;
        m_ptStart = QM::Base::CTextPoint(pFound->nStartX, pFound->nStartY);
        m_ptEnd = QM::Base::CTextPoint(pFound->nEndX, pFound->nEndY);
        return true;
    }
    catch (...)
    {
        // A check recognises nothing rather than fail.
        return false;
    }
}

bool CColorIEXMHandler::CheckPosition(int x, int y)
{
    return FindPicker(kColorCaption) && Interpret(x, y, kColor);
}

void CColorIEXMHandler::Execute(int x, int y)
{
    OpenPicker(kColorCaption, x, y);
}

bool CSpecCharIEXMHandler::CheckPosition(int x, int y)
{
    return FindPicker(kSpecCharCaption) && Interpret(x, y, kEntity);
}

void CSpecCharIEXMHandler::Execute(int x, int y)
{
    OpenPicker(kSpecCharCaption, x, y);
}

std::wstring CImageIEXMHandler::ImageValue(std::wstring sValue)
{
    sValue = BetweenQuotes(std::move(sValue), L'\'');
    return BetweenQuotes(std::move(sValue), L'"');
}

bool CImageIEXMHandler::IsImagePath(const std::wstring& sPath)
{
    const std::size_t nDot = sPath.rfind(L'.');
    if (nDot == std::wstring::npos)
        return false;
    const std::wstring sExtension = sPath.substr(nDot + 1);
    for (const wchar_t* pszImage : {L"jpg", L"jpeg", L"gif", L"bmp", L"png"})
        if (sExtension == pszImage)
            return true;
    return false;
}

bool CImageIEXMHandler::CheckPosition(int x, int y)
{
    if (!FindToolbarCommand(kImageCaption))
        return false;
    try
    {
        std::unique_ptr<QM::Editor::CViewTextIterator> pCell;
        if (!LocateCell(x, y, pCell))
            return false;
        auto pParser = ParserComponent(m_pApp);
        QM::SDK::IDocManager* pDocs = m_pApp->GetDocManager();
        if (!pParser || !pParser->GetSynxDocManager() || !pDocs)
            return false;
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx =
            pParser->GetSynxDocManager()->GetDocument(pDocs->GetActiveStandartDocument());
        QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pSynx ? pSynx->GetStructuresKeeper() : nullptr;
        if (!pKeeper)
            return false;
        const QM::Base::CTextPoint pos = pCell->GetDocPos().GetPos();
        const std::vector<QM::SyntaxParser::SSemanticTreeNode> aPath =
            pKeeper->GetSemanticPath(pKeeper->GetLanguageAt(pos.x, pos.y), pos);
        // The value of an attribute; the item before it is the attribute, named as written.
        if (aPath.size() < 2 || aPath.back().m_Data != QM::SyntaxParser::XML_ATTRIBUTE_VALUE_OPEN)
            return false;
        const std::wstring& sAttribute = aPath[aPath.size() - 2].m_sName;
        if (sAttribute != L"src" && sAttribute != L"background" && sAttribute != L"style")
            return false;
        const std::wstring sValue = ImageValue(aPath.back().m_sName);
        const QM::SDK::CFileLink link = QM::SDK::MakeFileLink(sValue, QM::SDK::EFileLinkMode::Relative, pDocs);
        if (!IsImagePath(link.m_sPath))
            return false;
        m_ptStart = aPath.back().m_ptStart;
        m_ptEnd = aPath.back().m_ptEnd;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void CImageIEXMHandler::Execute(int, int)
{
    QM::SDK::ICommand* pCmd = FindToolbarCommand(kImageCaption);
    if (!pCmd)
        return;
    QM::Editor::IViewEdit* pEdit = m_pApp->GetActiveViewEdit();
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    QM::Editor::CTextIterator from = pBuffer->Begin();
    QM::Editor::CTextIterator to = pBuffer->Begin();
    from.SetPos(m_ptStart.x, m_ptStart.y);
    to.SetPos(m_ptEnd.x, m_ptEnd.y);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(from, to)), true);
    pCmd->Execute(0);
}
