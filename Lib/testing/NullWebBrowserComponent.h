#pragma once
// A preview component with nothing behind it, for tests of the editor's readers of the
// preview: they derive from it and answer the few slots they test. The same for its class
// finder, which knows no class.

#include "Interface/PagePeek/IClassFinder.h"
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

class CNullClassFinder : public QM::PagePeek::IClassFinder
{
public:
    void OnDocumentChanged(QM::SDK::IDocument*) override {}
    void ScanDocument(QM::SyntaxParser::ISynxDocument*) override {}
    void FindClassesForTag(QM::SDK::IDocument*, const std::wstring&) override {}
    void CollectClasses(QM::SDK::IDocument*) override {}
    int GetResultCount() override { return 0; }
    std::wstring GetResult(int, QM::PagePeek::SClassResultPosition*) override { return {}; }
    int GetClassNameCount() override { return 0; }
    std::wstring GetClassName(int) override { return {}; }
    void Find(QM::SDK::IDocument*, const std::wstring&) override {}
};

} // namespace QM::Testing
