// fotarium-setup: makes the data folder and the empty catalogue that the
// program expects, and leaves an existing catalogue alone.
#include "catalogue/CatalogueSetup.h"
#include "core/DataPaths.h"
#include "core/Error.h"

#include <cstdio>

int main()
{
    const QString fileName = fotarium::databaseFileName();
    try {
        if (fotarium::createEmptyCatalogue(fileName))
            std::printf("Made the empty catalogue %s\n", qPrintable(fileName));
        else
            std::printf("The catalogue %s is already there; left it as it is.\n", qPrintable(fileName));
        return 0;
    } catch (const fotarium::Error& e) {
        std::fprintf(stderr, "fotarium-setup: %s\n", e.what());
        return 1;
    }
}
