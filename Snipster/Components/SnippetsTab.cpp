#include "Snipster/Components/SnippetsTab.h"

#include "Interface/SyntaxParser/IACManager.h"
#include "Lib/helpers/LineFeeds.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Reflect.h"

#include <algorithm>

namespace QM::Snipster
{

using QM::Polyglot::CPolyglot;

namespace
{

constexpr Win::COLORREF kPlaceholderColor = 0x00000088; // RGB(136, 0, 0)
constexpr Win::DWORD kTreeStyle = Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER | Win::WS_TABSTOP |
                                  Win::TVS_HASBUTTONS | Win::TVS_HASLINES | Win::TVS_LINESATROOT |
                                  Win::TVS_EDITLABELS | Win::TVS_SHOWSELALWAYS;
constexpr Win::DWORD kCodeStyle = Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_VSCROLL | Win::WS_HSCROLL |
                                  Win::WS_TABSTOP | Win::ES_WANTRETURN | Win::ES_AUTOHSCROLL | Win::ES_AUTOVSCROLL |
                                  Win::ES_MULTILINE;
constexpr Win::DWORD kButtonStyle = Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::BS_PUSHBUTTON;

// The control's text with its line breaks as single line feeds, as the snippets keep them.
std::wstring Unix(const std::wstring& s)
{
    return QM::Base::WithLineFeeds(s);
}

// The text as the control is given it: each line feed as a carriage return and a line feed.
std::wstring Dos(const std::wstring& s)
{
    std::wstring out;
    out.reserve(s.size() + s.size() / 16);
    for (wchar_t ch : s)
    {
        if (ch == L'\n')
            out += L"\r\n";
        else
            out += ch;
    }
    return out;
}

} // namespace

// --- The controls ---------------------------------------------------------------------------

Win::LRESULT CSnippetTree::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_LBUTTONDBLCLK)
    {
        const Win::LRESULT result = Win::CTreeCtrl::WindowProc(message, wParam, lParam);
        m_pTab->BeginRename();
        return result;
    }
    return Win::CTreeCtrl::WindowProc(message, wParam, lParam);
}

bool CSnippetTree::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message == Win::WM_KEYDOWN && (pMsg->wParam == Win::VK_RETURN || pMsg->wParam == Win::VK_ESCAPE))
    {
        if (IsEditingLabel())
            EndEditLabelNow(pMsg->wParam == Win::VK_ESCAPE);
        else if (pMsg->wParam == Win::VK_RETURN)
            m_pTab->BeginRename();
        // Neither key reaches the dialog: Enter does not press OK, Escape does not close it.
        return true;
    }
    return Win::CTreeCtrl::PreTranslateMessage(pMsg);
}

void CSnippetTree::OnCaretItemChanged(Win::HTREEITEM)
{
    m_pTab->Commit();
    m_pTab->ShowSelected();
}

void CSnippetTree::OnEndLabelEdit(Win::HTREEITEM hItem, const std::wstring* pText)
{
    m_pTab->Rename(hItem, pText);
}

Win::LRESULT CSnippetCodeEdit::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_KILLFOCUS)
        m_pTab->Commit();
    return Win::CRichEditCtrl::WindowProc(message, wParam, lParam);
}

bool CSnippetCodeEdit::PreTranslateMessage(Win::MSG* pMsg)
{
    // Escape in the text does not close the dialog.
    if (pMsg->message == Win::WM_KEYDOWN && pMsg->wParam == Win::VK_ESCAPE)
        return true;
    return Win::CRichEditCtrl::PreTranslateMessage(pMsg);
}

void CSnippetCodeEdit::OnTextChanged()
{
    m_pTab->HighlightPlaceholders();
}

Win::LRESULT CSnippetButton::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::OCM_COMMAND && Win::HIWORD(wParam) == Win::BN_CLICKED)
    {
        (m_pTab->*m_pfnAction)();
        return 1;
    }
    return Win::CButton::WindowProc(message, wParam, lParam);
}

// --- The page -------------------------------------------------------------------------------

