// Pivel: the converter program with the PCX driver.
#include "convert/converter.h"
#include "drivers/pcx.h"

int main() { convert::converter_main({drv_pcx::install, true, "Pivel", drv_pcx::kFormat.file_name}); }
