#include "PagePeek/HandlerManagement/HandlerManager.h"

#include "Lib/handlers/ModeViewHandlerStorage.h"
#include "PagePeek/components/Strings.h"

namespace QM::PagePeek
{

CHandlerManager::CHandlerManager()
    : m_sCode(LoadTranslated(kStrViewInCode)), m_sPreview(LoadTranslated(kStrPreview)),
      m_sInspector(LoadTranslated(kStrInspector))
{
    for (const std::wstring* pCaption : {&m_sCode, &m_sPreview, &m_sInspector})
        m_mapStorages.emplace(*pCaption, std::make_unique<CModeViewHandlerStorage>());
}

CHandlerManager::~CHandlerManager() = default;

CModeViewHandlerStorage* CHandlerManager::Find(const std::wstring& sCaption)
{
    const auto it = m_mapStorages.find(sCaption);
    return it == m_mapStorages.end() ? nullptr : it->second.get();
}

CModeViewHandlerStorage* CHandlerManager::GetViewInCodeHandlers()
{
    return Find(m_sCode);
}

CModeViewHandlerStorage* CHandlerManager::GetPreviewHandlers()
{
    return Find(m_sPreview);
}

CModeViewHandlerStorage* CHandlerManager::GetInspectorHandlers()
{
    return Find(m_sInspector);
}

} // namespace QM::PagePeek