CSnippetsTab::CSnippetsTab(CSMTemplatesKeeper* pStore) : m_pStore(pStore) {}

CSnippetsTab::~CSnippetsTab()
{
    DestroyControls();
}

const std::vector<std::wstring>& CSnippetsTab::Categories()
{
    static const std::vector<std::wstring> s = {L"PHP", L"Javascript", L"CSS", L"XML/HTML", L"SQL", L"All"};
    return s;
}

std::wstring CSnippetsTab::GetName() const
{
    return CPolyglot::LoadStr(L"Snippets/Templates");
}

void CSnippetsTab::CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut)
{
    if (!pParent)
        return;
    const Win::RECT rc = pParent->GetClientRect();
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    if (!m_bFontCreated)
        m_bFontCreated = m_font.CreatePointFont(90, L"MS Shell Dlg");
    m_bFilling = true;
    m_tree.CreateTree(pParent, 0, Win::RECT{5, 5, 150, h - 30}, kTreeStyle);
    m_code.Create(pParent, 1, Win::RECT{155, 5, w - 5, h - 30}, kCodeStyle);
    m_code.SetReadOnly(false);
    m_create.Create(CPolyglot::LoadStr(L"Create"), kButtonStyle, Win::RECT{5, h - 25, 70, h - 5}, pParent, 2);
    m_remove.Create(CPolyglot::LoadStr(L"Remove"), kButtonStyle, Win::RECT{75, h - 25, 150, h - 5}, pParent, 3);
    for (Win::CWnd* pWnd : std::vector<Win::CWnd*>{&m_tree, &m_code, &m_create, &m_remove})
    {
        if (m_bFontCreated)
            pWnd->SendMessage(Win::WM_SETFONT, Win::WPARAM(m_font.GetSafeHandle()), 1);
        aOut.push_back(pWnd);
    }
    m_categories.clear();
    for (const std::wstring& sCategory : Categories())
        m_categories[sCategory] = m_tree.InsertItem(sCategory, -1, -1, Win::TVI_ROOT);
    m_working = m_pStore->GetAll();
    // Items point at the working copy's elements, which a list keeps in place.
    for (SSnippet& snippet : m_working)
        if (const Win::HTREEITEM hCategory = GetCategory(snippet.type))
        {
            const Win::HTREEITEM hItem = m_tree.InsertItem(snippet.name, -1, -1, hCategory);
            m_tree.SetItemData(hItem, reinterpret_cast<Win::UINT_PTR>(&snippet));
        }
    m_hShown = nullptr;
    m_bFilling = false;
    const Win::HTREEITEM hPhp = GetCategory(L"PHP");
    m_tree.Expand(hPhp, Win::TVE_EXPAND);
    const Win::HTREEITEM hFirst = m_tree.GetChildItem(hPhp);
    m_tree.SelectItem(hFirst ? hFirst : hPhp);
    ShowSelected();
}

void CSnippetsTab::DestroyControls()
{
    m_hShown = nullptr;
    m_bFilling = true;
    for (Win::CWnd* pWnd : std::vector<Win::CWnd*>{&m_remove, &m_create, &m_code, &m_tree})
        if (pWnd->IsWindow())
            pWnd->DestroyWindow();
    m_bFilling = false;
    m_categories.clear();
}

void CSnippetsTab::ApplyCustomControls()
{
    Commit();
    m_pStore->ReplaceAll(m_working);
}

SSnippet* CSnippetsTab::SnippetOf(Win::HTREEITEM hItem) const
{
    if (!hItem || !m_tree.IsWindow() || !m_tree.GetParentItem(hItem))
        return nullptr;
    return reinterpret_cast<SSnippet*>(m_tree.GetItemData(hItem));
}

Win::HTREEITEM CSnippetsTab::GetCategory(const std::wstring& sType) const
{
    const auto it = m_categories.find(sType);
    return it == m_categories.end() ? nullptr : it->second;
}

void CSnippetsTab::Commit()
{
    if (m_bFilling)
        return;
    CommitItem(m_hShown);
}

