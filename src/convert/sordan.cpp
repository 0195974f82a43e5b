// Sordan: the converter program with the TIFF driver.
#include "convert/converter.h"
#include "drivers/tiff.h"

int main() { convert::converter_main({drv_tiff::install, true, "Sordan", drv_tiff::kFormat.file_name}); }
