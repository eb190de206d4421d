#pragma once
// A preference manager with a few colour variables of two languages and the
// editor, its settings in memory, and throw-away data and program folders for
// the colour schemes.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/ColorSchemes/ColorScheme.h"
#include "Quillmere/ColorSchemes/ColorSettings.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/tests/FakeStore.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ColorTest
{

using QM::SDK::SPrefColor;

inline SPrefColor Text(Win::COLORREF cr)
{
    return SPrefColor{QM::SDK::PrefColorBackTransparent, Win::RGB(255, 255, 255), cr};
}

// What a stored colour keeps of a colour with a transparent ground: flags and text colour.
inline std::pair<Win::DWORD, Win::COLORREF> Ink(const SPrefColor& c)
{
    return {c.m_dwFlags, c.m_crFore};
}

class CColorFixture : public ::testing::Test
{
protected:
    void SetUp() override { Make(); }

    // A fresh manager over the same store and folders, as at a restart.
    void Make()
    {
        m_pManager.reset();
        m_pManager = std::make_unique<QM::SDK::CASManager>(nullptr, &m_store);
        QM::SDK::CASManager& m = *m_pManager;
        m.AddColorVariable(L"PHP String", L"PHP", Text(Win::RGB(0, 136, 0)), 3);
        m.AddColorVariable(L"PHP Keyword", L"PHP", Text(Win::RGB(0, 0, 136)), 2);
        m.RegisterVariable(L"PHP:PHP String_fnt")->SetInt(0, true);
        m.AddColorVariable(L"CSS Base", L"CSS", Text(Win::RGB(0, 0, 0)), 3);
        m.AddColorVariable(L"Background", L"Editor", SPrefColor{0, Win::RGB(255, 255, 255), 0}, 1);
        m.AddColorVariable(L"Line numbers", L"Editor",
                           SPrefColor{0, Win::RGB(253, 253, 253), Win::RGB(0, 127, 127)}, 3);
        m.AddColorVariable(L"Active Line", L"Editor", SPrefColor{0, Win::RGB(187, 187, 170), 0}, 1);
        m.AddColorVariable(L"Default font color", L"Editor", Text(0), 2);
        for (const wchar_t* szFlag :
             {L"editor_fontbold", L"editor_fontitalic", L"editor_fontunderline", L"editor_fontstriked"})
            m.RegisterVariable(szFlag)->SetInt(0, true);
        m.RegisterVariable(L"editor_fontname")->SetString(L"Liberation Mono", true);
        m.RegisterVariable(L"editor_fontsize")->SetInt(10, true);
    }
    void Start() { Colors()->Init(&m_store, Data() + L"/", Program() + L"/"); }

    QM::SDK::CColorSettings* Colors() { return m_pManager->GetColors(); }
    QM::SDK::CCSManager* Schemes() { return Colors()->GetSchemeManager(); }
    QM::SDK::IPreferenceVariable* Var(const std::wstring& sName)
    {
        QM::SDK::IPreferenceVariable* pVariable = m_pManager->GetVariable(sName);
        EXPECT_NE(pVariable, nullptr) << Win::ToUtf8(sName);
        return pVariable;
    }
    std::vector<std::wstring> SchemeNames()
    {
        std::vector<std::wstring> aNames;
        for (const QM::SDK::CColorScheme* pScheme : Schemes()->GetSchemes())
            aNames.push_back(pScheme->GetName());
        return aNames;
    }
    QM::SDK::CColorScheme* Scheme(const std::wstring& sName)
    {
        for (QM::SDK::CColorScheme* pScheme : Schemes()->GetSchemes())
            if (pScheme->GetName() == sName)
                return pScheme;
        return nullptr;
    }

    std::wstring Data() const { return m_data.W(); }
    std::wstring Program() const { return m_program.W(); }
    std::wstring UserSchemes() const { return Data() + L"/ColorSchemes/"; }
    std::wstring ShippedSchemes() const { return Program() + L"/Data/ColorSchemes/"; }
    static void Write(const std::wstring& sPath, const std::string& sText)
    {
        Win::CreateFolder(Win::Path::Folder(sPath), true);
        Win::WriteFileAtomic(sPath, sText);
    }

    QM::Testing::CTempFolder m_data{"qm_colors_data"};
    QM::Testing::CTempFolder m_program{"qm_colors_program"};
    PrefsTest::CFakeStore m_store;
    std::unique_ptr<QM::SDK::CASManager> m_pManager;
};

} // namespace ColorTest
