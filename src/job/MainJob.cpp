/*
 * Gives the main form's Start, Stop and time-timer handlers, each with an empty body.
 */
#include "app/Main.h"

void TMainForm::tbtnStartClick() {}
void TMainForm::tbtnStopClick() {}
void TMainForm::timerTimeTimer() {}
