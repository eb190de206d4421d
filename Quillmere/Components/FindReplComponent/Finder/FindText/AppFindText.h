#pragma once
// The text sources over open documents: the document as a whole (CAppFindText), its copy for
// the find-all worker (CAppFindTextInThread) and the selected part of it (CPartOfBuffer).

#include "Quillmere/Components/FindReplComponent/Finder/FindText/FindText.h"

namespace QM::SDK
{
class IStandartDocument;
}
namespace QM::Editor
{
class ITextProcessor;
class IViewEdit;
} // namespace QM::Editor

namespace QM::Find
{

class CAppFindTextBase : public CFindText
{
public:
    explicit CAppFindTextBase(QM::SDK::IStandartDocument* pDocument = nullptr) : m_pDocument(pDocument) {}

    // The selection of the document's active view as positions.
    void GetSelection(int& nStart, int& nEnd) override;
    // One undo step; a read-only selection is left as it is. The text is read again.
    void Replace(const std::wstring& sText) override;
    void EndEdit() override {}
    // The document's whole text becomes sText, as one undo step.
    void ReplaceWholeText(const std::wstring& sText) override;
    virtual QM::SDK::IStandartDocument* GetDocument();

protected:
    // The edit view of the document's active view; CCriticalError "pStdView" without one.
    QM::Editor::IViewEdit* ActiveEdit(const char* szSource);
    // Reads the document's text again.
    void Reload();
    // After the view's whole text was replaced by sText: the text is sText itself when the
    // buffer holds it as it took it, else it is read again.
    void TakeWholeText(QM::Editor::IViewEdit* pEdit, const std::wstring& sText);
    virtual const char* Source() const;

    QM::SDK::IStandartDocument* m_pDocument;
};

class CAppFindText : public CAppFindTextBase
{
public:
    // The copy of the document's text ("\n" line breaks); an empty text without a document.
    explicit CAppFindText(QM::SDK::IStandartDocument* pDocument);

    // Brings the document's view up, then selects the range in it.
    void Select(int nStart, int nEnd) override;
    virtual QM::Editor::ITextProcessor* GetTextProcessor();
};

// What the find-all worker reads: the copy made on the user-interface thread, and nothing
// of the editor after that.
class CAppFindTextInThread : public CAppFindText
{
public:
    using CAppFindText::CAppFindText;

    void Select(int, int) override {}
    void GetSelection(int& nStart, int& nEnd) override { nStart = nEnd = 0; }
    void Replace(const std::wstring&) override {}
    void EndEdit() override {}
    // CWorkError "FALSE": the copy has no document to change.
    void ReplaceWholeText(const std::wstring& sText) override;
    QM::SDK::IStandartDocument* GetDocument() override;
    QM::Editor::ITextProcessor* GetTextProcessor() override;
};

// The selected part of a document: positions, lines and columns count from its start.
class CPartOfBuffer : public CAppFindText
{
public:
    explicit CPartOfBuffer(QM::SDK::IStandartDocument* pDocument);

    int GetEnd() override { return m_nEnd - m_nStart; }
    void Select(int nStart, int nEnd) override;
    void GetSelection(int& nStart, int& nEnd) override;
    void Replace(const std::wstring& sText) override;
    void ReplaceWholeText(const std::wstring& sText) override;

    int GetPartStart() const { return m_nStart; }
    int GetPartEnd() const { return m_nEnd; }

protected:
    const char* Source() const override;

private:
    void ReadPart();

    int m_nStart = 0;
    int m_nEnd = 0;
};

} // namespace QM::Find
