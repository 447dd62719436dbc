#include "liste.h"

Toolkit::TStringList *Liste = nullptr;
