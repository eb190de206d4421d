#include "Quillmere/Preferences/HelpTab.h"

#include "Interface/Base/Exception.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Preferences/HelpSettings.h"
#include "Win/Gui/FileDialog.h"

#include <boost/bind/bind.hpp>

namespace QM::SDK
{

using QM::Polyglot::CPolyglot;

namespace
{

const char* const kSourceFile = "Components\\QMPreferences\\Help\\HelpTab";

} // namespace

CHelpTab::CHelpTab()
{
    m_listTopics.m_sigChanged.connect(boost::bind(&CHelpTab::RefreshFromSelection, this));
    m_btnWeb.m_sigClicked.connect(boost::bind(&CHelpTab::SelectWeb, this));
    m_btnChm.m_sigClicked.connect(boost::bind(&CHelpTab::SelectChm, this));
    m_btnLocalMsdn.m_sigClicked.connect(boost::bind(&CHelpTab::SelectLocalMsdn, this));
    m_btnOnlineMsdn.m_sigClicked.connect(boost::bind(&CHelpTab::SelectOnlineMsdn, this));
    m_btnBrowse.m_sigClicked.connect(boost::bind(&CHelpTab::Browse, this));
}

CHelpTab::~CHelpTab()
{
    DestroyControls();
}

std::wstring CHelpTab::GetName() const
{
    return CPolyglot::LoadStr(L"Context Help/Settings");
}

void CHelpTab::AddVariable(IPreferenceVariable*)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, kSourceFile);
}

void CHelpTab::AddGroup(int, const std::wstring&)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, kSourceFile);
}

void CHelpTab::AddCustomControl(IPFCustomControl*)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, kSourceFile);
}

void CHelpTab::AddLabel(const Win::RECT&, const std::wstring&, int)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, kSourceFile);
}

void CHelpTab::CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut)
{
    const Win::RECT rc = pParent->GetClientRect();
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    CreateGroupFrame(pParent, Win::RECT{0, 0, w, h - 15}, L"Settings:", m_vFrames);

    m_staticTopics.Create(CPolyglot::LoadStr(L"Help topics") + L": ", 0x50000000, Win::RECT{10, 20, 150, 50}, pParent, 0);
    aOut.push_back(&m_staticTopics);
    m_listTopics.Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER | Win::WS_TABSTOP | Win::LBS_NOTIFY |
                            Win::LBS_SORT,
                        Win::RECT{10, 35, 150, h - 25}, pParent, 1);
    aOut.push_back(&m_listTopics);
    for (CHelpSettings* pSettings : m_vSettings)
    {
        const int nIndex = m_listTopics.AddString(pSettings->GetName());
        m_listTopics.SetItemData(nIndex, Win::UINT_PTR(pSettings));
    }
    m_btnWeb.Create(CPolyglot::LoadStr(L"Web source") + L": ", 0x50000004, Win::RECT{160, 35, 400, 60}, pParent, 2);
    m_btnWeb.SetCheck(Win::BST_CHECKED);
    // A local help file (.chm) and a locally installed library open only in Windows' own help
    // programs: their controls exist for the page's logic but are never shown.
    m_btnChm.Create(CPolyglot::LoadStr(L"Use local .chm file") + L": ", 0x50000004 & ~Win::WS_VISIBLE,
                    Win::RECT{160, 60, 400, 75}, pParent, 3);
    m_btnLocalMsdn.Create(CPolyglot::LoadStr(L"Use local MSDN"), 0x50000004 & ~Win::WS_VISIBLE,
                          Win::RECT{160, 105, 400, 120}, pParent, 7);
    m_btnOnlineMsdn.Create(CPolyglot::LoadStr(L"Use online MSDN"), 0x50000004, Win::RECT{160, 120, 400, 135}, pParent,
                           8);
    m_editPath.Create(0x50800080 & ~Win::WS_VISIBLE, Win::RECT{180, 75, 400, 95}, pParent, 5);
    m_editPath.EnableWindow(false);
    m_btnBrowse.Create(L"...", 0x50000000 & ~Win::WS_VISIBLE, Win::RECT{405, 75, 425, 95}, pParent, 80);
    m_staticLanguage.Create(CPolyglot::LoadStr(L"Language") + L": ", 0x50000000, Win::RECT{160, 140, 400, 155}, pParent,
                            0xFFFF);
    m_comboLanguage.Create(0x50000000 | Win::CBS_DROPDOWNLIST | Win::CBS_SORT, Win::RECT{160, 160, 400, 184}, pParent,
                           55);
    if (Win::CFont* pFont = GetPageControlFont())
        for (Win::CWnd* pWnd : std::initializer_list<Win::CWnd*>{&m_staticTopics, &m_listTopics, &m_btnWeb, &m_btnChm,
                                                                  &m_btnLocalMsdn, &m_btnOnlineMsdn, &m_editPath,
                                                                  &m_staticLanguage, &m_comboLanguage})
            pWnd->SendMessage(Win::WM_SETFONT, Win::WPARAM(pFont->GetSafeHandle()), 1);

    if (m_listTopics.GetCount() > 0)
        m_listTopics.SetCurSel(0);
    RefreshFromSelection();
}

