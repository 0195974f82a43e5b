// ZEVANORT: the program the user starts for a working run.
#include "launch/launcher.h"
#include "platform/dos/exitproc.h"

int main() { dos::halt(launcher::run()); }
