#include "shell/services/EditorServices.h"

TEditorServices* MainEditor = nullptr;
