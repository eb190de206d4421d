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
            mark.aOriginal.push_back(SCellColor{cell.nFlags, cell.crBack, cell.crText});
        }
    }
    m_aMarks.push_back(std::move(mark));
    pController->GetTextBuffer()->SetFontColor(from.x, from.y, to.x, to.y, static_cast<int>(color.m_dwFlags),
                                               color.m_crBack, color.m_crFore);
}

void CCodeMarks::Restore(ISynxDocument* pDocument) noexcept
{
    std::vector<SMark> aMarks;
    aMarks.swap(m_aMarks);
    QM::Editor::IController* pController = ControllerOf(pDocument);
    if (!pController || aMarks.empty())
        return;
    // The latest marks first: where two marks cover one character, the earlier holds its
    // true colours.
    for (auto mark = aMarks.rbegin(); mark != aMarks.rend(); ++mark)
        try
        {
            QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
            QM::Editor::IFontColorBuffer* pColors = pController->GetTextBuffer();
            QM::Editor::CTextIterator it = pBuffer->Begin();
            std::size_t i = 0;
            for (int y = mark->from.y; y <= mark->to.y && y < pBuffer->GetLinesCount(); ++y)
            {
                const int nLength = it.GetLineLength(y);
                const int nEnd = y == mark->to.y ? std::min(mark->to.x, nLength) : nLength;
                for (int x = y == mark->from.y ? mark->from.x : 0; x < nEnd && i < mark->aOriginal.size();
                     ++x, ++i)
                {
                    it.SetPos(x, y);
                    const QM::Editor::SDocCharData& cell = *it;
                    if (SCellColor{cell.nFlags, cell.crBack, cell.crText} != mark->painted)
                        continue;
                    const SCellColor& original = mark->aOriginal[i];
                    pColors->SetFontColor(x, y, x + 1, y, original.nFlags, original.crBack, original.crText);
                }
            }
        }
        catch (...)
        {
            // A mark the text no longer holds is left.
        }
    RedrawLinesOf(pDocument, aMarks);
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
        pBuffer->sigBeforeTextChange.connect(boost::bind(&CBracketCodeValidator::RestoreMarks, this));
        pBuffer->sigTextReset.connect(boost::bind(&CBracketCodeValidator::ForgetMarks, this));
    }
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
    // Marks still on screen are put back first: their colour must never be saved as a
    // character's own.
    m_marks.Restore(m_pDocument);
    const std::vector<SBracketKeeper> aUnclosed = m_pDocument->GetStructuresKeeper()->GetUnclosedBrackets(sLanguage);
    auto MarkRange = [&](const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to)
    {
        // Read afresh for every mark: the scheme may have changed.
        const QM::SDK::SPrefColor color =
            m_pInvalidColor ? m_pInvalidColor->GetColor() : QM::SDK::SPrefColor{2, 0xA0A0A4, 0xFF};
        m_marks.Mark(m_pDocument, from, to, color);
    };
    for (const SBracketKeeper& pair : aUnclosed)
    {
        const bool bOpening = pair.m_ptOpenStart != pair.m_ptOpenEnd;
        const bool bClosing = pair.m_ptCloseStart != pair.m_ptCloseEnd;
        if (bOpening)
            MarkRange(pair.m_ptOpenStart, pair.m_ptOpenEnd);
        if (bClosing && (bBothEnds || !bOpening))
            MarkRange(pair.m_ptCloseStart, pair.m_ptCloseEnd);
    }
    m_marks.RedrawMarked(m_pDocument);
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
