// The loader manager's fan-out without the program, and the module name a document's path
// gives. The real code model's signals and worker are the host test's.

#include "Plugins/Drupal/Components/DrupalCSLoaderManager.h"
#include "Plugins/Drupal/Components/DrupalDocComponentsManager.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class CAnswering final : public Drupal::IDrupalCSLoaderHandler
{
public:
    explicit CAnswering(bool bAnswer) : m_bAnswer(bAnswer) {}
    void OnProjectOpened(QM::Projectory::IProjectory*) override {}
    void OnProjectDataLoaded() override {}
    void OnProjectDataCleared(QM::Projectory::IProjectory*) override {}
    void OnProjectDataSaving() override { ++m_nSaving; }
    bool NeedsReparse(const std::wstring&) override
    {
        ++m_nAsked;
        return m_bAnswer;
    }
    bool m_bAnswer;
    int m_nAsked = 0;
    int m_nSaving = 0;
};

TEST(DrupalCSLoaders, TheReparseQueryStopsAtTheFirstYesAndTheListIsFixedOnceSealed)
{
    Drupal::CDrupalCSLoaderManager none;
    EXPECT_FALSE(none.NeedsReparse(L"/site/a.module")) << "no loader: no reparse";
    EXPECT_NO_THROW(none.OnProjectDataSaving());

    Drupal::CDrupalCSLoaderManager manager;
    auto pYes = std::make_shared<CAnswering>(true);
    auto pNo = std::make_shared<CAnswering>(false);
    manager.AddLoader(pNo);
    manager.AddLoader(pYes);
    auto pLast = std::make_shared<CAnswering>(true);
    manager.AddLoader(pLast);
    EXPECT_TRUE(manager.NeedsReparse(L"/site/a.module"));
    EXPECT_EQ(pNo->m_nAsked, 1);
    EXPECT_EQ(pYes->m_nAsked, 1);
    EXPECT_EQ(pLast->m_nAsked, 0) << "after a loader that answered true, none is asked";
    manager.OnProjectDataSaving();
    EXPECT_EQ(pNo->m_nSaving + pYes->m_nSaving + pLast->m_nSaving, 3);

    manager.Seal();
    EXPECT_THROW(manager.AddLoader(std::make_shared<CAnswering>(false)), Drupal::CDrupalExeption);
    EXPECT_TRUE(manager.NeedsReparse(L"/site/b.module"));
}

TEST(DrupalCSLoaders, TheModuleNameIsTheFileNameUpToItsFirstDot)
{
    const std::pair<const wchar_t*, const wchar_t*> aCases[] = {
        {L"/site/sites/all/modules/mymodule/mymodule.module", L"mymodule"},
        {L"/site/modules/my.module.inc", L"my"},
        {L"C:\\site\\node.admin.module", L"node"},
        {L"/site/x.module.bak", L"x"},
        {L"/site/README", L"README"},
        {L"/site.d/modules/plain", L"plain"},
    };
    for (const auto& [szPath, szName] : aCases)
        EXPECT_EQ(Drupal::DrupalModuleName(szPath), szName);
}

} // namespace
