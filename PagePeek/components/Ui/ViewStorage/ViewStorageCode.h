#pragma once
// The code view storages: the frame's own text view ("View in code") and a second editor whose
// text is parsed as CSS ("CSS Code", with a document of its own).
// User-interface thread only.

#include "PagePeek/components/Ui/ViewStorage/ViewsStorage.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IDocument;
class IStandartView;
class IView;
} // namespace QM::SDK

namespace QM::PagePeek
{

class CViewStorageCode : public CViewStorageBase
{
public:
    static constexpr const char* kSource = "components\\Ui\\ViewStorage\\ViewStorageCode";

    CViewStorageCode(CUIManager* pUIManager, CFrameStorage* pFrameStorage, std::wstring sName);
    // Drops the parser document of its own document, when that document still lives.
    ~CViewStorageCode() override;

    // A second editor view with a document of its own, parsed by the factory GetFactoryName
    // names.
    void CreateView() override;
    virtual std::wstring GetFactoryName() = 0;

    QM::SDK::IStandartView* GetStandartView() const { return m_pCodeView; }
    QM::SDK::IDocument* GetContentDocument() const { return m_pContentDoc; }
    // Gives the view's document a parser document of the factory; false on any failure (the
    // view then stays a plain editor).
    bool AttachParserDocument(const std::wstring& sFactoryName);

protected:
    QM::SDK::IStandartView* m_pCodeView = nullptr;
    QM::SDK::IDocument* m_pContentDoc = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
};

class CViewStorageAnother : public CViewStorageCode
{
public:
    CViewStorageAnother(CUIManager* pUIManager, CFrameStorage* pFrameStorage, QM::SDK::IView* pTextView,
                        std::wstring sCaption);

    void CreateView() override { m_nCreated = 1; }
    bool Init() override;
    bool Activate(IViewStorage* pPrevious, bool bSetActiveView) override;
    void OnFillToolBar(IFrameToolBar*) override {}
    std::wstring GetFactoryName() override { return {}; }
    virtual int OnSharedRequest(std::shared_ptr<void>) { return 0; }
    const std::wstring& GetCaption() const { return m_sCaption; }

private:
    QM::SDK::IView* m_pTextView;
    std::wstring m_sCaption;
    int m_nReserved = 0;
};

class CViewStorageCodeCSS : public CViewStorageCode
{
public:
    CViewStorageCodeCSS(CUIManager* pUIManager, CFrameStorage* pFrameStorage);

    void OnFillToolBar(IFrameToolBar*) override {}
    std::wstring GetFactoryName() override { return L"CSSSynxDocFactory"; }
    // The parser document's flag has no reader in the system; kept as a named step that does
    // nothing.
    static void SetParserFlag(bool) {}
};

} // namespace QM::PagePeek
