#include "Synx/Components/SynxDocument/Colorizer.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/StateRegion.h"

#include <algorithm>

namespace QM::SyntaxParser
{

CColorizer::CColorizer(std::shared_ptr<IParser> pParser, QM::SDK::IStandartDocument* pHost)
    : m_pParser(std::move(pParser)), m_pHost(pHost)
{
    m_pParser->AddLiveConsumer(this);
}

CColorizer::~CColorizer()
{
    try
    {
        m_pParser->RemoveLiveConsumer(this);
    }
    catch (...)
    {
    }
}

namespace
{

QM::Editor::IFontColorBuffer* ColoursOf(QM::SDK::IStandartDocument* pHost)
{
    QM::Editor::IController* pController = pHost ? pHost->GetController() : nullptr;
    return pController ? pController->GetTextBuffer() : nullptr;
}

} // namespace

bool CColorizer::OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>)
{
    m_nFirstDirty = -1;
    m_nLastDirty = -1;
    // What the buffer noted before the run is not the run's: each writer of marks redraws its
    // own lines, and lines noted far from here (the last edit's) would widen this run's redraw.
    try
    {
        if (QM::Editor::IFontColorBuffer* pColours = ColoursOf(m_pHost))
        {
            int nFirst = 0;
            int nEnd = 0;
            (void)pColours->TakeRecolouredLines(&nFirst, &nEnd);
        }
    }
    catch (...)
    {
    }
    return true;
}

bool CColorizer::OnRegion(const SStateRegion& region)
{
    // The lines to redraw span every region of the run, in whatever order they come: a
    // later region may lie above an earlier one.
    const int nStart = std::min(region.m_ptStart.y, region.m_ptEnd.y);
    const int nEnd = std::max(region.m_ptStart.y, region.m_ptEnd.y);
    m_nFirstDirty = m_nFirstDirty < 0 ? nStart : std::min(m_nFirstDirty, nStart);
    m_nLastDirty = std::max(m_nLastDirty, nEnd);
    if (!region.m_pRegion)
        return false;
    try
    {
        QM::Editor::IFontColorBuffer* pColours = m_pHost->GetController()->GetTextBuffer();
        const QM::SDK::SPrefColor color = region.m_pRegion->GetColor();
        const int x1 = region.m_ptStart.x, y1 = region.m_ptStart.y;
        const int x2 = region.m_ptEnd.x, y2 = region.m_ptEnd.y;
        pColours->SetFontColor(x1, y1, x2, y2, static_cast<int>(color.m_dwFlags), color.m_crBack,
                               color.m_crFore);
        pColours->SetCharTag(x1, y1, x2, y2, region.m_pRegion->GetFontStyle());
    }
    catch (...)
    {
        // A region off the text (the text changed under a stale run) loses its colour only.
    }
    return false;
}

void CColorizer::RedrawRecoloured() noexcept
{
    // The run colours again every region it parsed, after a key most of them as they were: only
    // the lines whose cells took another colour or style are laid out and painted again. The
    // buffer's lines are those of the text as it is now (an edit while the run paused moved
    // them), where the run's own dirty lines may be stale; the text a key typed is laid out and
    // painted by the edit itself.
    try
    {
        QM::Editor::IFontColorBuffer* pColours = ColoursOf(m_pHost);
        int nFirst = 0;
        int nEnd = 0;
        if (pColours && pColours->TakeRecolouredLines(&nFirst, &nEnd))
            RedrawColouredLines(m_pHost, nFirst, nEnd);
    }
    catch (...)
    {
        // No view shows the text: nothing to redraw.
    }
}

void CColorizer::OnParseEnd()
{
    if (m_nFirstDirty < 0 || m_nLastDirty < m_nFirstDirty)
        return;
    // A view already on the screen (a file opened while the program runs) shows its text before
    // the first parse ends; nothing else would redraw it with the new colours.
    RedrawRecoloured();
}

void CColorizer::ShowProgress()
{
    if (m_nFirstDirty < 0 || m_nLastDirty < m_nFirstDirty)
        return;
    RedrawRecoloured();
    // A region that comes later and reaches back over these lines marks them again.
    m_nFirstDirty = -1;
    m_nLastDirty = -1;
}

} // namespace QM::SyntaxParser
