#pragma once
// For host tests over real documents: a file opened in a view of the running program as a user
// opens it, after its parser document's first whole parse.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/testing/PumpUntil.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace HostTest
{

// The caret of the document's active edit view, as a document position.
inline QM::Base::CTextPoint CaretOf(QM::SDK::IDocument* pDocument)
{
    return pDocument->GetActiveView()->GetViewEdit()->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
}

class CParsedView
{
public:
    CParsedView(CRunningHost& host, const std::wstring& sPath)
    {
        m_pHost = host.Get().GetDocManager()->OpenAndShowDocument(sPath, nullptr);
        EXPECT_NE(m_pHost, nullptr) << Win::ToUtf8(sPath);
        if (!m_pHost)
            return;
        auto* pParser = dynamic_cast<QM::SyntaxParser::IParserComponent*>(host.Get().GetComponent(L"IParserComponent").get());
        m_pDocument = pParser ? pParser->GetSynxDocManager()->GetDocument(m_pHost) : nullptr;
        EXPECT_NE(m_pDocument, nullptr) << "the parser document of " << Win::ToUtf8(sPath);
        if (m_pDocument)
            WaitForTheParse();
    }
    // Starts a whole parse and waits for its end.
    void WaitForTheParse() const
    {
        bool bParsed = false;
        boost::signals2::scoped_connection c =
            m_pDocument->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
        m_pDocument->Parse(true);
        EXPECT_TRUE(QM::Testing::PumpUntil([&] { return bParsed; }, 10000)) << "the document's parse";
        QM::Testing::Pump(20);
    }
    QM::SDK::IDocument* Doc() const { return m_pHost; }
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& Document() const { return m_pDocument; }
    QM::Editor::IViewEdit* Edit() const { return m_pHost->GetActiveView()->GetViewEdit(); }
    // The caret at the place, nothing selected.
    void Caret(const QM::Base::CTextPoint& pt) const
    {
        QM::Editor::CTextIterator at = Edit()->GetDocBuffer()->Begin();
        at.SetPos(pt);
        Edit()->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*Edit()->GetViewBuffer(), QM::Editor::SDocRange(at, at)), true);
    }
    // The text between the places replaced by sText straight in the buffer (no undo step).
    void Replace(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to, const std::wstring& sText) const
    {
        QM::Editor::IDocBuffer& buffer = *Edit()->GetDocBuffer();
        QM::Editor::CTextIterator a = buffer.Begin(), b = buffer.Begin();
        a.SetPos(from);
        b.SetPos(to);
        if (from != to)
            buffer.DeleteText(a, b);
        if (!sText.empty())
            buffer.InsertText(a, sText);
    }

protected:
    QM::SDK::IDocument* m_pHost = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> m_pDocument;
};

} // namespace HostTest
