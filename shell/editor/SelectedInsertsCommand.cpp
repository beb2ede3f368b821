// Tools > "Properties Selected": the main window's side of the one-shot properties command. The
// mesh command gathers the selection into the record and applies it; this routine shows the
// selected inserts properties dialog on the record, running apply on each Apply and on OK.
#include "objects/SelectedInsertsProperties.h"
#include "shell/editor/HeightMapEditorForm.h"

// Until the dialog exists there is nothing to show: the command changes nothing.
void THeightMapEditorForm::ShowSelectedInsertsProperties(TSelectedInsertsProperties&, const std::function<void()>&) {}
