#pragma once
// For the code snippets' tests: the real program offscreen with Snipster.so and the other
// component libraries loaded from the program folder, the snippets' parts as the program built
// them, files written into a folder of the test's own and opened in real views, keys typed into
// the view's window as the keyboard sends them.

#include "Snipster/Components/SMACHandler.h"
#include "Snipster/Components/SMComponent.h"
#include "Snipster/Components/SMPlaceholderManager.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

QM_RUNNING_HOST("qm_snipster_host");

namespace SnipsterTest
{

using QM::Snipster::CSMACItem;
using QM::Snipster::CSMComponent;
using QM::Snipster::CSMPlaceholder;
using QM::Snipster::SPlaceholderRange;
using QM::Snipster::SSnippet;
using QM::Snipster::TPlaceholders;
using QM::Snipster::TSnippets;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using VS = std::vector<std::wstring>;

inline CSMComponent* Component()
{
    return dynamic_cast<CSMComponent*>(Host().Get().GetComponent(L"ISMComponent").get());
}

inline QM::SyntaxParser::ISynxDocumentManager& ParserDocuments()
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    return *pParser->GetSynxDocManager();
}

// A preference set for the scope of a test.
class CPrefScope
{
public:
    CPrefScope(const wchar_t* szName, int nValue) : m_pVar(Host().Get().GetASManager()->GetVariable(szName))
    {
        m_pVar->SetInt(nValue);
    }
    ~CPrefScope() { m_pVar->ResetToDefault(); }
    CPrefScope(const CPrefScope&) = delete;
    CPrefScope& operator=(const CPrefScope&) = delete;

private:
    QM::SDK::IPreferenceVariable* m_pVar;
};

class SnipsterHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Component(), nullptr) << "Snipster.so did not load";
        m_defaults = Component()->Store().GetAll();
    }
    void TearDown() override
    {
        Unsaved([] { Host().Get().GetDocManager()->CloseAll()->Close(); });
        Component()->Store().ReplaceAll(m_defaults);
    }
    // The edited documents that fn closes close unsaved, as the user answers "No" to saving them.
    static void Unsaved(const std::function<void()>& fn)
    {
        Win::DialogResponder previous = Win::SetDialogResponder(
            [](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer> { return Win::SDialogAnswer{Win::IDNO, {}}; });
        fn();
        Pump(5);
        Win::SetDialogResponder(previous);
    }
    // The store holds these snippets (and no others) for the test.
    static void UseSnippets(const TSnippets& snippets) { Component()->Store().ReplaceAll(snippets); }

    // Writes the file, opens it in a view as a user does, and waits for its first whole parse
    // when the file has a parser document.
    QM::SDK::IDocument* Open(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenAndShowDocument(sPath, nullptr);
        EXPECT_NE(pDocument, nullptr) << Win::ToUtf8(sPath);
        if (!pDocument)
            return nullptr;
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx;
        try
        {
            pSynx = ParserDocuments().GetDocument(pDocument);
        }
        catch (const std::exception&)
        {
        }
        if (pSynx)
        {
            bool bParsed = false;
            boost::signals2::scoped_connection c =
                pSynx->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
            pSynx->Parse(true);
            EXPECT_TRUE(PumpUntil([&] { return bParsed; }, 5000));
        }
        Pump(10);
        return pDocument;
    }
    static QM::Editor::IViewEdit* Edit(QM::SDK::IDocument* pDocument)
    {
        return pDocument->GetActiveView()->GetViewEdit();
    }
    static QWidget* Widget(QM::SDK::IDocument* pDocument)
    {
        return dynamic_cast<CQuillmereView*>(pDocument->GetActiveView())->GetWidget();
    }
    static CSMPlaceholder* Tracker(QM::SDK::IDocument* pDocument)
    {
        return Component()->PlaceholderManager().GetTracker(pDocument->GetActiveView());
    }
    static std::wstring Text(QM::SDK::IDocument* pDocument) { return Edit(pDocument)->GetDocBuffer()->GetText(L"\n"); }
    static QM::Editor::SViewRange Range(QM::SDK::IDocument* pDocument, int x1, int y1, int x2, int y2)
    {
        QM::Editor::IViewEdit* pEdit = Edit(pDocument);
        QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
        a.SetPos(x1, y1);
        QM::Editor::CTextIterator b = pEdit->GetDocBuffer()->Begin();
        b.SetPos(x2, y2);
        return QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(a, b));
    }
    static void Select(QM::SDK::IDocument* pDocument, int x1, int y1, int x2, int y2)
    {
        Edit(pDocument)->GetTextProcessor()->GetSelection()->SetSel(Range(pDocument, x1, y1, x2, y2), true);
        Pump(5);
    }
    static void CaretAt(QM::SDK::IDocument* pDocument, int x, int y) { Select(pDocument, x, y, x, y); }
    // The caret's document position.
    static QM::Base::CTextPoint Caret(QM::SDK::IDocument* pDocument)
    {
        return Edit(pDocument)->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
    }
    static void Undo(QM::SDK::IDocument* pDocument)
    {
        QM::Editor::IViewEdit* pEdit = Edit(pDocument);
        pEdit->GetUndoRedo()->Undo(pEdit);
        Pump(5);
    }
    static void Key(QM::SDK::IDocument* pDocument, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(Widget(pDocument), key, mods);
        Pump(5);
    }
    static void Type(QM::SDK::IDocument* pDocument, const QString& sText)
    {
        for (QChar ch : sText)
        {
            QTest::keyClick(Widget(pDocument), ch.toLatin1());
            Pump(2);
        }
    }
    static void Expand() { Component()->PlaceholderManager().ExpandAtCaret(); }

    TSnippets m_defaults;
    QM::Testing::CTempFolder m_folder{"qm_snipster_files"};
};

} // namespace SnipsterTest
