#include "ui/UMain.h"

// Filled in with the save and load commands.
void TForm1::SaveButtonClick() {}

void TForm1::LoadButtonClick() {}
