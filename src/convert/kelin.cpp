// Kelin: the converter program with the PostScript driver.
#include "convert/converter.h"
#include "drivers/ps.h"

int main() { convert::converter_main({drv_ps::install, false, "Kelin", drv_ps::kFormat.file_name}); }