void CSnippetsTab::CommitItem(Win::HTREEITEM hItem)
{
    SSnippet* pSnippet = SnippetOf(hItem);
    if (!pSnippet || !m_code.IsWindow())
        return;
    const std::wstring sText = Unix(m_code.GetPlainText());
    if (sText == pSnippet->text)
        return;
    pSnippet->text = sText;
    pSnippet->flag = 0;
}

void CSnippetsTab::ShowSelected()
{
    if (m_bFilling || !m_tree.IsWindow())
        return;
    const Win::HTREEITEM hSelected = m_tree.GetSelectedItem();
    const SSnippet* pSnippet = SnippetOf(hSelected);
    // The text shown is not the user's edit: nothing is committed while it changes.
    m_hShown = nullptr;
    m_code.SetPlainText(pSnippet ? Dos(pSnippet->text) : std::wstring());
    m_hShown = hSelected;
    HighlightPlaceholders();
}

std::vector<std::pair<int, int>> CSnippetsTab::PlaceholderRuns(const std::wstring& sText)
{
    std::vector<std::pair<int, int>> aRuns;
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        if (sText[i] != L'@')
            continue;
        if (i + 1 < sText.size() && sText[i + 1] == L'@')
        {
            ++i;
            continue;
        }
        std::size_t nEnd = i + 1;
        while (nEnd < sText.size() && QM::SyntaxParser::IsWordChar(sText[nEnd]))
            ++nEnd;
        aRuns.emplace_back(static_cast<int>(i), static_cast<int>(nEnd));
        i = nEnd - 1;
    }
    return aRuns;
}

void CSnippetsTab::HighlightPlaceholders()
{
    if (!m_code.IsWindow())
        return;
    std::vector<Win::CRichEditCtrl::SMarkedRun> aMarks;
    for (const auto& [nStart, nEnd] : PlaceholderRuns(Unix(m_code.GetPlainText())))
        aMarks.push_back({nStart, nEnd, true, kPlaceholderColor});
    m_code.SetMarkedRuns(aMarks);
}

void CSnippetsTab::BeginRename()
{
    const Win::HTREEITEM hItem = m_tree.GetSelectedItem();
    if (hItem && m_tree.GetParentItem(hItem))
        m_tree.EditLabel(hItem);
}

void CSnippetsTab::Rename(Win::HTREEITEM hItem, const std::wstring* pText)
{
    SSnippet* pSnippet = SnippetOf(hItem);
    if (!pSnippet)
        return;
    if (pText && *pText != pSnippet->name)
    {
        pSnippet->name = *pText;
        pSnippet->flag = 0;
    }
    // The label shows the snippet's name, whether it changed or not.
    m_tree.SetItemText(hItem, pSnippet->name);
    m_tree.SelectItem(hItem);
}

void CSnippetsTab::CreateSnippet()
{
    Win::HTREEITEM hSelected = m_tree.GetSelectedItem();
    if (!hSelected)
        return;
    Commit();
    const Win::HTREEITEM hParent = m_tree.GetParentItem(hSelected);
    const Win::HTREEITEM hCategory = hParent ? hParent : hSelected;
    SSnippet& snippet = m_working.emplace_back(SSnippet{L"", L"", m_tree.GetItemText(hCategory), 0});
    const Win::HTREEITEM hItem = m_tree.InsertItem(L"", -1, -1, hCategory);
    m_tree.SetItemData(hItem, reinterpret_cast<Win::UINT_PTR>(&snippet));
    m_tree.Expand(hCategory, Win::TVE_EXPAND);
    m_tree.SelectItem(hItem);
    m_tree.EditLabel(hItem);
}

void CSnippetsTab::RemoveSnippet()
{
    const Win::HTREEITEM hItem = m_tree.GetSelectedItem();
    SSnippet* pSnippet = SnippetOf(hItem);
    if (!pSnippet)
        return;
    m_hShown = nullptr;
    m_tree.SetItemData(hItem, 0);
    m_working.remove_if([pSnippet](const SSnippet& s) { return &s == pSnippet; });
    m_tree.DeleteItem(hItem);
}

} // namespace QM::Snipster
