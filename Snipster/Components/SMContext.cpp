#include "Snipster/Components/SMContext.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/viewcells/ViewCells.h"

namespace QM::Snipster
{

std::shared_ptr<QM::SyntaxParser::ISynxDocument> ActiveParserDocument(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    QM::SDK::IDocManager* pDocuments = pApp->GetDocManager();
    QM_CHECK(pDocuments != nullptr);
    QM::SDK::IStandartDocument* pDocument = pDocuments->GetActiveStandartDocument();
    QM_CHECK(pDocument != nullptr);
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    QM_CHECK(pParser != nullptr);
    auto pSynx = pParser->GetSynxDocManager()->GetDocument(pDocument);
    QM_CHECK(pSynx != nullptr);
    return pSynx;
}

std::wstring LanguageAt(QM::SyntaxParser::ISynxDocument& document, const QM::Base::CTextPoint& pt)
{
    const auto pSemantic = document.GetSemanticParserAt(pt);
    return pSemantic ? pSemantic->GetLanguage() : std::wstring();
}

QM::Editor::CTextIterator DocAt(QM::Editor::IViewEdit* pView, const QM::Base::CTextPoint& pt)
{
    QM::Editor::CTextIterator it = pView->GetDocBuffer()->Begin();
    it.SetPos(pt);
    return it;
}

QM::Editor::SViewRange ViewRangeOf(QM::Editor::IViewEdit* pView, const QM::Base::CTextPoint& from,
                                   const QM::Base::CTextPoint& to)
{
    return QM::Editor::SViewRange(*pView->GetViewBuffer(), QM::Editor::SDocRange(DocAt(pView, from), DocAt(pView, to)));
}

} // namespace QM::Snipster
