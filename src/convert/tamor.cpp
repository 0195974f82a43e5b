// Tamor: the converter program with the DXF driver.
#include "convert/converter.h"
#include "drivers/dxf.h"

int main() { convert::converter_main({drv_dxf::install, false, "Tamor", drv_dxf::kFormat.file_name}); }
