#pragma once
// What the HTML toolbar's tests share: the running program's toolbar commands found in its command
// storage by caption, texts with the selection marked in them ("[" and "]" around a selection,
// "|" for the caret), and real-size pages (a real page from a Debian package, as HTML or with a
// PHP block in front) into which a case's text is put, opened in a real view and parsed whole.

#include "tests/integration/synx/comments/CommentsKit.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/helpers/HtmlText.h"
#include "Quillmere/Toolbars/Toolbar.h"
#include "Win/File.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace HtmlTbKit
{

using namespace CommentsKit;

// The command of that caption which is not a drop-down's face.
inline QM::SDK::ICommand* CommandOf(const std::wstring& sCaption)
{
    for (QM::SDK::ICommand* p : DocTest::Host().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (p && p->GetCaption() == sCaption && p->GetCommandName() != L"CHeadHTCommand")
            return p;
    return nullptr;
}

// A text with its selection marked.
struct SMarked
{
    std::wstring sText;
    CTextRange sel;
};

inline SMarked Unmark(const std::wstring& sMarked)
{
    SMarked m;
    CTextPoint pt;
    for (wchar_t ch : sMarked)
    {
        if (ch == L'[')
            m.sel.begin = pt;
        else if (ch == L']')
            m.sel.end = pt;
        else if (ch == L'|')
            m.sel.begin = m.sel.end = pt;
        else
        {
            m.sText += ch;
            pt = ch == L'\n' ? CTextPoint{0, pt.y + 1} : CTextPoint{pt.x + 1, pt.y};
        }
    }
    return m;
}

inline std::wstring Mark(const std::wstring& sText, CTextRange sel)
{
    sel.Normalize();
    std::wstring s;
    CTextPoint pt;
    const auto marks = [&]
    {
        if (sel.begin == sel.end)
        {
            if (pt == sel.begin)
                s += L'|';
        }
        else if (pt == sel.begin)
            s += L'[';
        else if (pt == sel.end)
            s += L']';
    };
    for (wchar_t ch : sText)
    {
        marks();
        s += ch;
        pt = ch == L'\n' ? CTextPoint{0, pt.y + 1} : CTextPoint{pt.x + 1, pt.y};
    }
    marks();
    return s;
}

// The document's text with every line break as one line feed.
inline std::wstring PlainText(CQuillmereDoc* pHost)
{
    std::wstring s = DocTest::TextOf(pHost);
    QM::Base::ReplaceAll(s, L"\r\n", L"\n");
    return s;
}

inline std::wstring ReadPage()
{
    std::ifstream in(QM_STATE_DATA "/underscore-excerpt.html");
    std::stringstream ss;
    ss << in.rdbuf();
    return Win::FromUtf8(ss.str());
}

enum class EPage
{
    Html,
    Php
};

// A real page with the text put in after its "<body>" line; the line the text starts on.
struct SPage
{
    std::wstring sBefore;
    std::wstring sAfter;
    int nLine = 0;

    std::wstring With(const std::wstring& sText) const { return sBefore + sText + sAfter; }
};

inline SPage MakePage(EPage ePage)
{
    static const std::wstring s_sPage = ReadPage();
    SPage page;
    std::wstring sPage = s_sPage;
    if (ePage == EPage::Php)
        sPage = L"<?php\n$sTitle = 'Underscore';\nrequire_once __DIR__ . '/config.php';\n?>\n" + sPage;
    const std::size_t nBody = sPage.find(L"<body>\n");
    page.sBefore = sPage.substr(0, nBody + 7);
    page.sAfter = L"\n" + sPage.substr(nBody + 7);
    page.nLine = int(std::count(page.sBefore.begin(), page.sBefore.end(), L'\n'));
    return page;
}

inline CTextRange Shift(CTextRange r, int nLines)
{
    r.begin.y += nLines;
    r.end.y += nLines;
    return r;
}

// The view's selection in a case's text put on the page.
inline std::wstring MarkedCase(CQuillmereDoc* pHost, const SPage& page)
{
    const std::wstring sAll = PlainText(pHost);
    CTextRange sel = SelectionOf(pHost);
    if (!sAll.starts_with(page.sBefore) || !sAll.ends_with(page.sAfter) ||
        sAll.size() < page.sBefore.size() + page.sAfter.size())
        return L"<the page around the case changed>";
    const std::wstring sCase =
        sAll.substr(page.sBefore.size(), sAll.size() - page.sBefore.size() - page.sAfter.size());
    const CTextRange local = Shift(sel, -page.nLine);
    if (local.begin.y < 0 || local.end.y < 0)
        return Mark(sCase, {{0, 0}, {0, 0}}) + L" <selection outside the case>";
    return Mark(sCase, local);
}

class CHtmlTbFixture : public CCommentsFixture
{
protected:
    // Opens the page with the case's text in it, the case's selection made in the view.
    CQuillmereDoc* OpenCase(const std::wstring& sName, EPage ePage, const std::wstring& sMarked, SPage& page)
    {
        page = MakePage(ePage);
        const SMarked m = Unmark(sMarked);
        std::filesystem::create_directories(std::filesystem::path(Win::ToUtf8(File(sName))).parent_path());
        CQuillmereDoc* pHost = OpenParsed(sName, page.With(m.sText));
        if (pHost)
        {
            Select(pHost, Shift(m.sel, page.nLine).begin, Shift(m.sel, page.nLine).end);
            DocTest::ViewOf(pHost)->SetFocus();
        }
        return pHost;
    }
    void MakeReadOnly(CQuillmereDoc* pHost, int nFromLine, int nToLine)
    {
        QM::Editor::IViewEdit* pEdit = EditOf(pHost);
        QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
        QM::Editor::CTextIterator b = a;
        a.SetPos(0, nFromLine);
        b.SetPos(a.GetLineLength(nToLine), nToLine);
        pEdit->GetReadOnlyManager()->AddRange(QM::Editor::SDocRange(a, b));
    }
    void Undo(CQuillmereDoc* pHost) { Key(pHost, Qt::Key_Z, Qt::ControlModifier); }
};

inline Win::CWnd* MainWnd()
{
    return DocTest::Host().GetMainFrame()->GetFrameWnd();
}

// The "HTML Toolbar" among the toolbars of the frame window; null when it has none.
inline CToolbar* HtmlToolbarOf(Win::CWnd* pFrameWnd)
{
    for (QWidget* w : pFrameWnd->GetWidget()->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<CToolbar*>(Win::CWnd::FromWidget(w)))
            if (p->GetName() == L"HTML Toolbar")
                return p;
    return nullptr;
}

// The visible windows of class T under the main window, in creation order.
template <class T> std::vector<T*> VisibleWindows()
{
    std::vector<T*> a;
    for (QWidget* w : MainWnd()->GetWidget()->findChildren<QWidget*>())
        if (w->isVisible())
            if (auto* p = dynamic_cast<T*>(Win::CWnd::FromWidget(w)))
                a.push_back(p);
    return a;
}

} // namespace HtmlTbKit
