// ZEVANORT: the program the user starts for a working run.
#include "platform/dos/exitproc.h"
#include "programs/zevanort/launcher.h"

int main() { dos::halt(launcher::run()); }
