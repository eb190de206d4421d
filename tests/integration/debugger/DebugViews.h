#pragma once
// For the debugger's tests that drive the real program's editor: keys sent to a document's view
// as the user types them, the caret put on a line and read back, and a loopback page fetched
// from the address the program opened.

#include "tests/integration/debugger/LoopbackWeb.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Lib/testing/PumpUntil.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include <QTest>

#include <cstdlib>
#include <string>

namespace StepperTest
{

inline QWidget* ViewWidget(QM::SDK::IDocument* pDocument)
{
    auto* pView = dynamic_cast<CQuillmereView*>(pDocument ? pDocument->GetActiveView() : nullptr);
    return pView ? pView->GetWidget() : nullptr;
}

inline void Key(QM::SDK::IDocument* pDocument, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* pWidget = ViewWidget(pDocument);
    ASSERT_NE(pWidget, nullptr);
    QTest::keyClick(pWidget, key, modifiers);
    QM::Testing::Pump();
}

inline void PutCaret(QM::SDK::IDocument* pDocument, int nLine)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
    docPos.SetPos(0, nLine);
    QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
    at.SetDocPos(docPos);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(at, at, false), true);
}

inline int CaretLine(QM::SDK::IDocument* pDocument)
{
    QM::Editor::IViewEdit* pEdit = pDocument->GetActiveView()->GetViewEdit();
    return pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos().y;
}

// An HTTP GET of a loopback address "http://127.0.0.1:PORT/PATH"; the whole answer.
inline std::string HttpGetUrl(const std::wstring& sUrl)
{
    const std::string s = Win::ToUtf8(sUrl);
    const std::string kPrefix = "http://127.0.0.1:";
    if (s.rfind(kPrefix, 0) != 0)
        return "not a loopback address: " + s;
    const std::size_t nSlash = s.find('/', kPrefix.size());
    return HttpGet(std::atoi(s.substr(kPrefix.size(), nSlash - kPrefix.size()).c_str()), s.substr(nSlash));
}

} // namespace StepperTest
