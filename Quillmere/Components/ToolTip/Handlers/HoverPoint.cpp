#include "Quillmere/Components/ToolTip/Handlers/HoverPoint.h"

#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"

std::optional<QM::Editor::CTextIterator> DocPosAtPoint(QM::Editor::IViewEdit* pView, int x, int y, bool bInTextOnly)
{
    const Win::POINT pt = pView->GetTextProcessor()->GetVisible()->ClientToText(x, y);
    QM::Editor::IViewBuffer* pBuffer = pView->GetViewBuffer();
    if (bInTextOnly)
    {
        const int nLineHeight = std::max(1, int(pView->GetCharSizeInfo()->GetDefaultCharSize().cy));
        if (pt.x < 0 || pt.y < 0 || pt.y / nLineHeight >= pBuffer->GetLinesCount())
            return std::nullopt;
    }
    QM::Editor::CViewTextIterator it = pBuffer->Begin();
    it.SetPosByPoint(std::max(0, int(pt.x)), std::max(0, int(pt.y)), false, false);
    return it.GetDocPos();
}

QM::SyntaxParser::IParserComponent* ParserComponentOf(QM::SDK::IApplication* pApp)
{
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    if (!pParser)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    // Components live as long as the application.
    return pParser.get();
}
