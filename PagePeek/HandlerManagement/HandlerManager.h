#pragma once
// The three mode-view handler storages, one per mode of a document frame, kept under the
// translated captions of the modes.

#include "Interface/PagePeek/IHandlerManager.h"

#include <map>
#include <memory>
#include <string>

namespace QM::PagePeek
{

class CHandlerManager : public IHandlerManager
{
public:
    CHandlerManager();
    ~CHandlerManager() override;
    CHandlerManager(const CHandlerManager&) = delete;
    CHandlerManager& operator=(const CHandlerManager&) = delete;

    CModeViewHandlerStorage* GetViewInCodeHandlers() override;
    CModeViewHandlerStorage* GetPreviewHandlers() override;
    CModeViewHandlerStorage* GetInspectorHandlers() override;

    // The storage kept under the caption; null when there is none.
    CModeViewHandlerStorage* Find(const std::wstring& sCaption);

private:
    std::map<std::wstring, std::unique_ptr<CModeViewHandlerStorage>> m_mapStorages;
    std::wstring m_sCode;
    std::wstring m_sPreview;
    std::wstring m_sInspector;
};

} // namespace QM::PagePeek
