/*
 * Hands the command line to launch, whose result becomes the exit status.
 */
#include "host/launcher.h"

int main(int argc, char** argv) { return baylo::host::launch(argc, argv, QStringLiteral(BAYLO_WINDOW_LIBRARY)); }
