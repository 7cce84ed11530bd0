#pragma once
// The program's names, as the start-up sets them before any window exists.

namespace store {
class TDataModule2;
}

namespace app {

// The program's name ("tarvel-label", which also names the user's data
// folder), the caption of message boxes without one ("Tarvel标签打印") and
// the font substitutions. No display name is given to the toolkit: it would
// append " — " and that name to every window caption.
void SetUpProgram();

// Opens the label database at start-up. While another copy of the program
// holds it locked, the user is asked to try again ("重试") or to go on
// without data ("取消"); any other failure is shown and the program goes on
// without data, as before.
void OpenDataModule(store::TDataModule2 &dataModule);

}  // namespace app
