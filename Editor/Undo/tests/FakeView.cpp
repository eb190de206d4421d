#include "FakeView.h"
#include "Lib/testing/TempUserData.h"

#include "Editor/Undo/URRecords.h"

#include <gtest/gtest.h>

namespace QM::Editor::Test
{

namespace
{

// Logs go to a throw-away data folder, never the developer's.
using QM::Testing::CTempUserData;
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new CTempUserData);

} // namespace

void RunCommand(CFakeViewEdit& view, const std::function<void(IURBase& group, SViewRange& sel)>& fn)
{
    auto* pGroup = new CURBase;
    pGroup->Begin(&view, 0);
    SViewRange sel = view.GetSel();
    fn(*pGroup, sel);
    view.SetSel(sel, true);
    pGroup->End(true);
}

void Type(CFakeViewEdit& view, const std::wstring& sText)
{
    RunCommand(view,
               [&](IURBase& group, SViewRange& sel)
               {
                   if (sel.begin != sel.end)
                       group.Add(new CURDelete(&view, sel));
                   group.Add(new CURInsert(&view, sel, sText));
                   // The caret follows the typed text.
                   sel.begin = sel.end;
               });
}

} // namespace QM::Editor::Test
