// The converter program on a vector page with the recording driver.
#include "convert/converter.h"
#include "stub_driver.h"

int main() { convert::converter_main({drv_stub::install, false, "Stub"}); }
