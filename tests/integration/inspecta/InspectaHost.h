#pragma once
// For the code analyzer's tests: the real program offscreen with Inspecta.so and the other
// component libraries loaded from the program folder, the analyzer's parts as the program
// built them, files written into a folder of the test's own and opened as a user opens them.

#include "Inspecta/Components/CAComponent.h"
#include "Inspecta/Components/CAErrorsBar.h"
#include "Inspecta/Components/CAErrorsManager.h"

#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

QM_RUNNING_HOST("qm_inspecta_host");

namespace InspectaTest
{

using QM::Inspecta::CCAComponent;
using QM::Inspecta::CCAErrorsBar;
using QM::Inspecta::CCAErrorsManager;
using QM::Inspecta::SCAError;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using VS = std::vector<std::wstring>;

inline CCAComponent* Component()
{
    return dynamic_cast<CCAComponent*>(Host().Get().GetComponent(L"ICAComponent").get());
}

inline CCAErrorsManager& Manager()
{
    return Component()->ErrorsManager();
}

inline CCAErrorsBar& Bar()
{
    return *Component()->GetErrorsBar();
}

inline QM::SDK::IDocManager& Documents()
{
    return *Host().Get().GetDocManager();
}

// The document the user works in; null when none is open.
inline QM::SDK::IDocument* ActiveDocument()
{
    try
    {
        return Documents().GetActiveStandartDocument();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

inline CDocBarManager& Bars()
{
    return *dynamic_cast<CDocBarManager*>(Host().Get().GetMainFrame()->GetDocBarManager());
}

// Whether the "Errors" bar shows in the frame.
inline bool BarShown()
{
    return Bars().GetDockManager()->IsBarVisible(dynamic_cast<CBar*>(Component()->GetBarHandle()));
}

inline void HideBar()
{
    Bars().GetDockManager()->ShowBar(dynamic_cast<CBar*>(Component()->GetBarHandle()), false);
    Pump(5);
}

// A finding from (x1, y1) to (x2, y2) with its code and kind.
inline SCAError Finding(int x1, int y1, int x2, int y2, int nCode = 101, int nKind = 1)
{
    return SCAError{x1, y1, x2, y2, nCode, nKind};
}

// The texts of a row, columns joined with " | ".
inline std::wstring RowText(int nItem)
{
    return Bar().GetItemText(nItem, 0) + L" | " + Bar().GetItemText(nItem, 1) + L" | " +
           Bar().GetItemText(nItem, 2);
}

inline VS Rows()
{
    VS aRows;
    for (int i = 0; i < Bar().GetItemCount(); ++i)
        aRows.push_back(RowText(i));
    return aRows;
}

// Each test starts with no findings, no documents and the bar's default order.
class InspectaHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Component(), nullptr) << "Inspecta.so did not load";
        Clear();
    }
    void TearDown() override
    {
        Documents().CloseAll()->Close();
        Pump(5);
        Clear();
    }
    static void Clear()
    {
        while (Bar().GetItemCount() > 0)
            Manager().RemoveFileErrors(Bar().GetRow(0)->sFile);
        while (Bar().GetSortMode() != 0)
            Bar().OnHeaderClick(0);
        Bar().SelectItem(-1);
    }
    // A file of the test's folder with these bytes; its path.
    std::wstring Write(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        return sPath;
    }
    QM::SDK::IDocument* Open(const std::wstring& sName, const std::string& bytes)
    {
        QM::SDK::IDocument* pDoc = Documents().OpenAndShowDocument(Write(sName, bytes), nullptr);
        Pump(10);
        return pDoc;
    }

    QM::Testing::CTempFolder m_folder{"qm_inspecta_files"};
};

// PHP of the size people check: a function every few lines.
inline std::string PhpFile(int nLines)
{
    std::string s = "<?php\n";
    for (int i = 1; i < nLines; ++i)
        s += (i % 3 == 1) ? "function f" + std::to_string(i) + "($a) {\n"
                          : (i % 3 == 2 ? "    return $a + 1;\n" : "}\n");
    return s;
}

} // namespace InspectaTest
