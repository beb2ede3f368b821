#include "services/EditorServices.h"

TEditorServices* MainEditor = nullptr;
