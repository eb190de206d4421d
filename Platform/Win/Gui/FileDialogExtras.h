#pragma once
// Controls a file dialog shows besides its own: a labelled drop-down list of choices under
// the file-type box (an encoding, say), a row of radio buttons under it (line breaks) and a
// read-only preview at the right. The caller owns the object, sets it up, hands it to the
// picker through SFileDialogOptions::pExtras and reads the final state after the picker
// returned. While the real dialog runs, the state lives in its widgets; with a responder it
// lives in the object, and the responder plays the user through SelectFile and PickChoice.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win
{

class CFileDialogExtras
{
public:
    CFileDialogExtras();
    ~CFileDialogExtras();
    CFileDialogExtras(const CFileDialogExtras&) = delete;
    CFileDialogExtras& operator=(const CFileDialogExtras&) = delete;

    // Set up before the dialog runs. nSelected / nChecked: -1 for none.
    void SetChoices(const std::wstring& sLabel, std::vector<std::wstring> aItems, int nSelected);
    void SetRadioButtons(const std::wstring& sLabel, std::vector<std::wstring> aCaptions, int nChecked);
    void ShowPreview(bool bShow);

    // Called when the user selects a file or a folder in the dialog (with several selected,
    // the first); sPath is empty when nothing is selected.
    std::function<void(const std::wstring& sPath)> fnFileSelected;
    // Called when the user picks another item of the choice list.
    std::function<void()> fnChoiceChanged;

    // The selected item, -1 for none. SetChoice is the program's: it notifies nobody.
    int GetChoice() const;
    void SetChoice(int nIndex);
    const std::vector<std::wstring>& GetChoiceItems() const;
    // The checked radio button, -1 for none.
    int GetRadioButton() const;
    void SetRadioButton(int nIndex);

    void SetPreviewText(const std::wstring& sText);
    std::wstring GetPreviewText() const;
    // The first line shown by the preview.
    int GetPreviewScroll() const;
    void SetPreviewScroll(int nLine);
    // How many lines are worth reading for the preview: four screens of it, and one more.
    int GetPreviewLineBudget() const;

    // What the user does, for responders and the dialog alike: selecting a file (or a folder)
    // and picking an item of the choice list, each followed by its notification.
    void SelectFile(const std::wstring& sPath);
    void PickChoice(int nIndex);
    // The file selected last.
    const std::wstring& GetSelectedFile() const { return m_sSelected; }

    // For the layer's dialog: the widgets that hold the state while it runs.
    struct SImpl;
    SImpl& Impl() { return *m_pImpl; }

private:
    std::unique_ptr<SImpl> m_pImpl;
    std::wstring m_sSelected;
};

} // namespace Win