void CHelpTab::DestroyControls()
{
    DestroyPageControls(m_vFrames);
}

CHelpSettings* CHelpTab::Selected() const
{
    if (!m_listTopics.IsWindow() || m_listTopics.GetCurSel() < 0)
        return nullptr;
    return reinterpret_cast<CHelpSettings*>(m_listTopics.GetItemData(m_listTopics.GetCurSel()));
}

void CHelpTab::RefreshFromSelection()
{
    CHelpSettings* pSettings = Selected();
    if (!pSettings)
        return;
    m_editPath.SetWindowText(pSettings->GetChmPath());
    const int nSources = pSettings->GetSources();
    m_btnLocalMsdn.EnableWindow((nSources & kHelpSourceLocalMsdn) != 0);
    m_editPath.EnableWindow((nSources & kHelpSourceChm) != 0);
    m_btnChm.EnableWindow((nSources & kHelpSourceChm) != 0);
    m_btnWeb.EnableWindow((nSources & kHelpSourceWeb) != 0);
    if (nSources & kHelpSourceWeb)
        m_btnWeb.SetWindowText(pSettings->GetWebAddress());
    m_btnOnlineMsdn.EnableWindow((nSources & kHelpSourceOnlineMsdn) != 0);
    m_comboLanguage.EnableWindow(pSettings->HasLangOptions());
    LoadFromSettings(pSettings);
}

void CHelpTab::Select(CHTGroupBtn& button)
{
    // The four buttons act as one group by code.
    if (button.GetCheck() == Win::BST_CHECKED)
        return;
    for (CHTGroupBtn* pButton : {&m_btnWeb, &m_btnChm, &m_btnLocalMsdn, &m_btnOnlineMsdn})
        pButton->SetCheck(pButton == &button ? Win::BST_CHECKED : Win::BST_UNCHECKED);
    m_editPath.EnableWindow(&button == &m_btnChm);
}

void CHelpTab::SelectSource(int nSources)
{
    if (nSources & kHelpSourceWeb)
        SelectWeb();
    else
        SelectOnlineMsdn();
}

void CHelpTab::LoadFromSettings(CHelpSettings* pSettings)
{
    // No choice, or a help file or the local library (not shown): the first shown source offered.
    const int nSource = pSettings->GetSource();
    SelectSource(nSource == 0 || (nSource & (kHelpSourceChm | kHelpSourceLocalMsdn)) ? pSettings->GetSources()
                                                                                     : nSource);
    if (pSettings->HasLangOptions())
    {
        m_comboLanguage.ResetContent();
        for (const std::wstring& sLanguage : pSettings->GetLanguages())
            m_comboLanguage.AddString(sLanguage);
        m_comboLanguage.SelectString(-1, pSettings->GetLanguage());
    }
}

void CHelpTab::ApplyToSettings(CHelpSettings* pSettings)
{
    if (m_btnWeb.GetCheck() == Win::BST_CHECKED)
        pSettings->SetSource(kHelpSourceWeb);
    else if (m_btnChm.GetCheck() == Win::BST_CHECKED)
    {
        pSettings->SetSource(kHelpSourceChm);
        pSettings->SetChmPath(m_editPath.GetWindowText());
    }
    else if (m_btnLocalMsdn.GetCheck() == Win::BST_CHECKED)
        pSettings->SetSource(kHelpSourceLocalMsdn);
    else
        pSettings->SetSource(kHelpSourceOnlineMsdn);
    if (pSettings->HasLangOptions())
        pSettings->SetLanguage(m_comboLanguage.GetWindowText());
}

void CHelpTab::StoreEdits()
{
    if (CHelpSettings* pSettings = Selected())
        ApplyToSettings(pSettings);
}

void CHelpTab::SetDefaults()
{
    for (CHelpSettings* pSettings : m_vSettings)
        pSettings->ResetToDefault();
    RefreshFromSelection();
}

void CHelpTab::Browse()
{
    if (m_btnChm.GetCheck() != Win::BST_CHECKED)
        return;
    Win::SFileDialogOptions options;
    options.sFilter = L"Help Files (*.chm)|*.chm||";
    options.sDefaultExt = L"*.chm";
    options.sInitialFile = m_editPath.GetWindowText();
    if (const auto aPaths = Win::PickOpenFiles(options); aPaths && !aPaths->empty())
        m_editPath.SetWindowText(aPaths->front());
    StoreEdits();
}

} // namespace QM::SDK
