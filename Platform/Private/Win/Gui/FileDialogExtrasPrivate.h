#pragma once
// The file dialog's side of CFileDialogExtras (FileDialogExtras.h): its widgets are added to
// the toolkit's own dialog while it runs, and their state is kept when it ends.

class QFileDialog;

namespace Win
{

class CFileDialogExtras;

// Adds the widgets to the dialog (which must not be the desktop's native one) and has them
// hold the state until DetachFileDialogExtras.
void AttachFileDialogExtras(QFileDialog& dialog, CFileDialogExtras& extras);
// Takes the state back from the widgets, which may then go with the dialog.
void DetachFileDialogExtras(CFileDialogExtras& extras);

} // namespace Win
