#pragma once
// For the tests of the "Code format/Settings" page: the page in the running program's
// preferences dialog, and the user's ways of working its lists and grid.

#include "tests/integration/synx/cf/CfTestSupport.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Kit/PropertyGrid.h"
#include "Quillmere/Preferences/PreferencesDlg.h"
#include "Synx/Components/Cf/CFSettingsTab.h"
#include "Win/Gui/Responder.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace CfTest
{

class CPageFixture : public CHostFixture
{
protected:
    using VS = std::vector<std::wstring>;
    using CCFSettingsTab = QM::SyntaxParser::CCFSettingsTab;
    using CTypesCombo = QM::SyntaxParser::CTypesCombo;

    QM::SDK::IPreferenceVariable* Variable(const wchar_t* szKey) { return App().GetASManager()->GetVariable(szKey); }

    // Opens the preferences on the page; fn works the live page, then the dialog ends with the
    // button given.
    void OnPage(const std::function<void(QM::SDK::CQMPreferencesDlg&, CCFSettingsTab&)>& fn,
                Win::UINT nEnd = Win::IDCANCEL)
    {
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = dynamic_cast<QM::SDK::CQMPreferencesDlg*>(request.pDialog);
                auto* pPage = pDialog ? dynamic_cast<CCFSettingsTab*>(pDialog->GetCurrentPage()) : nullptr;
                EXPECT_NE(pPage, nullptr);
                if (pPage)
                    fn(*pDialog, *pPage);
                if (pDialog)
                    pDialog->ClickButton(nEnd);
                return std::nullopt;
            });
        App().GetASManager()->ShowPreferences(L"Code format/Settings");
    }
    // Chooses the entry of the list as the user does.
    static void Choose(CTypesCombo& list, const std::wstring& sText)
    {
        const int nIndex = list.FindStringExact(-1, sText);
        ASSERT_GE(nIndex, 0) << Win::ToUtf8(sText);
        auto* pCombo = qobject_cast<QComboBox*>(list.GetWidget());
        ASSERT_NE(pCombo, nullptr);
        pCombo->setCurrentIndex(nIndex);
    }
    static VS Entries(CTypesCombo& list)
    {
        VS a;
        for (int i = 0; i < list.GetCount(); ++i)
            a.push_back(list.GetLBText(i));
        return a;
    }
    static Kit::CPropertyGrid* Grid(CCFSettingsTab& page)
    {
        return page.GetPropertyList() ? dynamic_cast<Kit::CPropertyGrid*>(page.GetPropertyList()->GetGrid())
                                      : nullptr;
    }
    // Group captions with their rows' names.
    static std::vector<std::pair<std::wstring, VS>> Rows(CCFSettingsTab& page)
    {
        std::vector<std::pair<std::wstring, VS>> a;
        Kit::CPropertyGrid* pGrid = Grid(page);
        for (int i = 0; pGrid && i < pGrid->GetGroupCount(); ++i)
        {
            VS names;
            for (Kit::IPropertyRow* pRow : pGrid->GetRows(i))
                names.push_back(pRow->GetName());
            a.emplace_back(pGrid->GetGroupCaption(i), names);
        }
        return a;
    }
    static Kit::IPropertyRow* Row(CCFSettingsTab& page, const std::wstring& sName)
    {
        Kit::CPropertyGrid* pGrid = Grid(page);
        for (int i = 0; pGrid && i < pGrid->GetGroupCount(); ++i)
            for (Kit::IPropertyRow* pRow : pGrid->GetRows(i))
                if (pRow->GetName() == sName)
                    return pRow;
        return nullptr;
    }

    Win::CScriptedResponder m_responder;
};

} // namespace CfTest
