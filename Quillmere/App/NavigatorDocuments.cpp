#include "Quillmere/App/NavigatorDocuments.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IView.h"

bool CNavigatorDocuments::IsKnownFileType(const std::wstring& sPath)
{
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    if (!pManager)
        return false;
    for (QM::SDK::IFileType* pType : pManager->GetFileTypes())
        if (pType && pType->IsMyFile(sPath))
            return true;
    return false;
}

QM::SDK::IDocument* CNavigatorDocuments::OpenDocument(const std::wstring& sPath, bool bVisible)
{
    QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
    return pManager ? pManager->OpenDocument(sPath, nullptr, bVisible) : nullptr;
}

QM::Editor::IViewEdit* CNavigatorDocuments::GetStandardViewEdit(QM::SDK::IDocument* pDocument)
{
    try
    {
        QM::SDK::IStandartView* pView = pDocument ? pDocument->GetActiveView() : nullptr;
        return pView ? pView->GetViewEdit() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr; // a document without a view yet: nothing to put the caret in
    }
}

QM::Editor::IViewEdit* CNavigatorDocuments::GetActiveViewEdit()
{
    return m_pApp->GetActiveViewEdit();
}
