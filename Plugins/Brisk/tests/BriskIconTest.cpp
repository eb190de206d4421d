// The plug-in's icon as its component makes it from the pictures the process holds: its own
// picture 1001 when the plug-in's resources are there, and no icon (0) when that picture is
// missing, is only another module's picture of the same number, or is no picture at all. This
// program links the plug-in's resources and the fixtures' beside them, and each case registers
// only the ones it names, so "missing" is a process without the plug-in's pictures.

#include "Lib/testing/FakeApplication.h"
#include "Plugins/Brisk/Components/BriskComponent.h"
#include "Win/Gui/Image.h"

#include <gtest/gtest.h>

#include <vector>

// The registration functions of the compiled resource files (global, as the resource compiler
// names them).
int qInitResources_BriskResources();
int qCleanupResources_BriskResources();
int qInitResources_BriskIconElsewhere();
int qCleanupResources_BriskIconElsewhere();
int qInitResources_BriskIconDamaged();
int qCleanupResources_BriskIconDamaged();

namespace
{

struct SResources
{
    int (*fnRegister)();
    int (*fnUnregister)();
};

const SResources kOwn{qInitResources_BriskResources, qCleanupResources_BriskResources};
const SResources kElsewhere{qInitResources_BriskIconElsewhere, qCleanupResources_BriskIconElsewhere};
const SResources kDamaged{qInitResources_BriskIconDamaged, qCleanupResources_BriskIconDamaged};

TEST(BriskIcon, TheIconIsTheComponentsOwnPictureAndNoneWhenThatPictureIsMissing)
{
    struct SCase
    {
        const char* szWhat;
        std::vector<const SResources*> aRegistered;
        bool bIcon;
    };
    const std::vector<SCase> aCases = {
        {"no picture resource at all (a build without the plug-in's resources)", {}, false},
        {"only another module's picture of the same number", {&kElsewhere}, false},
        {"its own picture's name over a file that holds no picture", {&kDamaged, &kElsewhere}, false},
        {"its own resources", {&kOwn}, true},
        {"its own resources beside another module's picture of the same number", {&kElsewhere, &kOwn}, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        for (const SResources* pResources : {&kOwn, &kElsewhere, &kDamaged})
            pResources->fnUnregister();
        for (const SResources* pResources : c.aRegistered)
            pResources->fnRegister();
        QM::Testing::CFakeApplication app;
        CBriskComponent component;
        component.SetApplication(&app);
        const Win::HICON hIcon = component.GetIcon();
        if (!c.bIcon)
        {
            EXPECT_EQ(hIcon, nullptr);
            continue;
        }
        ASSERT_NE(hIcon, nullptr);
        EXPECT_TRUE(Win::IsIcon(hIcon));
        EXPECT_EQ(component.GetIcon(), hIcon) << "one icon for the component's life";
    }
    // As the program holds them.
    kElsewhere.fnUnregister();
    kOwn.fnRegister();
}

} // namespace
