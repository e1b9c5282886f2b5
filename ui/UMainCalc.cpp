#include "ui/UMain.h"

// Filled in with the calculate command.
void TForm1::CalcButtonClick() {}

void TForm1::CalcEstimates() {}
