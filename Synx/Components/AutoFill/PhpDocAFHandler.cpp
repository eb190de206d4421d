#include "Synx/Components/AutoFill/PhpDocAFHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/viewcells/ViewCells.h"
#include "Synx/Components/AutoFill/AFViewEdit.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"
#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Parser/ParserBase.h"

namespace QM::SyntaxParser
{

using QM::Editor::CTextIterator;
using QM::Editor::IViewEdit;

CPhpDocAFHandler::CPhpDocAFHandler(CDefRegions* pRegions, std::shared_ptr<CPhpDocSemanticParser> pPhpDoc,
                                   QM::SDK::IApplication* pApplication)
    : m_pRegions(pRegions), m_pPhpDoc(std::move(pPhpDoc)), m_pApplication(pApplication)
{
}

CPhpDocAFHandler::~CPhpDocAFHandler()
{
    // The semantic parser leaves the parser's consumers before either goes.
    m_pSemantic.reset();
    m_nValid = QM::Base::kValidDestroyed;
}

CPhpDocAFHandler::SDescribed CPhpDocAFHandler::Describe(const std::wstring& sFollowing)
{
    // Made at the first "/**" typed, not with every document: a PHP lexer and its semantic parser
    // are most of what a document costs to open and to close, and most documents never need them.
    if (!m_pSemantic)
    {
        auto pReader = std::make_shared<CSimpleReader>();
        // The lexer of PHP documents: it opens PHP at the "<?" the text to describe is wrapped in.
        auto pParser = std::make_shared<CParserBase>(pReader, new CXmlPhpParser(m_pRegions, false));
        auto pSemantic = std::make_shared<CPhpSemanticParser>(m_pRegions, false);
        pSemantic->SetReader(pReader);
        pSemantic->SetParser(pParser);
        m_pReader = std::move(pReader);
        m_pParser = std::move(pParser);
        m_pSemantic = std::move(pSemantic);
    }
    m_pReader->SetText(L"<? " + sFollowing + L" ?>");
    m_pParser->Parse(true);
    SDescribed described;
    tree<SSemanticTreeNode>* pTree = m_pSemantic->GetSemanticTree();
    const SSemanticTreeNode* pFirst = nullptr;
    for (auto it = pTree->begin(); it; it = tree<SSemanticTreeNode>::next(it))
    {
        // The root stands for the whole text, not for an element in it.
        if (tree<SSemanticTreeNode>::depth(it) == 0)
            continue;
        const QM::Base::CTextPoint& pt = it->data.m_ptStart;
        if (!pFirst || pt.y < pFirst->m_ptStart.y || (pt.y == pFirst->m_ptStart.y && pt.x < pFirst->m_ptStart.x))
            pFirst = &it->data;
    }
    if (!pFirst)
        return described;
    if (pFirst->m_pRegion == m_pRegions->m_pPhp->m_pFunction->m_pName)
    {
        described.nKind = SDescribed::Function;
        described.aParams = pFirst->m_Info->m_aParams;
    }
    else if (pFirst->m_pRegion == m_pRegions->m_pPhp->m_pVar->m_pName)
        described.nKind = SDescribed::Variable;
    return described;
}

std::wstring CPhpDocAFHandler::Block(const SDescribed& described, const std::wstring& sIndent, int* pnCaretLine,
                                     int* pnCaretColumn)
{
    const int nIndent = static_cast<int>(sIndent.size());
    std::wstring s = L"\n" + sIndent + L"* \n";
    *pnCaretLine = 1;
    *pnCaretColumn = nIndent + 2;
    switch (described.nKind)
    {
    case SDescribed::Function:
        for (const std::wstring& sParam : described.aParams)
            s += sIndent + L"* @param undefined $" + sParam + L"\n";
        s += sIndent + L"* \n" + sIndent + L"* @return\n";
        break;
    case SDescribed::Variable:
        s += sIndent + L"* @var \n" + sIndent + L"* \n";
        *pnCaretLine = 2;
        *pnCaretColumn = nIndent + 7;
        break;
    case SDescribed::Other:
        break;
    }
    return s + sIndent + L"*/";
}

bool CPhpDocAFHandler::OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caretPos)
{
    if (ch != L'\r' && ch != L'*')
        return false;
    if (!m_pApplication)
        return false;
    const CTextIterator caret = caretPos.GetDocPos();
    const QM::Base::CTextPoint pt = caret.GetPos();
    std::wstring sText;
    int nCaretLine = 0;
    int nCaretColumn = 0;
    if (ch == L'\r')
    {
        if (!m_pPhpDoc || !m_pPhpDoc->IsInDocComment(pt.x, pt.y))
            return false;
        sText = L"* ";
        nCaretColumn = pt.x + 2;
    }
    else
    {
        // Only the "*" that completes "/**".
        if (pt.x <= 2 || (*(caret - 2)).ch != L'*' || (*(caret - 3)).ch != L'/')
            return false;
        // A comment already there (an asterisk before any other character): nothing to write.
        CTextIterator it = caret;
        while (!AutoFill::AtEnd(it))
        {
            ++it;
            const wchar_t chNext = (*it).ch;
            if (chNext == L'*')
                return false;
            if (chNext != L'\n' && chNext != L' ' && chNext != L'\t')
                break;
        }
        IViewEdit* pView = m_pApplication->GetActiveViewEdit();
        // What follows, up to the first "}": enough to tell a function's parameters.
        std::wstring sFollowing = pView->GetDocBuffer()->GetText(caret, pView->GetDocBuffer()->End(), L"\n");
        if (const std::size_t nBrace = sFollowing.find(L'}'); nBrace != std::wstring::npos)
            sFollowing.resize(nBrace);
        std::wstring sIndent;
        if (pt.x > 3)
        {
            QM::Editor::ISettings* pSettings = pView->GetSettings();
            const int nTabSize = pSettings->GetTabSize() > 0 ? pSettings->GetTabSize() : 4;
            const std::wstring sBefore = pView->GetDocBuffer()->GetText(AutoFill::DocPos(pView, 0, pt.y), caret - 3, L"\n");
            int nColumns = 0;
            for (const wchar_t chBefore : sBefore)
                nColumns += chBefore == L'\t' ? nTabSize : 1;
            sIndent = AutoFill::IndentOfColumns(nColumns, pSettings->GetIndentWithSpaces(), nTabSize);
        }
        sText = Block(Describe(sFollowing), sIndent, &nCaretLine, &nCaretColumn);
    }
    IViewEdit* pView = m_pApplication->GetActiveViewEdit();
    try
    {
        AutoFill::OneUndoStep(pView,
                              [&](QM::Editor::IURBase* pGroup)
                              {
                                  AutoFill::AddInsert(pView, pGroup, AutoFill::DocPos(pView, pt.x, pt.y), sText);
                                  AutoFill::PutCaret(pView, AutoFill::DocPos(pView, nCaretColumn, pt.y + nCaretLine));
                              });
    }
    catch (const QM::Base::CWorkError&)
    {
    }
    catch (const QM::Base::CCriticalError&)
    {
    }
    return true;
}

} // namespace QM::SyntaxParser
