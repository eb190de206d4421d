#pragma once
// What the path navigator opens links through: the application's document manager, its
// registered file types and its views. Without it every file went to the desktop, which
// refuses a PHP file (a script), so a Ctrl+click on an included file opened nothing.

#include "Lib/navigator/PathNavigator.h"

namespace QM::SDK
{
class IApplication;
}

class CNavigatorDocuments : public QM::SDK::IPathNavigatorDocuments
{
public:
    // The application is not owned; it must outlive this object.
    explicit CNavigatorDocuments(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}
    ~CNavigatorDocuments() override = default;

    bool IsKnownFileType(const std::wstring& sPath) override;
    QM::SDK::IDocument* OpenDocument(const std::wstring& sPath, bool bVisible) override;
    QM::Editor::IViewEdit* GetStandardViewEdit(QM::SDK::IDocument* pDocument) override;
    QM::Editor::IViewEdit* GetActiveViewEdit() override;

private:
    QM::SDK::IApplication* m_pApp;
};
