#pragma once
// A preview component with nothing behind it, for tests of the editor's readers of the
// preview: they derive from it and answer the few slots they test.

#include "Interface/PagePeek/IWebBrowserComponent.h"

#include <string>

namespace QM::Testing
{

class CNullWebBrowserComponent : public QM::PagePeek::IWebBrowserComponent
{
public:
    void InitComponent(QM::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return L"IWebBrowserComponent"; }
    QM::PagePeek::IHandlerManager* GetHandlerManager() override { return nullptr; }
    QM::PagePeek::IInspector* GetCurrentInspector() override { return nullptr; }
    QM::PagePeek::IWebBrowserModeView* GetCurrentWebBrowserView() override { return nullptr; }
    QM::PagePeek::IInspectorManager* GetInspectorManager() override { return nullptr; }
    QM::PagePeek::IUIManager* GetUIManager() override { return nullptr; }
    QM::PagePeek::IClassFinder* GetClassFinder() override { return nullptr; }
};

} // namespace QM::Testing
