// Tools > "Properties Selected": the main window's side of the one-shot properties command. The
// mesh command gathers the selection into the record and applies it; this routine shows the
// selected inserts properties dialog on the record, running apply on each Apply and on OK.
#include "objects/KorvalenWorld.h"
#include "objects/SelectedInsertsProperties.h"
#include "objects/ui/SelectedInsertsPropertiesForm.h"
#include "shell/editor/HeightMapEditorForm.h"

void THeightMapEditorForm::ShowSelectedInsertsProperties(TSelectedInsertsProperties& record,
                                                         const std::function<void()>& apply) {
  RunSelectedInsertsProperties(this, record, GetWorld(), apply);
}
