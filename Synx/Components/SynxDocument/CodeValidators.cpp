#include "Synx/Components/SynxDocument/CodeValidators.h"

#include "Synx/Components/SynxDocument/Colorizer.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <utility>

namespace QM::SyntaxParser
{

namespace
{

QM::SDK::IStandartDocument* HostOf(ISynxDocument* pDocument)
{
    return pDocument ? dynamic_cast<QM::SDK::IStandartDocument*>(pDocument->GetDocument()) : nullptr;
}

QM::Editor::IController* ControllerOf(ISynxDocument* pDocument)
{
    QM::SDK::IStandartDocument* pHost = HostOf(pDocument);
    return pHost ? pHost->GetController() : nullptr;
}

// The colours-changed signal of the parser component, when the application has one.
void FollowColourScheme(QM::SDK::IApplication* pApp, CBracketCodeValidator* pValidator)
{
    if (!pApp)
        return;
    try
    {
        if (auto pComponent =
                std::dynamic_pointer_cast<IParserComponent>(pApp->GetComponent(L"IParserComponent")))
            pComponent->sigColorsChanged.connect(
                boost::bind(&CBracketCodeValidator::OnColorsChanged, pValidator));
    }
    catch (const QM::Base::CException&)
    {
        // A host without the parser component has no colour scheme to follow.
    }
}

} // namespace

void CCodeMarks::Mark(ISynxDocument* pDocument, const QM::Base::CTextPoint& from,
                      const QM::Base::CTextPoint& to, const QM::SDK::SPrefColor& color)
{
    QM::Editor::IController* pController = ControllerOf(pDocument);
    if (!pController)
        return;
    QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
    SMark mark{from, to, {}, SCellColor{static_cast<int>(color.m_dwFlags), color.m_crBack, color.m_crFore}};
    QM::Editor::CTextIterator it = pBuffer->Begin();
    for (int y = from.y; y <= to.y && y < pBuffer->GetLinesCount(); ++y)
    {
        const int nLength = it.GetLineLength(y);
        for (int x = y == from.y ? from.x : 0; x < (y == to.y ? std::min(to.x, nLength) : nLength); ++x)
        {
            it.SetPos(x, y);
            const QM::Editor::SDocCharData& cell = *it;
            mark.aOriginal.push_back(SCellColor{static_cast<int>(cell.nFlags), cell.crBack, cell.crText});
        }
    }
    m_aMarks.push_back(std::move(mark));
    pController->GetTextBuffer()->SetFontColor(from.x, from.y, to.x, to.y, static_cast<int>(color.m_dwFlags),
                                               color.m_crBack, color.m_crFore);
}

void CCodeMarks::RestoreOne(ISynxDocument* pDocument, const SMark& mark)
{
    QM::Editor::IController* pController = ControllerOf(pDocument);
    if (!pController)
        return;
    QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
    QM::Editor::IFontColorBuffer* pColors = pController->GetTextBuffer();
    QM::Editor::CTextIterator it = pBuffer->Begin();
    std::size_t i = 0;
    for (int y = mark.from.y; y <= mark.to.y && y < pBuffer->GetLinesCount(); ++y)
    {
        const int nLength = it.GetLineLength(y);
        const int nEnd = y == mark.to.y ? std::min(mark.to.x, nLength) : nLength;
        for (int x = y == mark.from.y ? mark.from.x : 0; x < nEnd && i < mark.aOriginal.size(); ++x, ++i)
        {
            it.SetPos(x, y);
            const QM::Editor::SDocCharData& cell = *it;
            if (SCellColor{static_cast<int>(cell.nFlags), cell.crBack, cell.crText} != mark.painted)
                continue;
            const SCellColor& original = mark.aOriginal[i];
            pColors->SetFontColor(x, y, x + 1, y, original.nFlags, original.crBack, original.crText);
        }
    }
}

bool CCodeMarks::StillPainted(ISynxDocument* pDocument, const SMark& mark)
{
    QM::Editor::IController* pController = ControllerOf(pDocument);
    if (!pController)
        return false;
    QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
    QM::Editor::CTextIterator it = pBuffer->Begin();
    std::size_t nCells = 0;
    for (int y = mark.from.y; y <= mark.to.y; ++y)
    {
        if (y >= pBuffer->GetLinesCount())
            return false;
        const int nLength = it.GetLineLength(y);
        const int nEnd = y == mark.to.y ? std::min(mark.to.x, nLength) : nLength;
        for (int x = y == mark.from.y ? mark.from.x : 0; x < nEnd; ++x, ++nCells)
        {
            it.SetPos(x, y);
            const QM::Editor::SDocCharData& cell = *it;
            if (SCellColor{static_cast<int>(cell.nFlags), cell.crBack, cell.crText} != mark.painted)
                return false;
        }
    }
    return nCells == mark.aOriginal.size();
}

void CCodeMarks::Restore(ISynxDocument* pDocument) noexcept
{
    std::vector<SMark> aMarks;
    aMarks.swap(m_aMarks);
    m_nPendingLines = 0;
    if (!ControllerOf(pDocument) || aMarks.empty())
        return;
    // The latest marks first: where two marks cover one character, the earlier holds its
    // true colours.
    for (auto mark = aMarks.rbegin(); mark != aMarks.rend(); ++mark)
        try
        {
            RestoreOne(pDocument, *mark);
        }
        catch (...)
        {
            // A mark the text no longer holds is left.
        }
    RedrawLinesOf(pDocument, aMarks);
}

void CCodeMarks::RestoreOnLines(ISynxDocument* pDocument, int nFirst, int nLast) noexcept
{
    try
    {
        std::vector<SMark> aTouched;
        std::vector<SMark> aKept;
        for (SMark& mark : m_aMarks)
            (mark.to.y >= nFirst && mark.from.y <= nLast ? aTouched : aKept).push_back(std::move(mark));
        m_aMarks = std::move(aKept);
        if (aTouched.empty())
            return;
        for (auto mark = aTouched.rbegin(); mark != aTouched.rend(); ++mark)
            try
            {
                RestoreOne(pDocument, *mark);
            }
            catch (...)
            {
            }
        RedrawLinesOf(pDocument, aTouched);
    }
    catch (...)
    {
        // Out of memory for the lists: every mark goes back, as the whole text is safe then.
        Restore(pDocument);
    }
}

void CCodeMarks::FollowEdit(int nLine, int nDelta) noexcept
{
    if (nDelta == 0)
        return;
    for (SMark& mark : m_aMarks)
        if (mark.from.y > nLine)
        {
            mark.from.y += nDelta;
            mark.to.y += nDelta;
        }
}

void CCodeMarks::Update(ISynxDocument* pDocument,
                        const std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>>& aRanges,
                        const QM::SDK::SPrefColor& color)
{
    const SCellColor painted{static_cast<int>(color.m_dwFlags), color.m_crBack, color.m_crFore};
    // The marks that stay: the same characters in the same colour, with no other mark over
    // any of them (a mark over another saved the other's colour as its own, so the two go
    // back and come again together).
    std::vector<bool> aKeep(m_aMarks.size(), false);
    std::vector<bool> aMade(aRanges.size(), false);
    bool bOverlap = false;
    {
        std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> aSorted;
        aSorted.reserve(m_aMarks.size());
        for (const SMark& mark : m_aMarks)
            aSorted.emplace_back(mark.from, mark.to);
        std::sort(aSorted.begin(), aSorted.end());
        for (std::size_t i = 1; i < aSorted.size() && !bOverlap; ++i)
            bOverlap = aSorted[i].first < aSorted[i - 1].second;
    }
    if (!bOverlap)
    {
        std::vector<std::pair<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>, std::size_t>> aWanted;
        aWanted.reserve(aRanges.size());
        for (std::size_t i = 0; i < aRanges.size(); ++i)
            aWanted.emplace_back(aRanges[i], i);
        std::sort(aWanted.begin(), aWanted.end());
        for (std::size_t i = 0; i < m_aMarks.size(); ++i)
        {
            const SMark& mark = m_aMarks[i];
            if (mark.painted != painted)
                continue;
            auto it = std::lower_bound(aWanted.begin(), aWanted.end(),
                                       std::make_pair(std::make_pair(mark.from, mark.to), std::size_t(0)));
            for (; it != aWanted.end() && it->first.first == mark.from && it->first.second == mark.to; ++it)
                if (!aMade[it->second])
                {
                    aMade[it->second] = true;
                    aKeep[i] = true;
                    break;
                }
        }
    }
    // Those that go first, the latest first as in Restore.
    std::vector<SMark> aKept;
    std::vector<SMark> aGone;
    for (std::size_t i = 0; i < m_aMarks.size(); ++i)
        (aKeep[i] ? aKept : aGone).push_back(std::move(m_aMarks[i]));
    m_aMarks.clear();
    for (auto mark = aGone.rbegin(); mark != aGone.rend(); ++mark)
        try
        {
            RestoreOne(pDocument, *mark);
        }
        catch (...)
        {
        }
    // A kept mark whose characters were coloured again since (by the colorizer) saves their new
    // colours and is painted anew.
    std::vector<SMark> aRedraw = std::move(aGone);
    for (SMark& mark : aKept)
    {
        if (StillPainted(pDocument, mark))
            m_aMarks.push_back(std::move(mark));
        else
        {
            RestoreOne(pDocument, mark);
            for (std::size_t i = 0; i < aRanges.size(); ++i)
                if (aMade[i] && aRanges[i].first == mark.from && aRanges[i].second == mark.to)
                {
                    aMade[i] = false;
                    break;
                }
            aRedraw.push_back(std::move(mark));
        }
    }
    const std::size_t nFirstNew = m_aMarks.size();
    for (std::size_t i = 0; i < aRanges.size(); ++i)
        if (!aMade[i])
            Mark(pDocument, aRanges[i].first, aRanges[i].second, color);
    for (std::size_t i = nFirstNew; i < m_aMarks.size(); ++i)
        aRedraw.push_back(SMark{m_aMarks[i].from, m_aMarks[i].to, {}, m_aMarks[i].painted});
    RedrawLinesOf(pDocument, aRedraw);
}

void CCodeMarks::RedrawLinesOf(ISynxDocument* pDocument, const std::vector<SMark>& aMarks) noexcept
{
    try
    {
        std::vector<std::pair<int, int>> aLines;
        aLines.reserve(aMarks.size());
        for (const SMark& mark : aMarks)
            aLines.emplace_back(mark.from.y, mark.to.y);
        std::sort(aLines.begin(), aLines.end());
        for (std::size_t i = 0; i < aLines.size();)
        {
            const int nFirst = aLines[i].first;
            int nLast = aLines[i].second;
            for (++i; i < aLines.size() && aLines[i].first <= nLast + 1; ++i)
                nLast = std::max(nLast, aLines[i].second);
            Redraw(pDocument, nFirst, nLast);
        }
    }
    catch (...)
    {
        // Out of memory for the list: the lines keep what they show until they are drawn again.
    }
}

void CCodeMarks::Redraw(ISynxDocument* pDocument, int nFirst, int nLast) noexcept
{
    try
    {
        // The views take an end past the last line.
        RedrawColouredLines(HostOf(pDocument), nFirst, nLast + 1);
    }
    catch (...)
    {
    }
}

CBracketCodeValidator::CBracketCodeValidator(QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    if (QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr)
        m_pInvalidColor = pPrefs->GetVariable(L"Editor:Invalid code");
    FollowColourScheme(pApp, this);
}

// The marks go without being put back: the text goes with the document.
CBracketCodeValidator::~CBracketCodeValidator() = default;

void CBracketCodeValidator::InitComponent(ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    if (QM::Editor::IController* pController = ControllerOf(pDocument))
    {
        QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
        pBuffer->sigBeforeTextChange.connect(boost::bind(&CBracketCodeValidator::OnTextChanging, this));
        // The characters keep their painted colour as the text moves them: only the marks on
        // the lines an edit changes go back, the others move with their lines. Bound, not
        // captured: the connections end with the validator, which may go before the text.
        using namespace boost::placeholders;
        pBuffer->sigBeforeTextInsert.connect(
            boost::bind(&CBracketCodeValidator::OnBeforeInsert, this, _1, _2));
        pBuffer->sigAfterTextInsert.connect(boost::bind(&CBracketCodeValidator::OnAfterInsert, this, _1, _2));
        pBuffer->sigBeforeTextDelete.connect(
            boost::bind(&CBracketCodeValidator::OnBeforeDelete, this, _1, _2));
        pBuffer->sigAfterTextDelete.connect(boost::bind(&CBracketCodeValidator::OnAfterDelete, this));
        pBuffer->sigTextReset.connect(boost::bind(&CBracketCodeValidator::ForgetMarks, this));
    }
}

void CBracketCodeValidator::OnBeforeInsert(const QM::Editor::CTextIterator& pos, int)
{
    m_marks.RestoreOnLines(m_pDocument, pos.GetPos().y, pos.GetPos().y);
}

void CBracketCodeValidator::OnAfterInsert(const QM::Editor::CTextIterator& from,
                                          const QM::Editor::CTextIterator& to)
{
    m_marks.FollowEdit(from.GetPos().y, to.GetPos().y - from.GetPos().y);
}

void CBracketCodeValidator::OnBeforeDelete(const QM::Editor::CTextIterator& from,
                                           const QM::Editor::CTextIterator& to)
{
    m_marks.RestoreOnLines(m_pDocument, from.GetPos().y, to.GetPos().y);
    m_marks.NotePendingLines(from.GetPos().y, from.GetPos().y - to.GetPos().y);
}

void CBracketCodeValidator::OnAfterDelete()
{
    m_marks.FollowPendingLines();
}

void CBracketCodeValidator::RestoreMarks()
{
    m_marks.Restore(m_pDocument);
}

void CBracketCodeValidator::OnColorsChanged()
{
    RestoreMarks();
    Validate();
}

void CBracketCodeValidator::OnViewAttached(QM::SDK::IView*)
{
    if (m_bSubscribed || !m_pDocument)
        return;
    m_bSubscribed = true;
    m_pDocument->sigParsed.connect(boost::bind(&CBracketCodeValidator::Validate, this));
}

void CBracketCodeValidator::MarkUnpaired(const std::wstring& sLanguage, bool bBothEnds)
{
    const std::vector<SBracketKeeper> aUnclosed = m_pDocument->GetStructuresKeeper()->GetUnclosedBrackets(sLanguage);
    std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> aRanges;
    aRanges.reserve(aUnclosed.size());
    for (const SBracketKeeper& pair : aUnclosed)
    {
        const bool bOpening = pair.m_ptOpenStart != pair.m_ptOpenEnd;
        const bool bClosing = pair.m_ptCloseStart != pair.m_ptCloseEnd;
        if (bOpening)
            aRanges.emplace_back(pair.m_ptOpenStart, pair.m_ptOpenEnd);
        if (bClosing && (bBothEnds || !bOpening))
            aRanges.emplace_back(pair.m_ptCloseStart, pair.m_ptCloseEnd);
    }
    // Read afresh at every pass: the scheme may have changed.
    const QM::SDK::SPrefColor color =
        m_pInvalidColor ? m_pInvalidColor->GetColor() : QM::SDK::SPrefColor{2, 0xA0A0A4, 0xFF};
    // Marks on screen that stay are left as they are: a keystroke far from the unpaired
    // brackets neither puts them back nor redraws their lines.
    m_marks.Update(m_pDocument, aRanges, color);
}

CScriptCodeValidator::CScriptCodeValidator(QM::SDK::IApplication* pApp,
                                           std::shared_ptr<ISemanticParserBase> pParser)
    : CBracketCodeValidator(pApp), m_pParser(std::move(pParser))
{
}

void CScriptCodeValidator::InitComponent(ISynxDocument* pDocument)
{
    pDocument->sigHostViewAttached.connect(
        boost::bind(&CScriptCodeValidator::OnViewAttached, this, boost::placeholders::_1));
    CBracketCodeValidator::InitComponent(pDocument);
}

void CScriptCodeValidator::Validate()
{
    try
    {
        MarkUnpaired(m_pParser->GetLanguage(), false);
    }
    catch (...)
    {
        // The marks made so far stay.
    }
}

CXmlCodeValidator::CXmlCodeValidator(QM::SDK::IApplication* pApp,
                                     std::shared_ptr<ISemanticParserBase> pParser,
                                     std::shared_ptr<IReader> pReader)
    : CBracketCodeValidator(pApp), m_pParser(std::move(pParser)), m_pReader(std::move(pReader))
{
    if (QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr)
    {
        // The same variable the parser component registers, whichever of them comes first.
        m_pInvalidColor =
            pPrefs->AddColorVariable(L"Invalid Code", L"Editor", QM::SDK::SPrefColor{2, 0xA0A0A4, 0xFF}, 1);
        if (m_pInvalidColor)
            m_pInvalidColor->m_sigChanged.connect(boost::bind(&CXmlCodeValidator::OnColorsChanged, this));
    }
}

void CXmlCodeValidator::InitComponent(ISynxDocument* pDocument)
{
    pDocument->sigHostViewAttached.connect(
        boost::bind(&CXmlCodeValidator::OnViewAttached, this, boost::placeholders::_1));
    CBracketCodeValidator::InitComponent(pDocument);
}

void CXmlCodeValidator::Validate()
{
    if (m_bValidated)
        return;
    m_bValidated = true;
    MarkUnpaired(m_pParser->GetLanguage(), true);
}

void CXmlCodeValidator::RestoreMarks()
{
    m_bValidated = false;
    CBracketCodeValidator::RestoreMarks();
}

void CXmlCodeValidator::OnColorsChanged()
{
    RestoreMarks();
    Validate();
    m_bValidated = false;
}

} // namespace QM::SyntaxParser
