#include "Quillmere/Associations/RegistryInitializer.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Logger/Logger.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Associations/ExtensionsList.h"
#include "Quillmere/Settings/AssociationHandler.h"

namespace
{

constexpr int kClassesRoot = 0;

} // namespace

CRegistryInitializer::CRegistryInitializer(QM::SDK::IASManager* pManager, QM::SDK::IQMRegistryManager* pStore,
                                           const std::vector<std::vector<std::wstring>>& aFileTypeExtensions)
{
    if (pManager)
    {
        QM::SDK::IPreferenceTab* pTab = pManager->AddPreferenceTab(kPage);
        pTab->AddGroup(0, QM::Polyglot::CPolyglot::LoadStr(std::wstring(L"File Associations")) + L":");
        m_pList = new CExtensionsList(pStore);
        pTab->AddCustomControl(m_pList);
    }

    std::vector<std::wstring>& aAll = m_aExtensions;
    for (const auto& aExtensions : aFileTypeExtensions)
        for (const std::wstring& sExtension : aExtensions)
        {
            if (m_pList)
                m_pList->AddExtension(sExtension);
            aAll.push_back(sExtension);
        }
    if (!pStore)
        return;
    // The store keeps the same "Open With" records as on every system, written in one go: a first
    // start writes them all.
    pStore->WriteInOneGo(
        [&]
        {
            for (const std::wstring& sExtension : aAll)
                pStore->WriteStringIn(L"." + sExtension + L"\\OpenWithList\\QmStudio.exe", L"", L"", kClassesRoot);
        });
}

void CRegistryInitializer::RegisterWithDesktop(QM::SDK::IQMRegistryManager* pStore,
                                               const std::vector<std::wstring>& aExtensions,
                                               QM::SDK::IAssociationHandler* pDesktop)
{
    if (pDesktop)
    {
        try
        {
            pDesktop->AddToOpenWith(aExtensions);
        }
        catch (const std::exception& e)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    std::string("Cannot offer the program for its files: ") + e.what());
        }
    }
    // Project files open with this program.
    if (pStore)
        pStore->AssociateExtension(kProjectExtension);
}
